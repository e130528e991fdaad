/*
 * Tells the program's time from one shared moment, which overrides the system clock while it is
 * valid.
 */
#include "Clock.h"

namespace {
QDateTime &fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

namespace Clock {

QDateTime now()
{
    const QDateTime &f = fixedMoment();
    return f.isValid() ? f : QDateTime::currentDateTime();
}

QDateTime nowToTheSecond()
{
    const QDateTime &f = fixedMoment();
    if (f.isValid())
        return f;
    // Kept per thread, so no lock is needed; 5200 ms and 5900 ms both give second 5 and share one
    // conversion.
    thread_local qint64 second = -1;
    thread_local QDateTime moment;
    const qint64 at = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (at != second) {
        second = at;
        moment = QDateTime::fromSecsSinceEpoch(at);
    }
    return moment;
}

void setFixed(const QDateTime &moment)
{
    fixedMoment() = moment;
}

} // namespace Clock
