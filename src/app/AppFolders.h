#pragma once

#include <QDate>
#include <QString>

// The program's folders. The preferences folder is the per-user configuration folder, then "Tellisk",
// then "Quorvane"; the data folder is the Documents folder, then "Tellisk", then "Quorvane", with its
// sub-folders. Both follow HOME / XDG_CONFIG_HOME, which is how tests move them.
namespace AppFolders {

QString prefs();
QString data();
QString connectionLogs(); // "Connection Logs"
QString bounceLists();    // "Bounce Lists"
QString errorLogs();      // "Error Logs"
QString trash();          // "Old files"

// Creates every folder that is missing (the preferences folder with mode 0700). Returns false when one
// could not be made.
bool ensure();

// "yyyy-mm-dd" of a date, as daily file names use.
QString dayStamp(const QDate &date);

} // namespace AppFolders
