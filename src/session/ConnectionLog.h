#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The connection log: the lines of a window's Log tab and of the day's file "Connection Log
// yyyy-mm-dd.log" in the connection-log folder, shared by every window.
namespace ConnectionLog {

// Lines a window's log keeps as lines are logged; older ones go (the day's file keeps everything).
constexpr int kKeptLines = 500;

// "M/d hh:mm:ss " then text, whose line ends (CR LF, CR or LF) all become CR LF.
QString line(const QDateTime &when, const QString &text);

QString fileName(const QDate &day);

// Appends line (UTF-8) to the file of when's day in folder, making a read-only file writable first.
// A line that cannot be written is lost alone: the failure goes to the error log and false is returned.
// Waits for the writer of the logs: off the window's thread only.
bool append(const QString &folder, const QDateTime &when, const QString &line);

} // namespace ConnectionLog
