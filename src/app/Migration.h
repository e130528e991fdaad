#pragma once

#include <QByteArray>
#include <QString>

// Takes over the files of older releases: a preferences file "Quorvane Prefs" in the per-user
// preferences folder, and the folders "Connection Logs" and "Error Logs" beside the program. Their
// text is converted to UTF-8 and copied into the current places; each old item then moves into "Old
// files". Since the old items move away, the work is done once.
namespace Migration {

struct Places {
    QString userConfigFolder; // holds the old preferences file
    QString programFolder;    // holds the old log folders; nothing else is searched
    QString prefsFolder;      // Folder_Prefs
    QString connectionLogs;   // Folder_ConnectionLogs
    QString errorLogs;        // Folder_ErrorLogs
    QString trash;            // Folder_Trash
};

// What the caller shows while the migration works (a progress bar of three steps).
class Progress {
public:
    virtual ~Progress() = default;
    // The first step that finds work: show the window at that step's starting value (0, 1 or 2).
    virtual void show(int value) = 0;
    // A step that ran is done (1, 2 or 3).
    virtual void setValue(int value) = 0;
    // All steps are done and the window was shown.
    virtual void close() = 0;
};

// Runs the three steps. Throws NilObjectException when a folder it needs is unset.
void copyOldFiles(const Places &places, Progress &progress);

// Text of an older release as UTF-8. Text that already is valid UTF-8 is kept as it is; other text is
// read in the system's encoding, or as the Western code page when the system's encoding is UTF-8.
QByteArray toUtf8(const QByteArray &legacyText);

// A name in folder that nothing holds yet: name itself, else "name 2", "name 3" ...
QString freeName(const QString &folder, const QString &name);

} // namespace Migration
