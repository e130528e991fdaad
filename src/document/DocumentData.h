#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One bounce row of a document.
struct DocumentBounce {
    QString address;
    QString reason;
    qint64 count = 0;
    bool marked = true;
    QDateTime date;
    bool hard = false;

    bool operator==(const DocumentBounce &) const = default;
};
Q_DECLARE_TYPEINFO(DocumentBounce, Q_RELOCATABLE_TYPE);

// What a document window keeps in its file: the settings panel, the window's place and size, the bounce
// list, the connection log and the rules. A header key that a file lacks stays unset, so the window keeps
// what it had; the writer writes every key.
struct DocumentData {
    std::optional<QString> hostAddress;
    std::optional<int> hostType;       // row of the server-type pop-up
    std::optional<int> hostSecurity;   // row of the security pop-up
    std::optional<QString> userId;
    std::optional<QString> password;   // in the clear; the file holds its own encoded form
    std::optional<QString> mailbox;
    std::optional<bool> schedule;
    std::optional<int> schedulePeriod; // row of the schedule pop-up
    std::optional<bool> bounceLimit;
    std::optional<int> bounceLimitValue; // row of the bounce-limit pop-up
    std::optional<bool> skipBySize;
    std::optional<QString> skipBySizeValue;
    std::optional<bool> deleteBounces;
    std::optional<bool> windowMaximized;
    std::optional<int> windowWidth;
    std::optional<int> windowHeight;
    std::optional<bool> logToFile;
    std::optional<bool> skipAllRules;

    // 0 until a "FileVersion" line is read; the top edge is used from version 2 on.
    qint64 fileVersion = 0;
    int windowLeft = 0;
    int windowTop = 0;

    QList<DocumentBounce> bounces;
    // The connection log, lines joined by CR LF.
    QString log;
    // Rules as seven-field "/Rule" lines.
    QStringList rules;
};
