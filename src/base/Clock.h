#pragma once

#include <QDateTime>

// The one clock of the program. Tests pin it so that dates in rows, logs and file names are fixed.
namespace Clock {

QDateTime now();
// Pins now() to a fixed moment; an invalid date unpins it.
void setFixed(const QDateTime &moment);

} // namespace Clock
