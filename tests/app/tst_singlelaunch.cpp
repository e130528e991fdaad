// The program itself, started twice in one home: a later launch hands its documents to the running
// one and ends, so only one process keeps the preferences.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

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

    QString runtime() const { return home().filePath(QStringLiteral("runtime")); }
    QString socketPath() const { return runtime() + QStringLiteral("/Quorvane-%1.socket").arg(::geteuid()); }
    QString document(const QString &name) const
    {
        return QFileInfo(TestFiles::write(home().filePath(QStringLiteral("Documents/") + name), kDocument))
            .canonicalFilePath();
    }

    QProcess *launch(const QStringList &arguments, const QString &folder = QString())
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home().path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home().filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(folder.isEmpty() ? home().path() : folder);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(QUORVANE_PROGRAM), arguments);
        running << p;
        return p;
    }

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
        QVERIFY(later->waitForFinished(15000));
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
    }

    void stopAll()
    {
        for (QProcess *p : std::as_const(running)) {
            p->kill();
            p->waitForFinished(5000);
        }
        qDeleteAll(running);
        running.clear();
    }

private slots:
    void init()
    {
        fresh = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(runtime()));
        QVERIFY(QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    void cleanup() { stopAll(); }

    void laterLaunchHandsOverAndEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("relative");
        QTest::newRow("a document") << "Second.qrv" << false;
        // The running program works in another folder.
        QTest::newRow("a relative path") << "Second.qrv" << true;
        QTest::newRow("no document") << "" << false;
    }

    void laterLaunchHandsOverAndEnds()
    {
        QFETCH(QString, name);
        QFETCH(bool, relative);
        const QString firstDocument = document("First.qrv");
        QProcess *first = launch({firstDocument});
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(firstDocument), 30000);

        const QString expected = name.isEmpty() ? QString() : document(name);
        const QStringList arguments = name.isEmpty() ? QStringList() : QStringList{relative ? name : expected};
        verifyHandedOver(launch(arguments, QFileInfo(firstDocument).path()));
        if (!expected.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(opened().contains(expected), 15000);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void staleSocketDoesNotStopALaunch()
    {
        const QString firstDocument = document("First.qrv");
        QProcess *crashed = launch({firstDocument});
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(firstDocument), 30000);
        crashed->kill();
        QVERIFY(crashed->waitForFinished(5000));
        QVERIFY(QFileInfo::exists(socketPath()));

        const QString again = document("Again.qrv");
        QProcess *next = launch({again});
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(again), 30000);
        QCOMPARE(next->state(), QProcess::Running);
        // It listens in its turn.
        const QString later = document("Later.qrv");
        verifyHandedOver(launch({later}));
        QTRY_VERIFY_WITH_TIMEOUT(opened().contains(later), 15000);
    }
};

QTEST_GUILESS_MAIN(TestSingleLaunch)
#include "tst_singlelaunch.moc"
