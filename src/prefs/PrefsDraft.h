#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "rules/RuleLine.h"

struct StoredSettings;

// What the preferences window edits, taken from the stored settings when it opens and written back on
// OK. Everything between is the window's own; nothing reaches the settings before write().
class PrefsDraft {
public:
    // The stored text of "the account last selected in this run".
    static QString automaticAccount() { return QStringLiteral("<!--Automatic--!>"); }

    enum class Account { None, Automatic, Named };

    struct Exclusion {
        QString address;
        bool active = true;
        bool operator==(const Exclusion &) const = default;
    };

    QList<RuleLine> rules;
    QList<Exclusion> exclusions;
    // The accounts' names, sorted ignoring case; names the pop-up offers.
    QStringList accountNames;
    Account account = Account::None;
    QString accountName; // with Account::Named: one of accountNames
    QString listServerAddress;
    QString listServerUserID;
    QString listServerPassword;
    // -1 ask at launch, 0 never, 1 check once a day.
    qint64 checkForUpdatesAtLaunch = -1;

    static PrefsDraft read(const StoredSettings &s);
    // Stores every setting of the draft. Values lose their TABs, CRs and LFs (each becomes a blank),
    // which would otherwise split the preferences file's lines; the address and user ID are trimmed,
    // the password is kept as typed.
    void write(StoredSettings &s) const;

    // The launch-time check box shows "check" only for 1.
    bool updateCheckTicked() const { return checkForUpdatesAtLaunch == 1; }
    // The box as the user left it: a box that shows what it showed when read keeps the stored value
    // (also "ask"); a changed box stores 1 or 0.
    void setUpdateCheckTicked(bool ticked);

    // An exclusion entry's text form: the address, TAB, "1" or "0". An entry without a flag is active.
    static Exclusion exclusionFromText(const QString &entry);
    static QString exclusionToText(const Exclusion &e);
    // A value fit for one field of one line: TAB, CR and LF become blanks.
    static QString oneField(QString text);
};
