#pragma once

#include <QDateTime>

// The one clock of the program. Tests pin it so that dates in rows, logs and file names are fixed.
namespace Clock {

QDateTime now();
// now() cut to its whole second, worked out once a second: the local time asks the system for its time
// zone at every call, too dear for each line of a log that shows no finer time.
QDateTime nowToTheSecond();
// Pins now() to a fixed moment; an invalid date unpins it.
void setFixed(const QDateTime &moment);

} // namespace Clock
