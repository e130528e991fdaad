#include "moToolbox_Date.h"

#include "base/Clock.h"
#include "text/TextUtil.h"

#include <QStringList>

#include <cmath>

namespace moToolbox {

namespace {

const QString kMonthTable = QStringLiteral("Jan1 Feb2 Mar3 Apr4 May5 Jun6 Jul7 Aug8 Sep9 Oct10 Nov11 Dec12");
const QString kZoneTable = QStringLiteral("UT0 GMT0 EST-5 EDT-4 CST-6 CDT-5 MST-7 MDT-6 PST-8 PDT-7");

// The number written just after the first occurrence of key in the table, up to the next blank.
double lookup(const QString &table, const QString &key)
{
    if (key.isEmpty())
        return 0;
    const qsizetype at = table.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return 0;
    const qsizetype from = at + key.size();
    const qsizetype blank = table.indexOf(QLatin1Char(' '), from);
    return TextUtil::value(blank < 0 ? table.mid(from) : table.mid(from, blank - from));
}

// Whole-number value of a text, bounded so that no later sum can overflow.
qint64 whole(const QString &text)
{
    return TextUtil::valueInRange(text, -100000000, 100000000);
}

QString fieldAt(const QStringList &fields, qsizetype n)
{
    return n >= 1 && n <= fields.size() ? fields.at(n - 1) : QString();
}

bool allLetters(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isLetter())
            return false;
    return true;
}

} // namespace

QDateTime Date_DecodeInternetDate(const QString &text)
{
    // Asked only where the text lacks a date: each local-time conversion has the C library look at the
    // system's zone file again, and this runs for every message read.
    const auto now = [] { return Clock::now().toLocalTime(); };
    QString t = QStringView(text).first(std::min(text.size(), kDateChars)).trimmed().toString();

    // A leading weekday and its comma ("Mon, ", "Monday, ") carry nothing the date needs.
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma > 0 && allLetters(t.left(comma).trimmed()))
        t = TextUtil::field(t, QStringLiteral(","), 2).trimmed();

    // Runs of white space separate fields as one blank does ("Thu Jan  3 ..." pads the day).
    const QStringList fields = t.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return now();
    const qint64 a = whole(fieldAt(fields, 1));
    const qint64 b = whole(fieldAt(fields, 2));
    const qint64 c = whole(fieldAt(fields, 3));
    const QString time = fieldAt(fields, 4);
    QString zone = fieldAt(fields, 5);

    qint64 year = 0;
    qint64 day = 0;
    if (a != 0 && b == 0) { // 5 Jan 2020 10:11:12 +0100
        day = a;
        year = c < 100 ? c + 2000 : c;
    } else if (a == 0 && b == 0 && c != 0) { // Thu Jan 13 10:11:12 2022, in GMT
        day = c;
        const qint64 y = whole(fieldAt(fields, 5));
        year = y < 100 ? y + 2000 : y;
        zone.clear();
    } else {
        const QDate today = now().date();
        year = today.year();
        day = today.day();
    }
    const qint64 month = qint64(std::trunc(lookup(kMonthTable, fieldAt(fields, 2))));
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > QDate(int(year), int(month), 1).daysInMonth())
        return now();

    qint64 seconds = whole(TextUtil::field(time, QStringLiteral(":"), 1)) * 3600
        + whole(TextUtil::field(time, QStringLiteral(":"), 2)) * 60
        + whole(TextUtil::field(time, QStringLiteral(":"), 3));
    if (TextUtil::value(zone) == 0) {
        seconds -= qint64(std::trunc(lookup(kZoneTable, zone))) * 3600;
    } else {
        seconds -= whole(zone.left(3)) * 3600;
        seconds -= whole(zone.left(1) + zone.right(2)) * 60;
    }
    // Local time at the decoded moment, so a summer date gets the summer offset whenever it is read.
    const QDateTime utc(QDate(int(year), int(month), int(day)), QTime(0, 0), Qt::UTC);
    return utc.addSecs(seconds).toLocalTime();
}

QDateTime Date_LocalDateTime(QDate date, QTime time)
{
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    // A day earlier the offset before the change is in force: no zone changes twice within a day.
    const qint64 offsetBefore = QDateTime::fromMSecsSinceEpoch(wall - qint64(86400) * 1000).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(wall - offsetBefore * 1000);
}

qint64 Date_GMTDelta()
{
    return Clock::now().toLocalTime().offsetFromUtc() / 60;
}

qint64 Date_ConvertToNumber(const QDateTime &d)
{
    const QDate date = d.date();
    return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
}

} // namespace moToolbox
