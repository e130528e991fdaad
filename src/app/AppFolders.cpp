/*
 * Builds the program's folder paths from the platform's standard locations and creates the folders
 * on request. The path functions only put names together, asking for the location again on each
 * call, so a path may name a folder that is not there until ensure has run.
 */
#include "AppFolders.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
QString join(const QString &base, const QString &name)
{
    return QDir(base).filePath(name);
}
} // namespace

namespace AppFolders {

QString prefs()
{
    return join(join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                     QStringLiteral("Tellisk")),
                QStringLiteral("Quorvane"));
}

QString data()
{
    return join(join(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                     QStringLiteral("Tellisk")),
                QStringLiteral("Quorvane"));
}

QString connectionLogs() { return join(data(), QStringLiteral("Connection Logs")); }
QString bounceLists() { return join(data(), QStringLiteral("Bounce Lists")); }
QString errorLogs() { return join(data(), QStringLiteral("Error Logs")); }
QString trash() { return join(data(), QStringLiteral("Old files")); }

bool ensure()
{
    bool ok = true;
    const QString p = prefs();
    // A failure is noted but does not stop the rest, so the other folders are still tried. mkpath
    // also succeeds on a folder that exists, whose mode is then set again.
    if (!QDir().mkpath(p))
        ok = false;
    else
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &f : {data(), connectionLogs(), bounceLists(), errorLogs(), trash()})
        if (!QDir().mkpath(f))
            ok = false;
    return ok;
}

QString dayStamp(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace AppFolders
