#pragma once

#include <QDateTime>
#include <QString>

// The day's error log, one file per day named yyyy-mm-dd.log, one line per caught error: date and
// time, a blank, location, " - ", message. Every entry also goes to the system log. Writing never
// throws and never reports its own failure through itself: a line that cannot be written to the file
// goes to the system log instead. The file is appended by the writer of the logs (LogWriter), so a
// line lands there after the call returns; the system-log entry is written at once.
namespace ErrorLog {

// Logs through the handler the application object installs at start-up; before that (and in tests of
// the core) it writes to the "Error Logs" folder of the data folder directly.
void log(const QString &location, const QString &message) noexcept;

// Hands the line for the day's file in folder to the writer of the logs and writes the system-log entry;
// with makeFolder the writer makes folder when it is not there.
void write(const QString &folder, const QString &location, const QString &message, bool makeFolder = false) noexcept;

// The line as it appears in the file, without its line end.
QString line(const QDateTime &moment, const QString &location, const QString &message);

using Handler = void (*)(const QString &location, const QString &message);
// Routes log() through handler; null restores the direct write.
void setHandler(Handler handler);

// Writes entry to the system log alone.
void toSystemLog(const QString &entry) noexcept;

using SystemLogSink = void (*)(const QString &entry);
// Replaces the system log (tests); null restores syslog.
void setSystemLogSink(SystemLogSink sink);

} // namespace ErrorLog
