// The program itself, started twice in one home: a later launch hands its documents to the running
// one and ends, so only one process keeps the preferences; where its folders are odd or gone.
// (tst_singlelaunchtiming: when launches come; tst_singlelaunchothers: beside what other users hold.)
#include <QProcess>
#include <QtTest>

#include "ProgramLaunches.h"

class TestSingleLaunch : public ProgramLaunches {
    Q_OBJECT

private slots:
    void init() { makeHome(); }
    void cleanup() { stopAll(); }

    void laterLaunchHandsOverAndEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<QString>("before"); // what happens before the later launch
        QTest::newRow("a document") << "Second.qrv" << false << QString();
        // The running program works in another folder.
        QTest::newRow("a relative path") << "Second.qrv" << true << QString();
        QTest::newRow("no document") << "" << false << QString();
        // Ignored: it names no folder of its own.
        QTest::newRow("a relative configuration folder") << "Second.qrv" << false << "relative configuration";
        QTest::newRow("a relative runtime folder") << "Second.qrv" << false << "relative runtime";
        // The user resets the settings while the program runs: it makes its folders again and keeps
        // what it holds.
        QTest::newRow("the settings folder removed") << "Second.qrv" << false << "settings removed";
        // The launch may come before the program has made them again: it waits for it to take its lock.
        QTest::newRow("the settings folder just removed") << "Second.qrv" << false << "settings just removed";
    }

    void laterLaunchHandsOverAndEnds()
    {
        QFETCH(QString, name);
        QFETCH(bool, relative);
        QFETCH(QString, before);
        const QString firstDocument = document("First.qrv");
        QProcess *first = launch({firstDocument});
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(firstDocument), 30000);

        const QString expected = name.isEmpty() ? QString() : document(name);
        const QStringList arguments = name.isEmpty() ? QStringList() : QStringList{relative ? name : expected};
        const QString folder = QFileInfo(firstDocument).path();
        if (before == QLatin1String("relative configuration")) {
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config"));
        } else if (before == QLatin1String("relative runtime")) {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral(".config"));
        } else if (before.startsWith(QLatin1String("settings"))) {
            // The running program may be making a file or folder there at that moment, as it remakes
            // what went: the user's removal then meets a folder that is not empty, and tries again.
            QTRY_VERIFY_WITH_TIMEOUT(QDir(home().filePath(QStringLiteral(".config/Tellisk"))).removeRecursively(), 30000);
            if (before == QLatin1String("settings removed"))
                QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()), 30000);
        }
        verifyHandedOver(launch(arguments, folder));
        if (!expected.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(opened().contains(expected), 30000);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(opened().contains(firstDocument));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".config"))));
    }
};

QTEST_GUILESS_MAIN(TestSingleLaunch)
#include "tst_singlelaunch.moc"
