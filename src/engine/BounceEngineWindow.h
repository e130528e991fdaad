#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "rules/RuleLine.h"

// What the engine needs of its document window. The window implements it; tests implement it with
// a recorder. Every call happens on the window's thread, inside the engine's call.
class BounceEngineWindow {
public:
    virtual ~BounceEngineWindow() = default;

    // The status line; the engine always passes level 0 and refresh false (the window may show the
    // text with its next update).
    virtual void Interface_UpdateStatus(const QString &text, qint64 level, bool refresh) = 0;
    // One connection-log line; the engine passes texts ended by "\n" and connection number -1.
    virtual void POP3_Log(const QString &text, qint64 connectionNumber) = 0;
    // The rules list in row order, without the editor's add row, read once per message.
    virtual QList<RuleLine> rulesSnapshot() const = 0;
    // The "Skip all rules" check box.
    virtual bool skipAllRules() const = 0;
    virtual void Document_HasChanged(bool changed) = 0;

    // Shared settings: the exclusion list entries (address pattern, TAB, "1"/"0"), the remote list
    // server address (empty: no notification) and the charset of header text outside encoded words.
    virtual QStringList emailExclusion() const = 0;
    virtual QString remoteListManagerAddress() const = 0;
    virtual QString defaultCharset() const { return QStringLiteral("ISO-8859-1"); }
};
