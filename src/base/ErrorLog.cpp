#include "ErrorLog.h"

#include "AppFolders.h"
#include "Clock.h"
#include "SafeFile.h"

#include <QDir>
#include <syslog.h>

namespace {

ErrorLog::Handler g_handler = nullptr;
ErrorLog::SystemLogSink g_sink = nullptr;
bool g_inHandler = false;

void systemLog(const QString &entry) noexcept
try {
    if (g_sink)
        g_sink(entry);
    else
        syslog(LOG_ERR, "%s", entry.toUtf8().constData());
} catch (...) {
}

#ifdef Q_OS_WIN
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif

} // namespace

namespace ErrorLog {

QString line(const QDateTime &moment, const QString &location, const QString &message)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + location
        + QStringLiteral(" - ") + message;
}

void write(const QString &folder, const QString &location, const QString &message) noexcept
try {
    // One reading of the clock for the line and the file name, so a line never lands in another day.
    const QDateTime now = Clock::now();
    const QString text = line(now, location, message);
    const QString path = QDir(folder).filePath(AppFolders::dayStamp(now.date()) + QStringLiteral(".log"));
    QString error;
    if (!SafeFile::append(path, text.toUtf8() + kLineEnd, &error))
        systemLog(text + QStringLiteral(" (error log not writable: ") + error + QLatin1Char(')'));
    systemLog(QStringLiteral("*** EXCEPTION - ") + location + QStringLiteral(" - ") + message);
} catch (...) {
}

void log(const QString &location, const QString &message) noexcept
try {
    // A handler that logs again ends here instead of going round.
    if (g_handler && !g_inHandler) {
        g_inHandler = true;
        try {
            g_handler(location, message);
        } catch (...) {
        }
        g_inHandler = false;
        return;
    }
    const QString folder = AppFolders::errorLogs();
    QDir().mkpath(folder);
    write(folder, location, message);
} catch (...) {
}

void setHandler(Handler handler)
{
    g_handler = handler;
}

void setSystemLogSink(SystemLogSink sink)
{
    g_sink = sink;
}

} // namespace ErrorLog
