// The program itself, started twice in one home: a later launch hands its documents to the running
// one and ends, so only one process keeps the preferences; where its folders are odd or gone, and
// where the runtime folder cannot be trusted. (tst_singlelaunchtiming: when launches come.)
#include <QProcess>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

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
            QVERIFY(QDir(home().filePath(QStringLiteral(".config/Tellisk"))).removeRecursively());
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

    // Where the runtime folder cannot be trusted (another user's, open to all, or missing with its
    // stand-in taken by another user), the rule still holds, and start-up prints no warning about it.
    void runtimeFolderNotUsable_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("open to everyone") << "0777";
        QTest::newRow("another user's") << "foreign";
        QTest::newRow("unset, stand-in of another user") << "unset";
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
            // What the runtime folder falls back to: a folder named after the user in the temporary folder.
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            const QString temp = home().filePath(QStringLiteral("tmp"));
            environment.insert(QStringLiteral("TMPDIR"), temp);
            const passwd *user = ::getpwuid(::geteuid());
            QVERIFY(user);
            const QString standIn = temp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name);
            QVERIFY(QDir().mkpath(standIn));
            if (root)
                QVERIFY(::chown(QFile::encodeName(standIn).constData(), 65534, 65534) == 0);
            else
                QVERIFY(QFile::setPermissions(standIn, QFileDevice::Permissions(0x7777)));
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
};

QTEST_GUILESS_MAIN(TestSingleLaunch)
#include "tst_singlelaunch.moc"
