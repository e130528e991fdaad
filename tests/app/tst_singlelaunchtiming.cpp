// The program itself, started in one home while launches come at awkward moments: after a crash,
// while it is stopped, and many at once while it starts. (tst_singlelaunch: where they come from.)
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <optional>

#include <signal.h>

#include "ProgramLaunches.h"
#include "support/HeldLock.h"

class TestSingleLaunchTiming : public ProgramLaunches {
    Q_OBJECT

private slots:
    void init() { makeHome(); }
    void cleanup() { stopAll(); }

    void staleSocketDoesNotStopALaunch()
    {
        const QString firstDocument = document("First.qrv");
        QProcess *crashed = launch({firstDocument});
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(firstDocument), 30000);
        crashed->kill();
        QVERIFY(crashed->waitForFinished(30000));
        QVERIFY(QFileInfo::exists(socketPath()));

        const QString again = document("Again.qrv");
        QProcess *next = launch({again});
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(again), 30000);
        QCOMPARE(next->state(), QProcess::Running);
        // It listens in its turn.
        const QString later = document("Later.qrv");
        verifyHandedOver(launch({later}));
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(later), 30000);
    }

    // A long save, or a stopped program: the launch waits for it and hands over afterwards.
    void busyProgramIsWaitedFor()
    {
        const QString firstDocument = document("First.qrv");
        QProcess *first = launch({firstDocument});
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(firstDocument), 30000);
        QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);
        const QString later = document("Later.qrv");
        QProcess *next = launch({later});
        QTest::qWait(2000);
        QCOMPARE(::kill(pid_t(first->processId()), SIGCONT), 0);
        verifyHandedOver(next);
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(later), 30000);
        QCOMPARE(first->state(), QProcess::Running);
    }

    // A file manager starts one process per selected document, all at once: one of them runs, and it
    // opens every document. The first may still be starting while the others look for it (here a
    // program that holds the lock and takes their connections without answering, then ends): the
    // launches wait, and when it ends exactly one takes its place.
    void launchesAtTheSameMoment_data()
    {
        QTest::addColumn<bool>("starting");
        QTest::newRow("nothing running") << false;
        QTest::newRow("a program still starting") << true;
    }

    void launchesAtTheSameMoment()
    {
        QFETCH(bool, starting);
        std::optional<HeldLock> program;
        if (starting) {
            const QString folder = home().filePath(QStringLiteral(".config/Tellisk/Quorvane-run"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            program.emplace(folder, true);
        }
        QStringList documents;
        for (int i = 0; i < 10; ++i)
            documents << document(QStringLiteral("Selected %1.qrv").arg(i));
        QList<QProcess *> launches;
        for (const QString &d : std::as_const(documents))
            launches << launch({d});
        auto ended = [&] {
            return std::count_if(launches.cbegin(), launches.cend(),
                                 [](QProcess *p) { return p->state() == QProcess::NotRunning; });
        };
        if (starting) {
            // Every launch has found the program and waits for its answer.
            QTRY_COMPARE_WITH_TIMEOUT(program->holdWaiting(), launches.size(), 90000);
            QCOMPARE(ended(), 0);
            program.reset();
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended(), launches.size() - 1, 90000);
        for (QProcess *p : std::as_const(launches)) {
            if (p->state() == QProcess::NotRunning) {
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                QCOMPARE(p->exitCode(), 0);
            }
        }
        for (const QString &d : std::as_const(documents))
            QTRY_VERIFY_WITH_TIMEOUT(opened().contains(d), 30000);
        QCOMPARE(opened().size(), documents.size());
        QTest::qWait(200);
        QCOMPARE(ended(), launches.size() - 1);
    }
};

QTEST_GUILESS_MAIN(TestSingleLaunchTiming)
#include "tst_singlelaunchtiming.moc"
