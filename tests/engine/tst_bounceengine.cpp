/*
 * Feeds whole mails, single report records and loose text to a BounceEngine and compares what it
 * leaves behind: the rows of a BounceListModel and the log and status lines that EngineTestWindow
 * records. Most tests come in pairs, a _data function filling a table and a function that runs
 * once per row with a fresh window, list and engine. The log shows which route a message took,
 * report record or free text, as both can list the same address. The clock is fixed before the
 * first test and shared by them all, so a test that moves it must put it back.
 */
#include "EngineTestWindow.h"

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "bouncelist/BounceListModel.h"
#include "base/LogWriter.h"
#include "bouncelist/DailyBounceLog.h"
#include "engine/BounceEngine.h"
#include "engine/BounceVerdict.h"
#include "engine/MultipartBody.h"
#include "support/SampleBounces.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <time.h>

namespace {

// The day the tests take for today. It shows in expected rows: a mail without a usable date is
// listed with 2026-03-15 12:00:00, and a date on a later day is moved back to this one. Changing
// it means changing those rows too.
const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0, 0));

// kind|address|reason|date tag|count|mark|picture
QStringList rowsOf(const BounceListModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const auto &row = m.row(r);
        // The date tag and the picture are asked of the model by role, so these checks cover what
        // a view would be given and not just the stored row. Other tests cut this text by
        // position, section 1 for the address and 0 to 2 for kind, address and reason, so a new
        // field belongs at the end.
        out << QStringList{row.kind,
                           row.address,
                           row.reason,
                           m.data(m.index(r, BounceListModel::DateColumn), BounceListModel::DateTagRole).toString(),
                           QString::number(row.count),
                           row.marked ? QStringLiteral("marked") : QStringLiteral("unmarked"),
                           m.data(m.index(r, 0), BounceListModel::PictureRole).toString()}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// The hard and soft figures count bounces, not rows: one hard address met twice gives "1 entry",
// "2", "0", "1", as repeatsAcrossMessages expects. The label comes first, and the expected lists
// of fixtures_data rely on this order.
QStringList totalsOf(const BounceListModel &m)
{
    return {m.entriesLabel(), QString::number(m.hardBounceCount()), QString::number(m.softBounceCount()),
            QString::number(m.repeatingCount())};
}

// The numbers are the stored form of a rule, and the expected log lines show how they read: field
// 0 is the subject and 1 the sender; operator 0 is "contains", 1 "=", 2 "starts with", 3 "ends
// with". Source 2 takes the address from the sender, 3 from the recipient, 4 from the full message
// and 6 from the message body. So rule(0, 1, "unsubscribe", 2) reads: subject equal to
// unsubscribe, list the sender.
RuleLine rule(qint64 field, qint64 op, const QString &value, qint64 source = 0, const QString &result = QString(),
              bool active = true)
{
    RuleLine r;
    r.field = field;
    r.op = op;
    r.value = value;
    r.source = source;
    r.result = result;
    r.active = active;
    return r;
}

// A report whose boundary of 5,000 characters is preceded by 1 MB of lines that nearly match it.
QByteArray longBoundaryReport()
{
    // The boundary's length is repeated in multipartBody_data, which searches this message's body
    // for a boundary of 5,000 times the letter b. Changing it here without changing it there would
    // leave that row with no delimiter to find.
    return SampleBounces::longBoundaryReport(5000, 1024 * 1024);
}

} // namespace

// Lets a list of rules be a column of the data tables, where addColumn and QFETCH look values up
// by their meta type. It has to stand outside the unnamed namespace and before the first use of
// the type in a column.
Q_DECLARE_METATYPE(QList<RuleLine>)

class TstBounceEngine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before all other tests and runs none of them if it fails, so the program's
    // folders are there and the clock stands still before an engine is made.
    void initTestCase()
    {
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(kNow);
    }

    // Each row runs one fixture mail through the engine. The log is compared line for line and in
    // order, so it tells also what must not be logged; rows are in the form of rowsOf and totals
    // in that of totalsOf. The rules are tried in their list order and are left out of account
    // when skip is set.
    void fixtures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QList<RuleLine>>("rules");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");
        const QList<RuleLine> builtIn = EngineTestWindow::builtInRules();

        // The report route logs its source line before the address is sought and has no "Applying
        // rules" line. The text in quotes is kind and reason with a TAB between them: "Hard\tBad
        // destination mailbox address" becomes the row's first and third field.
        QTest::newRow("postfix notification, boundary folded with TAB")
            << "postfix-dsn.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Undelivered Mail Returned to Sender'",
                           "[x] Extracting address from DSN record (#5.1.1)",
                           " ~ Extracting bounce email addresses from \"Hard\tBad destination mailbox address\"",
                           " ~ Address found: <anne@example.org>"}
            << QStringList{"Hard|anne@example.org|Bad destination mailbox address|2026-03-13 10:15:30|1|unmarked|IconStop"}
            << QStringList{"1 entry", "1", "0", "0"};

        // The subject line belongs to the record, not to the mail: two listed records give the
        // same four lines twice, eight in all. Each record has its own code and kind, hence one
        // hard and one soft in the totals.
        QTest::newRow("exim notification, two records, diagnostic beats status, delayed, delivered skipped")
            << "exim-two-recipients.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Mail delivery failed: returning message to sender'",
                           "[x] Extracting address from DSN record (#5.1.1)",
                           " ~ Extracting bounce email addresses from \"Hard\tBad destination mailbox address\"",
                           " ~ Address found: <bert@example.net>",
                           " ~ Mail Subject: 'Mail delivery failed: returning message to sender'",
                           "[x] Extracting address from DSN record (#4.2.2)",
                           " ~ Extracting bounce email addresses from \"Soft\tMailbox is full\"",
                           " ~ Address found: <cleo@example.net>"}
            << QStringList{"Hard|bert@example.net|Bad destination mailbox address|2026-03-14 08:00:02|1|unmarked|IconStop",
                           "Soft|cleo@example.net|Mailbox is full|2026-03-14 08:00:02|1|unmarked|IconAlert"}
            << QStringList{"2 entries", "1", "1", "0"};

        // The log still names the code that was read, 5.9.1, while the reason comes from the
        // wording of the part. A guessed reason is listed as soft here even though the code begins
        // with a 5.
        QTest::newRow("code missing from the table is guessed from the part")
            << "gmail-code-not-in-table.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Delivery Status Notification (Failure)'",
                           "[x] Extracting address from DSN record (#5.9.1)",
                           " ~ Extracting bounce email addresses from \"Soft\tMailbox is full\"",
                           " ~ Address found: <dave@example.com>"}
            << QStringList{"Soft|dave@example.com|Mailbox is full|2026-03-15 10:30:00|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        // A record names one recipient: a stranger's list in its field costs one row and one line.
        QTest::newRow("notification whose first record lists three recipients")
            << "dsn-recipient-list.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Undelivered Mail Returned to Sender'",
                           "[x] Extracting address from DSN record (#5.1.1)",
                           " ~ Extracting bounce email addresses from \"Hard\tBad destination mailbox address\"",
                           " ~ Address found: <ann@example.org>",
                           " ~ A report record names one recipient: 2 more in its Final-Recipient field were passed over",
                           " ~ Mail Subject: 'Undelivered Mail Returned to Sender'",
                           "[x] Extracting address from DSN record (#5.2.2)",
                           " ~ Extracting bounce email addresses from \"Soft\tMailbox is full\"",
                           " ~ Address found: <dan@example.net>"}
            << QStringList{"Hard|ann@example.org|Bad destination mailbox address|2026-03-13 09:12:44|1|unmarked|IconStop",
                           "Soft|dan@example.net|Mailbox is full|2026-03-13 09:12:44|1|unmarked|IconAlert"}
            << QStringList{"2 entries", "1", "1", "0"};

        // Without a report part the mail goes to the rules, and the order of the log changes: the
        // "[x] Extracting address from" line follows the addresses instead of preceding them. The
        // matched rule sends the search to the message body, so the header's addresses do not
        // appear in the log at all.
        QTest::newRow("qmail text cut at the marker, phrase beats code")
            << "qmail-free-text.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'failure notice'",
                           " ~ Applying rules to \"failure notice\"",
                           "[x] Bounce detected -> Subject contains Failure Notice",
                           " ~ Extracting bounce email addresses from \"Soft\tUnknown address\"",
                           " ~ Address found: <gina@example.net>",
                           "[x] Extracting address from message body"}
            << QStringList{"Soft|gina@example.net|Unknown address|2026-03-12 18:04:11|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        // The built-in rules are handed over and still not tried, so there is no "Applying rules"
        // line. An "Address found" line is no promise of a row: the mailer-daemon address is
        // logged as found and then dropped. The second mention of carl in the same text is logged
        // as already processed and leaves his count at 1.
        QTest::newRow("skip all rules: full message, system address dropped, repeat in one text")
            << "no-wording.eml" << true << builtIn << true
            << QStringList{" ~ Mail Subject: 'Hello again'",
                           "[x] Bounce detected -> Skipping rules",
                           " ~ Extracting bounce email addresses from \"Soft\tOther / Undefined \"Hello again\"\"",
                           " ~ Address found: <mailer-daemon@mx.example.com>",
                           " ~ Skipped, the bounce's own recipient: <list@lists.example.com>",
                           " ~ Address found: <carl@example.com>",
                           " ~ Already processed: <carl@example.com>",
                           "[x] Extracting address from full message"}
            << QStringList{"Soft|carl@example.com|Other / Undefined \"Hello again\"|2026-03-12 09:00:00|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        // The same mail as in the row before, now with the rules in force. None fits, so the text
        // is not searched, nothing is listed, and the result is false although the mail does hold
        // an address.
        QTest::newRow("no rule matches")
            << "no-wording.eml" << false << builtIn << false
            << QStringList{" ~ Mail Subject: 'Hello again'", " ~ Applying rules to \"Hello again\"", " ~ No bounce found."}
            << QStringList{} << QStringList{"List empty", "0", "0", "0"};

        // Every text contains the empty text and ends with it, so a plain comparison would make
        // these two rules fit any mail. A value of blanks counts as empty as well.
        QTest::newRow("blank rule value never matches")
            << "no-wording.eml" << false << QList<RuleLine>{rule(0, 0, "  "), rule(2, 3, QString())} << false
            << QStringList{" ~ Mail Subject: 'Hello again'", " ~ Applying rules to \"Hello again\"", " ~ No bounce found."}
            << QStringList{} << QStringList{"List empty", "0", "0", "0"};

        // The comparison ignores case, and the log quotes the rule's value as the rule has it, not
        // as the subject does. The rule gives no result text; the row is still a hard one, with
        // UNSUBSCRIBE for its reason.
        QTest::newRow("unsubscribe subject, address from the sender")
            << "unsubscribe.eml" << false << QList<RuleLine>{rule(0, 1, "unsubscribe", 2)} << true
            << QStringList{" ~ Mail Subject: 'UNSUBSCRIBE'",
                           " ~ Applying rules to \"UNSUBSCRIBE\"",
                           "[x] Bounce detected -> Subject = unsubscribe",
                           " ~ Extracting bounce email addresses from \"Hard\tUNSUBSCRIBE\"",
                           " ~ Address found: <dora@example.com>",
                           "[x] Extracting address from Sender"}
            << QStringList{"Hard|dora@example.com|UNSUBSCRIBE|2026-03-12 09:00:00|1|unmarked|IconStop"}
            << QStringList{"1 entry", "1", "0", "0"};

        // A result of "Undefined" is not taken as the reason. It leaves the reason to be guessed
        // from the text, which makes the row soft; where no known phrase is found, the reason
        // quotes the decoded subject. The next row shows the opposite case, a rule that names its
        // reason.
        QTest::newRow("encoded subject matched, logged and quoted decoded")
            << "encoded-subject.eml" << false << QList<RuleLine>{rule(0, 2, "unzustellbar", 6, "Undefined")} << true
            << QStringList{QString::fromUtf8(" ~ Mail Subject: 'Unzustellbar: Grüße'"),
                           QString::fromUtf8(" ~ Applying rules to \"Unzustellbar: Grüße\""),
                           "[x] Bounce detected -> Subject starts with unzustellbar",
                           QString::fromUtf8(" ~ Extracting bounce email addresses from \"Soft\tOther / Undefined \"Unzustellbar: Grüße\"\""),
                           " ~ Address found: <hans@example.de>",
                           "[x] Extracting address from message body"}
            << QStringList{QString::fromUtf8("Soft|hans@example.de|Other / Undefined \"Unzustellbar: Grüße\"|2026-03-12 09:00:00|1|unmarked|IconAlert")}
            << QStringList{"1 entry", "0", "1", "0"};

        // The rule's own reason is used with its outer blanks removed, "  Over quota " becoming
        // "Over quota", and such a row is hard. Source 4 walks the header too, which is why the
        // sender and the list's own address turn up in the log before the failed one.
        QTest::newRow("rule reason makes a hard bounce from the whole message")
            << "encoded-subject.eml" << false << QList<RuleLine>{rule(1, 0, "POSTMASTER@mail", 4, "  Over quota ")} << true
            << QStringList{QString::fromUtf8(" ~ Mail Subject: 'Unzustellbar: Grüße'"),
                           QString::fromUtf8(" ~ Applying rules to \"Unzustellbar: Grüße\""),
                           "[x] Bounce detected -> Sender contains POSTMASTER@mail",
                           " ~ Extracting bounce email addresses from \"Hard\tOver quota\"",
                           " ~ Address found: <postmaster@mail.example.de>",
                           " ~ Skipped, the bounce's own recipient: <news@lists.example.com>",
                           " ~ Address found: <hans@example.de>",
                           "[x] Extracting address from full message"}
            << QStringList{"Hard|hans@example.de|Over quota|2026-03-12 09:00:00|1|unmarked|IconStop"}
            << QStringList{"1 entry", "1", "0", "0"};

        // In a walk through the full message this same address would be passed over as the
        // bounce's own recipient, as in the row above. Here the rule asks for the recipient field
        // itself, so leaving it out would leave nothing to list.
        QTest::newRow("a rule reading the recipient lists the bounce's own address")
            << "encoded-subject.eml" << false << QList<RuleLine>{rule(1, 0, "postmaster@", 3, "Closed")} << true
            << QStringList{QString::fromUtf8(" ~ Mail Subject: 'Unzustellbar: Grüße'"),
                           QString::fromUtf8(" ~ Applying rules to \"Unzustellbar: Grüße\""),
                           "[x] Bounce detected -> Sender contains postmaster@",
                           " ~ Extracting bounce email addresses from \"Hard\tClosed\"",
                           " ~ Address found: <news@lists.example.com>",
                           "[x] Extracting address from Recipient"}
            << QStringList{"Hard|news@lists.example.com|Closed|2026-03-12 09:00:00|1|unmarked|IconStop"}
            << QStringList{"1 entry", "1", "0", "0"};

        // With no blank line there is no header to read from, so the subject is logged as empty
        // and the date is that of the fixed clock, 12:00:00 on 2026-03-15. The text is still
        // searched as a whole.
        QTest::newRow("text without a blank line")
            << "no-blank-line.eml" << true << builtIn << true
            << QStringList{" ~ Mail Subject: ''",
                           "[x] Bounce detected -> Skipping rules",
                           " ~ Extracting bounce email addresses from \"Soft\tUnknown address\"",
                           " ~ Address found: <erin@example.com>",
                           "[x] Extracting address from full message"}
            << QStringList{"Soft|erin@example.com|Unknown address|2026-03-15 12:00:00|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        // The list's own address is met twice and logged as skipped both times: a skipped address
        // does not join those already processed. Only the address that is neither the system's nor
        // the list's own becomes a row.
        QTest::newRow("report to the list's own mailbox, folded Received line")
            << "own-mailbox.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Returned mail: see transcript for details'",
                           " ~ Applying rules to \"Returned mail: see transcript for details\"",
                           "[x] Bounce detected -> Subject contains Returned mail",
                           " ~ Extracting bounce email addresses from \"Soft\tUnknown address\"",
                           " ~ Address found: <mailer-daemon@mx.example.net>",
                           " ~ Skipped, the bounce's own recipient: <news@lists.example.com>",
                           " ~ Skipped, the bounce's own recipient: <news@lists.example.com>",
                           " ~ Address found: <ivan@example.org>",
                           "[x] Extracting address from full message"}
            << QStringList{"Soft|ivan@example.org|Unknown address|2026-03-10 08:00:00|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        // Message identifiers have the shape of addresses, a text with an @ and a domain. As the
        // log is compared whole, one that was taken for a candidate would show up as a further
        // line and fail the row, even if it were not listed.
        QTest::newRow("folded message identifiers and references")
            << "folded-message-id.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Undeliverable: March news'",
                           " ~ Applying rules to \"Undeliverable: March news\"",
                           "[x] Bounce detected -> Subject starts with Undeliverable:",
                           " ~ Extracting bounce email addresses from \"Soft\tUnknown address\"",
                           " ~ Address found: <postmaster@mail.example.com>",
                           " ~ Skipped, the bounce's own recipient: <news@lists.example.com>",
                           " ~ Address found: <jane@example.com>",
                           "[x] Extracting address from full message"}
            << QStringList{"Soft|jane@example.com|Unknown address|2026-03-11 09:01:00|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        QTest::newRow("notification: a pipe in X-Actual-Recipient, the member in Final-Recipient")
            << "dsn-pipe.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Undelivered Mail Returned to Sender'",
                           "[x] Extracting address from DSN record (#5.3.0)",
                           " ~ Extracting bounce email addresses from \"Soft\tUndefined mail system status\"",
                           " ~ Address found: <lena@example.com>"}
            << QStringList{"Soft|lena@example.com|Undefined mail system status|2026-03-09 07:30:00|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        // The record is read and its code and reason are logged before a recipient is looked for,
        // so those lines appear even though nothing can be listed. With no usable recipient the
        // result is false and the last line says that no address was found.
        QTest::newRow("notification: a pipe command ending in an address is no recipient")
            << "dsn-pipe-command.eml" << false << builtIn << false
            << QStringList{" ~ Mail Subject: 'Undelivered Mail Returned to Sender'",
                           "[x] Extracting address from DSN record (#5.3.0)",
                           " ~ Extracting bounce email addresses from \"Soft\tUndefined mail system status\"",
                           " ~ Not a bounce, no address found: 'Undelivered Mail Returned to Sender'"}
            << QStringList{} << QStringList{"List empty", "0", "0", "0"};

        QTest::newRow("notification: a mailbox file path passes to the next recipient field")
            << "dsn-mailbox-file.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Undelivered Mail Returned to Sender'",
                           "[x] Extracting address from DSN record (#5.2.2)",
                           " ~ Extracting bounce email addresses from \"Soft\tMailbox is full\"",
                           " ~ Address found: <owen@example.com>"}
            << QStringList{"Soft|owen@example.com|Mailbox is full|2026-03-11 22:40:05|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        QTest::newRow("free text: a pipe command's tail is no address, the member on its line is")
            << "pipe-command-text.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Undelivered Mail Returned to Sender'",
                           " ~ Applying rules to \"Undelivered Mail Returned to Sender\"",
                           "[x] Bounce detected -> Subject contains Undelivered Mail",
                           " ~ Extracting bounce email addresses from \"Soft\tUndefined mail system status\"",
                           " ~ Address found: <mailer-daemon@mx.example.org>",
                           " ~ Skipped, the bounce's own recipient: <news@lists.example.com>",
                           " ~ Address found: <alice@example.org>",
                           " ~ Not an address, a file path or a pipe command: <#alice@mx.example.org>",
                           "[x] Extracting address from full message"}
            << QStringList{"Soft|alice@example.org|Undefined mail system status|2026-03-09 05:20:00|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        QTest::newRow("free text: a file path is no address, the member on its line is")
            << "template-path-text.eml" << false << builtIn << true
            << QStringList{" ~ Mail Subject: 'Mail delivery failed: returning message to sender'",
                           " ~ Applying rules to \"Mail delivery failed: returning message to sender\"",
                           "[x] Bounce detected -> Subject contains Mail delivery failed",
                           " ~ Extracting bounce email addresses from \"Soft\tOther / Undefined \"Mail delivery failed: returning message to sender\"\"",
                           " ~ Address found: <mailer-daemon@mx.example.com>",
                           " ~ Skipped, the bounce's own recipient: <news@lists.example.com>",
                           " ~ Address found: <alice@example.org>",
                           " ~ Not an address, a file path or a pipe command: </var/spool/tmpl/alice@example.com>",
                           "[x] Extracting address from full message"}
            << QStringList{"Soft|alice@example.org|Other / Undefined \"Mail delivery failed: returning message to sender\"|2026-03-09 05:25:00|1|unmarked|IconAlert"}
            << QStringList{"1 entry", "0", "1", "0"};

        // No subject line is logged here, because that line comes with a record that is taken and
        // the only one is passed over. The closing line names the subject instead, so the log
        // still tells which mail it was.
        QTest::newRow("notification whose only record has expired lists nothing")
            << "dsn-expired.eml" << false << builtIn << false
            << QStringList{" ~ Not a bounce, no address found: 'Delivery Status Notification (Expired)'"}
            << QStringList{} << QStringList{"List empty", "0", "0", "0"};

        // A rule fits, unlike in "no rule matches", yet the result is false too: the search meets
        // the system's address and the list's own and nothing else. The closing line is what tells
        // the two cases apart in the log.
        QTest::newRow("free-text report without a failed address")
            << "no-address.eml" << false << builtIn << false
            << QStringList{" ~ Mail Subject: 'Delivery Status Notification (Failure)'",
                           " ~ Applying rules to \"Delivery Status Notification (Failure)\"",
                           "[x] Bounce detected -> Subject starts with Delivery Status Notification",
                           " ~ Extracting bounce email addresses from \"Soft\tMailbox is full\"",
                           " ~ Address found: <postmaster@mx.example.com>",
                           " ~ Skipped, the bounce's own recipient: <news@lists.example.com>",
                           "[x] Extracting address from full message",
                           " ~ Not a bounce, no address found: 'Delivery Status Notification (Failure)'"}
            << QStringList{} << QStringList{"List empty", "0", "0", "0"};
    }
    // Runs one row of the table. The window, list and engine are made anew each time, so that
    // logs, counts and duplicates start from nothing and the rows can be run singly or in any
    // order.
    void fixtures()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, skip);
        QFETCH(QList<RuleLine>, rules);
        QFETCH(bool, result);
        QFETCH(QStringList, log);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        EngineTestWindow window;
        window.skip = skip;
        window.rules = rules;
        BounceListModel list;
        BounceEngine engine(window, list);
        const QByteArray raw = loadFixture(fixture);
        // loadFixture hands back an empty array for a file it cannot open. Checked here, a missing
        // fixture is reported as such and not as a wrong answer of the engine.
        QVERIFY(!raw.isEmpty());
        QCOMPARE(engine.POP3_GetMessage(raw), result);
        QCOMPARE(window.logLines, log);
        QCOMPARE(rowsOf(list), rows);
        QCOMPARE(totalsOf(list), totals);
        // The window adds one for each call that reports a change, so this asks for exactly one
        // report per new row and none for a mail that lists nothing.
        QCOMPARE(window.changedCount, rows.size());
        if (log.contains(QStringLiteral(" ~ No bounce found.")))
            QCOMPARE(window.statusLines.last(), QStringLiteral("No bounce found."));
    }

    // A verdict on a message is the engine's on it, with the window's rules and exclusions as they were
    // taken, and it lists nothing: no row, no daily log line, no change of the document, no log line.
    void verdictIsTheEngines_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("skip");
        // The names are read from the folder, so a fixture added later is covered without touching
        // this test. Each gives two rows, one under the rules and one with all rules skipped, as
        // the two take different routes through free text.
        const QStringList names = QDir(QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/fixtures"))
                                      .entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            QTest::newRow(qPrintable(name)) << name << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", all rules skipped"))) << name << true;
        }
    }
    void verdictIsTheEngines()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, skip);
        const QByteArray raw = loadFixture(fixture);
        EngineTestWindow window;
        window.rules = EngineTestWindow::builtInRules();
        window.skip = skip;
        // The exclusion list and the server address are filled in so that the verdict is taken
        // with settings a user may have, not with empty ones. The same window serves the engine
        // further down, which keeps both answers comparable.
        window.exclusion = {QStringLiteral("*@excluded.example\t1")};
        window.server = QStringLiteral("http://127.0.0.1:9/notify");
        // The settings are read from the window at this point and kept by the verdict. The end of
        // the test depends on that: it empties the window's rules and expects the same answer
        // again.
        BounceVerdict verdict(BounceVerdict::settingsOf(window));
        const QString daily = DailyBounceLog::filePath(Clock::now().date());
        // Lines still waiting to be written from earlier tests would otherwise reach the daily log
        // after its size is taken and look like the verdict's doing. The wait after the verdict is
        // there for the opposite reason, to catch a line that it did write. If there is no daily
        // log yet, its size is 0, and it must stay 0.
        LogWriter::waitWritten();
        const qint64 before = QFileInfo(daily).size();
        const bool bounce = verdict.isBounce(raw, raw.size());
        LogWriter::waitWritten();
        QCOMPARE(QFileInfo(daily).size(), before);
        QVERIFY(window.logLines.isEmpty());
        QCOMPARE(window.changedCount, 0);
        BounceListModel list;
        BounceEngine engine(window, list);
        // The engine runs after the checks above because it does log and list, in the same window.
        // Its answer is the measure: no expected value is written down per fixture, the two just
        // have to agree.
        QCOMPARE(bounce, engine.POP3_GetMessage(raw));
        // The settings were taken: rules changed since do not change the verdict.
        window.rules.clear();
        // Asking a second time also shows that the first verdict left nothing behind that changes
        // the next one, such as an address remembered as a duplicate.
        QCOMPARE(verdict.isBounce(raw, raw.size()), bounce);
    }

    void dispatch_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("notification");
        const QByteArray record = "Action: failed\r\nFinal-Recipient: rfc822; x@example.com\r\nStatus: 5.1.1\r\n";
        // The type line has no blank after its colon, and fullHeader_data shows that a field
        // written so is read as empty. The mail is a notification all the same, with its boundary
        // on a folded line and a further parameter after the part's type.
        QTest::newRow("type line without blank: found through the body text")
            << QByteArray("Subject: s\r\nContent-type:multipart/report; report-type=delivery-status;\r\n boundary=\"AB\"\r\n\r\n"
                          "--AB\r\nContent-Type: message/delivery-status; x=1\r\n\r\n" + record + "\r\n--AB--\r\n")
            << true;
        // The record's fields are all there, but in a text/plain part. What counts is the type of
        // the part, not what its text looks like.
        QTest::newRow("report without a delivery-status part goes to free text")
            << QByteArray("Subject: s\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=AB\r\n\r\n"
                          "--AB\r\nContent-Type: text/plain\r\n\r\n" + record + "\r\n--AB\r\nContent-Type: text/rfc822-headers\r\n\r\nTo: x@example.com\r\n--AB--\r\n")
            << false;
        // The counterpart of the row above: the part has the right type, but the mail calls itself
        // multipart/mixed. Both must fit before a record is read.
        QTest::newRow("part type line alone does not make a notification")
            << QByteArray("Subject: s\r\nContent-Type: multipart/mixed; boundary=AB\r\n\r\n"
                          "--AB\r\nContent-Type: message/delivery-status\r\n\r\n" + record + "\r\n--AB--\r\n")
            << false;
        QTest::newRow("x-delivery-status part after a text part")
            << QByteArray("Subject: s\r\nContent-Type: multipart/report; report-type=\"delivery-status\"; boundary=AB\r\n\r\n"
                          "--AB\r\nContent-Type: text/plain\r\n\r\nsorry\r\n--AB\r\nContent-Type: message/x-delivery-status\r\n\r\n" + record + "\r\n--AB--\r\n")
            << true;
        // Without a boundary nothing delimits parts, not even a "--": the body is one part.
        const QByteArray unbounded = "Subject: s\r\nContent-Type: multipart/report; report-type=delivery-status\r\n\r\n";
        // Here the "--" lines are the trap: taking an empty boundary literally would make each of
        // them a delimiter and cut the record off. As one part, the body begins with the
        // delivery-status type line and is read as a report.
        QTest::newRow("report without a boundary, its body the delivery status")
            << unbounded + "Content-Type: message/delivery-status\r\n\r\n" + record + "--\r\n--\r\n" << true;
        // The single part begins with text/plain, so the type line further down is plain text
        // within it and the mail goes to free text.
        QTest::newRow("report without a boundary, its body text first")
            << unbounded + "Content-Type: text/plain;\r\n\r\nsorry -- see below\r\n--\r\nContent-Type: message/delivery-status;\r\n\r\n"
                   + record
            << false;

        // A delimiter stands at a line start; one inside a line is text.
        QTest::newRow("delimiter inside a line is no delimiter")
            << QByteArray("Subject: s\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=AB\r\n\r\n"
                          "--AB\r\nContent-Type: text/plain\r\n\r\nsee --AB\r\nContent-Type: message/delivery-status\r\n\r\n"
                          + record + "\r\n--AB--\r\n")
            << false;
        QTest::newRow("long boundary over lines that nearly match it") << longBoundaryReport() << true;
    }
    void dispatch()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, notification);
        EngineTestWindow window;
        window.skip = true;
        BounceListModel list;
        BounceEngine engine(window, list);
        QVERIFY(engine.POP3_GetMessage(message));
        QCOMPARE(window.logLines.value(1).startsWith(QStringLiteral("[x] Extracting address from DSN record")), notification);
        QVERIFY(list.containsAddress(QStringLiteral("x@example.com")));
    }

    // Parts are cut at delimiters at line starts only, and finding them compares each character of the
    // body at most once, whatever the boundary's length.
    void multipartBody_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("boundary");
        QTest::addColumn<QStringList>("parts"); // each one's first line after the delimiter line
        // Three delimiters give three parts, since the closing one begins a part too. What follows
        // "--aB" is "--\r\n", and past that line end there is nothing, hence the empty third
        // entry.
        QTest::newRow("delimiters in any case, the first at the start")
            << "--ab\r\none\r\n--AB\r\ntwo\r\n--aB--\r\n" << "ab" << QStringList{"one", "two", ""};
        // Five places hold the boundary or nearly so, and two count. "preamble --ab" and "one
        // --ab" have it inside a line, and "-- ab" has a blank in it. The first real delimiter
        // opens the part that starts with "one --ab", the second the one that starts with "two".
        QTest::newRow("text before the first and inside lines is no delimiter")
            << "preamble --ab\r\n--ab\r\none --ab\r\n-- ab\r\n--ab\r\ntwo" << "ab" << QStringList{"one --ab", "two"};
        QTest::newRow("no boundary: one part") << "--\r\nall\r\n" << "" << QStringList{"--"};
        // Both lines begin as the delimiter "--abc" does and break off early. A partial match must
        // neither count nor make the search lose its place.
        QTest::newRow("no delimiter: no part") << "--a\r\n--ab\r\n" << "abc" << QStringList{};
        const QString body = QString::fromLatin1(longBoundaryReport());
        // The header ends at the first blank line, and the 4 steps over its two line ends. The
        // body is cut out here because MultipartBody is given the text of the body alone.
        const qsizetype bodyAt = body.indexOf(QStringLiteral("\r\n\r\n")) + 4;
        QTest::newRow("boundary of 5,000 over 1 MB of lines nearly matching it")
            << body.mid(bodyAt) << QString(5000, QLatin1Char('b'))
            << QStringList{"Content-Type: text/plain", "Content-Type: message/delivery-status", ""};
    }
    void multipartBody()
    {
        QFETCH(QString, body);
        QFETCH(QString, boundary);
        QFETCH(QStringList, parts);
        MultipartBody multipart(body, boundary);
        QStringList found;
        // next() is the loop's condition: it fills in a part and gives false when there is none
        // left. The parts are views, so the text they are cut from has to outlive the loop.
        for (QStringView part; multipart.next(&part);) {
            // A part begins with the rest of its delimiter line.
            const QStringView rest = boundary.isEmpty() ? part : part.mid(part.indexOf(QStringLiteral("\r\n")) + 2);
            // The last part may have no line end, as "two" in the second row. indexOf then gives
            // -1, and left() of a negative length returns the whole view, which is the wanted
            // first line.
            found << rest.left(rest.indexOf(QStringLiteral("\r\n"))).toString();
        }
        QCOMPARE(found, parts);
        // The bound is put on a count of comparisons and not on time, so it holds on a slow
        // machine as well. Comparing the boundary afresh at each near match could cost thousands
        // of characters per line of this body, far above its size.
        QVERIFY2(multipart.compared() <= body.size(), qPrintable(QString::number(multipart.compared())));
    }

    // A huge message is read up to the engine's limit, cut after a line end, and the log says so: the
    // report at its start is listed, an address only beyond the limit is not read.
    void largeMessageReadToTheLimit_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("cut");
        // Lines of exactly 1,000 bytes, 998 letters and CR LF, until the limit is reached or
        // passed. Their even length is what lets the test say how far below the limit the cut may
        // fall.
        QByteArray filler;
        while (filler.size() < BounceEngine::kReadLimit)
            filler += QByteArray(998, 'w') + "\r\n";
        const QByteArray dsn = loadFixture(QStringLiteral("postfix-dsn.eml"));
        const QByteArray freeText = "Subject: failure notice\r\n\r\n";
        QTest::newRow("report, then returned text past the limit") << dsn + filler << "anne@example.org" << true << true;
        QTest::newRow("address only past the limit")
            << freeText + filler + "late@example.org\r\n" << "late@example.org" << false << true;
        // The exact edge: the letters fill the message up to kReadLimit bytes and not one more, so
        // it must be read whole and without a line about a cut. A comparison off by one in the
        // engine would show here.
        QByteArray atLimit = freeText + "near@example.org\r\n";
        atLimit += QByteArray(BounceEngine::kReadLimit - atLimit.size(), 'w');
        QTest::newRow("message of the limit read whole") << atLimit << "near@example.org" << true << false;
    }
    void largeMessageReadToTheLimit()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, address);
        QFETCH(bool, listed);
        QFETCH(bool, cut);
        EngineTestWindow window;
        window.skip = true; // free text: every address of what is read
        BounceListModel list;
        BounceEngine engine(window, list);
        QCOMPARE(engine.POP3_GetMessage(message), listed);
        QCOMPARE(list.containsAddress(address), listed);
        const QString head = QStringLiteral(" ~ Message of %1 bytes: its first ").arg(message.size());
        QCOMPARE(window.logLines.first().startsWith(head), cut);
        if (cut) {
            // The line goes on after the head with the number of bytes read, then a blank. Text
            // that is no number becomes 0 and fails the range check that follows.
            const qsizetype read = window.logLines.first().mid(head.size()).section(QLatin1Char(' '), 0, 0).toLongLong();
            // In the filler the line ends are 1,000 bytes apart, so the last one at or before the
            // limit is less than 1,000 bytes below it. The byte before the cut must then be a line
            // feed, which shows that no line was split.
            QVERIFY(read > BounceEngine::kReadLimit - 1000 && read <= BounceEngine::kReadLimit);
            QCOMPARE(message.at(read - 1), '\n');
        }
    }

    // Whatever a message holds, it costs the window at most its budget of candidates, rows and log
    // lines; what lies past it is counted, once, in the last log line. Every candidate is read or
    // counted, none lost unsaid.
    void messageBudget_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("firstAddress");
        QTest::addColumn<qsizetype>("candidates"); // "@" signs, or report records, of the message
        QTest::addColumn<bool>("overBudget");
        const QByteArray bounce = "Subject: failure notice\r\n\r\n<gone@example.net>: No such user here\r\n";

        QByteArray signs = bounce;
        while (signs.size() + 1000 <= BounceEngine::kReadLimit)
            signs += QByteArray(998, '@') + "\r\n";
        QTest::newRow("short bounce, then 4 MB of \"@\"") << signs << "gone@example.net" << signs.count('@') << true;

        // Each line takes 26 bytes, "member" and six digits, "@example.org" and CR LF, so 150,000
        // of them make 3,900,000 bytes. Like the message of signs, this has to stay within the
        // read limit for the counts to add up. The numbers start at 100000 to keep all addresses
        // of one length and different.
        QByteArray addresses = "Subject: failure notice\r\n\r\n";
        for (int i = 0; i < 150000; ++i)
            addresses += "member" + QByteArray::number(100000 + i) + "@example.org\r\n";
        QTest::newRow("150,000 addresses") << addresses << "member100000@example.org" << qsizetype(150000) << true;

        // In a report the unit of the budget is the record: 20,000 recipients mean 20,000
        // candidates, each in its own block after the Reporting-MTA one. The first must still be
        // listed, as it lies within any budget.
        QByteArray report = "Subject: Undelivered Mail\r\nContent-Type: multipart/report; report-type=delivery-status; "
                            "boundary=\"b\"\r\n\r\n--b\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx\r\n";
        for (int i = 0; i < 20000; ++i)
            report += "\r\nFinal-Recipient: rfc822; member" + QByteArray::number(100000 + i)
                + "@example.org\r\nAction: failed\r\nStatus: 5.1.1\r\n";
        report += "\r\n--b--\r\n";
        QTest::newRow("report of 20,000 recipients") << report << "member100000@example.org" << qsizetype(20000) << true;

        QByteArray list = bounce;
        for (int i = 0; i < 999; ++i)
            list += "member" + QByteArray::number(100000 + i) + "@example.org\r\n";
        QTest::newRow("list server report of 1,000 within the budget") << list << "gone@example.net" << qsizetype(1000) << false;
    }
    void messageBudget()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, firstAddress);
        QFETCH(qsizetype, candidates);
        QFETCH(bool, overBudget);
        EngineTestWindow window;
        window.skip = true; // free text: the whole message
        BounceListModel list;
        BounceEngine engine(window, list);
        QVERIFY(engine.POP3_GetMessage(message));
        QVERIFY(list.containsAddress(firstAddress));
        QVERIFY(list.rowCount() <= BounceEngine::kMessageAddresses);
        QVERIFY(window.logLines.size() <= BounceEngine::kMessageLogLines + 3);

        const QString head = QStringLiteral(" ~ Budget of one message spent after ");
        const QStringList budgetLines = window.logLines.filter(head);
        // Within the budget nothing may be passed over in silence or otherwise: there is no budget
        // line, and each candidate has become a row.
        if (!overBudget) {
            QVERIFY(budgetLines.isEmpty());
            QCOMPARE(list.rowCount(), candidates);
            return;
        }
        QCOMPARE(budgetLines.size(), 1);
        QCOMPARE(window.logLines.last(), budgetLines.first());
        // After the head the line reads like "N candidates: M more were passed over", so cut at
        // the blanks the numbers are pieces 0 and 2. A missing piece gives 0, and a read count of
        // 0 fails the next check.
        const QStringList figures = budgetLines.first().mid(head.size()).split(QLatin1Char(' '));
        const qsizetype read = figures.value(0).toLongLong();
        const qsizetype passedOver = figures.value(2).toLongLong();
        QVERIFY(read > 0 && read <= BounceEngine::kMessageCandidates);
        // This is the point of the test: what was read and what was passed over make up the whole
        // message. A candidate dropped without being counted would leave the sum too small.
        QCOMPARE(read + passedOver, candidates);
        QCOMPARE(budgetLines.first(), QStringLiteral(" ~ Budget of one message spent after %1 candidates: %2 more were passed over")
                                          .arg(read)
                                          .arg(passedOver));
    }

    // A header or report field of megabytes costs what one of kFieldChars characters does, and a report
    // of very many records what its first kMessageRecords do: the work taken is counted, and the failed
    // address is still listed with the date the message gives.
    void longFieldsAndRecords_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<qsizetype>("fieldChars"); // at most, of all values taken
        QTest::addColumn<qsizetype>("ownCandidates"); // at most, of the own "To:" walk
        QTest::addColumn<qsizetype>("records");       // report records read
        QTest::addColumn<qsizetype>("passedOver");    // failed records past the budget
        // The 64 KB below the read limit leave room for the other fields, the body or the closing
        // lines put around a filled value. Were the message cut at the limit, the failed address
        // after a long header field would be lost for a reason this test is not about.
        constexpr qsizetype size = BounceEngine::kReadLimit - 64 * 1024;
        // Adds whole words as long as they fit, so the result may end a little short of the size
        // but not in the middle of a word. The head counts towards the size, which is why a
        // complete report can be passed as one.
        const auto filled = [](const QByteArray &head, const QByteArray &word) {
            QByteArray value = head;
            value.reserve(size);
            while (value.size() + word.size() <= size)
                value += word;
            return value;
        };
        // A free-text bounce naming gone@example.net in its body, with one header field given.
        const auto bounce = [](const QByteArray &to, const QByteArray &date) {
            return "From: MAILER-DAEMON@mx.example.net\r\nTo: " + to + "\r\nSubject: failure notice\r\nDate: " + date
                + "\r\n\r\n<gone@example.net>: No such user here\r\n";
        };
        const QByteArray date = "Sat, 14 Mar 2026 09:08:07 +0000";
        const QByteArray to = "news@lists.example.com";
        // Kept as a margin for the short fields that every message has besides the long one. The
        // bound for a row is thus the cap on one field plus this, whatever the field's real
        // length.
        const qsizetype few = 1000; // the other fields' characters

        // The date at the start must still be read, as the row is expected with 09:08:07 on
        // 2026-03-14, while the four megabytes after it may cost no more than the cap on a field.
        QTest::newRow("Date: a date, then 4 MB of \" x\"")
            << bounce(to, filled(date, " x")) << BounceEngine::kFieldChars + few << qsizetype(1) << qsizetype(0) << qsizetype(0);
        // Text in round brackets is a comment in a mail date, which a parser may step over one by
        // one. The cap has to work before that happens, so the bound is the same as for plain
        // words.
        QTest::newRow("Date: a date, then 4 MB of \" (x)\"")
            << bounce(to, filled(date, " (x)")) << BounceEngine::kFieldChars + few << qsizetype(1) << qsizetype(0) << qsizetype(0);
        // The own field is read twice, for the rules and for its addresses; the text's walk meets each
        // of them once more, and the failed address after them.
        const QByteArray reader = "a.reader@b.example,";
        // The bound on the walk is the number of whole entries that fit in the part of the field
        // that is read, and one more for the entry the cut runs through. Each entry is 19
        // characters long. None of these addresses may become a row, since they are the bounce's
        // own recipients.
        QTest::newRow("To: of 200,000 addresses")
            << bounce(filled(QByteArray(), reader), date) << 2 * BounceEngine::kFieldChars + few
            << BounceEngine::kFieldChars / reader.size() + 1 << qsizetype(0) << qsizetype(0);
        // The @ is written as =40 inside an encoded word, so the field holds no plain @ at all and
        // must be decoded before its addresses can be told. At 31 characters per entry the walk's
        // bound is smaller than in the row above.
        const QByteArray encoded = "=?ISO-8859-2?Q?a=40b.example?=,";
        QTest::newRow("To: of 130,000 encoded addresses")
            << bounce(filled(QByteArray(), encoded), date) << 2 * BounceEngine::kFieldChars + few
            << BounceEngine::kFieldChars / encoded.size() + 1 << qsizetype(0) << qsizetype(0);

        const QByteArray report = "Date: " + date + "\r\nSubject: Undelivered Mail\r\n"
            "Content-Type: multipart/report; report-type=delivery-status; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx\r\n\r\n";
        // There is no line end after "failed", so that filled() can go on with blanks and make
        // Action the long field, or the caller can close the record itself. The value must still
        // be read as failed after the cut.
        const QByteArray record = "Final-Recipient: rfc822; gone@example.net\r\nStatus: 5.1.1\r\nAction: failed";
        const QByteArray late = "\r\n\r\nFinal-Recipient: rfc822; late@example.net\r\nAction: failed\r\n--b--\r\n";
        // Three blocks stand between blank lines in this part: its type line, the Reporting-MTA
        // block and the one recipient. All are counted as records read, though just the last one
        // names an address.
        QTest::newRow("report: Action: failed, then 4 MB of blanks")
            << filled(report + record, " ") + "\r\n--b--\r\n" << BounceEngine::kFieldChars + few << qsizetype(0)
            << qsizetype(3) << qsizetype(0);
        // The tiny records hold "x" and use up the record budget between the first recipient and
        // the last. The late one is not listed but must be counted as passed over, and it alone:
        // blocks that report no failure are not worth a mention, so the figure is 1 and not some
        // hundred thousand.
        QTest::newRow("report of 800,000 tiny records")
            << filled(report + record + "\r\n\r\n", "x\r\n\r\n") + late << qsizetype(few) << qsizetype(0)
            << BounceEngine::kMessageRecords << qsizetype(1);
    }
    void longFieldsAndRecords()
    {
        QFETCH(QByteArray, message);
        QFETCH(qsizetype, fieldChars);
        QFETCH(qsizetype, ownCandidates);
        QFETCH(qsizetype, records);
        QFETCH(qsizetype, passedOver);
        EngineTestWindow window;
        window.rules = EngineTestWindow::builtInRules();
        BounceListModel list;
        BounceEngine engine(window, list);
        QVERIFY(engine.POP3_GetMessage(message));
        QCOMPARE(rowsOf(list).value(0).section(QLatin1Char('|'), 1, 1), QStringLiteral("gone@example.net"));
        QCOMPARE(list.data(list.index(0, 3), BounceListModel::DateTagRole).toString(), QStringLiteral("2026-03-14 09:08:07"));
        QCOMPARE(list.rowCount(), 1);

        // The engine's own counters are compared, not elapsed time, so the limits hold alike on
        // fast and slow machines. For the text fields they are upper bounds; the number of records
        // has to match exactly.
        const BounceEngine::Work work = engine.work();
        QVERIFY2(work.fieldChars <= fieldChars, qPrintable(QString::number(work.fieldChars)));
        QVERIFY2(work.ownCandidates <= ownCandidates, qPrintable(QString::number(work.ownCandidates)));
        QCOMPARE(work.records, records);
        // Staying below the candidate budget shows that the record limit was what stopped the long
        // report, and that the addresses of a long "To:" did not use up the budget before the
        // failed one was reached.
        QVERIFY(work.candidates < BounceEngine::kMessageCandidates);
        // What the budget left unread is said once; without one nothing was.
        const QStringList budgetLines = window.logLines.filter(QStringLiteral(" ~ Budget of one message spent after "));
        QCOMPARE(budgetLines.size(), passedOver > 0 ? 1 : 0);
        if (passedOver > 0)
            QVERIFY(budgetLines.first().endsWith(QStringLiteral(": %1 more were passed over").arg(passedOver)));
    }

    // A message is walked for addresses as written, its header and body where they stand: a header of
    // many fields, one cut after its first kFieldChars characters (also where the cut makes a lone line
    // feed a line end), TABs of a text without a header. A text of the user's own is listed past the
    // part a message is read in; a message is not.
    void wholeMessageWalkedAsWritten_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("addresses"); // listed, in order, from the part read
        QTest::addColumn<QStringList>("later");     // listed after them from a text, past that part
        // It begins with the blank line that ends the header, so a message is made by putting
        // header fields directly in front of it, each with its own line end.
        const QByteArray body = "\r\n<gone@example.net>: No such user here\r\n";
        QByteArray fields;
        for (int i = 0; i < 20000; ++i)
            fields += "X-A: b\r\n";
        const QByteArray hint = "X-Hint: first@example.org\r\n";
        // Longer than what is read of a field, and still without a line end. The row that uses it
        // appends an address and the line end, so that address lies in the part of the field that
        // is cut away and must not be listed.
        QByteArray longField = "X-Note: ";
        while (longField.size() < BounceEngine::kFieldChars + 1000)
            longField += "words ";
        // The cut falls on the line feed that ends the field: it becomes CR LF.
        const QByteArray lineFeedCut = "X-Note: " + QByteArray(BounceEngine::kFieldChars, 'n') + "\n";
        QByteArray filler;
        while (filler.size() <= BounceEngine::kReadLimit)
            filler += QByteArray(998, 'w') + "\r\n";
        const QByteArray late = "late@example.org\r\n";
        const QStringList both{"first@example.org", "gone@example.net"};

        QTest::newRow("header of 20,000 fields") << "Subject: s\r\n" + fields + hint + body << both << QStringList{};
        QTest::newRow("field cut, its rest not walked")
            << "Subject: s\r\n" + longField + " late@example.org\r\n" + hint + body << both << QStringList{};
        QTest::newRow("field cut at a lone line feed") << "Subject: s\r\n" + lineFeedCut + hint + body << both
                                                       << QStringList{};
        QTest::newRow("no header, TABs") << QByteArray("Subject:\tfailure notice\r\nfirst@example.org\tgone@example.net\r\n")
                                         << both << QStringList{};
        // A message stops at the read limit, so the late address is missing from its list; the
        // same bytes handed over as a text are listed to the end. The two columns keep these
        // apart, and a row whose later column is empty expects both lists to be equal.
        QTest::newRow("past the part read") << "Subject: s\r\n" + hint + body + filler + late << both
                                            << QStringList{"late@example.org"};
        QTest::newRow("no header, TABs, past the part read")
            << "first@example.org\tgone@example.net\r\n" + filler + late << both << QStringList{"late@example.org"};
        QTest::newRow("field cut at a lone line feed, past the part read")
            << "Subject: s\r\n" + lineFeedCut + hint + body + filler + late << both << QStringList{"late@example.org"};
    }
    void wholeMessageWalkedAsWritten()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, later);
        const auto listed = [](const BounceListModel &list) {
            QStringList out;
            for (int r = 0; r < list.rowCount(); ++r)
                out << list.row(r).address;
            return out;
        };
        EngineTestWindow window;
        window.skip = true; // the full message
        BounceListModel list;
        BounceEngine engine(window, list);
        QVERIFY(engine.POP3_GetMessage(message));
        QCOMPARE(listed(list), addresses);

        // A second list and a second engine, because addresses already listed by the first would
        // count as duplicates and add no row. The window is shared, which does no harm here as its
        // log is not looked at.
        BounceListModel own;
        BounceEngine ownEngine(window, own);
        const std::unique_ptr<BounceEngine::TextListing> listing = ownEngine.POP3_GetText(message);
        QVERIFY(listing);
        // The condition does the work: each call lists a portion and tells whether to go on, so a
        // caller can do other things between two calls. The body of the loop is empty for that
        // reason. What counts is the order over all portions, which must be that of the text.
        while (listing->listSome()) {
        }
        QCOMPARE(listed(own), addresses + later);
    }

    // Text longer than an address can be is none, wherever a row would come from: free text, a
    // report's recipient field, or a row handed over whole (a quoted address list, a daily log). It is
    // logged as invalid, cut.
    void overlongAddressesAreNotListed()
    {
        // Far longer than an address, and still within the characters of a field that are read.
        const QByteArray word = "b" + QByteArray(BounceEngine::kFieldChars - 1000, '%') + "@y.example";
        // The logged form is the first 254 characters, here a b and 253 percent signs, and then
        // three dots. The @ lies far behind the cut and so does not show in the line.
        const QString logged = QStringLiteral(" ~ Address invalid: <") + QString::fromLatin1(word.left(254)) + QStringLiteral("...>");
        const QByteArray record = "Action: failed\r\nStatus: 5.1.1\r\n\r\n";
        // The long word appears once in free text and once in a recipient field. In both a good
        // address follows or precedes it, so the test also shows that the bad one is dropped by
        // itself and does not end the reading of the message or report.
        const QList<QByteArray> messages{
            "Subject: failure notice\r\n\r\n<gone@example.net>: No such user here\r\n" + word + "\r\n",
            "Subject: Undelivered Mail\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: message/delivery-status\r\n\r\nFinal-Recipient: rfc822; " + word + "\r\n" + record
                + "Final-Recipient: rfc822; gone@example.net\r\n" + record + "--b--\r\n"};
        for (const QByteArray &message : messages) {
            EngineTestWindow window;
            window.skip = true;
            BounceListModel list;
            BounceEngine engine(window, list);
            QVERIFY(engine.POP3_GetMessage(message));
            QCOMPARE(list.rowCount(), 1);
            QCOMPARE(list.row(0).address, QStringLiteral("gone@example.net"));
            QCOMPARE(window.logLines.filter(QStringLiteral("invalid")), QStringList{logged});
        }
        EngineTestWindow window;
        BounceListModel list;
        BounceEngine engine(window, list);
        // The third way in, a row handed over directly with no message around it. It has to pass
        // the same check on length, give false and leave the same single log line.
        QVERIFY(!engine.Bounce_Add(QString::fromLatin1(word), QStringLiteral("Hard\tx"), kNow, QString(),
                                   BounceListModel::DailyLog::Skip));
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(window.logLines, QStringList{logged});
    }

    // The encoded subject holds CR, LF and TAB, which could split a log line in two once decoded.
    // CR and LF each become a blank, hence two blanks in "Hi  there", and the one made from the
    // TAB at the end is trimmed away. The row's reason quotes the same cleaned text.
    void controlCharactersFromDecodedSubject()
    {
        EngineTestWindow window;
        window.skip = true;
        BounceListModel list;
        BounceEngine engine(window, list);
        QVERIFY(engine.POP3_GetMessage("Subject: =?UTF-8?Q?Hi=0D=0Athere=09?=\r\n\r\nnothing here for a@b.org\r\n"));
        QCOMPARE(window.logLines.first(), QStringLiteral(" ~ Mail Subject: 'Hi  there'"));
        QCOMPARE(list.row(0).reason, QStringLiteral("Other / Undefined \"Hi  there\""));
    }

    // The rules read a subject to the end of its first kSubjectChars characters, nothing past them; the
    // log, the status line and a row's reason show a bounded part of it.
    void longSubjectMakesBoundedLines()
    {
        EngineTestWindow window;
        // The limit is counted in bytes as the mail carries them: 981 letters, 4 bytes of the
        // emoji, kSubjectChars - 986 letters t and the u make exactly kSubjectChars. So the
        // subject read must end in "tu". Read further, it would end in "past", the first rule
        // would fail and the second would fit.
        window.rules = {rule(0, 3, QStringLiteral("tu")), rule(0, 0, QStringLiteral("past"))};
        BounceListModel list;
        BounceEngine engine(window, list);
        // An emoji (four bytes) straddles the cut, so half a character would be left without the guard.
        const QString subject = QString(981, QLatin1Char('s')) + QStringLiteral("\U0001F600")
            + QString(BounceEngine::kSubjectChars - 986, QLatin1Char('t')) + QStringLiteral("upast");
        QVERIFY(engine.POP3_GetMessage("Subject: " + subject.toUtf8() + "\r\n\r\nnothing here for a@b.org\r\n"));
        QVERIFY(window.logLines.contains(QStringLiteral("[x] Bounce detected -> Subject ends with tu")));
        // The bound lies above the 1,000 characters shown of a subject because fixed wording
        // stands around them. It is asked of every log and status line, so a new message that
        // quotes the subject in full would be noticed.
        for (const QString &line : window.logLines + window.statusLines) {
            QVERIFY2(line.size() <= 1100, qPrintable(line.left(60)));
            QVERIFY(!line.back().isHighSurrogate());
        }
        QVERIFY(window.logLines.first().startsWith(QStringLiteral(" ~ Mail Subject: 'sss")));
        // The subject was sent as plain UTF-8 without encoded words, and its bytes are shown one
        // character each. The 1,000 shown are 981 letters s, the four bytes of the emoji and 15
        // letters t.
        QCOMPARE(list.row(0).reason, QStringLiteral("Other / Undefined \"") + QString::fromLatin1(subject.toUtf8().left(1000)) + QLatin1Char('"'));
    }

    // Sends the same mail three times through one engine and one list. The second time the address
    // is still listed, so its row counts 2 and no row is added; the third time it has been
    // removed, so it is found anew. The log is cleared before each repeat so that its last line
    // belongs to that mail.
    void repeatsAcrossMessages()
    {
        EngineTestWindow window;
        BounceListModel list;
        list.setBounceLimit(true, 2);
        BounceEngine engine(window, list);
        const QByteArray raw = loadFixture(QStringLiteral("postfix-dsn.eml"));
        QVERIFY(engine.POP3_GetMessage(raw));
        // The row is checked by hand before the repeat, and the expected row below says
        // "unmarked": a further bounce takes the mark off again.
        list.setData(list.index(0, 0), Qt::Checked, Qt::CheckStateRole);
        window.logLines.clear();
        QVERIFY(engine.POP3_GetMessage(raw));
        QCOMPARE(window.logLines.last(), QStringLiteral(" ~ Duplicate Address: <anne@example.org>"));
        QCOMPARE(rowsOf(list), QStringList{"Hard|anne@example.org|Bad destination mailbox address|2026-03-13 10:15:30|2|unmarked|IconStop"});
        QCOMPARE(totalsOf(list), (QStringList{"1 entry", "2", "0", "1"}));
        list.Bounce_Remove({QStringLiteral("anne@example.org")});
        window.logLines.clear();
        QVERIFY(engine.POP3_GetMessage(raw));
        // What counts as a duplicate is decided by the list as it stands, not by a memory of the
        // engine's: once the row is removed, the same address is found as if for the first time.
        QCOMPARE(window.logLines.last(), QStringLiteral(" ~ Address found: <anne@example.org>"));
    }

    // Three dates against a clock at 2026-03-15 12:00. One a year ahead is moved to today and
    // keeps its time, 09:08:07. One at 18:00 today is later than now but not on a later day, so it
    // stays. One that cannot be read becomes the present moment, 12:00:00.
    void futureDateMovesToToday()
    {
        EngineTestWindow window;
        window.skip = true;
        BounceListModel list;
        BounceEngine engine(window, list);
        QVERIFY(engine.POP3_GetMessage("Date: Mon, 15 Mar 2027 09:08:07 +0000\r\nSubject: x\r\n\r\nUser unknown: a@b.org\r\n"));
        QVERIFY(engine.POP3_GetMessage("Date: Sun, 15 Mar 2026 18:00:00 +0000\r\nSubject: x\r\n\r\nUser unknown: c@b.org\r\n"));
        QVERIFY(engine.POP3_GetMessage("Date: garbage\r\nSubject: x\r\n\r\nUser unknown: d@b.org\r\n"));
        QCOMPARE(list.data(list.index(0, 3), BounceListModel::DateTagRole).toString(), QStringLiteral("2026-03-15 09:08:07"));
        QCOMPARE(list.data(list.index(1, 3), BounceListModel::DateTagRole).toString(), QStringLiteral("2026-03-15 18:00:00"));
        QCOMPARE(list.data(list.index(2, 3), BounceListModel::DateTagRole).toString(), QStringLiteral("2026-03-15 12:00:00"));
    }

    // Moved to a day whose clocks go forward, a time in the skipped hour moves past the gap instead of
    // leaving the row without a date.
    void futureDateMovesPastTodaysGap()
    {
        // Asked separately because qgetenv gives an empty value both for a variable that is empty
        // and for one that is not set, and these two have to be restored differently at the end.
        const bool zoneSet = qEnvironmentVariableIsSet("TZ");
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library keeps the zone it read earlier, so it has to be told to look again after
        // the variable has changed. The clock is set after this, so that its local noon is a noon
        // in the new zone.
        tzset();
        Clock::setFixed(QDateTime(QDate(2026, 3, 29), QTime(12, 0)));
        EngineTestWindow window;
        window.skip = true;
        BounceListModel list;
        BounceEngine engine(window, list);
        // In this zone the clocks go from 02:00 to 03:00 on 29 March 2026. The mail's 02:30 exists
        // on the 30th, but moved to the 29th it falls into the missing hour, and the expected tag
        // is 03:30. The answer is kept in a variable and not checked yet.
        const bool listed = engine.POP3_GetMessage("Date: Mon, 30 Mar 2026 02:30:00 +0200\r\nSubject: x\r\n\r\nUser unknown: a@b.org\r\n");
        const QString tag = list.data(list.index(0, 3), BounceListModel::DateTagRole).toString();
        // The clock and the zone are put back before the first check, because a failing QVERIFY or
        // QCOMPARE leaves the function at once. Otherwise a failure here would carry another day
        // and zone into every later test.
        Clock::setFixed(kNow);
        if (zoneSet)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
        QVERIFY(listed);
        QCOMPARE(tag, QStringLiteral("2026-03-29 03:30:00"));
    }

    void fullHeader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("join");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first line") << "Subject: hi\r\nTo: x" << "Subject:" << true << "hi";
        // The name is matched whatever its case. When joined, the blanks around each line are
        // dropped and one blank is put between them, so "one" and "   two  " give "one two"; the
        // next row shows that without joining the blanks stay as they were and just the line end
        // goes.
        QTest::newRow("folded, joined") << "A: 1\r\nSubject: one\r\n   two  \r\nB: 2" << "subject:" << true << "one two";
        QTest::newRow("folded, raw") << "Subject: one\r\n   two\r\nB: 2" << "Subject:" << false << "one   two";
        QTest::newRow("tab continuation") << "Subject: one\r\n\ttwo" << "Subject:" << true << "one two";
        // The name has to stand at the start of a line. Searching the text for "Subject:" alone
        // would return "no" out of another field.
        QTest::newRow("only inside another field") << "X-Note: Subject: no\r\nB: 2" << "Subject:" << true << "";
        QTest::newRow("no blank after colon") << "Subject:hi" << "Subject:" << true << "";
        // The line after the blank one begins with a blank, like a continuation. The blank line
        // must end the header first, or the start of a body would be added to the last field.
        QTest::newRow("blank line ends") << "Subject: a\r\n\r\n b" << "Subject:" << true << "a";
    }
    void fullHeader()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(bool, join);
        QFETCH(QString, expected);
        QCOMPARE(BounceEngine::Bounce_GetFullHeader(text, name, join), expected);
    }

    // The result is the matching rule's source and its result text with a TAB between them,
    // "5\tUndefined" for a rule with source 5; an empty result means that no rule fitted. With no
    // result text the TAB still stands, as in "0\t".
    void rules_data()
    {
        QTest::addColumn<QList<RuleLine>>("rules");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("logLine");
        // The message: subject "Returned mail: see transcript", sender "Mail <daemon@relay.example>".
        QTest::newRow("upper row wins")
            << QList<RuleLine>{rule(0, 0, "returned", 5, "Undefined"), rule(0, 0, "mail", 2, "x")}
            << "5\tUndefined" << "[x] Bounce detected -> Subject contains returned";
        QTest::newRow("inactive row skipped")
            << QList<RuleLine>{rule(0, 0, "returned", 5, "a", false), rule(0, 0, "mail", 2, "b")}
            << "2\tb" << "[x] Bounce detected -> Subject contains mail";
        QTest::newRow("starts with, value quoted as stored")
            << QList<RuleLine>{rule(0, 2, "RETURNED MAIL", 0)} << "0\t" << "[x] Bounce detected -> Subject starts with RETURNED MAIL";
        // The first rule is the beginning of the subject and so would pass as "contains" or
        // "starts with". For equality the whole text has to match, in any case of letters, so the
        // second rule is the one that decides.
        QTest::newRow("is equal to needs the whole text")
            << QList<RuleLine>{rule(0, 1, "returned mail"), rule(0, 1, "RETURNED MAIL: SEE TRANSCRIPT", 3)}
            << "3\t" << "[x] Bounce detected -> Subject = RETURNED MAIL: SEE TRANSCRIPT";
        QTest::newRow("ends with") << QList<RuleLine>{rule(0, 3, "TRANSCRIPT", 6)} << "6\t"
                                   << "[x] Bounce detected -> Subject ends with TRANSCRIPT";
        QTest::newRow("sender whole value") << QList<RuleLine>{rule(1, 0, "<daemon@", 2)} << "2\t"
                                            << "[x] Bounce detected -> Sender contains <daemon@";
        // The recipient is handed over empty. An absent field is compared as an empty text, which
        // does not contain "a", and must not be replaced by another field that does.
        QTest::newRow("recipient absent tests empty text") << QList<RuleLine>{rule(3, 0, "a")} << "" << " ~ No bounce found.";
        // "Returned" does occur in the subject, so these rules would fit if an operator or field
        // that is not known were treated like the first one. Such a rule simply does not match.
        QTest::newRow("unknown operator and field") << QList<RuleLine>{rule(0, 7, "Returned"), rule(9, 0, "Returned")} << ""
                                                    << " ~ No bounce found.";
    }
    void rules()
    {
        QFETCH(QList<RuleLine>, rules);
        QFETCH(QString, result);
        QFETCH(QString, logLine);
        EngineTestWindow window;
        window.rules = rules;
        BounceListModel list;
        BounceEngine engine(window, list);
        QCOMPARE(engine.Mail_ApplyRules(QStringLiteral("Returned mail: see transcript"),
                                        QStringLiteral("Mail <daemon@relay.example>"), QStringLiteral("body"), QString()),
                 result);
        QCOMPARE(window.logLines.last(), logLine);
        QCOMPARE(window.statusLines.first(), QStringLiteral("Applying rules to 'Returned mail: see transcript'..."));
    }

    // Each row is one record, and the expected rows hold kind, address and reason. The code line
    // is logged even when no address follows. Which recipient field is used goes by a fixed order
    // of names, not by the order in the record.
    void dsnRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("codeLine");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("original recipient first")
            << "Action: failed\r\nOriginal-Recipient: rfc822; first@example.com\r\nFinal-Recipient: rfc822; second@example.com\r\nStatus: 5.2.1"
            << "[x] Extracting address from DSN record (#5.2.1)" << QStringList{"Hard|first@example.com|Mailbox disabled, not accepting messages"};
        // The value has no "rfc822;" in front and carries a name, so the address comes from the
        // angle brackets. "Failed" with a capital counts as failed.
        QTest::newRow("angle brackets without type")
            << "Action: Failed\r\nFinal-Recipient: Bob <bob@example.com>\r\nStatus: 5.1.2"
            << "[x] Extracting address from DSN record (#5.1.2)" << QStringList{"Hard|bob@example.com|Bad destination system address"};
        // The code in the diagnostic text, 5.2.2, goes before the status of 4.0.0. It is found at
        // the very end of its line, and the 5.7.1 on the folded line after it does not replace it.
        QTest::newRow("code at end of diagnostic line")
            << "Action: failed\r\nFinal-Recipient: rfc822;c@example.com\r\nStatus: 4.0.0\r\nDiagnostic-Code: smtp; mailbox full 5.2.2\r\n  continued 5.7.1"
            << "[x] Extracting address from DSN record (#5.2.2)" << QStringList{"Soft|c@example.com|Mailbox is full"};
        // "5.7.10" must not be read as 5.7.1 with a digit left over. As the diagnostic text holds
        // no other full code, the status field decides, with the remark in brackets after its code
        // left aside.
        QTest::newRow("two-digit detail falls back to status")
            << "Action: failed\r\nFinal-Recipient: rfc822;d@example.com\r\nStatus: 5.1.1 (bad)\r\nDiagnostic-Code: smtp; 550 5.7.10 nope"
            << "[x] Extracting address from DSN record (#5.1.1)" << QStringList{"Hard|d@example.com|Bad destination mailbox address"};
        // X-Actual-Recipient stands first in the record, yet the address comes from
        // Final-Recipient. The first is where an alias leads to, the second the address that was
        // written to and so the one to be listed.
        QTest::newRow("alias target after the member")
            << "Action: failed\r\nX-Actual-Recipient: rfc822; lena.box@mailhost.example.com\r\nFinal-Recipient: rfc822; lena@example.com\r\nStatus: 5.2.2"
            << "[x] Extracting address from DSN record (#5.2.2)" << QStringList{"Soft|lena@example.com|Mailbox is full"};
        // The first field has no @ and the second holds a command, so neither gives an address.
        // The search goes on to the next field instead of giving the record up, and
        // Remote-Recipient supplies it.
        QTest::newRow("values without an address pass to the next field")
            << "Action: failed\r\nOriginal-Recipient: rfc822;u\r\nX-Actual-Recipient: rfc822; |/home/u/bin/catch.pl\r\nRemote-Recipient: rfc822; u@example.com\r\nStatus: 5.1.1"
            << "[x] Extracting address from DSN record (#5.1.1)" << QStringList{"Hard|u@example.com|Bad destination mailbox address"};
        QTest::newRow("no recipient field lists nothing")
            << "Action: failed\r\nStatus: 5.1.1" << "[x] Extracting address from DSN record (#5.1.1)" << QStringList{};
        // A delayed delivery is taken as well as a failed one. Without any code the log shows an
        // empty "(#)", and the reason is guessed from the wording "account is full" elsewhere in
        // the record.
        QTest::newRow("no code: guessed, empty code")
            << "Action: delayed\r\nFinal-Recipient: rfc822;e@example.com\r\nX-Note: account is full"
            << "[x] Extracting address from DSN record (#)" << QStringList{"Soft|e@example.com|Mailbox is full"};
    }
    void dsnRecords()
    {
        QFETCH(QString, record);
        QFETCH(QString, codeLine);
        QFETCH(QStringList, rows);
        EngineTestWindow window;
        BounceListModel list;
        BounceEngine engine(window, list);
        const QString part = QStringLiteral("\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; x\r\n\r\n")
            + record + QStringLiteral("\r\n\r\nAction: delivered\r\nFinal-Recipient: rfc822;ok@example.com\r\n");
        // The return value tells whether the report listed something, so it has to agree with the
        // rows: false for the record without a recipient field, even though that one was read and
        // logged.
        QCOMPARE(engine.Bounce_Process_DSN(QStringLiteral("From: x\r\nSubject: s"), part, QString()), !rows.isEmpty());
        QCOMPARE(window.logLines.value(1), codeLine);
        QStringList got;
        for (const QString &row : rowsOf(list))
            got << row.section(QLatin1Char('|'), 0, 2);
        QCOMPARE(got, rows);
    }

    // Two kinds of refusal are kept apart. A system address or an empty one gives no row and
    // false; an address on the user's exclusion list gives no row either, but true, since the
    // bounce was understood and dealt with as the user wished.
    void handOffFilters_data()
    {
        QTest::addColumn<QStringList>("exclusion");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("taken"); // listed, or dropped by the user's exclusion list
        QTest::newRow("postmaster") << QStringList{} << "postmaster@example.com" << false << false;
        QTest::newRow("mailer-daemon in capitals") << QStringList{} << "MAILER-DAEMON@example.com" << false << false;
        // The system names are compared from the start of the address, so one that merely contains
        // "postmaster@" further on is an ordinary member and is listed.
        QTest::newRow("prefix later in address") << QStringList{} << "not-postmaster@example.com" << true << true;
        QTest::newRow("empty address") << QStringList{} << "   " << false << false;
        QTest::newRow("domain entry") << QStringList{"@Example.com"} << "ann@example.com" << false << true;
        // The number after the TAB switches an entry on or off: "\t1" here is in force, while
        // "\t0" in a later row lets the address through. An entry without a number is in force
        // too, as the row above shows.
        QTest::newRow("star domain entry") << QStringList{"*@example.com\t1"} << "ann@example.com" << false << true;
        QTest::newRow("local part entry") << QStringList{"ann@"} << "ANN@other.org" << false << true;
        QTest::newRow("local part any domain") << QStringList{"ann@*"} << "ann@other.org" << false << true;
        QTest::newRow("whole address") << QStringList{"Ann@Example.com"} << "ann@example.com" << false << true;
        QTest::newRow("whole address other") << QStringList{"ann@example.com"} << "bob@example.com" << true << true;
        QTest::newRow("inactive entry") << QStringList{"@example.com\t0"} << "ann@example.com" << true << true;
        // Taken as a pattern, either entry would fit every address and empty the list without a
        // word. They have no effect, so at least a local part or a domain must be named.
        QTest::newRow("star alone stops nothing") << QStringList{"*", "*@*"} << "ann@example.com" << true << true;
    }
    void handOffFilters()
    {
        QFETCH(QStringList, exclusion);
        QFETCH(QString, address);
        QFETCH(bool, listed);
        QFETCH(bool, taken);
        EngineTestWindow window;
        window.exclusion = exclusion;
        window.server = QStringLiteral("http://127.0.0.1:9/");
        BounceListModel list;
        BounceEngine engine(window, list);
        // The daily log is told to skip these rows, so the test leaves no line there. The date and
        // the reason are of no matter to the filters; "Hard\tx" just has the form of kind, TAB and
        // reason.
        QCOMPARE(engine.Bounce_Add(address, QStringLiteral("Hard\tx"), kNow, QString(), BounceListModel::DailyLog::Skip), taken);
        QCOMPARE(list.rowCount(), listed ? 1 : 0);
        QCOMPARE(window.changedCount, listed ? 1 : 0);
        QVERIFY(window.logLines.isEmpty()); // no token: no notification
    }

    void extractionLines()
    {
        EngineTestWindow window;
        BounceListModel list;
        BounceEngine engine(window, list);
        const QString text = QStringLiteral("Received: from a@b.org\r\nx@y.org and z@w.org\r\nbad@nodot\r\nfilename=q@r.org\r\n"
                                            "by mx WITH esmtp ID <m@n.org>\r\nX@Y.ORG");
        QVERIFY(engine.Mail_Extract(text, QStringLiteral("no tab"), kNow, QString()));
        QCOMPARE(window.statusLines.first(), QStringLiteral("Extracting bounce email address from 'no tab'..."));
        QCOMPARE(window.logLines,
                 (QStringList{" ~ Extracting bounce email addresses from \"no tab\"", " ~ Address found: <x@y.org>",
                              " ~ Address found: <z@w.org>", " ~ Address invalid: <bad@nodot>", " ~ Already processed: <x@y.org>"}));
        // The text handed over as kind and reason has no TAB, so no kind can be split off. It is
        // left empty instead of being guessed.
        QCOMPARE(list.row(0).kind, QString());

        // True only when an address was listed or dropped by the exclusion list.
        QVERIFY(!engine.Mail_Extract(QStringLiteral("nothing here"), QStringLiteral("x"), kNow, QString()));
        QVERIFY(!engine.Mail_Extract(QStringLiteral("postmaster@example.com"), QStringLiteral("x"), kNow, QString()));
        QVERIFY(!engine.Mail_Extract(QStringLiteral("Q@v.org"), QStringLiteral("x"), kNow, QString(), {QStringLiteral("q@v.org")}));
        window.exclusion = QStringList{QStringLiteral("@v.org")};
        QVERIFY(engine.Mail_Extract(QStringLiteral("q@v.org"), QStringLiteral("x"), kNow, QString()));
    }
};

// Starts the tests with a core application and no window system, so they also run where there is
// no display. The include after it is needed because the class with its slots is declared in a
// source file, and its generated code has to be compiled along with it.
QTEST_GUILESS_MAIN(TstBounceEngine)
#include "tst_bounceengine.moc"
