#pragma once

#include <QString>
#include <QStringList>

// The rows of the account settings panel's pop-ups. Accounts and documents store the server type,
// security, schedule period and bounce limit as row indexes into these tables, so their order is fixed.
namespace SettingsRows {

// "POP3", "APOP", "IMAP".
const QStringList &serverTypes();
// "None" (current language), a separator "-", "SSL v2", "SSL v2/3", "SSL v3", "TLS v1.2".
QStringList security();
constexpr int kSecuritySeparator = 1;
// Minutes: "1" .. "60", 12 rows.
const QStringList &schedulePeriods();
// "1" .. "50", 13 rows.
const QStringList &bounceLimits();
// "1" .. "5000", 21 rows; the last is the default.
const QStringList &bouncesPerConnection();

// The row of bouncesPerConnection() whose number equals the number of text; the last row when none does.
int bouncesPerConnectionRow(const QString &text);

} // namespace SettingsRows
