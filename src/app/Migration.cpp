#include "Migration.h"

#include "base/AppFolders.h"
#include "base/ExceptionGuard.h"
#include "base/RegularFile.h"
#include "base/SafeFile.h"
#include "mailtext/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

void require(const QString &folder, const char *what)
{
    if (folder.isEmpty())
        throw NilObjectException(QStringLiteral("Folder not set: ") + QLatin1String(what));
}

// Moves item into trash under a name that is free there, so a name taken by an earlier move does not
// keep the step failing at every start. An item that cannot be moved stays.
void moveToTrash(const QString &item, const QString &trash)
{
    // The start no longer makes the data folders: the migration makes the ones it fills.
    AppFolders::makeFolder(trash);
    const QString target = QDir(trash).filePath(Migration::freeName(trash, QFileInfo(item).fileName()));
    QDir().rename(item, target);
}

class Steps {
public:
    explicit Steps(Migration::Progress &progress) : m_progress(progress) {}
    ~Steps()
    {
        if (m_shown)
            m_progress.close();
    }
    void found(int start)
    {
        if (m_shown)
            return;
        m_progress.show(start);
        m_shown = true;
    }
    void done(int value) { m_progress.setValue(value); }
    // Errors leave the window closed before they are reported.
    void closeNow()
    {
        if (m_shown)
            m_progress.close();
        m_shown = false;
    }

private:
    Migration::Progress &m_progress;
    bool m_shown = false;
};

void copyLogFolder(const QString &old, const QString &destination, const QString &trash, int step, Steps &steps)
{
    const QFileInfo info(old);
    if (!info.isDir() || info.isHidden())
        return;
    steps.found(step - 1);
    AppFolders::makeFolder(destination);
    const QDir dir(old);
    const QFileInfoList items = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name);
    for (const QFileInfo &item : items) {
        if (item.isDir() || item.isHidden())
            continue;
        const QString target = QDir(destination).filePath(item.fileName());
        if (QFileInfo::exists(target))
            continue;
        QByteArray bytes;
        if (!RegularFile::read(item.filePath(), bytes))
            continue;
        SafeFile::write(target, Migration::toUtf8(bytes));
    }
    moveToTrash(old, trash);
    steps.done(step);
}

} // namespace

namespace Migration {

QByteArray toUtf8(const QByteArray &legacyText)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8.decode(legacyText); // decoding sets hasError()
    if (!utf8.hasError())
        return legacyText;
    // Older releases wrote in the system's code page; where the system now says UTF-8, that was the
    // Western one.
    const TextEncoding system = TextEncoding::systemDefault();
    const bool systemIsUtf8 = system.encode(QStringLiteral("\u00e9")) == "\xc3\xa9";
    const TextEncoding legacy = systemIsUtf8 ? TextEncoding::fromInternetName(QStringLiteral("windows-1252")) : system;
    if (!legacy.hasConverter())
        return legacyText; // no converter: the text is written as read
    return legacy.decode(legacyText).toUtf8();
}

QString freeName(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString candidate = name;
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate)) || QFileInfo(dir.filePath(candidate)).isSymLink(); ++n)
        candidate = name + QLatin1Char(' ') + QString::number(n);
    return candidate;
}

void copyOldFiles(const Places &places, Progress &progress)
{
    Steps steps(progress);
    try {
        require(places.userConfigFolder, "per-user preferences folder");
        require(places.prefsFolder, "Folder_Prefs");
        require(places.trash, "Folder_Trash");

        const QString oldPrefs = QDir(places.userConfigFolder).filePath(QStringLiteral("Quorvane Prefs"));
        const QString newPrefs = QDir(places.prefsFolder).filePath(QStringLiteral("Preferences.ini"));
        if (QFileInfo(oldPrefs).isFile() && !QFileInfo::exists(newPrefs)) {
            steps.found(0);
            QByteArray bytes;
            // The old file moves only once its text is safely in the new place.
            if (RegularFile::read(oldPrefs, bytes)
                && SafeFile::write(newPrefs, toUtf8(bytes), nullptr,
                                   int(QFileDevice::ReadOwner | QFileDevice::WriteOwner)))
                moveToTrash(oldPrefs, places.trash);
            steps.done(1);
        }

        require(places.programFolder, "program folder");
        const QDir program(places.programFolder);
        const QString oldConnectionLogs = program.filePath(QStringLiteral("Connection Logs"));
        if (QFileInfo(oldConnectionLogs).isDir()) {
            require(places.connectionLogs, "Folder_ConnectionLogs");
            copyLogFolder(oldConnectionLogs, places.connectionLogs, places.trash, 2, steps);
        }
        const QString oldErrorLogs = program.filePath(QStringLiteral("Error Logs"));
        if (QFileInfo(oldErrorLogs).isDir()) {
            require(places.errorLogs, "Folder_ErrorLogs");
            copyLogFolder(oldErrorLogs, places.errorLogs, places.trash, 3, steps);
        }
    } catch (...) {
        steps.closeNow();
        throw;
    }
}

} // namespace Migration
