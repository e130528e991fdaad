#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One named mailbox account: a copy of the account settings panel under a name. Stored as one text of
// 15 TAB-separated fields (the "/Account" lines of the preferences): name, host (with an optional ":"
// and port), account ID, password (Rot13 of its Base64 form), schedule on, schedule period row, server
// type row, IMAP mailbox, security row, skip by size on, size limit, delete on, bounce limit on, bounce
// limit row, bounces per connection (the row's text). Rows index the tables of SettingsRows.
struct AccountRecord {
    QString name;
    QString host;
    QString userId;
    QString password; // as typed
    bool scheduleOn = false;
    qint64 scheduleRow = 0;
    qint64 typeRow = 0;
    QString mailbox;
    qint64 securityRow = 0;
    bool skipOn = false;
    QString sizeText;
    bool deleteOn = false;
    bool bounceLimitOn = false;
    qint64 bounceLimitRow = 0;
    QString bouncesPerConnection = QStringLiteral("5000");

    // The most the settings fields take as typed: a host name of 253 characters, ":" and a port of 5 digits;
    // an account ID, a password or a mailbox name far past what a server takes (a POP3 command line is
    // 255 octets).
    static constexpr int kHostLength = 253 + 1 + 5;
    static constexpr int kFieldLength = 1024;

    // The stored text. A TAB, CR or LF in any field becomes a blank, so a field can neither split the
    // record nor the preferences line.
    QString toText() const;

    // Reads a stored record. Missing fields read as empty. A row that is no row of its pop-up, and a
    // bounces-per-connection number that no row has, fall back to the pop-up's default, and each such
    // field adds a line to problems; the separator row of the security pop-up reads as "None".
    static AccountRecord fromText(const QString &record, QStringList *problems = nullptr);

    // Field 1 of a stored record.
    static QString nameOf(const QString &record);

    bool operator==(const AccountRecord &) const = default;
};
