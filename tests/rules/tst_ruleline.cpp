/*
 * Checks how a rule is read from and written to its line of TAB-separated text, and the list of
 * built-in rules. The line starts with the tag "/Rule", followed by field, operator, value,
 * active, source and result. Reading is lenient: missing fields get defaults and unknown codes are
 * kept, so most cases feed in lines that are short, long or malformed. The built-in rules are read
 * through the same parser as the others.
 */
#include "rules/BuiltInRules.h"
#include "rules/RuleLine.h"
#include "text/TextCatalog.h"

#include <QSet>
#include <QTest>

class TstRuleLine : public QObject {
    Q_OBJECT
private slots:
    // The tag is dropped and the rest brought to exactly six fields. The bare tag gives six empty
    // ones, hence five TABs; five fields gain an empty result, and a seventh is cut off.
    void ruleText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tag only") << "/Rule" << "\t\t\t\t\t";
        QTest::newRow("six fields") << "/Rule\t0\t2\tx\t1\t0" << "0\t2\tx\t1\t0\t";
        QTest::newRow("eight fields") << "/Rule\t1\t0\tv\t1\t3\tres\textra" << "1\t0\tv\t1\t3\tres";
    }
    void ruleText()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(RuleLines::ruleText(line), expected);
    }

    // The columns are qint64 and the numbers written as 0ll because Qt Test wants the type of the
    // data to match the column and the member compared.
    void fromLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("field");
        QTest::addColumn<qint64>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("source");
        QTest::addColumn<QString>("result");
        QTest::newRow("tag only: inactive defaults") << "/Rule" << 0ll << 0ll << "" << false << 0ll << "";
        QTest::newRow("built-in") << "/Rule\t0\t2\tUndeliverable:\t1\t0" << 0ll << 2ll << "Undeliverable:" << true
                                  << 0ll << "";
        QTest::newRow("result kept with blanks") << "/Rule\t1\t0\tv\t1\t3\t  spam  " << 1ll << 0ll << "v" << true << 3ll
                                                 << "  spam  ";
        QTest::newRow("blank result is none") << "/Rule\t1\t0\tv\t1\t3\t   " << 1ll << 0ll << "v" << true << 3ll << "";
        QTest::newRow("Undefined is none") << "/Rule\t1\t0\tv\t1\t3\tundefined" << 1ll << 0ll << "v" << true << 3ll
                                           << "";
        // Only the number 1 switches a rule on; 2 and text without a leading number leave it off.
        QTest::newRow("active 2 is off") << "/Rule\t0\t0\tv\t2\t0" << 0ll << 0ll << "v" << false << 0ll << "";
        QTest::newRow("active text is off") << "/Rule\t0\t0\tv\tyes\t0" << 0ll << 0ll << "v" << false << 0ll << "";
        QTest::newRow("codes outside sets kept") << "/Rule\t7\t9\tv\t1\t4" << 7ll << 9ll << "v" << true << 4ll << "";
        // Numbers are read as far as they go: "3x" is 3, "z" is 0, "1abc" is 1 and so active, and
        // "6.9" is 6.
        QTest::newRow("leading numbers") << "/Rule\t3x\tz\tv\t1abc\t6.9" << 3ll << 0ll << "v" << true << 6ll << "";
    }
    void fromLine()
    {
        QFETCH(QString, line);
        const RuleLine r = RuleLines::fromLine(line);
        QTEST(r.field, "field");
        QTEST(r.op, "op");
        QTEST(r.value, "value");
        QTEST(r.active, "active");
        QTEST(r.source, "source");
        QTEST(r.result, "result");
    }

    void roundTrip()
    {
        const RuleLine r{7, 9, QStringLiteral("Value"), true, 4, QStringLiteral("Reason")};
        QCOMPARE(RuleLines::toLine(r), QStringLiteral("/Rule\t7\t9\tValue\t1\t4\tReason"));
        QCOMPARE(RuleLines::fromLine(RuleLines::toLine(r)), r);
        // A TAB, CR or LF typed into the value or the result cannot split the line.
        const RuleLine typed{0, 0, QStringLiteral("bou\tnces\r\n"), true, 0, QStringLiteral("a\nb")};
        // Each TAB, CR and LF becomes one blank, so the CR and LF at the end of the value leave
        // two. Such a value does not read back as it was typed.
        QCOMPARE(RuleLines::toLine(typed), QStringLiteral("/Rule\t0\t0\tbou nces  \t1\t0\ta b"));
        QVERIFY(RuleLines::isRuleLine(QStringLiteral("/rule\t0")));
        // The tag must match as a whole, in whatever case; a longer word that begins with it is
        // another tag.
        QVERIFY(!RuleLines::isRuleLine(QStringLiteral("/Rules\t0")));
    }

    // The codes 7 and 9, which reading keeps, have no text to show and give an empty string.
    void displayTexts()
    {
        QCOMPARE(RuleLines::fieldText(3), QStringLiteral("Recipient"));
        QCOMPARE(RuleLines::fieldText(7), QString());
        QCOMPARE(RuleLines::operatorText(2), QStringLiteral("starts with"));
        QCOMPARE(RuleLines::operatorText(9), QString());
        QCOMPARE(RuleLines::sourceText(5), QStringLiteral("Headers"));
        QCOMPARE(RuleLines::sourceText(6), QStringLiteral("Message"));
        QCOMPARE(RuleLines::sourceText(1), QStringLiteral("All"));
    }

    void builtIns()
    {
        const QStringList lines = BuiltInRules::lines();
        QCOMPARE(lines.size(), 33);
        QCOMPARE(lines.first(), QStringLiteral("/Rule\t0\t0\tMail delivery failed\t1\t0"));
        QCOMPARE(lines.last(), QStringLiteral("/Rule\t0\t2\tExpired Delivery Retry Notification\t1\t0"));
        QSet<QString> values;
        int contains = 0;
        for (const QString &l : lines) {
            // Five TABs mean the tag and five fields: the built-in lines leave out the result.
            QCOMPARE(l.count(QLatin1Char('\t')), 5);
            const RuleLine r = RuleLines::fromLine(l);
            QVERIFY(r.active);
            QCOMPARE(r.field, 0);
            QCOMPARE(r.source, 0);
            QVERIFY(r.op == 0 || r.op == 2);
            // Counts the rules with operator 0; the remaining 27 have operator 2, "starts with".
            contains += r.op == 0;
            values.insert(r.value.toLower());
        }
        QCOMPARE(contains, 6);
        // The values are put in lower case first, so two rules that differ only in case would
        // count as one and fail here.
        QCOMPARE(values.size(), 33);
    }
};

QTEST_APPLESS_MAIN(TstRuleLine)
#include "tst_ruleline.moc"
