#pragma once

#include <QDateTime>
#include <QString>

// Dates of mail headers and calendar-day numbers.
namespace moToolbox {

// The date of a "Date:" header ("Mon, 05 Jan 2020 10:11:12 +0100", "5 Jan 20 10:11:12 EST",
// "Thu Jan 13 10:11:12 2022") as a local date and time, the zone taken into account. Always a date:
// a text that names no possible date (empty, unknown month, 31 February) gives the current moment.
// Only the text's first kDateChars characters are read: a date is written in far fewer.
inline constexpr qsizetype kDateChars = 256;
QDateTime Date_DecodeInternetDate(const QString &text);

// The local moment of a wall-clock date and time. One inside the hour skipped when clocks go forward
// is read with the offset in force before the change, which moves it past the gap by the gap's length
// (02:30 becomes 03:30). Invalid only for an invalid date or time.
QDateTime Date_LocalDateTime(QDate date, QTime time);

// The current local offset from GMT in minutes, positive east of Greenwich.
qint64 Date_GMTDelta();

// year * 10000 + month * 100 + day of the date, by which calendar days compare.
qint64 Date_ConvertToNumber(const QDateTime &d);

} // namespace moToolbox
