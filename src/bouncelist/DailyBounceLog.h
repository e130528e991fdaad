#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The day's bounce journal in "Bounce Lists": one line per listed bounce, appended to the file named
// after the day of writing (yyyy-mm-dd.list), UTF-8, lines ended by CR LF.
namespace DailyBounceLog {

// flag ("1" for the current Hard word, else "0"), address, reason, the bounce's own date (yyyy-mm-dd)
// and the count after this bounce, joined by TABs.
QString line(const QString &kind, const QString &address, const QString &reason, const QDateTime &date,
             qint64 count);

// The file of a day.
QString filePath(const QDate &day);

// Hands one line for today's file to the writer of the logs (LogWriter), which appends it after the
// lines handed over before it. A line that cannot be written is lost alone and nothing is thrown; the
// first such loss goes to the error log, the ones after it only once a line was written again.
void Bounce_Log(const QString &line);
// Lines for today's file in one write; a failure loses them together.
void Bounce_Log(const QStringList &lines);

} // namespace DailyBounceLog
