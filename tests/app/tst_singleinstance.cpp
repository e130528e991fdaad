#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QMetaEnum>
#include <QProcess>
#include <QScopeGuard>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <climits>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "app/LaunchMessage.h"
#include "app/ProgramBeacon.h"
#include "app/SingleInstance.h"
#include "support/StoppedProcess.h"
#include "support/HeldLock.h"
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

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    return address;
}

// A socket file with no program behind it, as a crash leaves it.
bool leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// A connection to the socket at path that says nothing, as a launch's before it sends; -1 when the
// system turns it away (after a fifth of a second while the socket's queue is full).
int connectBare(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval wait{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const sockaddr_un address = addressOf(path);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A run folder as a program that ran and ended leaves it: private, with its lock.
QString usedRunFolder(const QString &folder)
{
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        qFatal("cannot make the folder");
    TestFiles::write(folder + QStringLiteral("/lock"));
    return folder;
}

// The variables named are put back as they were once the guard returned ends.
auto environmentKept(std::initializer_list<const char *> names)
{
    QList<std::pair<const char *, QByteArray>> saved;
    for (const char *name : names)
        saved.append({name, qgetenv(name)});
    return qScopeGuard([saved] {
        for (const auto &[name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    });
}

// A later launch in this thread, to its end.
Outcome launch(const QString &folder, const QStringList &files)
{
    SingleInstance later(folder);
    QSignalSpy finished(&later, &SingleInstance::finished);
    const Outcome started = later.start(files);
    if (started != Outcome::Pending)
        return started;
    if (finished.isEmpty() && !finished.wait(30000))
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

// Calls back on each event of one type that reaches an object (on the application: any object), with
// its receiver, before the receiver has it.
class EventCounter : public QObject {
public:
    EventCounter(QObject *watched, QEvent::Type type, std::function<void()> seen)
        : EventCounter(watched, type, [seen = std::move(seen)](QObject *) { seen(); })
    {
    }
    EventCounter(QObject *watched, QEvent::Type type, std::function<void(QObject *)> seen)
        : m_type(type), m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == m_type)
            m_seen(receiver);
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QObject *)> m_seen;
};

// The running program on a thread of its own, so that the test can hold it still while a launch
// talks to it; what it receives is recorded on the test's thread.
struct ProgramOnThread {
    explicit ProgramOnThread(const QString &folder, const QString &base = QString())
        : program(new SingleInstance(folder, base))
    {
        thread.start();
        program->moveToThread(&thread);
        QMetaObject::invokeMethod(program, [this] { role = program->start({}); }, Qt::BlockingQueuedConnection);
        QObject::connect(program, &SingleInstance::documentsReceived, &receiver,
                         [this](const QStringList &files) { received << files; });
    }
    ~ProgramOnThread()
    {
        QMetaObject::invokeMethod(program, [p = program] { delete p; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QThread thread;
    SingleInstance *program;
    QObject receiver;
    Outcome role = Outcome::Pending;
    QList<QStringList> received;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int serial = 0;

    // Each case gets a private folder of its own, as a run folder used before.
    QString freshFolder(const QString &name = QString())
    {
        return usedRunFolder(dir.filePath((name.isEmpty() ? QStringLiteral("f") : name) + QString::number(++serial)));
    }

private slots:
    // The marks of the programs the tests run lie in a temporary folder of the test's own, which goes
    // with whatever a killed program or a test's own socket leaves there.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        qputenv("TMPDIR", QFile::encodeName(temp));
    }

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
        ProgramOnThread first(folder);
        QCOMPARE(first.role, Outcome::First);
        const QList<QStringList> &received = first.received;
        QMetaObject::invokeMethod(first.program, [] { QThread::msleep(2000); });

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
    }

    // A program holds the lock and listens, but does not take the documents (busy, stopped): the
    // launch says so after a moment and waits on, until the user cancels it, the program ends (the
    // launch then runs in its place) or it gives up. Never does it run beside the program.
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
        HeldLock running(folder, true);
        SingleInstance later(folder);
        // Only the launch left to wait gives up, and never before it has said that it waits.
        const bool givesUp = then == QLatin1String("wait");
        later.setGiveUpAfter(givesUp ? 2 * SingleInstance::kNoticeAfter : SingleInstance::kGiveUpAfter);
        QSignalSpy waiting(&later, &SingleInstance::stillWaiting);
        QSignalSpy finished(&later, &SingleInstance::finished);
        qsizetype noticesBeforeTheEnd = -1;
        connect(&later, &SingleInstance::finished, this, [&] { noticesBeforeTheEnd = waiting.size(); });
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        QTRY_COMPARE_WITH_TIMEOUT(waiting.size(), 1, 30000);
        if (!givesUp) {
            QCOMPARE(finished.size(), 0);
            QVERIFY(!later.holdsLock());
        }
        if (then == QLatin1String("cancel"))
            later.cancel();
        else if (then == QLatin1String("end"))
            running.release();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(noticesBeforeTheEnd, 1);
        QCOMPARE(int(finished.first().first().value<Outcome>()), outcome);
        QCOMPARE(later.holdsLock(), outcome == int(Outcome::First));
        QCOMPARE(later.isListening(), outcome == int(Outcome::First));
    }

    // A launch during the running program's end waits while the end holds the lock, its message taken
    // by nobody, and runs as the program once the end's function (on the end's own thread) has removed
    // the socket and let the lock go.
    void launchDuringTheEndRunsOnceTheEndLetsGo()
    {
        const QString folder = freshFolder();
        SingleInstance ending(folder);
        QCOMPARE(ending.start({}), Outcome::First);
        const QString socket = ending.socketPath();
        QSignalSpy received(&ending, &SingleInstance::documentsReceived);
        const std::function<void()> letGo = ending.letGo();
        QVERIFY(letGo);
        SingleInstance later(folder);
        QSignalSpy waiting(&later, &SingleInstance::stillWaiting);
        QSignalSpy finished(&later, &SingleInstance::finished);
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        QTRY_COMPARE_WITH_TIMEOUT(waiting.size(), 1, 30000);
        QCOMPARE(finished.size(), 0);
        QVERIFY(QFileInfo::exists(socket));
        std::thread(letGo).join();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(finished.first().first().value<Outcome>(), Outcome::First);
        QVERIFY(later.isListening());
        QCOMPARE(received.size(), 0);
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

    // The folder of the lock and the socket belongs to this user alone. Where a link, another user's
    // folder or lock stands in its way, the launch neither runs as a program of its own nor waits: it
    // names what is in the way.
    void folderIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("inTheWay"); // under the configuration folder; empty when none is
        // The bytes of the socket's path, its folder's name padded to it; 0: as the temporary folder
        // gives it.
        QTest::addColumn<int>("socketLength");
        QTest::newRow("none yet") << "none" << QString() << 0;
        QTest::newRow("open to others") << "0777" << QString() << 0;
        QTest::newRow("a link") << "link" << "Tellisk/Quorvane-run" << 0;
        QTest::newRow("another user's") << "foreign" << "Tellisk/Quorvane-run" << 0;
        QTest::newRow("a link for the lock") << "lock link" << "Tellisk/Quorvane-run/lock" << 0;
        QTest::newRow("another user's lock") << "foreign lock" << "Tellisk/Quorvane-run/lock" << 0;
        QTest::newRow("parent closed to the user") << "closed parent" << "Tellisk" << 0;
        // An address holds 107 bytes and the end of the string: the lengths that only just fit, and
        // the ones reached through a handle of the folder.
        for (const int length : {104, 105, 106, 107, 108, 109, 300})
            QTest::addRow("a socket path of %d bytes", length) << "none" << QString() << length;
        // Longer than any path the system takes: said as what is in the way, not as a program that
        // does not answer.
        QTest::newRow("a path too long for any file") << "none" << "Tellisk" << PATH_MAX + 1;
    }

    void folderIsTheUsersAlone()
    {
        QFETCH(QString, found);
        QFETCH(QString, inTheWay);
        QFETCH(int, socketLength);
        const bool root = ::geteuid() == 0;
        if (found.startsWith(QLatin1String("foreign")) && !root)
            QSKIP("needs root to give a folder to another user");
        if (found == QLatin1String("closed parent") && root)
            QSKIP("root writes in any folder");
        QTemporaryDir temporary;
        std::optional<QTemporaryDir> shortBase;
        QDir config(temporary.path());
        const QString below = QStringLiteral("/Tellisk/Quorvane-run/socket");
        const bool tooLong = socketLength > PATH_MAX;
        if (tooLong) {
            // Nothing of it can be made: the folders are named only.
            while (config.path().size() <= PATH_MAX)
                config.setPath(config.filePath(QString(200, QLatin1Char('p'))));
        } else if (socketLength > 0) {
            const auto padFor = [&] { return socketLength - QFile::encodeName(config.path() + QLatin1Char('/') + below).size(); };
            if (padFor() <= 0) {
                // The user's temporary folder lies too deep for this length: a short folder of the
                // row's own in the system's.
                shortBase.emplace(QStringLiteral("/tmp/qv-XXXXXX"));
                if (!shortBase->isValid())
                    QSKIP(qPrintable(QStringLiteral("the temporary folder's path is too long for a socket path of %1 bytes, "
                                                    "and /tmp takes no folder: %2")
                                         .arg(socketLength)
                                         .arg(shortBase->errorString())));
                config.setPath(shortBase->path());
            }
            const qsizetype pad = padFor();
            QVERIFY2(pad > 0, "the temporary folder's path is too long for this row");
            const QString padded = QString(pad, QLatin1Char('p'));
            QVERIFY(config.mkdir(padded));
            config.setPath(config.filePath(padded));
            QCOMPARE(QFile::encodeName(config.path() + below).size(), socketLength);
        }
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const QString parent = config.filePath(QStringLiteral("Tellisk"));
        const QString expected = parent + QStringLiteral("/Quorvane-run");
        QVERIFY(tooLong || QDir().mkpath(parent));
        const QByteArray name = QFile::encodeName(expected);
        const QByteArray lock = QFile::encodeName(expected + QStringLiteral("/lock"));
        if (found == QLatin1String("0777")) {
            QVERIFY(::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), 0777) == 0);
        } else if (found == QLatin1String("link")) {
            QVERIFY(QFile::link(freshFolder(), expected));
        } else if (found == QLatin1String("foreign")) {
            QVERIFY(::mkdir(name.constData(), 0700) == 0 && ::chown(name.constData(), 65534, 65534) == 0);
        } else if (found == QLatin1String("lock link")) {
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(QFile::link(freshFolder() + QStringLiteral("/lock"), QFile::decodeName(lock)));
        } else if (found == QLatin1String("foreign lock")) {
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            TestFiles::write(QFile::decodeName(lock));
            QVERIFY(::chmod(lock.constData(), 0600) == 0 && ::chown(lock.constData(), 65534, 65534) == 0);
        } else if (found == QLatin1String("closed parent")) {
            QVERIFY(::chmod(QFile::encodeName(parent).constData(), 0500) == 0);
        }
        const QString folder = SingleInstance::userFolder();
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(folder, expected);
        SingleInstance launch(folder);
        const Outcome outcome = launch.start({"/home/u/a.qrv"});
        ::chmod(QFile::encodeName(parent).constData(), 0700);
        if (!inTheWay.isEmpty()) {
            QCOMPARE(outcome, Outcome::Unusable);
            QCOMPARE(launch.problemPath(), config.filePath(inTheWay));
            QVERIFY(!launch.holdsLock());
            QVERIFY(!launch.isListening());
            return;
        }
        // No lock yet: a running program whose folder was removed is given time to take it first.
        QCOMPARE(outcome, Outcome::Pending);
        QSignalSpy finished(&launch, &SingleInstance::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().value<Outcome>(), Outcome::First);
        QVERIFY(launch.isListening());
        struct stat info {};
        QCOMPARE(::lstat(name.constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QCOMPARE(info.st_uid, ::geteuid());
        // Its socket is closed to others too, and takes a later launch's documents.
        QCOMPARE(::lstat(QFile::encodeName(expected + QStringLiteral("/socket")).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        QCOMPARE(info.st_mode & 077, mode_t(0));
        QSignalSpy received(&launch, &SingleInstance::documentsReceived);
        QCOMPARE(::launch(folder, {"/home/u/b.qrv"}), Outcome::HandedOver);
        QCOMPARE(received.size(), 1);
    }

    // A program holds the lock, but nothing answers where its socket belongs: something else stands
    // there, or nothing does (it no longer listens). The launch says so soon instead of waiting as for
    // a busy program.
    void unreachableProgramIsSaid_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("outcome");
        QTest::newRow("a folder") << "folder" << int(Outcome::Unusable);
        QTest::newRow("a plain file") << "file" << int(Outcome::Unusable);
        QTest::newRow("nothing") << "nothing" << int(Outcome::Unanswered);
        QTest::newRow("a socket nobody listens at") << "stale" << int(Outcome::Unanswered);
    }

    void unreachableProgramIsSaid()
    {
        QFETCH(QString, place);
        QFETCH(int, outcome);
        const QString run = freshFolder();
        const QString path = run + QStringLiteral("/socket");
        if (place == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (place == QLatin1String("file"))
            TestFiles::write(path);
        else if (place == QLatin1String("stale"))
            QVERIFY(leaveStaleSocket(path));
        HeldLock running(run);
        SingleInstance later(run);
        QSignalSpy finished(&later, &SingleInstance::finished);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        QVERIFY(finished.wait(60000));
        QCOMPARE(int(finished.first().first().value<Outcome>()), outcome);
        // A program that is starting listens within moments of taking the lock; it is given that.
        QVERIFY(waited.elapsed() >= SingleInstance::kBlockedFor);
        QCOMPARE(later.problemPath(), outcome == int(Outcome::Unusable) ? path : QString());
        QVERIFY(!later.holdsLock());
    }

    // The running program stops listening: a connection it cannot accept (no file handle left, as
    // under a flood of launches) makes its server close and remove its socket; or the socket file, or a
    // folder it lies in, is removed under it. It listens again, and a later launch hands over.
    void programListensAgain_data()
    {
        QTest::addColumn<QString>("happens");
        QTest::newRow("a connection it cannot accept") << "accept fails";
        QTest::newRow("its socket removed") << "socket removed";
        // A tidy-up of temporary files: folder, lock and socket are made again.
        QTest::newRow("its run folder removed") << "folder removed";
        // The settings reset: the folders above are made again too.
        QTest::newRow("its settings folder removed") << "settings removed";
        QTest::newRow("its settings folder moved to the trash") << "settings moved";
        QTest::newRow("its configuration folder moved away") << "configuration moved";
        // It tries again at its own pace while the folder stays, not at each change its tries make.
        QTest::newRow("a folder in the socket's place for a while") << "folder in the way";
    }

    void programListensAgain()
    {
        QFETCH(QString, happens);
        const QString config = freshFolder();
        const QString settings = config + QStringLiteral("/Tellisk");
        const QString folder = usedRunFolder(settings + QStringLiteral("/Quorvane-run"));
        SingleInstance program(folder, config);
        QCOMPARE(program.start({}), Outcome::First);
        QSignalSpy received(&program, &SingleInstance::documentsReceived);
        QPointer<QLocalServer> server = program.findChild<QLocalServer *>();
        QVERIFY(server);
        if (happens == QLatin1String("accept fails")) {
            // Every file handle below a lowered limit is taken; the one left goes to a launch's
            // connection, so the program has none to accept it with.
            int highest = 0;
            for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
                highest = std::max(highest, fd.toInt());
            rlimit saved{};
            QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
            rlimit lowered = saved;
            lowered.rlim_cur = rlim_t(highest) + 32;
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
            QList<int> taken;
            auto restore = qScopeGuard([&] {
                for (int fd : std::as_const(taken))
                    ::close(fd);
                ::setrlimit(RLIMIT_NOFILE, &saved);
            });
            for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                taken << fd;
            QVERIFY(!taken.isEmpty());
            ::close(taken.takeLast());
            const int connection = connectBare(program.socketPath());
            QVERIFY(connection >= 0);
            taken << connection;
            // The server's accept is driven here, not by the event loop: nothing of the program's own
            // runs while no file handle is left (a sanitizer's checks need handles of their own), and
            // the program learns of the stopped server once the handles are back.
            QVERIFY(!server->waitForNewConnection(30000));
            QVERIFY(server->socketDescriptor() < 0);
        } else if (happens == QLatin1String("socket removed")) {
            QVERIFY(QFile::remove(program.socketPath()));
        } else if (happens == QLatin1String("folder removed")) {
            QVERIFY(QDir(folder).removeRecursively());
        } else if (happens == QLatin1String("settings removed")) {
            QVERIFY(QDir(settings).removeRecursively());
        } else if (happens == QLatin1String("settings moved")) {
            QVERIFY(QDir().rename(settings, freshFolder(QStringLiteral("trash")) + QStringLiteral("/Tellisk")));
        } else if (happens == QLatin1String("configuration moved")) {
            QVERIFY(QDir().rename(config, config + QStringLiteral(".old")));
        } else {
            const QString socket = program.socketPath();
            QVERIFY(QFile::remove(socket) && QDir().mkdir(socket));
            // Each try makes a server and drops it when it cannot listen.
            QList<qint64> dropped;
            QElapsedTimer clock;
            clock.start();
            EventCounter tries(&program, QEvent::ChildRemoved, [&] { dropped << clock.elapsed(); });
            QTRY_VERIFY_WITH_TIMEOUT(dropped.size() >= 5, 60000);
            // The first is the server that stopped; three timed waits lie between the next four.
            QVERIFY2(dropped.at(4) - dropped.at(1) >= 2 * SingleInstance::kListenAgainAfter,
                     qPrintable(QString::number(dropped.at(4) - dropped.at(1))));
            QVERIFY(QDir().rmdir(socket));
        }
        // The stopped server is replaced.
        QTRY_VERIFY_WITH_TIMEOUT(!server, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(), 30000);
        QVERIFY(program.holdsLock());
        QCOMPARE(launch(folder, {"/home/u/later.qrv"}), Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
        QCOMPARE(received.first().first().toStringList(), QStringList{"/home/u/later.qrv"});
    }

    // The program ends while a worker looks at its run folder: what the look finds, a lock it made again
    // included, goes with it, and the next program takes the lock and the launches.
    void programEndsWhileItLooks_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<bool>("makes"); // it ends as its look begins to make the folder and lock again
        QTest::newRow("its socket removed") << false << false;
        QTest::newRow("its run folder removed") << true << false;
        QTest::newRow("its run folder removed, the lock being made again") << true << true;
    }

    void programEndsWhileItLooks()
    {
        QFETCH(bool, wholeFolder);
        QFETCH(bool, makes);
        const QString config = freshFolder();
        const QString folder = usedRunFolder(config + QStringLiteral("/Tellisk/Quorvane-run"));
        QPointer<SingleInstance> program = new SingleInstance(folder, config);
        QCOMPARE(program->start({}), Outcome::First);
        // Its end is asked for as the look begins, so it comes before the look's answer.
        std::optional<EventCounter> makeAgain;
        if (makes) {
            makeAgain.emplace(qApp, QEvent::Timer, [&program](QObject *receiver) {
                auto *timer = qobject_cast<QTimer *>(receiver);
                if (program && timer && timer->parent() == program
                    && timer->interval() == SingleInstance::kStillBeforeMakingAgain)
                    program->deleteLater();
            });
        } else {
            auto *watcher = program->findChild<QFileSystemWatcher *>();
            QVERIFY(watcher);
            connect(watcher, &QFileSystemWatcher::directoryChanged, program, &QObject::deleteLater);
        }
        QVERIFY(wholeFolder ? QDir(folder).removeRecursively() : QFile::remove(program->socketPath()));
        QTRY_VERIFY_WITH_TIMEOUT(!program, 30000);
        makeAgain.reset();
        SingleInstance next(folder, config);
        QSignalSpy finished(&next, &SingleInstance::finished);
        const Outcome role = next.start({});
        if (role == Outcome::Pending)
            QVERIFY(finished.wait(30000));
        QCOMPARE(role == Outcome::Pending ? finished.first().first().value<Outcome>() : role, Outcome::First);
        QSignalSpy received(&next, &SingleInstance::documentsReceived);
        QCOMPARE(launch(folder, {"/home/u/later.qrv"}), Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
    }

    // While a program runs, something other than a folder takes the place of a folder it lies in: the
    // launch names it and ends, neither running beside the program nor waiting for it. Once that is
    // gone, the program makes its folders again and takes the next launch.
    void notAFolderInTheChainIsInTheWay_data()
    {
        QTest::addColumn<QString>("place"); // under the configuration folder
        QTest::addColumn<bool>("file");     // else a link to nothing
        QTest::newRow("a file for the settings folder") << "Tellisk" << true;
        QTest::newRow("a file for the configuration folder") << "" << true;
        QTest::newRow("a file for the run folder") << "Tellisk/Quorvane-run" << true;
        QTest::newRow("a link to nothing for the settings folder") << "Tellisk" << false;
    }

    void notAFolderInTheChainIsInTheWay()
    {
        QFETCH(QString, place);
        QFETCH(bool, file);
        const QString config = freshFolder(QStringLiteral("config"));
        const QString folder = usedRunFolder(config + QStringLiteral("/Tellisk/Quorvane-run"));
        SingleInstance program(folder, config);
        QCOMPARE(program.start({}), Outcome::First);
        QSignalSpy received(&program, &SingleInstance::documentsReceived);
        const QString inTheWay = place.isEmpty() ? config : config + QLatin1Char('/') + place;
        QVERIFY(QDir(inTheWay).removeRecursively());
        if (file)
            TestFiles::write(inTheWay);
        else
            QVERIFY(QFile::link(config + QStringLiteral(".nowhere"), inTheWay));

        SingleInstance later(folder, config);
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Unusable);
        QCOMPARE(later.problemPath(), inTheWay);
        QVERIFY(!later.holdsLock());
        QVERIFY(!later.isListening());

        QVERIFY(QFile::remove(inTheWay));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/socket")), 30000);
        QCOMPARE(launch(folder, {"/home/u/later.qrv"}), Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
    }

    // The settings folder removed while a program runs (the settings reset), and a launch a moment
    // later: before the program has made its folders again or after, the launch finds it, and so does
    // the next one; exactly one program holds the lock.
    void launchAfterTheSettingsFolderWent_data()
    {
        QTest::addColumn<int>("delay"); // from the removal to the launch, in milliseconds
        for (int delay : {0, 50, 100, 200, 400, 800})
            QTest::addRow("%d ms", delay) << delay;
    }

    void launchAfterTheSettingsFolderWent()
    {
        QFETCH(int, delay);
        const QString config = freshFolder(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/Tellisk");
        const QString folder = usedRunFolder(settings + QStringLiteral("/Quorvane-run"));
        ProgramOnThread first(folder, config);
        QCOMPARE(first.role, Outcome::First);
        QVERIFY(QDir(settings).removeRecursively());
        // The program runs on its own thread meanwhile.
        QThread::msleep(unsigned(delay));
        QCOMPARE(launch(folder, {"/home/u/later.qrv"}), Outcome::HandedOver);
        QCOMPARE(launch(folder, {"/home/u/next.qrv"}), Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(first.received.size(), 2, 30000);
        QCOMPARE(first.received, (QList<QStringList>{{"/home/u/later.qrv"}, {"/home/u/next.qrv"}}));
        const int lock = ::open(QFile::encodeName(folder + QStringLiteral("/lock")).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(lock >= 0);
        const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        ::close(lock);
        QVERIFY2(!free, "no program holds the lock at its path");
    }

    // The settings folder goes again and again while a launch that does not see the program's mark
    // (from another session) tries the lock without pause: the lock the program makes again is held
    // before anyone can find it, so no launch ever takes it, and each later launch hands over.
    void lockMadeAgainIsNeverFoundFree()
    {
        const QString config = freshFolder(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/Tellisk");
        const QString folder = usedRunFolder(settings + QStringLiteral("/Quorvane-run"));
        const QByteArray lock = QFile::encodeName(folder + QStringLiteral("/lock"));
        ProgramOnThread first(folder, config);
        QCOMPARE(first.role, Outcome::First);
        std::atomic<bool> done = false;
        std::atomic<int> taken = 0;
        // A launch's try, as it opens and locks the lock it finds, made again the moment anything
        // appears on the way to the lock: woken then, it comes before the program even on a busy core.
        std::thread polling([&] {
            const int changes = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            const QList<QByteArray> way{QFile::encodeName(config), QFile::encodeName(settings), QFile::encodeName(folder)};
            while (!done) {
                for (const QByteArray &at : way)
                    ::inotify_add_watch(changes, at.constData(), IN_CREATE | IN_MOVED_TO);
                const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
                if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                    ++taken;
                if (fd >= 0)
                    ::close(fd);
                pollfd wait{changes, POLLIN, 0};
                char events[4096];
                if (::poll(&wait, 1, 10) > 0)
                    while (::read(changes, events, sizeof events) > 0) {
                    }
            }
            ::close(changes);
        });
        auto stop = qScopeGuard([&] {
            done = true;
            polling.join();
        });
        const QString socket = folder + QStringLiteral("/socket");
        constexpr int kRounds = 25;
        for (int round = 0; round < kRounds; ++round) {
            QVERIFY(QDir(settings).removeRecursively());
            // A program whose lock was taken first no longer listens at the path.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || taken > 0, 30000);
            QCOMPARE(taken.load(), 0);
            QCOMPARE(launch(folder, {QStringLiteral("/home/u/%1.qrv").arg(round)}), Outcome::HandedOver);
        }
        QTRY_COMPARE_WITH_TIMEOUT(first.received.size(), kRounds, 30000);
    }

    // The running program is stopped (SIGSTOP, as a debugger or a frozen desktop does) while its settings
    // folder goes and a launch comes: the launch finds no lock, yet waits for the program as long as
    // it is stopped, and hands over once it goes on; if it ends instead, the launch runs in its place.
    // Never are there two programs. The program has a runtime folder; the launch may come from a
    // session without one (su -, ssh, cron).
    void stoppedProgramWhileItsFolderGoes_data()
    {
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("launchHasRuntime");
        QTest::newRow("then goes on") << true << true;
        QTest::newRow("then is killed") << false << true;
        QTest::newRow("then goes on, the launch without a runtime folder") << true << false;
    }

    void stoppedProgramWhileItsFolderGoes()
    {
        QFETCH(bool, goesOn);
        QFETCH(bool, launchHasRuntime);
        const QString config = freshFolder(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/Tellisk");
        const QString folder = usedRunFolder(settings + QStringLiteral("/Quorvane-run"));
        QTemporaryDir runtime;
        QTemporaryDir temp;
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
        const auto restore = environmentKept({"XDG_RUNTIME_DIR", "TMPDIR"});
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--running-program"), folder, config});
        QVERIFY(program.waitForStarted(30000));
        auto end = qScopeGuard([&] {
            // Never 0, once it has ended: that would wake every stopped process of the test's group.
            if (const pid_t running = pid_t(program.processId()); running > 0)
                ::kill(running, SIGCONT);
            program.kill();
            program.waitForFinished(30000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 30000);
        QCOMPARE(program.readLine(), QByteArray("First\n"));
        const pid_t pid = pid_t(program.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QTRY_VERIFY_WITH_TIMEOUT(StoppedProcess::allStopped(pid), 30000);
        QVERIFY(QDir(settings).removeRecursively());

        if (!launchHasRuntime)
            qunsetenv("XDG_RUNTIME_DIR");
        SingleInstance later(folder, config);
        QSignalSpy finished(&later, &SingleInstance::finished);
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        QTest::qWait(3000);
        QCOMPARE(finished.size(), 0);
        QVERIFY(!later.holdsLock());
        if (goesOn) {
            QCOMPARE(::kill(pid, SIGCONT), 0);
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
            QCOMPARE(finished.first().first().value<Outcome>(), Outcome::HandedOver);
            QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 30000);
            QCOMPARE(program.readLine(), QByteArray("/home/u/later.qrv\n"));
            QVERIFY(!later.holdsLock());
            // The lock at its path is the running program's.
            const int lock = ::open(QFile::encodeName(folder + QStringLiteral("/lock")).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(lock >= 0);
            const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
            ::close(lock);
            QVERIFY2(!free, "no program holds the lock at its path");
        } else {
            program.kill();
            QVERIFY(program.waitForFinished(30000));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
            QCOMPARE(finished.first().first().value<Outcome>(), Outcome::First);
            QVERIFY(later.holdsLock());
            QVERIFY(later.isListening());
        }
    }

    // What stands at the mark's name in its folder (one of this user's alone): only a listener is a
    // running program, its queue full too, since only this user's processes reach it; the next
    // program takes over what a crash left.
    void markAtItsPlace_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("held");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("a socket a crash left") << "stale" << false;
        QTest::newRow("a listener") << "listening" << true;
        QTest::newRow("a listener, its queue full") << "full" << true;
    }

    void markAtItsPlace()
    {
        QFETCH(QString, found);
        QFETCH(bool, held);
        const QString folder = freshFolder();
        // Its full path may be too long for an address.
        const int place = ::open(QFile::encodeName(ProgramBeacon::place()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(place >= 0);
        QList<int> sockets;
        auto close = qScopeGuard([&] {
            for (int fd : std::as_const(sockets))
                ::close(fd);
            ::close(place);
        });
        const QString path = QStringLiteral("/proc/self/fd/%1/").arg(place) + ProgramBeacon::fileName(folder);
        if (found == QLatin1String("stale")) {
            QVERIFY(leaveStaleSocket(path));
        } else if (found != QLatin1String("nothing")) {
            const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockets << listener;
            const sockaddr_un address = addressOf(path);
            QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
            QCOMPARE(::listen(listener, found == QLatin1String("full") ? 0 : 8), 0);
            // A queue of backlog 0 takes one connection.
            for (int i = 0; found == QLatin1String("full") && i < 64; ++i) {
                sockets << ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                if (::connect(sockets.constLast(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
                    QCOMPARE(errno, EAGAIN);
                    break;
                }
            }
        }
        QCOMPARE(ProgramBeacon::heldByThisUser(folder), held);
        ProgramBeacon mark;
        QCOMPARE(mark.hold(folder), !held);
        QVERIFY(ProgramBeacon::heldByThisUser(folder));
    }

    // The user tidies the mark of the running program away, or the folder it lies in (a folder of the
    // user's own in the temporary folder): it is made again.
    void markIsMadeAgain_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::newRow("its socket removed") << false;
        QTest::newRow("its folder removed") << true;
    }

    void markIsMadeAgain()
    {
        QFETCH(bool, wholeFolder);
        QTemporaryDir temp;
        const auto restore = environmentKept({"TMPDIR"});
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const QString folder = freshFolder();
        SingleInstance program(folder);
        QCOMPARE(program.start({}), Outcome::First);
        const QString place = ProgramBeacon::place();
        QVERIFY(place.startsWith(temp.path()));
        QVERIFY(ProgramBeacon::heldByThisUser(folder));
        if (wholeFolder)
            QVERIFY(QDir(place).removeRecursively());
        else
            QVERIFY(QFile::remove(place + QLatin1Char('/') + ProgramBeacon::fileName(folder)));
        QVERIFY(!ProgramBeacon::heldByThisUser(folder));
        QTRY_VERIFY_WITH_TIMEOUT(ProgramBeacon::heldByThisUser(folder), 30000);
    }

    // The run folder reached through a link (a linked home) names the same mark once it is gone as
    // while it stood: a launch after the settings folder went finds the stopped program's mark.
    void markNamesTheFolderAsItStood()
    {
        const QString real = freshFolder(QStringLiteral("real"));
        const QString linked = dir.filePath(QStringLiteral("linked%1").arg(++serial));
        QVERIFY(QFile::link(real, linked));
        const QString folder = usedRunFolder(linked + QStringLiteral("/Tellisk/Quorvane-run"));
        ProgramBeacon mark;
        QVERIFY(mark.hold(folder));
        QVERIFY(QDir(real + QStringLiteral("/Tellisk")).removeRecursively());
        QVERIFY(ProgramBeacon::heldByThisUser(folder));
    }

    // A launch already waits for the program (which takes no launch for now) when the settings folder
    // goes: the program makes its lock again and lets the old one go. The launch's handle of the old
    // lock gives it nothing: it finds the new one held and hands over once the program takes launches.
    void waitingLaunchFollowsTheLockMadeAgain()
    {
        const QString config = freshFolder(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/Tellisk");
        const QString folder = usedRunFolder(settings + QStringLiteral("/Quorvane-run"));
        SingleInstance program(folder, config);
        QCOMPARE(program.start({}), Outcome::First);
        QSignalSpy received(&program, &SingleInstance::documentsReceived);
        program.setServing(false);
        SingleInstance later(folder, config);
        QSignalSpy finished(&later, &SingleInstance::finished);
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        QTest::qWait(3 * SingleInstance::kRetryInterval);
        const QString lock = folder + QStringLiteral("/lock");
        QVERIFY(QDir(settings).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock) && program.isListening(), 30000);
        // Several tries of the launch.
        QTest::qWait(5 * SingleInstance::kRetryInterval);
        QCOMPARE(finished.size(), 0);
        QVERIFY(!later.holdsLock());
        program.setServing(true);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(finished.first().first().value<Outcome>(), Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
        QVERIFY(program.holdsLock());
    }

    // A program holds its lock and does not listen yet when its settings folder goes; its lock is
    // missing for longer than a launch gives a program to listen, then held again: that lock is given
    // the whole time anew before the launch says the program does not answer.
    void silenceIsTimedFromTheLockMadeAgain()
    {
        const QString config = freshFolder(QStringLiteral("config"));
        const QString settings = config + QStringLiteral("/Tellisk");
        const QString folder = usedRunFolder(settings + QStringLiteral("/Quorvane-run"));
        // The program's mark, whose connections count the launch's tries, where a program makes it.
        QVERIFY(ProgramBeacon().hold(freshFolder()));
        const int place = ::open(QFile::encodeName(ProgramBeacon::place()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(place >= 0);
        const int mark = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        auto close = qScopeGuard([&] {
            ::close(mark);
            ::close(place);
        });
        const sockaddr_un address = addressOf(QStringLiteral("/proc/self/fd/%1/").arg(place) + ProgramBeacon::fileName(folder));
        QCOMPARE(::bind(mark, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(mark, 64), 0);
        int tries = 0;
        auto tried = [&] {
            for (int fd; (fd = ::accept4(mark, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++tries)
                ::close(fd);
            return tries;
        };
        std::optional<HeldLock> running(std::in_place, folder);
        SingleInstance later(folder);
        QSignalSpy finished(&later, &SingleInstance::finished);
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        // The start's look and two tries, each hearing nothing at the socket.
        QTRY_VERIFY_WITH_TIMEOUT(tried() >= 3, 30000);
        QVERIFY(QDir(settings).removeRecursively());
        running.reset();
        QElapsedTimer gone;
        gone.start();
        const int before = tried();
        QTRY_VERIFY_WITH_TIMEOUT(gone.elapsed() > SingleInstance::kBlockedFor && tried() >= before + 2, 30000);
        QCOMPARE(finished.size(), 0);
        usedRunFolder(folder);
        running.emplace(folder);
        QElapsedTimer held;
        held.start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(finished.first().first().value<Outcome>(), Outcome::Unanswered);
        QVERIFY2(held.elapsed() >= SingleInstance::kBlockedFor, qPrintable(QString::number(held.elapsed())));
        QVERIFY(!later.holdsLock());
    }

    // A program that has begun to quit takes no launch: the launch waits, and once the program has
    // ended it runs in its place, its documents not taken by the one that quit.
    void quittingProgramLeavesTheLaunchToRunInItsPlace()
    {
        const QString folder = freshFolder();
        auto program = std::make_unique<SingleInstance>(folder);
        QCOMPARE(program->start({}), Outcome::First);
        QSignalSpy received(program.get(), &SingleInstance::documentsReceived);
        program->setServing(false);
        SingleInstance later(folder);
        QSignalSpy waiting(&later, &SingleInstance::stillWaiting);
        QSignalSpy finished(&later, &SingleInstance::finished);
        QCOMPARE(later.start({"/home/u/later.qrv"}), Outcome::Pending);
        QVERIFY(waiting.wait(30000));
        QCOMPARE(finished.size(), 0);
        QCOMPARE(received.size(), 0);
        program.reset();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().value<Outcome>(), Outcome::First);
        QVERIFY(later.isListening());
    }

    // A flood of connections that never send anything: the program holds only so many at once (the
    // rest wait in the socket's queue or are turned away by the system), and once they are gone a
    // launch hands over.
    void heldConnectionsAreBounded()
    {
        const QString folder = freshFolder();
        ProgramOnThread first(folder);
        QCOMPARE(first.role, Outcome::First);
        auto *server = first.program->findChild<QLocalServer *>();
        QVERIFY(server);
        // The server's own queue takes up to two beyond its stated maximum before it stops accepting.
        const qsizetype bound = SingleInstance::kMaxConversations + server->maxPendingConnections() + 2;
        std::atomic<qsizetype> most = 0;
        // On the program's thread, after it has served what came.
        connect(server, &QLocalServer::newConnection, server, [&most, program = first.program] {
            const qsizetype held = program->findChildren<QLocalSocket *>().size();
            qsizetype seen = most;
            while (held > seen && !most.compare_exchange_weak(seen, held)) {
            }
        }, Qt::DirectConnection);

        QList<int> flood;
        auto close = qScopeGuard([&flood] {
            for (int fd : std::as_const(flood))
                ::close(fd);
        });
        for (int fd; flood.size() < 3 * bound && (fd = connectBare(first.program->socketPath())) >= 0;)
            flood << fd;
        QVERIFY2(flood.size() > bound, qPrintable(QString::number(flood.size())));
        QTRY_VERIFY_WITH_TIMEOUT(most >= SingleInstance::kMaxConversations, 30000);
        QTest::qWait(200);
        QVERIFY2(most <= bound, qPrintable(QString::number(most)));

        for (int fd : std::as_const(flood))
            ::close(fd);
        flood.clear();
        QCOMPARE(launch(folder, {"/home/u/later.qrv"}), Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(first.received.size(), 1, 30000);
    }

    // The running program stands still (a long piece of work) just after it took the connection, while
    // the message arrives: on its next turn the message is accepted and the confirmation gets time of
    // its own, so the documents open, once.
    void programStillWhileTheMessageArrives()
    {
        const QString folder = freshFolder();
        ProgramOnThread first(folder);
        QCOMPARE(first.role, Outcome::First);
        const QList<QStringList> &received = first.received;
        auto *server = first.program->findChild<QLocalServer *>();
        QVERIFY(server);
        // Runs after the program has taken the connection (and started its time).
        std::atomic<bool> stood = false;
        connect(server, &QLocalServer::newConnection, server, [&stood] {
            if (!stood.exchange(true))
                QThread::msleep(SingleInstance::kConnectionLife + 1000);
        }, Qt::DirectConnection);

        QCOMPARE(launch(folder, {"/home/u/later.qrv"}), Outcome::HandedOver);
        QVERIFY(stood);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
        QCOMPARE(received.first(), QStringList{"/home/u/later.qrv"});
        QTest::qWait(100);
        QCOMPARE(received.size(), 1);
    }

    // A running program that ends a connection before the exchange is over (its answer or the
    // launch's confirmation lost on the way): the launch has not handed over, so it tries again, and
    // the documents open once; one that never finishes is given up on with Undeliverable.
    void launchTriesAgainUntilTheExchangeEnds_data()
    {
        QTest::addColumn<QStringList>("script"); // per connection; the last one repeats
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("connections");
        QTest::newRow("closed after its answer") << QStringList{"close after A", "done"} << int(Outcome::HandedOver) << 2;
        QTest::newRow("closed before the end") << QStringList{"close after C", "close after A", "done"}
                                               << int(Outcome::HandedOver) << 3;
        QTest::newRow("a wrong answer") << QStringList{"wrong answer", "done"} << int(Outcome::HandedOver) << 2;
        QTest::newRow("never finished") << QStringList{"close after A"} << int(Outcome::Undeliverable)
                                        << SingleInstance::kRefusalsToGiveUp;
        // A server that stops and listens anew (one that could not accept a connection) drops what
        // waited in its queue: no refusal.
        QTest::newRow("listening anew each time") << QStringList{"listen anew", "listen anew", "listen anew", "done"}
                                                  << int(Outcome::HandedOver) << 4;
    }

    void launchTriesAgainUntilTheExchangeEnds()
    {
        QFETCH(QStringList, script);
        QFETCH(int, outcome);
        QFETCH(int, connections);
        const QString folder = freshFolder();
        HeldLock running(folder);
        QLocalServer program;
        const QString socket = folder + QStringLiteral("/socket");
        QVERIFY(program.listen(socket));
        int served = 0;
        int opened = 0;
        connect(&program, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket *peer = program.nextPendingConnection()) {
                const QString step = script.at(std::min<qsizetype>(served++, script.size() - 1));
                auto received = std::make_shared<QByteArray>();
                connect(peer, &QLocalSocket::readyRead, peer, [&opened, &program, &socket, peer, step, received] {
                    *received += peer->readAll();
                    const LaunchMessage::Reading r = LaunchMessage::read(*received);
                    if (r.status != Status::Complete)
                        return;
                    const QByteArray after = received->mid(r.length);
                    if (step == QLatin1String("listen anew")) {
                        program.close();
                        if (!program.listen(socket))
                            qFatal("cannot listen anew");
                        peer->disconnectFromServer();
                        return;
                    }
                    if (after.isEmpty()) {
                        peer->putChar(step == QLatin1String("wrong answer") ? 'X' : LaunchMessage::kAccepted);
                        if (step == QLatin1String("close after A"))
                            peer->disconnectFromServer();
                        return;
                    }
                    if (step == QLatin1String("done")) {
                        ++opened;
                        peer->putChar(LaunchMessage::kDone);
                    }
                    peer->disconnectFromServer();
                });
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
        QCOMPARE(int(launch(folder, {"/home/u/later.qrv"})), outcome);
        QCOMPARE(served, connections);
        QCOMPARE(opened, outcome == int(Outcome::HandedOver) ? 1 : 0);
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

// The running program as a process of its own, for a test to stop: "--running-program <folder> <base>"
// prints its role, then the documents of each hand-over, one a line.
int runningProgram(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance program(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QObject::connect(&program, &SingleInstance::documentsReceived, [](const QStringList &files) {
        std::printf("%s\n", qPrintable(files.join(QLatin1Char(' '))));
        std::fflush(stdout);
    });
    const Outcome role = program.start({});
    std::printf("%s\n", QMetaEnum::fromType<Outcome>().valueToKey(int(role)));
    std::fflush(stdout);
    return role == Outcome::First ? app.exec() : 1;
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--running-program") == 0)
        return runningProgram(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
