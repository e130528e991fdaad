#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/LaunchMessage.h"
#include "app/SingleInstance.h"
#include "support/TestFiles.h"

namespace {

using Status = LaunchMessage::Status;
using Outcome = SingleInstance::Outcome;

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

// The lock of a program that runs but does not listen (still starting, or stopped before it could).
struct HeldLock {
    int fd = -1;
    explicit HeldLock(const QString &folder)
    {
        fd = ::open(QFile::encodeName(folder + QStringLiteral("/lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            qFatal("cannot take the lock");
    }
    void release()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~HeldLock() { release(); }
};

// A later launch in this thread, to its end.
Outcome launch(const QString &folder, const QStringList &files)
{
    SingleInstance later(folder);
    QSignalSpy finished(&later, &SingleInstance::finished);
    const Outcome started = later.start(files);
    if (started != Outcome::Pending)
        return started;
    if (!finished.wait(30000))
        qFatal("a launch did not end");
    return finished.first().first().value<Outcome>();
}

QStringList longPaths(int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("/home/u/%1/%2.qrv").arg(QString(1000, QLatin1Char('d'))).arg(i);
    return files;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int serial = 0;

    // Each case gets a private folder of its own.
    QString freshFolder(const QString &name = QString())
    {
        const QString folder = dir.filePath((name.isEmpty() ? QStringLiteral("f") : name) + QString::number(++serial));
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            qFatal("cannot make the folder");
        return folder;
    }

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
        // A large selection of long names fits in one message.
        const QStringList most = longPaths(int(LaunchMessage::kMaxDocuments));
        QTest::newRow("most documents, long paths") << LaunchMessage::encode(most) << int(Status::Complete) << most;
        QTest::newRow("half a header") << QByteArray("QLM") << int(Status::Incomplete) << QStringList();
        QTest::newRow("half the paths") << LaunchMessage::encode(two).chopped(3) << int(Status::Incomplete)
                                        << QStringList();
        QTest::newRow("other tag") << QByteArray("GET / HTTP/1.0\r\n") << int(Status::Invalid) << QStringList();
        // Refused from the header alone: nothing of it is waited for or kept.
        QTest::newRow("over the cap") << header(LaunchMessage::kMaxPayload + 1) << int(Status::Invalid) << QStringList();
        // Short paths fit under the byte cap; their number alone refuses them.
        QTest::newRow("too many documents") << message(QByteArray("/a\0", 3).repeated(LaunchMessage::kMaxDocuments + 1))
                                            << int(Status::Invalid) << QStringList();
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
        QTest::addColumn<QString>("folderName");
        QTest::newRow("documents") << QStringList{"/home/u/a.qrv", "/home/u/b.qrv"} << QString();
        QTest::newRow("none") << QStringList() << QString();
        // Over 256 KiB in one message.
        QTest::newRow("most documents, long paths") << longPaths(int(LaunchMessage::kMaxDocuments)) << QString();
        // Too long for a socket's address.
        QTest::newRow("deep folder") << QStringList{"/home/u/a.qrv"} << QString(120, QLatin1Char('x'));
    }

    void laterLaunchHandsOverItsDocuments()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, folderName);
        const QString folder = freshFolder(folderName);
        SingleInstance first(folder);
        QCOMPARE(first.start({"/home/u/first.qrv"}), Outcome::First);
        QVERIFY(first.isListening());
        QSignalSpy received(&first, &SingleInstance::documentsReceived);
        QCOMPARE(launch(folder, files), Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
        QCOMPARE(received.first().first().toStringList(), files);
    }

    // The running program is busy (a long save): the launch waits and hands over once it is done,
    // opening the documents once; it never becomes a program of its own.
    void busyProgramIsWaitedFor()
    {
        const QString folder = freshFolder();
        QThread programThread;
        programThread.start();
        auto *first = new SingleInstance(folder);
        first->moveToThread(&programThread);
        Outcome firstRole = Outcome::Pending;
        QMetaObject::invokeMethod(first, [&] { firstRole = first->start({}); }, Qt::BlockingQueuedConnection);
        QCOMPARE(firstRole, Outcome::First);
        QList<QStringList> received;
        connect(first, &SingleInstance::documentsReceived, this, [&](const QStringList &files) { received << files; });
        QMetaObject::invokeMethod(first, [] { QThread::msleep(2000); });

        SingleInstance later(folder);
        QSignalSpy finished(&later, &SingleInstance::finished);
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().value<Outcome>(), Outcome::HandedOver);
        QVERIFY(!later.holdsLock());
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
        QCOMPARE(received.first(), QStringList{"/home/u/later.qrv"});
        QTest::qWait(100);
        QCOMPARE(received.size(), 1);

        QMetaObject::invokeMethod(first, [first] { delete first; }, Qt::BlockingQueuedConnection);
        programThread.quit();
        QVERIFY(programThread.wait(30000));
    }

    // A program holds the lock but does not take the documents (still starting, stopped): the launch
    // says so after a moment and waits on, until the user cancels it, the program ends (the launch
    // then runs in its place) or it gives up. Never does it run beside the program.
    void launchWaitsForTheHolderOfTheLock_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("outcome");
        QTest::newRow("user cancels") << "cancel" << int(Outcome::Cancelled);
        QTest::newRow("program ends") << "end" << int(Outcome::First);
        QTest::newRow("never taken") << "wait" << int(Outcome::Undeliverable);
    }

    void launchWaitsForTheHolderOfTheLock()
    {
        QFETCH(QString, then);
        QFETCH(int, outcome);
        const QString folder = freshFolder();
        HeldLock running(folder);
        SingleInstance later(folder);
        later.setGiveUpAfter(3000);
        QSignalSpy waiting(&later, &SingleInstance::stillWaiting);
        QSignalSpy finished(&later, &SingleInstance::finished);
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        QVERIFY(waiting.wait(30000));
        QCOMPARE(finished.size(), 0);
        QVERIFY(!later.holdsLock());
        if (then == QLatin1String("cancel"))
            later.cancel();
        else if (then == QLatin1String("end"))
            running.release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(int(finished.first().first().value<Outcome>()), outcome);
        QCOMPARE(later.holdsLock(), outcome == int(Outcome::First));
        QCOMPARE(later.isListening(), outcome == int(Outcome::First));
    }

    // A crash leaves the socket file behind (or anything else at its path): the lock is free, so the
    // launch takes it over and listens.
    void leftoversOfACrashAreTakenOver_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("socket of a crashed program") << "stale";
        QTest::newRow("plain file") << "file";
    }

    void leftoversOfACrashAreTakenOver()
    {
        QFETCH(QString, left);
        const QString folder = freshFolder();
        const QString path = folder + QStringLiteral("/socket");
        if (left == QLatin1String("stale"))
            QVERIFY(leaveStaleSocket(path));
        else
            TestFiles::write(path);
        SingleInstance next(folder);
        QCOMPARE(next.start({"/home/u/a.qrv"}), Outcome::First);
        QVERIFY(next.isListening());
        QSignalSpy received(&next, &SingleInstance::documentsReceived);
        QCOMPARE(launch(folder, {"/home/u/b.qrv"}), Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
    }

    // The folder of the lock and the socket belongs to this user alone; one that does not, or a link
    // in its place, is not used.
    void folderIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("used");
        QTest::newRow("none yet") << "none" << true;
        QTest::newRow("open to others") << "0777" << true;
        QTest::newRow("a link") << "link" << false;
        QTest::newRow("another user's") << "foreign" << false;
    }

    void folderIsTheUsersAlone()
    {
        QFETCH(QString, found);
        QFETCH(bool, used);
        QTemporaryDir config;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const QString expected = config.filePath(QStringLiteral("Tellisk/Quorvane-run"));
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Tellisk"))));
        const QByteArray name = QFile::encodeName(expected);
        if (found == QLatin1String("0777")) {
            QVERIFY(::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), 0777) == 0);
        } else if (found == QLatin1String("link")) {
            QVERIFY(QFile::link(freshFolder(), expected));
        } else if (found == QLatin1String("foreign")) {
            if (::geteuid() != 0)
                QSKIP("needs root to give a folder to another user");
            QVERIFY(::mkdir(name.constData(), 0700) == 0 && ::chown(name.constData(), 65534, 65534) == 0);
        }
        const QString folder = SingleInstance::userFolder();
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(folder, used ? expected : QString());
        if (!used)
            return;
        struct stat info {};
        QCOMPARE(::lstat(name.constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QCOMPARE(info.st_uid, ::geteuid());
    }

    void badOrUnconfirmedMessageOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("answered");
        QTest::newRow("not a message") << QByteArray("hello\n") << false;
        QTest::newRow("relative path, confirmed") << message("a.qrv\0"_qba) + 'C' << false;
        // A launch that was cancelled before the answer opens nothing.
        QTest::newRow("unconfirmed") << LaunchMessage::encode({"/a.qrv"}) << true;
    }

    void badOrUnconfirmedMessageOpensNothing()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, answered);
        const QString folder = freshFolder();
        SingleInstance first(folder);
        QCOMPARE(first.start({}), Outcome::First);
        QSignalSpy received(&first, &SingleInstance::documentsReceived);
        QLocalSocket peer;
        peer.connectToServer(first.socketPath());
        QVERIFY(peer.waitForConnected(30000));
        peer.write(sent);
        if (answered) {
            QTRY_VERIFY_WITH_TIMEOUT(peer.bytesAvailable() >= 1, 30000);
            QCOMPARE(peer.readAll(), QByteArray(1, LaunchMessage::kAccepted));
            peer.disconnectFromServer();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 30000);
            QCOMPARE(peer.readAll(), QByteArray());
        }
        QTest::qWait(50);
        QCOMPARE(received.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
