#pragma once

#include <QString>
#include <QtGlobal>

// The arithmetic and texts of scheduled connections: the period of a period row, and the countdown the
// status line shows every second until the next connection.
namespace ScheduleClock {

// The row's minutes (its leading number) in milliseconds, truncated to whole milliseconds.
qint64 periodMs(const QString &periodRowText);

// "m:ss" of the whole seconds left after elapsedSeconds of periodMs: "4:59", "0:07", "59:59"; "0:00"
// once the period is over.
QString countdown(qint64 periodMs, qint64 elapsedSeconds);

// "Scheduled connection every N minute(s)..." and "Next connection in m:ss minute(s)...", current language.
QString scheduledText(const QString &periodRowText);
QString nextConnectionText(const QString &countdownText);

// Whether a status line shows the scheduled text: it holds the first two words of that text, ignoring
// case. Switching the schedule off replaces such a line by "Idle..." and leaves any other.
bool showsScheduledText(const QString &status);

} // namespace ScheduleClock
