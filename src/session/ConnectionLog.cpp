#include "session/ConnectionLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "base/AppFolders.h"
#include "base/ErrorLog.h"
#include "base/SafeFile.h"

namespace ConnectionLog {

QString line(const QDateTime &when, const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString body = text;
    body.replace(lineEnd, QStringLiteral("\r\n"));
    return QStringLiteral("%1/%2 ").arg(when.date().month()).arg(when.date().day())
        + when.time().toString(QStringLiteral("hh:mm:ss ")) + body;
}

QString fileName(const QDate &day)
{
    return QStringLiteral("Connection Log ") + AppFolders::dayStamp(day) + QStringLiteral(".log");
}

bool append(const QString &folder, const QDateTime &when, const QString &line)
{
    const QString path = QDir(folder).filePath(fileName(when.date()));
    const QFileInfo info(path);
    // By its bits, not by access(): root may write to the file, yet it stays read-only for its owner.
    if (info.exists() && !(info.permissions() & QFile::WriteOwner))
        QFile::setPermissions(path, info.permissions() | QFile::WriteOwner | QFile::WriteUser);
    QString error;
    if (SafeFile::append(path, line.toUtf8(), &error))
        return true;
    ErrorLog::log(QStringLiteral("[Dlg_Main] POP3_Log (method)"), QStringLiteral("Connection log not written: ") + error);
    return false;
}

} // namespace ConnectionLog
