/*
 * Copies the stored settings into a draft for editing and back again. The stored rule and
 * exclusion lists begin with a placeholder at index 0, which read leaves out and write puts back.
 * Free text is cleaned only in write, so the draft holds what was typed until then.
 */
#include "prefs/PrefsDraft.h"

#include <algorithm>

#include "prefs/StoredSettings.h"
#include "text/TextUtil.h"

namespace {
const QString kTab = QStringLiteral("\t");
}

QString PrefsDraft::oneField(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

PrefsDraft::Exclusion PrefsDraft::exclusionFromText(const QString &entry)
{
    // "0" or any other text than "1" makes the entry inactive; only an empty flag falls back to
    // active.
    const QString flag = TextUtil::field(entry, kTab, 2);
    return {TextUtil::field(entry, kTab, 1), flag.isEmpty() || flag == QLatin1String("1")};
}

QString PrefsDraft::exclusionToText(const Exclusion &e)
{
    return oneField(e.address) + kTab + (e.active ? QStringLiteral("1") : QStringLiteral("0"));
}

PrefsDraft PrefsDraft::read(const StoredSettings &s)
{
    PrefsDraft d;
    for (qsizetype i = 1; i < s.Default_Rules.size(); ++i)
        d.rules << RuleLines::fromLine(s.Default_Rules.at(i));
    for (qsizetype i = 1; i < s.Email_Exclusion.size(); ++i)
        d.exclusions << exclusionFromText(s.Email_Exclusion.at(i));

    for (const QString &record : s.POP_Accounts.values()) {
        // The first field of an account record is its name; a record without one is not offered.
        const QString name = TextUtil::field(record, kTab, 1);
        if (!name.isEmpty())
            d.accountNames << name;
    }
    // The sort must be stable: names that differ only in case keep their stored order, on which
    // the choice of the last match below depends.
    std::stable_sort(d.accountNames.begin(), d.accountNames.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (s.Prefs_DefaultAccount == automaticAccount()) {
        d.account = Account::Automatic;
    } else {
        // Of names that differ only in case, the last one listed is the default.
        for (const QString &name : std::as_const(d.accountNames)) {
            // A stored default that matches no account leaves Account::None, and write then clears
            // the stored name.
            if (!s.Prefs_DefaultAccount.isEmpty() && name.compare(s.Prefs_DefaultAccount, Qt::CaseInsensitive) == 0) {
                d.account = Account::Named;
                d.accountName = name;
            }
        }
    }

    d.listServerAddress = s.Prefs_RemoteListManagerAddress.trimmed();
    d.listServerUserID = s.Prefs_RemoteListManagerUserID.trimmed();
    d.listServerPassword = s.Prefs_RemoteListManagerPassword;
    d.checkForUpdatesAtLaunch = s.Prefs_CheckForUpdatesAtLaunch;
    return d;
}

void PrefsDraft::setUpdateCheckTicked(bool ticked)
{
    // With -1 stored the box is clear, and leaving it clear keeps -1. Ticking it gives 1, and
    // clearing it after that gives 0, not -1.
    if (ticked != updateCheckTicked())
        checkForUpdatesAtLaunch = ticked ? 1 : 0;
}

void PrefsDraft::write(StoredSettings &s) const
{
    QStringList lines{QString()};
    // Each rule is taken by copy, so cleaning its value and result leaves the draft unchanged.
    for (RuleLine rule : rules) {
        rule.value = oneField(rule.value);
        rule.result = oneField(rule.result);
        lines << RuleLines::toLine(rule);
    }
    s.Default_Rules = lines;

    QStringList entries{QString()};
    for (const Exclusion &e : exclusions)
        entries << exclusionToText(e);
    s.Email_Exclusion = entries;

    switch (account) {
    case Account::None: s.Prefs_DefaultAccount.clear(); break;
    case Account::Automatic: s.Prefs_DefaultAccount = automaticAccount(); break;
    case Account::Named: s.Prefs_DefaultAccount = oneField(accountName); break;
    }
    s.Prefs_RemoteListManagerAddress = oneField(listServerAddress).trimmed();
    s.Prefs_RemoteListManagerUserID = oneField(listServerUserID).trimmed();
    s.Prefs_RemoteListManagerPassword = oneField(listServerPassword);
    s.Prefs_CheckForUpdatesAtLaunch = checkForUpdatesAtLaunch;
}
