// The stored form of a named account, read back with its fields checked, and the rules for names.
#include <QtTest>

#include "prefs/KeyedTexts.h"
#include "session/AccountNames.h"
#include "session/AccountRecord.h"

// QTest keeps table cells as QVariant, so the record has to be a declared metatype before
// addColumn and QFETCH can carry it as an expected value.
Q_DECLARE_METATYPE(AccountRecord)

class TestAccountRecord : public QObject {
    Q_OBJECT

private slots:
    void storedFieldsInOrder()
    {
        AccountRecord r;
        r.name = QStringLiteral("Work");
        r.host = QStringLiteral("mail.example.com:2110");
        r.userId = QStringLiteral("joe");
        r.password = QStringLiteral("secret");
        r.scheduleOn = true;
        r.scheduleRow = 4;
        r.typeRow = 2;
        r.mailbox = QStringLiteral("Bounces");
        r.securityRow = 5;
        r.skipOn = false;
        r.sizeText = QStringLiteral("300");
        r.deleteOn = true;
        r.bounceLimitOn = false;
        r.bounceLimitRow = 12;
        r.bouncesPerConnection = QStringLiteral("500");
        const QString text = r.toText();
        // Fifteen fields with 14 tabs between them: boxes are stored as 1 or 0, rows as their
        // numbers, and the password in another form than the one typed. Fields are known by
        // position alone, so one moved or inserted would give the later fields of records already
        // stored another meaning.
        QCOMPARE(text, QStringLiteral("Work\tmail.example.com:2110\tjoe\tp2IwpzI0\t1\t4\t2\tBounces\t5\t0\t300\t1\t0\t12\t500"));
        QStringList problems;
        QCOMPARE(AccountRecord::fromText(text, &problems), r);
        QVERIFY(problems.isEmpty());
        QCOMPARE(AccountRecord::nameOf(text), QStringLiteral("Work"));
    }

    void longPasswordStaysOneField()
    {
        AccountRecord r;
        r.name = QStringLiteral("A");
        // Long enough that an encoding which breaks its output into lines would add line ends. The
        // 14 tabs show that the password still fills just one field.
        r.password = QString(100, QLatin1Char('x'));
        const QString text = r.toText();
        QCOMPARE(text.count(QLatin1Char('\t')), 14);
        QVERIFY(!text.contains(QLatin1Char('\n')));
        QCOMPARE(AccountRecord::fromText(text).password, r.password);
    }

    void tabsAndLineEndsCannotSplitTheRecord()
    {
        AccountRecord r;
        r.name = QStringLiteral("Wo\trk");
        // Each tab, CR or LF turns into one blank, so CR LF comes back as two. The change is
        // lasting: reading does not restore the characters that were typed.
        r.host = QStringLiteral("host\r\nFileVersion=\t1");
        r.mailbox = QStringLiteral("In\nbox");
        const QString text = r.toText();
        QCOMPARE(text.count(QLatin1Char('\t')), 14);
        QVERIFY(!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')));
        const AccountRecord back = AccountRecord::fromText(text);
        QCOMPARE(back.name, QStringLiteral("Wo rk"));
        QCOMPARE(back.host, QStringLiteral("host  FileVersion= 1"));
    }

    void readingChecksEveryField_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<AccountRecord>("expected");
        QTest::addColumn<int>("problems");

        AccountRecord nameAndHost;
        nameAndHost.name = QStringLiteral("A");
        nameAndHost.host = QStringLiteral("h");
        QTest::newRow("name and host only: every default") << "A\th" << nameAndHost << 0;

        AccountRecord badRows = nameAndHost;
        // A value that fits no row is replaced by its default and reported, and reading goes on
        // with the fields after it.
        QTest::newRow("rows out of range fall back to row 0")
            << "A\th\t\t\t0\t12\t7\t\t6\t0\t\t0\t0\t-1\t5000" << badRows << 4;

        AccountRecord separator = nameAndHost;
        // Security row 1 is a separator, not a choice. It reads as the default without a report,
        // unlike a number out of range. The record ends here, and the missing fields take their
        // defaults.
        QTest::newRow("security separator reads as None") << "A\th\t\t\t0\t0\t0\t\t1" << separator << 0;

        AccountRecord perConnection = nameAndHost;
        perConnection.bouncesPerConnection = QStringLiteral("500");
        // "0500" equals the choice 500 as a number, and the record then keeps the text "500", not
        // the one that was stored.
        QTest::newRow("per connection matched by number") << "A\th\t\t\t\t\t\t\t\t\t\t\t\t\t0500" << perConnection << 0;
        QTest::newRow("per connection without its row") << "A\th\t\t\t\t\t\t\t\t\t\t\t\t\t7" << nameAndHost << 1;

        AccountRecord flags = nameAndHost;
        flags.scheduleOn = false; // only "1" checks a box
        flags.skipOn = true;
        flags.sizeText = QString();
        flags.typeRow = 2;
        flags.scheduleRow = 3;
        // "yes" leaves the schedule box unchecked and 3.9 is cut to row 3, not rounded to 4.
        // Neither counts as a problem.
        QTest::newRow("boxes only by \"1\", fractions cut, empty size kept")
            << "A\th\t\t\tyes\t3.9\t2\t\t0\t1\t\t0\t0\t0" << flags << 0;
    }

    void readingChecksEveryField()
    {
        QFETCH(QString, record);
        QFETCH(AccountRecord, expected);
        QFETCH(int, problems);
        QStringList found;
        QCOMPARE(AccountRecord::fromText(record, &found), expected);
        QCOMPARE(found.size(), problems);
    }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("renaming");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<bool>("free");
        QTest::newRow("new name") << "Home" << false << "Home" << true;
        QTest::newRow("taken in other case") << "work" << false << "work" << false;
        QTest::newRow("taken once trimmed") << "  Work " << false << "Work" << false;
        QTest::newRow("own name in capitals when renaming") << "WORK" << true << "WORK" << true;
        QTest::newRow("another account's name when renaming") << "Spare" << true << "Spare" << false;
        QTest::newRow("tab and line ends become blanks") << "Wo\trk\r\n" << false << "Wo rk" << true;
        // The cleaned name is empty, yet isFree() answers true, as it looks only for a clash. A
        // caller has to test for an empty name separately.
        QTest::newRow("blank is no name, and free") << "   " << false << "" << true;
        QTest::newRow("command row text is a name like any") << "Rename..." << false << "Rename..." << true;
    }

    void names()
    {
        QFETCH(QString, typed);
        QFETCH(bool, renaming);
        QFETCH(QString, cleaned);
        QFETCH(bool, free);
        KeyedTexts accounts;
        accounts.add(QStringLiteral("Work"), QStringLiteral("Work\th"));
        accounts.add(QStringLiteral("Spare"), QStringLiteral("Spare\th"));
        QCOMPARE(AccountNames::clean(typed), cleaned);
        // isFree() gets the text as typed, so it has to clean it itself for "  Work " to clash.
        // The last argument is the account's present name, which is exempt only when renaming:
        // "work" is refused for a new account, while "WORK" passes as a rename.
        QCOMPARE(AccountNames::isFree(accounts, typed, renaming, QStringLiteral("Work")), free);
    }
};

// No application object is created, so the code tested here has to work without one.
QTEST_APPLESS_MAIN(TestAccountRecord)
#include "tst_accountrecord.moc"
