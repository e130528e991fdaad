// The program itself, started beside what other users of the machine hold: the runtime folder, or a
// socket at the name of the mark of a running program (as it was, or where it lies). Another user
// neither stops the program from starting nor makes it run twice. (tst_singlelaunch: where launches
// come from; tst_singlelaunchtiming: when they come.)

#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OtherUsersListener.h"
#include "ProgramLaunches.h"
#include "support/StoppedProcess.h"
#include "app/ProgramBeacon.h"

class TestSingleLaunchOthers : public ProgramLaunches {
    Q_OBJECT

private slots:
    void init() { makeHome(); }
    void cleanup() { stopAll(); }

    // Where the runtime folder cannot be trusted (another user's, open to all, or missing with its
    // stand-ins in the temporary folder, Qt's and the program's own, taken by another user), the rule
    // still holds, and start-up prints no warning about it.
    void runtimeFolderNotUsable_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("open to everyone") << "0777";
        QTest::newRow("another user's") << "foreign";
        QTest::newRow("unset, stand-ins of another user") << "unset";
    }

    void runtimeFolderNotUsable()
    {
        QFETCH(QString, runtime);
        const bool root = ::geteuid() == 0;
        if (runtime == QLatin1String("0777")) {
            QVERIFY(QFile::setPermissions(environment.value(QStringLiteral("XDG_RUNTIME_DIR")), QFileDevice::Permissions(0x7777)));
        } else if (runtime == QLatin1String("foreign")) {
            if (!root)
                QSKIP("needs root to give a folder to another user");
            QVERIFY(::chown(QFile::encodeName(environment.value(QStringLiteral("XDG_RUNTIME_DIR"))).constData(), 65534, 65534) == 0);
        } else {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            const passwd *user = ::getpwuid(::geteuid());
            QVERIFY(user);
            const QString temp = environment.value(QStringLiteral("TMPDIR"));
            for (const QString &name : {QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name),
                                        QStringLiteral("Quorvane-%1").arg(::geteuid())}) {
                const QString standIn = temp + QLatin1Char('/') + name;
                QVERIFY(QDir().mkpath(standIn));
                if (root)
                    QVERIFY(::chown(QFile::encodeName(standIn).constData(), 65534, 65534) == 0);
                else
                    QVERIFY(QFile::setPermissions(standIn, QFileDevice::Permissions(0x7777)));
            }
        }
        const QString firstDocument = document("First.qrv");
        QProcess *first = launch({firstDocument}, QString(), QProcess::SeparateChannels);
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(firstDocument), 30000);
        const QString later = document("Later.qrv");
        verifyHandedOver(launch({later}));
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(later), 30000);
        QCOMPARE(first->state(), QProcess::Running);
        const QByteArray printed = first->readAllStandardError();
        QVERIFY2(!printed.contains("XDG_RUNTIME_DIR") && !printed.contains("runtime directory"), printed.constData());
    }

    // Another user listens where a running program's mark was (a name in the abstract socket names,
    // which every user shares) or where it might lie (in a runtime folder of theirs), taking every
    // connection or letting them fill its queue. The first start goes on at once; a program stopped
    // while its settings folder is removed is still found by a launch, which waits for it and hands
    // over: one program.
    void otherUserAtTheMarksName_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("way");
        QTest::newRow("the old name, its queue full") << "old name" << int(OtherUsersListener::Way::FullQueue);
        QTest::newRow("the old name, each connection taken") << "old name" << int(OtherUsersListener::Way::Accepting);
        QTest::newRow("their runtime folder, its queue full") << "runtime" << int(OtherUsersListener::Way::FullQueue);
    }

    void otherUserAtTheMarksName()
    {
        QFETCH(QString, where);
        QFETCH(int, way);
        if (::geteuid() != 0)
            QSKIP("needs root to listen as another user");
        const QString run = QFileInfo(home().path()).canonicalFilePath() + QStringLiteral("/.config/Tellisk/Quorvane-run");
        QByteArray address;
        if (where == QLatin1String("old name")) {
            address = QByteArray(1, '\0') + "Quorvane-run/"
                + QCryptographicHash::hash(QFile::encodeName(run), QCryptographicHash::Sha256).toHex();
        } else {
            // Theirs, within a home they may pass through.
            QVERIFY(::chmod(QFile::encodeName(home().path()).constData(), 0711) == 0);
            const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
            QVERIFY(::chown(QFile::encodeName(runtime).constData(), OtherUsersListener::kNobody, OtherUsersListener::kNobody) == 0);
            address = QFile::encodeName(runtime + QLatin1Char('/') + ProgramBeacon::fileName(run));
        }
        const OtherUsersListener other(address, OtherUsersListener::Way(way));
        QVERIFY(other.listening());

        const QString firstDocument = document("First.qrv");
        QProcess *first = launch({firstDocument});
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(firstDocument), 30000);

        const pid_t pid = pid_t(first->processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QTRY_VERIFY_WITH_TIMEOUT(StoppedProcess::allStopped(pid), 30000);
        QVERIFY(QDir(home().filePath(QStringLiteral(".config/Tellisk"))).removeRecursively());
        const QString later = document("Later.qrv");
        QProcess *next = launch({later});
        // Stopped for longer than a launch leaves a program whose folder went to make it again.
        QTest::qWait(3000);
        QCOMPARE(next->state(), QProcess::Running);
        QCOMPARE(::kill(pid, SIGCONT), 0);
        verifyHandedOver(next);
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(later), 30000);
        QCOMPARE(first->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSingleLaunchOthers)
#include "tst_singlelaunchothers.moc"
