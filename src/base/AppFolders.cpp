/*
 * Works out where the preferences and the data folders lie, and makes them. One set of functions
 * derives paths from the environment and the Documents folder, whose name is kept behind a mutex
 * shared by all threads; the other fills a FolderProperties from a base the caller gives, and
 * throws when that base is empty. Both lay out the same folder names, so a name changed in one
 * must change in the other.
 */
#include "AppFolders.h"

#include "ExceptionGuard.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>

namespace {
QString join(const QString &base, const QString &name)
{
    return QDir(base).filePath(name);
}
} // namespace

namespace AppFolders {

void ignoreRelativeXdgFolders()
{
    // A relative value would make the folders depend on the working directory. Unsetting it
    // changes the whole process, so this belongs before the first path is asked for.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(name);
        if (!folder.isEmpty() && QDir::isRelativePath(folder))
            qunsetenv(name);
    }
}

namespace {
// The Documents folder as last named, with the home and configuration folders it was named under:
// naming it reads user-dirs.dirs, which the window's thread must not do each time a path is asked.
struct NamedDocuments {
    QMutex lock;
    QString folder;
    QByteArray home;
    QByteArray configHome;
    bool named = false;
};
NamedDocuments &namedDocuments()
{
    static NamedDocuments n;
    return n;
}

QString lookUpDocuments()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir::isRelativePath(documents))
        return join(QDir::homePath(), QStringLiteral("Documents"));
    return documents;
}
} // namespace

QString nameDocuments()
{
    // Looked up before the lock is taken, so that a slow disk does not hold up threads that only
    // want the name already kept.
    const QString folder = lookUpDocuments();
    NamedDocuments &n = namedDocuments();
    const QMutexLocker locker(&n.lock);
    n.folder = folder;
    n.home = qgetenv("HOME");
    n.configHome = qgetenv("XDG_CONFIG_HOME");
    n.named = true;
    return folder;
}

QString documentsBase()
{
    NamedDocuments &n = namedDocuments();
    {
        // The inner block gives the lock up before nameDocuments() takes it again: the mutex is
        // not recursive, and holding on would deadlock.
        const QMutexLocker locker(&n.lock);
        // The kept name counts only while both variables are as they were; after a change of HOME
        // the next call names the folder anew.
        if (n.named && n.home == qgetenv("HOME") && n.configHome == qgetenv("XDG_CONFIG_HOME"))
            return n.folder;
    }
    return nameDocuments();
}

QString prefs()
{
    return join(join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                     QStringLiteral("Tellisk")),
                QStringLiteral("Quorvane"));
}

QString data()
{
    return join(join(documentsBase(), QStringLiteral("Tellisk")),
                QStringLiteral("Quorvane"));
}

QString connectionLogs() { return join(data(), QStringLiteral("Connection Logs")); }
QString bounceLists() { return join(data(), QStringLiteral("Bounce Lists")); }
QString errorLogs() { return join(data(), QStringLiteral("Error Logs")); }
QString trash() { return join(data(), QStringLiteral("Old files")); }

bool ensure()
{
    // A failure is remembered but does not stop the rest, so as many folders as possible are made.
    bool ok = true;
    const QString p = prefs();
    if (!QDir().mkpath(p))
        ok = false;
    else
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &f : {data(), connectionLogs(), bounceLists(), errorLogs(), trash()})
        if (!QDir().mkpath(f))
            ok = false;
    return ok;
}

void makeFolder(const QString &path, bool privateFolder)
{
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    if (privateFolder) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return;
    }
    // Only adds the owner's rights and keeps the others: 0555 becomes 0755, where a private folder
    // is set to exactly 0700.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ExeOwner);
}

void makePrefsFolder(FolderProperties &folders, const QString &configBase)
{
    if (configBase.isEmpty())
        throw NilObjectException(QStringLiteral("There is no per-user preferences folder."));
    folders.Folder_Prefs = join(configBase, QStringLiteral("Tellisk"));
    makeFolder(folders.Folder_Prefs);
    const QString legacy = join(folders.Folder_Prefs, QStringLiteral("Ostrelin"));
    const QString current = join(folders.Folder_Prefs, QStringLiteral("Quorvane"));
    // Renamed before the current folder is made, so that the old contents arrive under the new
    // name instead of meeting a folder already there.
    if (QFileInfo::exists(legacy))
        QDir().rename(legacy, current);
    folders.Folder_Prefs = current;
    makeFolder(folders.Folder_Prefs, true);
}

QString recordDataFolders(FolderProperties &folders, const QString &documentsBase)
{
    if (documentsBase.isEmpty())
        throw NilObjectException(QStringLiteral("There is no Documents folder."));
    // Only fills in the paths and touches no disk; makeDataFolders() makes them.
    const QString data = join(join(documentsBase, QStringLiteral("Tellisk")), QStringLiteral("Quorvane"));
    folders.Folder_ConnectionLogs = join(data, QStringLiteral("Connection Logs"));
    folders.Folder_BounceLists = join(data, QStringLiteral("Bounce Lists"));
    folders.Folder_ErrorLogs = join(data, QStringLiteral("Error Logs"));
    folders.Folder_Trash = join(data, QStringLiteral("Old files"));
    return data;
}

void makeDataFolders(FolderProperties &folders, const QString &documentsBase)
{
    const QString data = recordDataFolders(folders, documentsBase);
    // The parent goes first by itself: mkpath would create it along with data, but makeFolder()
    // gives the owner's rights only to the folder it is named.
    makeFolder(QFileInfo(data).path());
    makeFolder(data);
    for (const QString &folder : {folders.Folder_ConnectionLogs, folders.Folder_BounceLists, folders.Folder_ErrorLogs,
                                  folders.Folder_Trash})
        makeFolder(folder);
}

QString dayStamp(const QDate &date)
{
    // Written by hand: the daily bounce log asks for one per listed bounce.
    char text[16];
    // Zero padding makes the stamps sort by date as text: 7 March 2024 gives "2024-03-07". An
    // invalid date gives "0000-00-00".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text);
}

} // namespace AppFolders
