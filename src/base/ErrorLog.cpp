#include "ErrorLog.h"

#include "AppFolders.h"
#include "Clock.h"
#include "LogWriter.h"

#include <QDir>

#include <atomic>
#include <mutex>
#include <syslog.h>

namespace {

// Read by the writer of the logs too.
std::atomic<ErrorLog::Handler> g_handler{nullptr};
std::atomic<ErrorLog::SystemLogSink> g_sink{nullptr};
// Per thread: the writer of the logs may log its own failure while the window's thread logs.
thread_local bool g_inHandler = false;

void systemLog(const QString &entry) noexcept
try {
    // The window's thread and the writer of the logs both write here; a sink takes one at a time.
    static std::mutex one;
    const std::lock_guard<std::mutex> held(one);
    if (const ErrorLog::SystemLogSink sink = g_sink)
        sink(entry);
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

namespace {

void writeTo(const QString &folder, const QString &location, const QString &message, bool makeFolder)
{
    // One reading of the clock for the line and the file name, so a line never lands in another day.
    const QDateTime now = Clock::now();
    const QString text = line(now, location, message);
    const QString path = QDir(folder).filePath(AppFolders::dayStamp(now.date()) + QStringLiteral(".log"));
    // The file waits for the writer of the logs; the system log is told at once.
    const QByteArray bytes = text.toUtf8() + kLineEnd;
    LogWriter::appendLines(path, bytes, [text](bool landed, const QString &error) {
        if (!landed)
            systemLog(text + QStringLiteral(" (error log not writable: ") + error + QLatin1Char(')'));
    }, makeFolder);
    systemLog(QStringLiteral("*** EXCEPTION - ") + location + QStringLiteral(" - ") + message);
}

} // namespace

void write(const QString &folder, const QString &location, const QString &message, bool makeFolder) noexcept
try {
    writeTo(folder, location, message, makeFolder);
} catch (...) {
}

void log(const QString &location, const QString &message) noexcept
try {
    // A handler that logs again ends here instead of going round.
    const Handler handler = g_handler;
    if (handler && !g_inHandler) {
        g_inHandler = true;
        try {
            handler(location, message);
        } catch (...) {
        }
        g_inHandler = false;
        return;
    }
    writeTo(AppFolders::errorLogs(), location, message, true);
} catch (...) {
}

void toSystemLog(const QString &entry) noexcept
{
    systemLog(entry);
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
