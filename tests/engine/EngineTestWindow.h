#pragma once

#include <QFile>
#include <QStringList>

#include "engine/BounceEngineWindow.h"
#include "rules/BuiltInRules.h"

// Records what the engine shows and logs, and plays the window's rules and settings.
class EngineTestWindow : public BounceEngineWindow {
public:
    QStringList statusLines;
    QStringList logLines; // without their line end
    QList<RuleLine> rules;
    bool skip = false;
    int changedCount = 0;
    QStringList exclusion;
    QString server;

    void Interface_UpdateStatus(const QString &text, qint64 level, bool refresh) override
    {
        if (level == 0 && !refresh)
            statusLines << text;
    }
    void POP3_Log(const QString &text, qint64 connectionNumber) override
    {
        if (connectionNumber == -1 && text.endsWith(QLatin1Char('\n')))
            logLines << text.chopped(1);
    }
    QList<RuleLine> rulesSnapshot() const override { return rules; }
    bool skipAllRules() const override { return skip; }
    void Document_HasChanged(bool changed) override { changedCount += changed; }
    QStringList emailExclusion() const override { return exclusion; }
    QString remoteListManagerAddress() const override { return server; }

    static QList<RuleLine> builtInRules()
    {
        QList<RuleLine> out;
        for (const QString &line : BuiltInRules::lines())
            out << RuleLines::fromLine(line);
        return out;
    }
};

// Fixture files are kept with plain line ends for reading; mail travels with CR LF.
inline QByteArray loadFixture(const QString &name)
{
    QFile f(QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = f.readAll();
    data.replace("\r\n", "\n");
    data.replace("\n", "\r\n");
    return data;
}
