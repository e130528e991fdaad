/*
 * Checks date decoding, the local offset from UTC and the packing of a date into one integer, with
 * the time zone and the current time pinned so that results do not depend on the machine. Data
 * rows supply the zone and the instant taken as now where a result depends on them; the test body
 * pins the zone, fixes the clock and then calls the function. That order matters, because both
 * settings are shared by the whole process and are read during the call. After each row cleanup()
 * goes back to UTC, so one row's zone does not reach the next.
 */
#include "base/Clock.h"
#include "mailtext/moToolbox_Date.h"

#include <QTest>

#include <ctime>

using namespace moToolbox;

namespace {

// POSIX zone rules, so that the tests need no zone database.
const QByteArray kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// POSIX counts offsets westward, so the sign is the reverse of a mail header's: 3:30 here means
// UTC-3:30, and IST-5:30 below means UTC+5:30.
const QByteArray kNewfoundland = "NST3:30NDT,M3.2.0,M11.1.0";
const QByteArray kIndia = "IST-5:30";
const QByteArray kUtc = "UTC0";

void pinZone(const QByteArray &tz)
{
    // The C library takes up a changed TZ for certain once tzset() is called, so the two calls
    // belong together.
    qputenv("TZ", tz);
    tzset();
}

// Takes the digits as UTC whatever zone is in force. An ISO text without an offset parses as local
// time, and setTimeSpec() then relabels it without moving the clock reading, where toUTC() would
// shift it by the local offset.
QDateTime utc(const char *text)
{
    QDateTime d = QDateTime::fromString(QLatin1String(text), Qt::ISODate);
    d.setTimeSpec(Qt::UTC);
    return d;
}

} // namespace

class TstInternetDate : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        Clock::setFixed(QDateTime());
        pinZone(kUtc);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expectedLocal");
        const QDateTime winter = utc("2024-01-15T12:00:00");

        // 5 January 2020 was a Sunday, so the "Mon" in this row also shows that the weekday is not
        // checked against the date.
        QTest::newRow("numeric zone equal to local") << kCentralEurope << winter
            << "Mon, 05 Jan 2020 10:11:12 +0100" << "2020-01-05 10:11:12";
        QTest::newRow("GMT") << kCentralEurope << winter << "Mon, 05 Jan 2020 10:11:12 GMT" << "2020-01-05 11:11:12";
        // EST is five hours behind: 10:11:12 becomes 15:11:12 UTC, then 16:11:12 in CET.
        QTest::newRow("two-digit year, EST") << kCentralEurope << winter
            << "5 Jan 20 10:11:12 EST" << "2020-01-05 16:11:12";
        QTest::newRow("year 99 is 2099") << kCentralEurope << winter << "5 Jan 99 10:11:12 +0000" << "2099-01-05 11:11:12";
        // Without a zone the time counts as UTC, hence the one hour added for CET.
        QTest::newRow("weekday month day time year") << kCentralEurope << winter
            << "Thu Jan 13 10:11:12 2022" << "2022-01-13 11:11:12";
        QTest::newRow("padded day of that form") << kCentralEurope << winter
            << "Mon Jan  3 10:11:12 2022" << "2022-01-03 11:11:12";
        QTest::newRow("names ignore case") << kCentralEurope << winter << "5 jan 2020 10:11:12 pdt" << "2020-01-05 18:11:12";
        QTest::newRow("zone carries into next day") << kCentralEurope << winter
            << "5 Jan 2020 23:30:00 -0100" << "2020-01-06 01:30:00";
        // 23:59:59 plus 5:30 is 05:29:59 UTC on 1 January, and CET adds an hour: day, month and
        // year all change.
        QTest::newRow("zone with minutes") << kCentralEurope << winter
            << "Tue, 31 Dec 2019 23:59:59 -0530" << "2020-01-01 06:29:59";
        QTest::newRow("positive zone with minutes") << kCentralEurope << winter
            << "05 Jan 2020 10:11:12 +0130" << "2020-01-05 09:41:12";
        // Taken as two hours ahead, CEST would give 09:11:12 here.
        QTest::newRow("unknown zone name is GMT") << kCentralEurope << winter
            << "5 Jan 2020 10:11:12 CEST" << "2020-01-05 11:11:12";
        QTest::newRow("long weekday skipped") << kCentralEurope << winter
            << "Monday, 5 Jan 2020 10:11:12 +0100" << "2020-01-05 10:11:12";
        QTest::newRow("blanks, comment and tab") << kCentralEurope << winter
            << "  Mon,  5 Jan 2020\t10:11:12 +0100 (CET)  " << "2020-01-05 10:11:12";
        QTest::newRow("hour past 23 carries") << kCentralEurope << winter
            << "5 Jan 2020 25:00:00 +0000" << "2020-01-06 02:00:00";
        QTest::newRow("no time, no zone") << kCentralEurope << winter << "5 Jan 2020" << "2020-01-05 01:00:00";
        // The offset applied is that of the decoded date, not of now: July adds two hours although
        // the clock stands in January. The current offset would give 11:00.
        QTest::newRow("summer date read in winter") << kCentralEurope << winter
            << "Sat, 13 Jul 2024 10:00:00 +0000" << "2024-07-13 12:00:00";
        QTest::newRow("winter date read in summer") << kCentralEurope << utc("2024-07-01T12:00:00")
            << "Fri, 5 Jan 2024 10:00:00 +0000" << "2024-01-05 11:00:00";
        // Of the three words just the month counts; 2024 and the 15th come from the fixed clock.
        QTest::newRow("other layout takes today's year and day") << kCentralEurope << winter
            << "Foo Feb bar 10:11:12 +0000" << "2024-02-15 11:11:12";
        QTest::newRow("offset -3.5 hours") << kNewfoundland << winter
            << "5 Jan 2020 10:11:12 +0000" << "2020-01-05 06:41:12";
        QTest::newRow("offset +5.5 hours") << kIndia << winter << "5 Jan 2020 10:11:12 +0000" << "2020-01-05 15:41:12";
        QTest::newRow("UTC machine") << kUtc << winter << "Mon, 05 Jan 2020 10:11:12 +0100" << "2020-01-05 09:11:12";
    }
    void decode()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QFETCH(QString, expectedLocal);
        pinZone(tz);
        Clock::setFixed(now);
        const QDateTime d = Date_DecodeInternetDate(text);
        QCOMPARE(d.timeSpec(), Qt::LocalTime);
        // Comparing the wall-clock digits, not the instant, is what makes the zone conversion
        // visible.
        QCOMPARE(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), expectedLocal);
    }

    void decodeGivesNowForNoDate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QDateTime winter = utc("2024-01-15T12:00:00");
        QTest::newRow("empty") << winter << "";
        QTest::newRow("blanks") << winter << "   ";
        QTest::newRow("no date at all") << winter << "garbage";
        QTest::newRow("unknown month") << winter << "5 Foo 2020 10:11:12 +0000";
        // The comma matters: "Monday, 5 Jan 2020" in decode_data() does give its date.
        QTest::newRow("long weekday without comma gives month 0") << winter << "Monday 5 Jan 2020 10:11:12";
        QTest::newRow("31 February") << winter << "31 Feb 2020 10:00:00 +0000";
        QTest::newRow("29 February of a common year") << winter << "29 Feb 2021 10:00:00 +0000";
        QTest::newRow("day 0 read as a year") << winter << "0 Jan 2020 10:00:00 +0000";
        // The day comes from the clock, and there is no 31 February. With the clock at the 15th
        // the same words give a date.
        QTest::newRow("today's day not in that month") << utc("2024-01-31T12:00:00") << "Foo Feb bar 10:11:12";
        QTest::newRow("a date only past the characters read")
            << winter << QString(moToolbox::kDateChars, QLatin1Char(' ')) + QStringLiteral("5 Jan 2020 10:11:12 +0000");
    }
    void decodeGivesNowForNoDate()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        pinZone(kCentralEurope);
        Clock::setFixed(now);
        const QDateTime d = Date_DecodeInternetDate(text);
        QCOMPARE(d.timeSpec(), Qt::LocalTime);
        // QDateTime compares instants, so a UTC now equals a local result; the time spec therefore
        // needs its own check above.
        QCOMPARE(d, now);
    }

    void gmtDelta_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("UTC") << kUtc << utc("2024-01-15T12:00:00") << qint64(0);
        QTest::newRow("CET winter") << kCentralEurope << utc("2024-01-15T12:00:00") << qint64(60);
        // Same zone as the row before, but the July clock adds the summer hour: the delta is the
        // one in force now.
        QTest::newRow("CEST summer") << kCentralEurope << utc("2024-07-15T12:00:00") << qint64(120);
        QTest::newRow("+5.5 hours") << kIndia << utc("2024-01-15T12:00:00") << qint64(330);
        QTest::newRow("-3.5 hours") << kNewfoundland << utc("2024-01-15T12:00:00") << qint64(-210);
    }
    void gmtDelta()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QDateTime, now);
        QFETCH(qint64, minutes);
        pinZone(tz);
        Clock::setFixed(now);
        QCOMPARE(Date_GMTDelta(), minutes);
    }

    void convertToNumber_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint64>("number");
        QTest::newRow("end of 1999") << QDate(1999, 12, 31) << qint64(19991231);
        QTest::newRow("start of 2000") << QDate(2000, 1, 1) << qint64(20000101);
        QTest::newRow("5 March 2021") << QDate(2021, 3, 5) << qint64(20210305);
        // The number is year * 10000 + month * 100 + day, so year 800 gives 8000000 + 700 + 9, a
        // digit shorter than the others.
        QTest::newRow("year 800 has four digits") << QDate(800, 7, 9) << qint64(8000709);
    }
    void convertToNumber()
    {
        QFETCH(QDate, date);
        QFETCH(qint64, number);
        pinZone(kCentralEurope);
        // One second before midnight: the time of day must neither show in the number nor round it
        // up.
        QCOMPARE(Date_ConvertToNumber(QDateTime(date, QTime(23, 59, 59))), number);
    }

    void numbersCompareLikeDays()
    {
        pinZone(kCentralEurope);
        const auto n = [](int y, int m, int d) { return Date_ConvertToNumber(QDateTime(QDate(y, m, d), QTime(12, 0))); };
        QVERIFY(n(2020, 1, 31) < n(2020, 2, 1));
        QVERIFY(n(2019, 12, 31) < n(2020, 1, 1));
        // Order is kept but distance is not: 20200201 - 20200131 is 70 for neighbouring days.
        // Differences count days just within one month, as in the next check.
        QCOMPARE(n(2020, 2, 1) - n(2020, 1, 31), qint64(70));
        QCOMPARE(n(2020, 1, 20) - n(2020, 1, 13), qint64(7));
    }
};

QTEST_GUILESS_MAIN(TstInternetDate)
#include "tst_internetdate.moc"
