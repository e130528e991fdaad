/*
 * Adds one time-stamped line to the day's log file, making the folder first, and swallows any
 * exception on the way.
 */
#include "ErrorLog.h"

#include "AppFolders.h"
#include "Clock.h"
#include "SafeFile.h"

#include <QDir>
#include <syslog.h>

namespace ErrorLog {

void log(const QString &location, const QString &message) noexcept
try {
    // Read once, so the line and the file name agree on the day even around midnight.
    const QDateTime now = Clock::now();
    const QString line = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + location
        + QStringLiteral(" - ") + message;
    const QString path = QDir(AppFolders::errorLogs()).filePath(AppFolders::dayStamp(now.date()) + QStringLiteral(".log"));
    QDir().mkpath(AppFolders::errorLogs());
    if (!SafeFile::append(path, line.toUtf8() + "\r\n"))
        syslog(LOG_ERR, "%s", line.toUtf8().constData());
} catch (...) {
}

} // namespace ErrorLog
