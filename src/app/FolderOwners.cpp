#include "app/FolderOwners.h"

#include "base/AppFolders.h"
#include "base/FileLook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The owner of what path names, following links: whose file the program would write.
std::optional<uid_t> ownerOf(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_uid;
}

QString nameOf(uid_t uid)
{
    if (const passwd *user = ::getpwuid(uid))
        return QString::fromLocal8Bit(user->pw_name);
    return QString::number(uid);
}

// path itself, or where it is not made yet (or cannot be looked into), the nearest folder above it
// within home; empty when there is none.
QString nearestMade(const QString &path, const QString &home)
{
    const QString top = QDir::cleanPath(home);
    const QString below = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
    for (QString at = QDir::cleanPath(path); !at.isEmpty(); at = QFileInfo(at).path()) {
        if (ownerOf(at))
            return at;
        if (top.isEmpty() || !at.startsWith(below))
            break;
    }
    return QString();
}

// Another user's place at path (owned by owner) as the user is told of it.
FolderOwners::Finding placeOf(const QString &path, uid_t owner, const QString &home)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return {path, nameOf(owner), FolderOwners::Finding::Kind::Link};
    const QString top = QDir::cleanPath(home);
    const bool inHome = QDir::cleanPath(path).startsWith(top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/'));
    return {path, nameOf(owner), inHome ? FolderOwners::Finding::Kind::Inside : FolderOwners::Finding::Kind::Another};
}

} // namespace

FolderOwners::Finding FolderOwners::check(const QString &configBase, const QString &documentsBase,
                                          const QString &home)
{
    const QString top = QDir::cleanPath(home);
    // A relative HOME would be followed from whatever folder the program was started in.
    if (home.isEmpty() || top == QDir::rootPath() || QDir::isRelativePath(home))
        return {top, QString(), Finding::Kind::NoHome};
    const uid_t me = ::geteuid();
    // Nothing is made in another user's home, whoever owns what is already in it.
    if (const auto owner = ownerOf(top); owner && *owner != me)
        return {top, nameOf(*owner), Finding::Kind::Another};
    // A Documents folder that is there may well be shared or mounted from elsewhere, under another
    // owner; only the home it would be made in counts. Looked at off this thread: on a share whose
    // server stopped it holds no launch, and one that does not answer is there.
    const auto there = FileLook::within<bool>(documentsBase, [documentsBase] { return ownerOf(documentsBase).has_value(); });
    const QString documents = there.value_or(true) ? QString() : documentsBase;
    for (const QString &base : {configBase, documents}) {
        const QString made = base.isEmpty() ? QString() : nearestMade(base, home);
        if (const auto owner = ownerOf(made); owner && *owner != me)
            return placeOf(made, *owner, home);
    }
    const QDir config(configBase);
    for (const QString &name : {QStringLiteral("Tellisk"), QStringLiteral("Tellisk/Quorvane"),
                                QStringLiteral("Tellisk/Quorvane/Preferences.ini")}) {
        const QString path = config.filePath(name);
        if (const auto owner = ownerOf(path); owner && *owner != me)
            return placeOf(path, *owner, home);
    }
    return {};
}

FolderOwners::Finding FolderOwners::check()
{
    return check(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), AppFolders::documentsBase(),
                 QDir::homePath());
}

FolderOwners::Finding FolderOwners::otherUsers(const QString &path)
{
    const auto owner = ownerOf(path);
    return owner && *owner != ::geteuid() ? placeOf(path, *owner, QDir::homePath()) : Finding{};
}

QString FolderOwners::userName()
{
    return nameOf(::geteuid());
}
