#pragma once

#include <QDate>
#include <QString>

// The program's folders. The preferences folder is the per-user configuration folder, then "Tellisk",
// then "Quorvane"; the data folder is the Documents folder, then "Tellisk", then "Quorvane", with its
// sub-folders. Both follow HOME / XDG_CONFIG_HOME, which is how tests move them.
namespace AppFolders {

// The XDG rules ignore a relative XDG_CONFIG_HOME or XDG_RUNTIME_DIR: followed, the one would put a
// second tree of settings (and the user-dirs.dirs that names the Documents folder), the other a
// runtime folder, under whatever folder the program was started from. Called before any place is
// named, it removes such values from the environment.
void ignoreRelativeXdgFolders();
// The user's Documents folder; a relative path in user-dirs.dirs is ignored as the XDG rules say,
// and the home's "Documents" taken. Named once (reading user-dirs.dirs) and kept: named again only
// by nameDocuments() or when HOME or XDG_CONFIG_HOME changed since.
QString documentsBase();
// Names the Documents folder again from user-dirs.dirs, as the start does, and returns it.
QString nameDocuments();

QString prefs();
QString data();
QString connectionLogs(); // "Connection Logs"
QString bounceLists();    // "Bounce Lists"
QString errorLogs();      // "Error Logs"
QString trash();          // "Old files"

// Creates every folder that is missing (the preferences folder with mode 0700). Returns false when one
// could not be made.
bool ensure();

// Creates the folder, with the folders above it, when nothing is there, and makes it writable for its
// owner (the owner's alone when privateFolder). The outcome is not tested: a writer that later needs
// the folder fails on its own.
void makeFolder(const QString &path, bool privateFolder = false);

// The five folders that the application object records; empty while unset.
struct FolderProperties {
    QString Folder_Prefs;          // preferences folder / "Tellisk" / "Quorvane"
    QString Folder_ConnectionLogs; // data folder / "Connection Logs"
    QString Folder_BounceLists;    // data folder / "Bounce Lists"
    QString Folder_ErrorLogs;      // data folder / "Error Logs"
    QString Folder_Trash;          // data folder / "Old files"
};

// Makes sure of "Tellisk" / "Quorvane" under configBase (mode 0700) and records it. An "Ostrelin"
// folder of an older release there becomes "Quorvane" first. Each property is set before its folder
// is made, so a failure leaves the earlier ones set. Throws NilObjectException when configBase is
// empty.
void makePrefsFolder(FolderProperties &folders, const QString &configBase);
// Records the four sub-folders of the data folder "Tellisk" / "Quorvane" under documentsBase without
// looking at them (the Documents folder may be on a share whose server stopped: the writer of the
// logs makes them when first used), and returns the data folder. Throws NilObjectException when
// documentsBase is empty.
QString recordDataFolders(FolderProperties &folders, const QString &documentsBase);
// Records them as recordDataFolders does, and makes sure of each.
void makeDataFolders(FolderProperties &folders, const QString &documentsBase);

// "yyyy-mm-dd" of a date, as daily file names use.
QString dayStamp(const QDate &date);

} // namespace AppFolders
