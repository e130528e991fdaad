#pragma once

#include <QString>

// The day's error log in "Error Logs", one line per caught error: date and time, location, " - ",
// message. Writing never throws; a line that cannot be written goes to the system log instead.
namespace ErrorLog {

void log(const QString &location, const QString &message) noexcept;

} // namespace ErrorLog
