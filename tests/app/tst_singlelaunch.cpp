// The program itself, started twice in one home: a later launch hands its documents to the running
// one and ends, so only one process keeps the preferences.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include "support/HeldLock.h"
#include "support/TestFiles.h"

namespace {

const QByteArray kDocument = "FileVersion\t2\r\nUserID\tbounces\r\n";

} // namespace

class TestSingleLaunch : public QObject {
    Q_OBJECT

    // A home of its own for each test, so no run finds what an earlier one left.
    std::unique_ptr<QTemporaryDir> fresh;
    QList<QProcess *> running;

    const QTemporaryDir &home() const { return *fresh; }

    QString socketPath() const { return home().filePath(QStringLiteral(".config/Tellisk/Quorvane-run/socket")); }
    QString document(const QString &name) const
    {
        return QFileInfo(TestFiles::write(home().filePath(QStringLiteral("Documents/") + name), kDocument))
            .canonicalFilePath();
    }

    QProcess *launch(const QStringList &arguments, const QString &folder = QString(),
                     QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        auto *p = new QProcess(this);
        p->setProcessEnvironment(environment);
        p->setWorkingDirectory(folder.isEmpty() ? home().path() : folder);
        p->setProcessChannelMode(channels);
        p->start(QStringLiteral(QUORVANE_PROGRAM), arguments);
        running << p;
        return p;
    }

    QProcessEnvironment environment;

    // The documents the running program has opened, as its Open Recent entries in the preferences file.
    QStringList opened() const
    {
        QFile prefs(home().filePath(QStringLiteral(".config/Tellisk/Quorvane/Preferences.ini")));
        QStringList out;
        if (!prefs.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : prefs.readAll().split('\n'))
            if (line.startsWith("/Recent_Document="))
                out << QString::fromUtf8(QByteArray::fromBase64(line.mid(17).trimmed()));
        return out;
    }

    // Ended at once, with status 0, leaving the document to the running program.
    void verifyHandedOver(QProcess *later)
    {
        QVERIFY(later->waitForFinished(30000));
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
    }

    void stopAll()
    {
        for (QProcess *p : std::as_const(running)) {
            p->kill();
            p->waitForFinished(30000);
        }
        qDeleteAll(running);
        running.clear();
    }

private slots:
    void init()
    {
        fresh = std::make_unique<QTemporaryDir>();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home().path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home().filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString runtime = home().filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }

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
