#pragma once

#include <QStringList>

#include "engine/BounceEngineWindow.h"
#include "rules/BuiltInRules.h"

// A window for the engine alone: it counts the log, shows nothing, and plays the rules given (the
// built-in ones by default) and one exclusion.
class QuietEngineWindow : public BounceEngineWindow {
public:
    QList<RuleLine> rules;
    qint64 logBytes = 0;
    qint64 logLines = 0;

    QuietEngineWindow()
    {
        for (const QString &line : BuiltInRules::lines())
            rules << RuleLines::fromLine(line);
    }
    void Interface_UpdateStatus(const QString &, qint64, bool) override {}
    void POP3_Log(const QString &text, qint64) override
    {
        logBytes += text.size();
        ++logLines;
    }
    QList<RuleLine> rulesSnapshot() const override { return rules; }
    bool skipAllRules() const override { return false; }
    void Document_HasChanged(bool) override {}
    QStringList emailExclusion() const override { return {QStringLiteral("@excluded.example\t1")}; }
    QString remoteListManagerAddress() const override { return QString(); }
};
