/*
 * Checks that DocumentWriter and DocumentReader agree on a text format of CR LF lines, each a key
 * followed by TAB-separated fields. One sample document is written and compared byte for byte with
 * spelled-out text, then read back and compared field by field. Further tests feed the reader
 * hand-written bytes to pin down how it treats missing, malformed or surplus fields. The reader
 * takes an opening time with the bytes and gives it to bounces that have no usable date, so the
 * tests pass a fixed one. Apart from the time zone, which one test changes and puts back, the
 * tests share only constants.
 */
#include <QtTest>

#include <time.h>

#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"

Q_DECLARE_METATYPE(DocumentData)

namespace {

// The date a bounce gets when its line has none or one that cannot be read. Being fixed, it can be
// told apart from the dates written in the test data.
const QDateTime kOpening(QDate(2026, 3, 4), QTime(5, 6, 7));

// Sets the fields whose written form goldenBytes spells out, so a change to a value here needs the
// same change in kHeadTop, kHeadEnd or the window lines. Geometry is set even when maximized is
// true, which lets the golden test show that the writer leaves it out.
DocumentData sample(bool maximized)
{
    DocumentData d;
    d.hostAddress = QStringLiteral("mail.example.com:995");
    d.hostType = 2;
    d.hostSecurity = 5;
    d.userId = QStringLiteral("bounces");
    d.password = QStringLiteral("Secret1");
    d.mailbox = QStringLiteral("Inbox");
    d.schedule = true;
    d.schedulePeriod = 4;
    d.bounceLimit = true;
    d.bounceLimitValue = 2;
    d.skipBySize = true;
    d.skipBySizeValue = QStringLiteral("25000");
    d.deleteBounces = false;
    d.windowMaximized = maximized;
    d.windowWidth = 800;
    d.windowHeight = 650;
    d.windowLeft = 40;
    // Negative on purpose: the position must keep its sign, whereas a negative width is read as 0
    // (see headerValues).
    d.windowTop = -3;
    d.logToFile = true;
    d.skipAllRules = false;
    // The second bounce has no reason, so its line must hold two TABs in a row; otherwise the
    // later fields would move one place to the left.
    d.bounces = {
        {QStringLiteral("a@example.com"), QStringLiteral("Unknown user"), 2, true,
         QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), true},
        {QStringLiteral("b@example.org"), QString(), 1, false, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), false},
    };
    // The text ends in a line break, so it is written as three /log lines, "a", "b" and an empty
    // one. Without the third, reading back would lose the final break.
    d.log = QStringLiteral("a\r\nb\r\n");
    // Rules are held as whole lines, key and TABs included. The second ends in a TAB, which makes
    // its seventh field present but empty.
    d.rules = {QStringLiteral("/Rule\t0\t0\tUndeliverable\t1\t0\tUnknown user"),
               QStringLiteral("/Rule\t3\t2\tpostmaster@\t0\t5\t")};
    return d;
}

// The 14 header lines that come before the window state. Their order is part of what is compared,
// and some keys differ from the field names, such as BounceSkipBySize for skipBySize.
const QByteArray kHeadTop = "FileVersion\t2\r\n"
                            "HostAddress\tmail.example.com:995\r\n"
                            "HostType\t2\r\n"
                            "HostSecurity\t5\r\n"
                            "UserID\tbounces\r\n"
                            "Password\tRnJwZXJnMQ==\r\n"
                            "Mailbox\tInbox\r\n"
                            "Schedule\t1\r\n"
                            "SchedulePeriod\t4\r\n"
                            "BounceLimit\t1\r\n"
                            "BounceLimitValue\t2\r\n"
                            "BounceSkipBySize\t1\r\n"
                            "BounceSkipBySizeValue\t25000\r\n"
                            "DeleteBounces\t0\r\n";
// Three last header lines, then bounces, log and rules in that order. EmailCount matches the two
// bounces in sample().
const QByteArray kHeadEnd = "EmailCount\t2\r\n"
                            "LogToFile\t1\r\n"
                            "SkipAllRules\t0\r\n"
                            "/emailAddress\ta@example.com\tUnknown user\t2\t1\t2026-01-02 03:04:05\t1\r\n"
                            "/emailAddress\tb@example.org\t\t1\t0\t2025-12-31 23:59:59\t0\r\n"
                            "/log\ta\r\n"
                            "/log\tb\r\n"
                            "/log\t\r\n"
                            "/Rule\t0\t0\tUndeliverable\t1\t0\tUnknown user\r\n"
                            "/Rule\t3\t2\tpostmaster@\t0\t5\t\r\n";

// A header that sets nothing but what a test names.
QByteArray withHeader(const QByteArray &body)
{
    return "FileVersion\t2\r\n" + body;
}

} // namespace

class TestDocumentFormat : public QObject {
    Q_OBJECT

private slots:
    // Both rows share the text before and after the window lines, so they differ only in how the
    // window is stored.
    void goldenBytes_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("normal window") << false
                                       << kHeadTop + "WindowMaximized\t0\r\n"
                                                     "WindowWidth\t800\r\n"
                                                     "WindowHeight\t650\r\n"
                                                     "WindowLeft\t40\r\n"
                                                     "WindowTop\t-3\r\n"
                                              + kHeadEnd;
        // A maximized window keeps no geometry: 18 header lines.
        QTest::newRow("maximized window") << true << kHeadTop + "WindowMaximized\t1\r\n" + kHeadEnd;
    }
    // Runs once for each row above. The comparison is exact, so a changed key, order, line end or
    // number format fails here even if the reader would still accept it.
    void goldenBytes()
    {
        QFETCH(bool, maximized);
        QFETCH(QByteArray, bytes);
        QCOMPARE(DocumentWriter::write(sample(maximized)), bytes);
    }

    void roundTrip()
    {
        DocumentData d = sample(false);
        // A TAB and a non-ASCII letter inside the password must come back unchanged. Other texts
        // have their TABs turned into blanks, as freeTextStaysOneField shows.
        d.password = QStringLiteral("pä ss\tword");
        // An empty user name is still a set value: it must come back as an optional holding an
        // empty string, not as an unset one.
        d.userId = QString();
        // Adds non-ASCII text in the address and a leap day as the date.
        d.bounces.append({QStringLiteral("ü@exämple.de"), QStringLiteral("Mailbox full"), 7, true,
                          QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0)), false});
        const DocumentData back = DocumentReader::read(DocumentWriter::write(d), kOpening);
        // Compared with a literal because sample() does not set the version.
        QCOMPARE(back.fileVersion, 2);
        QCOMPARE(back.hostAddress, d.hostAddress);
        QCOMPARE(back.hostType, d.hostType);
        QCOMPARE(back.hostSecurity, d.hostSecurity);
        QCOMPARE(back.userId, std::optional<QString>(QString()));
        QCOMPARE(back.password, d.password);
        QCOMPARE(back.mailbox, d.mailbox);
        QCOMPARE(back.schedule, d.schedule);
        QCOMPARE(back.schedulePeriod, d.schedulePeriod);
        QCOMPARE(back.bounceLimit, d.bounceLimit);
        QCOMPARE(back.bounceLimitValue, d.bounceLimitValue);
        QCOMPARE(back.skipBySize, d.skipBySize);
        QCOMPARE(back.skipBySizeValue, d.skipBySizeValue);
        QCOMPARE(back.deleteBounces, d.deleteBounces);
        QCOMPARE(back.windowMaximized, d.windowMaximized);
        QCOMPARE(back.windowWidth, d.windowWidth);
        QCOMPARE(back.windowHeight, d.windowHeight);
        QCOMPARE(back.windowLeft, d.windowLeft);
        QCOMPARE(back.windowTop, d.windowTop);
        QCOMPARE(back.logToFile, d.logToFile);
        QCOMPARE(back.skipAllRules, d.skipAllRules);
        QCOMPARE(back.bounces, d.bounces);
        QCOMPARE(back.log, d.log);
        QCOMPARE(back.rules, d.rules);
        // Written again, the bytes are the same.
        QCOMPARE(DocumentWriter::write(back), DocumentWriter::write(d));
    }

    // Hand-written documents: every line end, letter case, missing and malformed fields.
    void handWritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<DocumentBounce>>("bounces");
        QTest::addColumn<QString>("log");
        // What a bounce line with only address, reason and count must give: the missing fourth
        // field counts as true, the missing date becomes the opening time and the missing last
        // field counts as false.
        const DocumentBounce x{QStringLiteral("x@example.com"), QStringLiteral("Gone"), 3, true, kOpening, false};
        const QList<DocumentBounce> one{x};
        // The base that most rows vary. The two /log lines are joined with CR LF and get no break
        // after the last, hence "l1\r\nl2", whatever line end the input used.
        const QByteArray body = "/emailAddress\tx@example.com\tGone\t3\r\n/log\tl1\r\n/log\tl2\r\n";
        QTest::newRow("CR LF") << body << one << "l1\r\nl2";
        QTest::newRow("LF") << QByteArray(body).replace("\r\n", "\n") << one << "l1\r\nl2";
        QTest::newRow("CR") << QByteArray(body).replace("\r\n", "\r") << one << "l1\r\nl2";
        QTest::newRow("no line end at the end") << QByteArray(body).chopped(2) << one << "l1\r\nl2";
        // The mark stands directly before the first key, so the bounce would be lost if it were
        // not skipped.
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + body << one << "l1\r\nl2";
        // The keys are replaced by upper-case ones: they are matched without regard to case.
        QTest::newRow("lower-case keys") << QByteArray(body).replace("/emailAddress", "/EMAILADDRESS").replace("/log", "/LOG")
                                         << one << "l1\r\nl2";
        // Lines with no known key are passed over, blank ones included. EmailCount says 99 but one
        // bounce is expected, so the bounces come from their own lines and not from that number.
        QTest::newRow("junk lines") << "garbage\r\n\r\n\t\t\r\nEmailCount\t99\r\n" + body + "Ünknown\tkey\r\n" << one
                                    << "l1\r\nl2";
        // The address is trimmed while the reason keeps its blanks. An empty date field is treated
        // like a missing one.
        QTest::newRow("spaces round the address, reason kept")
            << QByteArray("/emailAddress\t  x@example.com \t Gone \t3\t1\t\t0\r\n") << QList<DocumentBounce>{{x.address, " Gone ", 3, true, kOpening, false}}
            << QString();
        // A flag that is present but is neither 0 nor 1 reads as false, so "yes" gives false in
        // the fourth field although leaving that field out gives true. The count "many" becomes 0,
        // and month 13 falls back to the opening time.
        QTest::newRow("malformed values")
            << QByteArray("/emailAddress\tx@example.com\tGone\tmany\tyes\t2026-13-45 99:00:00\ttrue\r\n")
            << QList<DocumentBounce>{{x.address, x.reason, 0, false, kOpening, false}} << QString();
        // Counts lose their fraction and do not go below zero: 4.9 gives 4 and -5 gives 0.
        QTest::newRow("count with fraction and sign")
            << QByteArray("/emailAddress\tx@example.com\tGone\t4.9\t0\t2020-01-01 00:00:00\t1\r\n/emailAddress\ty@example.com\tGone\t-5\r\n")
            << QList<DocumentBounce>{{x.address, x.reason, 4, false, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), true},
                                     {QStringLiteral("y@example.com"), x.reason, 0, true, kOpening, false}}
            << QString();
        // The first year contains a letter O and the second a minus sign; both dates are refused
        // as a whole and replaced by the opening time.
        QTest::newRow("date that is not a number")
            << QByteArray("/emailAddress\tx@example.com\tGone\t3\t1\t2O26-01-02 03:04:05\r\n"
                          "/emailAddress\ty@example.com\tGone\t3\t1\t-001-01-02 03:04:05\r\n")
            << QList<DocumentBounce>{x, {QStringLiteral("y@example.com"), x.reason, 3, true, kOpening, false}} << QString();
        // Empty log lines keep their place, the first ones too.
        QTest::newRow("log starting with empty lines")
            << QByteArray("/log\t\r\n/log\t\r\n/log\tx\r\n/log\t\r\n/log\ty\tcut\r\n") << QList<DocumentBounce>{}
            << "\r\n\r\nx\r\n\r\ny";
    }
    void handWritten()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<DocumentBounce>, bounces);
        QFETCH(QString, log);
        const DocumentData d = DocumentReader::read(bytes, kOpening);
        QCOMPARE(d.bounces, bounces);
        QCOMPARE(d.log, log);
    }

    // A document written where the clocks did not go forward (or before a laptop travelled) can hold a
    // bounce in the hour skipped here: it keeps its day, moved past the gap, through opening and saving.
    void dateInTheSkippedHourKeepsItsDay()
    {
        // Remembers whether TZ existed as well as its value, since an unset variable and an empty
        // one are different states to restore.
        const bool zoneSet = qEnvironmentVariableIsSet("TZ");
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the new TZ. It is called again after the restore, so that
        // later tests run in the original zone.
        tzset();
        const DocumentData d = DocumentReader::read(
            QByteArray("/emailAddress\tx@example.com\tGone\t3\t1\t2026-03-29 02:30:00\t0\r\n"), kOpening);
        const QByteArray written = DocumentWriter::write(d);
        // In this zone the clocks jump from 02:00 to 03:00 on that day, so 02:30 does not exist
        // and is moved to 03:30.
        const QDateTime expected(QDate(2026, 3, 29), QTime(3, 30));
        // Worked out while the test zone is still in force, because local times depend on it. The
        // checks wait until TZ is restored: a failing QVERIFY leaves the function at once and
        // would skip the restore.
        const bool shifted = d.bounces.size() == 1 && d.bounces.at(0).date == expected;
        if (zoneSet)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
        QVERIFY(shifted);
        QVERIFY(written.contains("\t2026-03-29 03:30:00\t"));
    }

    // TAB, CR and LF typed or pasted into a text would end its field or line: they are written as blanks,
    // and nothing else of the document moves.
    void freeTextStaysOneField()
    {
        DocumentData d = sample(false);
        d.hostAddress = QStringLiteral("mail\t.example.com");
        d.userId = QStringLiteral("bou\tnces");
        d.mailbox = QStringLiteral("In\r\nbox");
        d.skipBySizeValue = QStringLiteral("25\n000");
        d.password = QStringLiteral("pa\tss");
        d.bounces[0].address = QStringLiteral("a@exa\tmple.com");
        d.bounces[0].reason = QStringLiteral("Unknown\tuser\r\nhere ü");
        d.log = QStringLiteral("one\ttwo\r\nthree");
        const QByteArray bytes = DocumentWriter::write(d);
        // 22 header lines (14, then 5 for the window, then 3), 2 bounces, 2 log lines and 2 rules.
        // The next two checks show that no CR or LF stands outside a line end.
        QCOMPARE(bytes.count("\r\n"), 22 + 2 + 2 + 2);
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        const DocumentData back = DocumentReader::read(bytes, kOpening);
        QCOMPARE(back.hostAddress, std::optional<QString>(QStringLiteral("mail .example.com")));
        QCOMPARE(back.userId, std::optional<QString>(QStringLiteral("bou nces")));
        // CR and LF each become a blank of their own, so a CR LF pair leaves two.
        QCOMPARE(back.mailbox, std::optional<QString>(QStringLiteral("In  box")));
        QCOMPARE(back.skipBySizeValue, std::optional<QString>(QStringLiteral("25 000")));
        QCOMPARE(back.password, d.password);
        QCOMPARE(back.bounces.at(0).address, QStringLiteral("a@exa mple.com"));
        QCOMPARE(back.bounces.at(0).reason, QStringLiteral("Unknown user  here ü"));
        QCOMPARE(back.bounces.at(0).count, d.bounces.at(0).count);
        QCOMPARE(back.bounces.at(0).hard, true);
        // In the log, CR LF separates lines and is kept; only the TAB within a line turns into a
        // blank.
        QCOMPARE(back.log, QStringLiteral("one two\r\nthree"));
        QCOMPARE(back.rules, d.rules);
        QCOMPARE(back.deleteBounces, d.deleteBounces);
    }

    // The window shows how far a save is at each part.
    void sectionsInOrder()
    {
        // The callback is called once on entering each part, in the order in which the parts stand
        // in the file.
        QList<DocumentWriter::Section> entered;
        DocumentWriter::write(sample(true), [&entered](DocumentWriter::Section s) { entered << s; });
        using S = DocumentWriter::Section;
        QCOMPARE(entered, (QList<S>{S::Header, S::Bounces, S::Log, S::Rules}));
    }

    void headerValues()
    {
        // Each line tries one reading rule: 1.9 is cut to 1, "x" gives 0, a number too large for
        // int stops at the largest int, "yes" is false, a negative width becomes 0, "12abc" gives
        // 12, and fields after the first value are ignored.
        const DocumentData d = DocumentReader::read(withHeader("hosttype\t1.9\r\n"
                                                               "HostSecurity\tx\r\n"
                                                               "SchedulePeriod\t99999999999999\r\n"
                                                               "schedule\tyes\r\n"
                                                               "BounceLimit\t1\r\n"
                                                               "BounceLimit\t0\r\n"
                                                               "DeleteBounces\r\n"
                                                               "WindowWidth\t-40\r\n"
                                                               "WindowLeft\t12abc\r\n"
                                                               "Password\r\n"
                                                               "UserID\tme\textra\r\n"),
                                                    kOpening);
        QCOMPARE(d.fileVersion, 2);
        QCOMPARE(d.hostType, std::optional<int>(1));
        QCOMPARE(d.hostSecurity, std::optional<int>(0));
        QCOMPARE(d.schedulePeriod, std::optional<int>(std::numeric_limits<int>::max()));
        QCOMPARE(d.schedule, std::optional<bool>(false));
        // A key met twice: the later line wins.
        QCOMPARE(d.bounceLimit, std::optional<bool>(false));
        // A key without a value still sets its field, here to false and for the password to an
        // empty string. Only a key that is absent leaves the optional unset.
        QCOMPARE(d.deleteBounces, std::optional<bool>(false));
        QCOMPARE(d.windowWidth, std::optional<int>(0));
        QCOMPARE(d.windowLeft, 12);
        QCOMPARE(d.password, std::optional<QString>(QString()));
        QCOMPARE(d.userId, std::optional<QString>(QStringLiteral("me")));
        // Keys the file lacks stay unset, so the window keeps its own values.
        QVERIFY(!d.hostAddress && !d.mailbox && !d.windowHeight && !d.windowMaximized && !d.skipAllRules);
        // The window position is a plain int, not an optional, so it reads as 0 when its key is
        // absent.
        QCOMPARE(d.windowTop, 0);
        QCOMPARE(DocumentReader::read("HostType\t2\r\n", kOpening).fileVersion, 0);
    }

    void ruleLinesKeepSevenFields()
    {
        // Short rules are padded with empty fields and long ones cut, so each has seven, key
        // included: the first gains three, the second loses "more". The key is also put back into
        // its usual spelling, /rule becoming /Rule.
        const DocumentData d = DocumentReader::read("/Rule\t1\t2\tv\r\n/rule\t0\t0\tw\t1\t6\tR\tmore\r\n", kOpening);
        QCOMPARE(d.rules, (QStringList{"/Rule\t1\t2\tv\t\t\t", "/Rule\t0\t0\tw\t1\t6\tR"}));
    }

    // The reader can work through a document in steps: readLines takes at most the given number of
    // lines and returns true once the end is reached, while progress runs from 0 to 100.
    void progressInSlices()
    {
        QByteArray bytes;
        for (int i = 0; i < 25; ++i)
            bytes += "/emailAddress\t" + QByteArray::number(i) + "@example.com\tr\t1\r\n";
        DocumentReader reader(bytes, kOpening);
        QCOMPARE(reader.progress(), 0.0);
        QVERIFY(!reader.readLines(10));
        // Ten of 25 lines of nearly equal length are about 40 percent; the wide bounds leave room
        // for measuring by bytes or by lines.
        QVERIFY(reader.progress() > 30 && reader.progress() < 50);
        QCOMPARE(reader.data().bounces.size(), 10);
        while (!reader.readLines(10)) {
        }
        QCOMPARE(reader.progress(), 100.0);
        QCOMPARE(reader.data().bounces.size(), 25);
        // An empty file gives no division by zero.
        DocumentReader empty(QByteArray(), kOpening);
        QVERIFY(empty.readLines(5));
        QCOMPARE(empty.progress(), 100.0);
    }
};

// Runs the tests without a GUI application, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDocumentFormat)
#include "tst_documentformat.moc"
