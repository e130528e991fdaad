#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/LaunchMessage.h"
#include "app/SingleInstance.h"
#include "support/TestFiles.h"

namespace {

using Status = LaunchMessage::Status;

QByteArray header(quint32 length, const QByteArray &tag = "QLM1")
{
    char bytes[4];
    qToBigEndian(length, bytes);
    return tag + QByteArray(bytes, 4);
}

QByteArray message(const QByteArray &payload)
{
    return header(quint32(payload.size())) + payload;
}

// A socket file with no program behind it, as a crash leaves it.
bool leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// A later launch, in a thread of its own: its start() waits for the program in this thread to answer.
SingleInstance::Role launchBeside(const QString &path, const QStringList &files)
{
    SingleInstance::Role role = SingleInstance::Role::First;
    QScopedPointer<QThread> launch(QThread::create([&] { role = SingleInstance(path).start(files); }));
    launch->start();
    if (!QTest::qWaitFor([&] { return launch->isFinished(); }, 10000))
        qFatal("a launch did not end");
    return role;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int serial = 0;

    // Each case gets a socket of its own.
    QString freshPath() { return dir.filePath(QStringLiteral("s%1.socket").arg(++serial)); }

private slots:
    void messageReading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("files");
        const QStringList two{QStringLiteral("/home/u/Bounces.qrv"), QStringLiteral("/tmp/R\u00e9sum\u00e9\nlist.qrv")};
        QTest::newRow("two documents") << LaunchMessage::encode(two) << int(Status::Complete) << two;
        QTest::newRow("no document") << LaunchMessage::encode({}) << int(Status::Complete) << QStringList();
        QTest::newRow("confirmation after it") << LaunchMessage::encode({"/a"}) + 'C' << int(Status::Complete)
                                               << QStringList{"/a"};
        QTest::newRow("half a header") << QByteArray("QLM") << int(Status::Incomplete) << QStringList();
        QTest::newRow("half the paths") << LaunchMessage::encode(two).chopped(3) << int(Status::Incomplete)
                                        << QStringList();
        QTest::newRow("other tag") << QByteArray("GET / HTTP/1.0\r\n") << int(Status::Invalid) << QStringList();
        // Refused from the header alone: nothing of it is waited for or kept.
        QTest::newRow("over the cap") << header(LaunchMessage::kMaxPayload + 1) << int(Status::Invalid) << QStringList();
        QTest::newRow("relative path") << message("Bounces.qrv\0"_qba) << int(Status::Invalid) << QStringList();
        QTest::newRow("empty path") << message("/a\0\0"_qba) << int(Status::Invalid) << QStringList();
        QTest::newRow("no final NUL") << message("/a") << int(Status::Invalid) << QStringList();
        QTest::newRow("not UTF-8") << message("/a\xff\xfe\0"_qba) << int(Status::Invalid) << QStringList();
        QTest::newRow("path too long") << message('/' + QByteArray(LaunchMessage::kMaxPathBytes, 'a') + '\0')
                                       << int(Status::Invalid) << QStringList();
    }

    void messageReading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QStringList, files);
        const LaunchMessage::Reading r = LaunchMessage::read(bytes);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.files, files);
        if (r.status == Status::Complete)
            QCOMPARE(r.length, LaunchMessage::encode(files).size());
    }

    void laterLaunchHandsOverItsDocuments_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("documents") << QStringList{"/home/u/a.qrv", "/home/u/b.qrv"};
        QTest::newRow("none") << QStringList();
    }

    void laterLaunchHandsOverItsDocuments()
    {
        QFETCH(QStringList, files);
        const QString path = freshPath();
        SingleInstance first(path);
        QCOMPARE(first.start({"/home/u/first.qrv"}), SingleInstance::Role::First);
        QVERIFY(first.isListening());
        QSignalSpy received(&first, &SingleInstance::documentsReceived);
        QCOMPARE(launchBeside(path, files), SingleInstance::Role::HandedOver);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toStringList(), files);
    }

    void socketIsTheUsersAlone()
    {
        const QString path = freshPath();
        SingleInstance first(path);
        first.start({});
        QVERIFY(first.isListening());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
        const QString user = SingleInstance::userSocketPath();
        QVERIFY(user.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/')));
        QVERIFY(QFileInfo(user).fileName().contains(QString::number(::geteuid())));
    }

    // A crash leaves the socket file behind, and the launch takes it over; a program that hangs keeps
    // it. Either way the launch goes on as the first.
    void launchGoesOnWhenNoOneAnswers_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("takesOver");
        QTest::newRow("socket of a crashed program") << "stale" << true;
        QTest::newRow("plain file") << "file" << true;
        QTest::newRow("program that never answers") << "silent" << false;
    }

    void launchGoesOnWhenNoOneAnswers()
    {
        QFETCH(QString, left);
        QFETCH(bool, takesOver);
        const QString path = freshPath();
        QLocalServer silent;
        if (left == QLatin1String("stale"))
            QVERIFY(leaveStaleSocket(path));
        else if (left == QLatin1String("silent"))
            QVERIFY(silent.listen(path));
        else
            TestFiles::write(path);
        SingleInstance launch(path);
        QCOMPARE(launch.start({"/home/u/a.qrv"}, 200), SingleInstance::Role::First);
        QCOMPARE(launch.isListening(), takesOver);
        if (!takesOver) {
            QVERIFY(QFileInfo::exists(path));
            return;
        }
        QSignalSpy received(&launch, &SingleInstance::documentsReceived);
        QCOMPARE(launchBeside(path, {"/home/u/b.qrv"}), SingleInstance::Role::HandedOver);
        QTRY_COMPARE(received.size(), 1);
    }

    void badOrUnconfirmedMessageOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("answered");
        QTest::newRow("not a message") << QByteArray("hello\n") << false;
        QTest::newRow("relative path, confirmed") << message("a.qrv\0"_qba) + 'C' << false;
        // A launch that gave up waiting before the answer opens the documents itself.
        QTest::newRow("unconfirmed") << LaunchMessage::encode({"/a.qrv"}) << true;
    }

    void badOrUnconfirmedMessageOpensNothing()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, answered);
        const QString path = freshPath();
        SingleInstance first(path);
        first.start({});
        QSignalSpy received(&first, &SingleInstance::documentsReceived);
        QLocalSocket peer;
        peer.connectToServer(path);
        QVERIFY(peer.waitForConnected(2000));
        peer.write(sent);
        if (answered) {
            QTRY_VERIFY(peer.bytesAvailable() >= 1);
            QCOMPARE(peer.readAll(), QByteArray(1, LaunchMessage::kAccepted));
            peer.disconnectFromServer();
        } else {
            QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
            QCOMPARE(peer.readAll(), QByteArray());
        }
        QTest::qWait(50);
        QCOMPARE(received.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
