#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "base/SafeFile.h"
#include "prefs/StoredSettings.h"

// "Preferences.ini" on disk. It never lets a half-read state overwrite the file: an existing file that
// could not be read in full is left as it is, and saving is refused until a later load reads it. A
// load or save makes the file's folder (mode 0700) again when it is gone.
class PrefsStore {
public:
    static QString fileName() { return QStringLiteral("Preferences.ini"); }
    // The name an older release gave the same file; it is renamed before each use.
    static QString legacyFileName() { return QStringLiteral("Quorvane.ini"); }

    struct LoadResult {
        // The file was of an older format, or there was none to read: the caller saves at once.
        bool needsRewrite = false;
        // The stored references of the recent documents, in file order.
        QStringList recentDocuments;
        // The system's reason when an existing file could not be read; given by the first such load
        // only, until a load reads the file again.
        QString unreadable;
    };

    // Whether a load with no file writes the first-run file, or only reads it into the settings and
    // leaves the write to the caller's save (needsRewrite), so that the loading thread writes nothing.
    enum class FirstRun { Write, InMemory };
    // Resets the settings the load owns, writes the first-run file (with builtInRules(), whose
    // element 0 is a placeholder) when there is none, and reads the file into s. An existing file that
    // cannot be read is logged and left as it is. Throws NilObjectException when folder is unset.
    LoadResult load(const QString &folder, StoredSettings &s, const std::function<QStringList()> &builtInRules,
                    FirstRun firstRun = FirstRun::Write);

    enum class SaveResult { Saved, Refused, Failed };
    // Rewrites the whole file (mode 0600) from s and the recent documents (oldest first). Refused, and
    // logged once, while an existing file has not been read in full; a failed write is logged and
    // keeps the old file. Throws NilObjectException when folder is unset.
    SaveResult save(const QString &folder, const StoredSettings &s, const QStringList &recentDocuments);

    // Removes the file (and one of the older name), so that the next start takes the first run's
    // settings. No file is no failure. Saved when none is left; a failure is logged, Failed, with why
    // in lastFailure(). Throws NilObjectException when folder is unset.
    SaveResult remove(const QString &folder);

    // True when the file on disk holds what the last load or save had in memory.
    bool inStep() const { return m_inStep; }
    // Why the last save or removal failed; kind None when it did not fail.
    const SafeFile::Failure &lastFailure() const { return m_failure; }

private:
    bool m_inStep = false;
    bool m_refusalLogged = false;
    bool m_unreadableGiven = false;
    SafeFile::Failure m_failure;
};
