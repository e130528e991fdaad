// The program itself, started where the runtime folder cannot be trusted. (tst_singlelaunch: where
// launches come from; tst_singlelaunchtiming: when they come.)
#include <QProcess>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

#include "ProgramLaunches.h"

class TestSingleLaunchOthers : public ProgramLaunches {
    Q_OBJECT

private slots:
    void init() { makeHome(); }
    void cleanup() { stopAll(); }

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

QTEST_GUILESS_MAIN(TestSingleLaunchOthers)
#include "tst_singlelaunchothers.moc"
