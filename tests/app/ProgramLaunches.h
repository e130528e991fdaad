#pragma once
// The program itself, started in a home of its own for each test function: its launches, the documents
// they give, and what the running program has opened, as its preferences file says. Shared by the
// test programs that start it (split so that each keeps well within its time on a slow machine).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "support/TestFiles.h"

class ProgramLaunches : public QObject {
protected:
    inline static const QByteArray kDocument = "FileVersion\t2\r\nUserID\tbounces\r\n";

    // A home of its own for each test, so no run finds what an earlier one left.
    std::unique_ptr<QTemporaryDir> fresh;
    QList<QProcess *> running;
    QProcessEnvironment environment;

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

    // For init(): a fresh home, with the configuration, runtime and temporary folders in it.
    void makeHome()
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
        // Where a program without a runtime folder keeps its mark.
        const QString temp = home().filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        environment.insert(QStringLiteral("TMPDIR"), temp);
    }

    // For cleanup(): every program started ends.
    void stopAll()
    {
        for (QProcess *p : std::as_const(running)) {
            p->kill();
            p->waitForFinished(30000);
        }
        qDeleteAll(running);
        running.clear();
    }
};
