#pragma once

#include <QByteArrayView>

// The envelope line a mailbox writer puts above each message: "From ", the sender, and the date of
// delivery in the shape ctime gives it (weekday, month, day, time, year: "Fri Mar 13 10:15:31 2026", a
// zone beside the year or not) or a header's date has (weekday, day, month, year, time). A line that
// merely begins "From " and holds a time ("From 10:00 to 11:30 in room 2") has no such date.
namespace EnvelopeLine {

// Whether what follows an envelope line's "From " is a sender and such a date; a writer that knew no
// sender may leave it out.
bool isDatedSender(QByteArrayView rest);

} // namespace EnvelopeLine
