/*
 * Moves the preferences between the disk and StoredSettings, and keeps a file that could not be
 * read from being overwritten. The state between calls is m_inStep: load clears it before reading
 * and sets it once the file is taken in, save refuses to replace an existing file while it is
 * false, and remove sets it again. Two more flags keep the same trouble from being reported at
 * every call.
 */
#include "PrefsStore.h"

#include "base/AppFolders.h"
#include "base/ErrorLog.h"
#include "base/ExceptionGuard.h"
#include "base/FileLook.h"
#include "base/RegularFile.h"
#include "base/SafeFile.h"
#include "prefs/PrefsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

const QString kLoadLocation = QStringLiteral("[Main] Prefs_Load (method)");
const QString kSaveLocation = QStringLiteral("[Main] Prefs_Save (method)");
const QString kRemoveLocation = QStringLiteral("[Main] Prefs_RestoreFactorySettings (method)");
// Owner only, as the file holds the list server's password.
constexpr int kFileMode = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

// Both load and save come through here, so a file under the older name is moved before either
// looks for the current one.
QString preparedPath(const QString &folder)
{
    if (folder.isEmpty())
        throw NilObjectException(QStringLiteral("The preferences folder is not set."));
    // The user may remove the folder while the program runs (a reset of the settings): what the
    // program holds goes into it made again, the user's alone as at start, with no save alert.
    if (!QFileInfo(folder).isDir())
        AppFolders::makeFolder(folder, true);
    const QDir dir(folder);
    const QString legacy = dir.filePath(PrefsStore::legacyFileName());
    const QString path = dir.filePath(PrefsStore::fileName());
    if (QFileInfo::exists(legacy))
        QFile::rename(legacy, path); // fails when the new name is taken; the new file is then used
    return path;
}

// exists() follows a link and is false when its target is missing. Such a link still counts as
// present, so load does not put a first-run file in its place.
bool present(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

PrefsStore::LoadResult PrefsStore::load(const QString &folder, StoredSettings &s,
                                        const std::function<QStringList()> &builtInRules, FirstRun firstRun)
{
    const QString path = preparedPath(folder);
    // Comes after preparedPath, which throws on an empty folder; s is then still unchanged.
    PrefsFile::setDefaults(s);

    LoadResult result;
    // Here nothing is written to disk; needsRewrite tells the caller that the file is still to be
    // made.
    if (firstRun == FirstRun::InMemory && !present(path)) {
        const PrefsFile::ReadResult read = PrefsFile::readFirstRun(s, builtInRules());
        m_inStep = true;
        m_refusalLogged = false;
        m_unreadableGiven = false;
        result.recentDocuments = read.recentDocuments;
        result.needsRewrite = true;
        return result;
    }
    // The first-run file is written and then read below like any other. A failed write is only
    // logged, and the next test of present decides how to go on.
    if (!present(path)) {
        SafeFile::Failure failure;
        if (!SafeFile::write(path, PrefsFile::firstRun(s, builtInRules()), &failure, kFileMode))
            ErrorLog::log(kLoadLocation, QStringLiteral("Preferences.ini could not be written: ") + failure.reason);
    }
    if (!present(path)) {
        // Nothing to read and nothing to protect: a save writes the file from the defaults.
        m_inStep = true;
        s.Prefs_PrinterSettings.clear();
        result.needsRewrite = true;
        return result;
    }

    // Cleared before the attempt, so that a failed read leaves the file protected from save.
    m_inStep = false;
    QByteArray bytes;
    QString error;
    if (!RegularFile::read(path, bytes, &error)) {
        ErrorLog::log(kLoadLocation,
                      QStringLiteral("Preferences.ini could not be read and is left as it is: ") + error);
        // The error is handed to the caller only the first time; a successful read or a remove
        // allows it again.
        if (!std::exchange(m_unreadableGiven, true))
            result.unreadable = error;
        return result;
    }
    const PrefsFile::ReadResult read = PrefsFile::read(bytes, s);
    m_inStep = true;
    m_refusalLogged = false;
    m_unreadableGiven = false;
    result.recentDocuments = read.recentDocuments;
    // A file without a version line reads as 0 and is treated as old too: its printer settings are
    // dropped.
    if (read.formatVersion < 2) {
        s.Prefs_PrinterSettings.clear();
        result.needsRewrite = true;
    }
    return result;
}

PrefsStore::SaveResult PrefsStore::save(const QString &folder, const StoredSettings &s,
                                        const QStringList &recentDocuments)
{
    if (!folder.isEmpty())
        FileLook::beforeRead(QDir(folder).filePath(fileName()));
    const QString path = preparedPath(folder);
    m_failure = {};
    // The refusal needs a file to protect. If it has gone since the failed read, the save
    // proceeds.
    if (!m_inStep && present(path)) {
        // Logged once, until a successful load or a remove resets the flag; the refusal itself is
        // returned each time.
        if (!m_refusalLogged) {
            m_refusalLogged = true;
            ErrorLog::log(kSaveLocation,
                          QStringLiteral("Preferences.ini was not read in full; it is not overwritten."));
        }
        return SaveResult::Refused;
    }
    if (!SafeFile::write(path, PrefsFile::write(s, recentDocuments), &m_failure, kFileMode)) {
        ErrorLog::log(kSaveLocation, QStringLiteral("Preferences.ini could not be written: ") + m_failure.reason);
        return SaveResult::Failed;
    }
    m_inStep = true;
    return SaveResult::Saved;
}

PrefsStore::SaveResult PrefsStore::remove(const QString &folder)
{
    if (folder.isEmpty())
        throw NilObjectException(QStringLiteral("The preferences folder is not set."));
    const QDir dir(folder);
    m_failure = {};
    // One left under the older name would be renamed into place and read at the next start.
    for (const QString &name : {fileName(), legacyFileName()}) {
        const QString path = dir.filePath(name);
        FileLook::beforeRead(path);
        // A failure returns before the flags below change, so a file that was protected stays so.
        if (!SafeFile::remove(path, &m_failure)) {
            ErrorLog::log(kRemoveLocation, name + QStringLiteral(" could not be removed: ") + m_failure.reason);
            return SaveResult::Failed;
        }
    }
    // Nothing is left to protect: the next save writes.
    m_inStep = true;
    m_refusalLogged = false;
    m_unreadableGiven = false;
    return SaveResult::Saved;
}
