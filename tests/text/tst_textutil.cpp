/*
 * Pins down the results of the TextUtil functions on small inputs: splitting and searching text,
 * reading and grouping numbers, blanking control characters and cutting text to a length. Larger
 * sets of cases come as rows from a _data slot, the others as direct comparisons. Each call gets
 * its whole input as arguments, so the slots need no set-up or order.
 */
#include "text/TextUtil.h"

#include <QTest>

class TstTextUtil : public QObject {
    Q_OBJECT
private slots:
    void field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "a\tb\tc" << "\t" << 1 << "a";
        QTest::newRow("last") << "a\tb\tc" << "\t" << 3 << "c";
        // Fields count from 1; a number past the last, or zero, gives an empty text, just as an
        // empty field does.
        QTest::newRow("past last") << "a\tb\tc" << "\t" << 4 << "";
        QTest::newRow("zero") << "a\tb" << "\t" << 0 << "";
        QTest::newRow("empty field") << "a\t\tc" << "\t" << 2 << "";
        QTest::newRow("case-insensitive separator") << "oneXtwoxthree" << "x" << 3 << "three";
        QTest::newRow("multi-char") << "k: v: w" << ": " << 2 << "v";
    }
    void field()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(TextUtil::field(text, sep, n), expected);
    }

    void countFields()
    {
        QCOMPARE(TextUtil::countFields(QString(), QStringLiteral("\t")), 0);
        QCOMPARE(TextUtil::countFields(QStringLiteral("a"), QStringLiteral("\t")), 1);
        // Each separator opens a further field, even at the end: two tabs make three fields, the
        // last two empty.
        QCOMPARE(TextUtil::countFields(QStringLiteral("a\t\t"), QStringLiteral("\t")), 3);
    }

    void inStrAndReplace()
    {
        QCOMPARE(TextUtil::inStr(QStringLiteral("Hello World"), QStringLiteral("world")), 7);
        // Positions count from 1 and the search starts at the third character, so the b at 2 is
        // passed over and the one at 5 found. Zero means not found, and is also the answer for an
        // empty search text.
        QCOMPARE(TextUtil::inStr(QStringLiteral("abcabc"), QStringLiteral("B"), 3), 5);
        QCOMPARE(TextUtil::inStr(QStringLiteral("abc"), QString()), 0);
        QCOMPARE(TextUtil::inStr(QStringLiteral("abc"), QStringLiteral("x")), 0);
        // The match ignores case, so the leading A is the one replaced.
        QCOMPARE(TextUtil::replaceFirst(QStringLiteral("A-a-A"), QStringLiteral("a"), QStringLiteral("x")),
                 QStringLiteral("x-a-A"));
    }

    void value_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("digits") << "42abc" << 42.0;
        QTest::newRow("sign and decimal") << "-3.5x" << -3.5;
        QTest::newRow("leading blank") << "  7" << 7.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone sign") << "-" << 0.0;
    }
    void value()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(TextUtil::value(text), expected);
    }

    void valueInRange()
    {
        QCOMPARE(TextUtil::valueInRange(QStringLiteral("99999999999999999999999"), 0, 100), 100);
        QCOMPARE(TextUtil::valueInRange(QStringLiteral("-5"), 0, 100), 0);
        QCOMPARE(TextUtil::valueInRange(QStringLiteral("7.9"), 0, 100), 7);
        // The fraction is dropped towards zero: -7.9 gives -7, where rounding down would give -8.
        QCOMPARE(TextUtil::valueInRange(QStringLiteral("-7.9"), -100, 100), -7);
    }

    void groupedNumber()
    {
        QCOMPARE(TextUtil::groupedNumber(0), QStringLiteral("0"));
        QCOMPARE(TextUtil::groupedNumber(999), QStringLiteral("999"));
        QCOMPARE(TextUtil::groupedNumber(1250), QStringLiteral("1,250"));
        QCOMPARE(TextUtil::groupedNumber(123456789), QStringLiteral("123,456,789"));
        QCOMPARE(TextUtil::groupedNumber(-1000), QStringLiteral("-1,000"));
    }

    void blankControls()
    {
        // One blank for each control character, so the length stays 7: the CR LF pair becomes two
        // blanks.
        QCOMPARE(TextUtil::blankControls(QStringLiteral("a\r\nb\tc\x01")), QStringLiteral("a  b c "));
    }

    // A cut where a character ends, whatever follows the cut: what a character is depends on all
    // before the cut and on the next character, which may itself be two units. The same text given as
    // UTF-8 bytes, of which only a start is decoded, is cut at the same place.
    void graphemesWithin_data()
    {
        // Lengths are in UTF-16 units: thumb and tone take 2 each, a flag 4, the family 8.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("kept");
        const QString thumb = QStringLiteral("\U0001F44D");
        const QString tone = QStringLiteral("\U0001F3FD");
        const QString flagA = QStringLiteral("\U0001F1EB\U0001F1F7"); // two regional letters
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("shorter") << "abc" << 5 << "abc";
        QTest::newRow("an accent after the cut") << "ae\u0301b" << 2 << "a";
        QTest::newRow("a skin tone after the cut") << "a" + thumb + tone + "b" << 3 << "a";
        QTest::newRow("a skin tone kept") << "a" + thumb + tone + "b" << 5 << "a" + thumb + tone;
        // x and two flags take 1 + 4 + 4 = 9 units; in the next row 7 falls inside the second
        // flag, so only 5 are kept.
        QTest::newRow("flags cut between two") << "x" + flagA + flagA + flagA << 9 << "x" + flagA + flagA;
        QTest::newRow("flags cut inside one") << "x" + flagA + flagA + flagA << 7 << "x" + flagA;
        QTest::newRow("a family cut after its first person") << "a" + family + "b" << 4 << "a";
        QTest::newRow("nothing fits") << thumb + "a" << 1 << "";
        QTest::newRow("the bytes decoded end inside a character") << "a" + QStringLiteral("日").repeated(20) << 2
                                                                << "a日";
        // An e with 100 accents is a single character of 101 units, so none of it fits in 5.
        QTest::newRow("one character longer than the bytes decoded") << "e" + QStringLiteral("́").repeated(100)
                                                                   << 5 << "";
    }
    void graphemesWithin()
    {
        QFETCH(QString, text);
        QFETCH(int, units);
        QFETCH(QString, kept);
        QCOMPARE(TextUtil::graphemesWithin(text, units), kept);
        bool cut = false;
        QCOMPARE(TextUtil::graphemesWithinUtf8(text.toUtf8(), units, &cut), kept);
        // The flag must be set exactly when something was left out, so it stays false for the row
        // "shorter".
        QCOMPARE(cut, kept != text);
    }
};

// Runs without an application object, which these plain text functions do without.
QTEST_APPLESS_MAIN(TstTextUtil)
#include "tst_textutil.moc"
