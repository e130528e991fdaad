/*
 * Checks how the bounce list orders rows, reads modifier keys, marks rows from its select menu,
 * and words and shortens its dates. Apart from the menu's fixed list, each check is a pair: the
 * _data method fills a table, and the method named without _data runs once for each row of it.
 * QFETCH finds a column by its name and type, so a change to one half needs the same change in the
 * other. The current time and the text measure are handed in as arguments, which keeps the results
 * independent of the clock and of fonts.
 */
#include "bouncelist/BounceListDates.h"
#include "bouncelist/BounceListOrder.h"
#include "bouncelist/BounceListSelect.h"

#include <QTest>

using BounceListOrder::SortKey;
// Table cells are stored by meta-type, so addColumn and QFETCH need these declarations, and the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SortKey)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {
// No answer of its own: the list compares the cell texts.
constexpr int kListDecides = 99;

// Takes the address first and defaults the rest, so a table row spells out only what its case
// turns on. The count is text, as the key holds it.
SortKey row(const char *address, bool marked = false, const char *dateTag = "", const char *count = "1",
            const char *kind = "Hard")
{
    // Filled by position, in the key's order and not the parameters' order. Four of the five
    // values are strings, so two swapped ones would still compile.
    return {QString::fromLatin1(kind), marked, QString::fromLatin1(address), QString::fromLatin1(dateTag),
            QString::fromLatin1(count)};
}
} // namespace

class TstBounceListOrder : public QObject {
    Q_OBJECT
private slots:
    // Expected is -1, 0 or 1 for an order the function decides, and kListDecides where it returns
    // no value.
    void compareRows_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<SortKey>("a");
        QTest::addColumn<SortKey>("b");
        QTest::addColumn<int>("expected");
        // The next row keeps the addresses and swaps the marks, and the sign flips with them, so
        // the marks decide here and not the addresses.
        QTest::newRow("mark: unmarked first") << 0 << true << row("a@x.org", false) << row("b@x.org", true) << -1;
        QTest::newRow("mark: marked after") << 0 << true << row("a@x.org", true) << row("b@x.org", false) << 1;
        // Equal marks give 0 although the addresses differ: there is no second key.
        QTest::newRow("mark: two marked equal") << 0 << true << row("a@x.org", true) << row("b@x.org", true) << 0;
        // The same two rows as in the first case; without the modifier the marks no longer count.
        QTest::newRow("kind without modifier") << 0 << false << row("a@x.org", false) << row("b@x.org", true)
                                               << kListDecides;
        // By the whole address ann would come before zed; alpha.com before beta.com gives -1
        // instead.
        QTest::newRow("domain decides alone") << 1 << true << row("zed@alpha.com") << row("ann@beta.com") << -1;
        QTest::newRow("domain ignores case") << 1 << true << row("zed@Beta.com") << row("ann@beta.COM") << 0;
        QTest::newRow("whole address without modifier") << 1 << false << row("zed@alpha.com") << row("ann@beta.com")
                                                        << kListDecides;
        // One second apart on the same day, so a comparison of the days alone would give 0.
        QTest::newRow("date and time on one day")
            << 3 << false << row("a@x.org", false, "2026-03-14 10:00:00") << row("b@x.org", false, "2026-03-14 09:59:59")
            << 1;
        QTest::newRow("date across years") << 3 << true << row("a@x.org", false, "2025-12-31 23:00:00")
                                           << row("b@x.org", false, "2026-01-01 00:00:00") << -1;
        // As text "10" sorts before "9", so -1 here shows that the counts are compared as numbers.
        // This holds with and without the modifier.
        QTest::newRow("count 9 before 10") << 4 << false << row("a@x.org", false, "", "9")
                                           << row("b@x.org", false, "", "10") << -1;
        QTest::newRow("count 10 after 9") << 4 << true << row("a@x.org", false, "", "10") << row("b@x.org", false, "", "9")
                                          << 1;
        QTest::newRow("count equal") << 4 << false << row("a@x.org", false, "", "7") << row("b@x.org", false, "", "7")
                                     << 0;
        // Column 2, and a number such as 9 past the compared ones, give no value even with the
        // modifier set.
        QTest::newRow("reason: list decides") << 2 << true << row("a@x.org") << row("b@x.org") << kListDecides;
        QTest::newRow("hidden column: list decides") << 9 << true << row("a@x.org") << row("b@x.org") << kListDecides;
    }
    void compareRows()
    {
        QFETCH(int, column);
        QFETCH(bool, alternate);
        QFETCH(SortKey, a);
        QFETCH(SortKey, b);
        QFETCH(int, expected);
        const std::optional<int> result = BounceListOrder::compareRows(a, b, column, alternate);
        QCOMPARE(result.value_or(kListDecides), expected);
    }

    void modifiers_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<bool>("extend");
        QTest::newRow("none") << Qt::KeyboardModifiers() << false << false;
        QTest::newRow("alt") << Qt::KeyboardModifiers(Qt::AltModifier) << true << false;
        // Control does both jobs at once, while Alt only switches the order and Shift only extends
        // the marks.
        QTest::newRow("control") << Qt::KeyboardModifiers(Qt::ControlModifier) << true << true;
        QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << true;
        QTest::newRow("meta") << Qt::KeyboardModifiers(Qt::MetaModifier) << false << false;
    }
    void modifiers()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, alternate);
        QFETCH(bool, extend);
        QCOMPARE(BounceListOrder::alternateOrder(modifiers), alternate);
        QCOMPARE(BounceListOrder::extendsMarks(modifiers), extend);
    }

    void selectMenuItems()
    {
        // Compared whole, so the order and the empty entries between the groups count too. The
        // texts matter beyond display: markFor is given the item's text and works out the choice
        // from it.
        const QStringList expected{"All", "None", "", "Hard Bounces", "Soft Bounces", "",
                                   "Bounces >= 2", "Bounces >= 3", "Bounces >= 4", "Bounces >= 5",
                                   "Bounces >= 10", "Bounces >= 15", "Bounces >= 20", "Bounces >= 25",
                                   "Bounces >= 30", "Bounces >= 35", "Bounces >= 45", "Bounces >= 50"};
        QCOMPARE(BounceListSelect::menuItems(), expected);
    }

    // Here marked is the row's state before the choice and expected its state after. A row the
    // item chooses ends marked; one it passes over ends unmarked, or keeps its state when
    // extending.
    void selectMark_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("extend");
        QTest::addColumn<bool>("expected");
        QTest::newRow("All marks count 0") << "All" << "Soft" << 0 << false << false << true;
        QTest::newRow("None unmarks") << "None" << "Hard" << 9 << true << false << false;
        // None is the exception to extending: it clears a mark either way.
        QTest::newRow("None unmarks when extending") << "None" << "Hard" << 9 << true << true << false;
        // The kind is in lower case here, and the item is in the Soft case below; both still
        // match.
        QTest::newRow("Hard chooses hard") << "Hard Bounces" << "hard" << 1 << false << false << true;
        QTest::newRow("Hard leaves soft unmarked") << "Hard Bounces" << "Soft" << 1 << true << false << false;
        QTest::newRow("Hard keeps soft mark when extending") << "Hard Bounces" << "Soft" << 1 << true << true << true;
        QTest::newRow("Hard passes an empty kind over") << "Hard Bounces" << "" << 1 << false << false << false;
        QTest::newRow("Soft chooses soft") << "soft bounces" << "Soft" << 1 << false << false << true;
        QTest::newRow(">= 5 at 5") << "Bounces >= 5" << "Hard" << 5 << false << false << true;
        QTest::newRow(">= 5 below") << "Bounces >= 5" << "Hard" << 4 << true << false << false;
        QTest::newRow(">= 5 below, extending") << "Bounces >= 5" << "Hard" << 4 << true << true << true;
        // Extending only keeps a mark that was there, it sets none: count 4 misses the limit of 5
        // and the row stays unmarked.
        QTest::newRow(">= 5 below, extending, unmarked") << "Bounces >= 5" << "Hard" << 4 << false << true << false;
        // Guards the reading of the whole number: taking only the 5 of 50 would mark a count of
        // 49.
        QTest::newRow(">= 50 at 49") << "Bounces >= 50" << "Soft" << 49 << false << false << false;
    }
    void selectMark()
    {
        QFETCH(QString, item);
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(bool, marked);
        QFETCH(bool, extend);
        QFETCH(bool, expected);
        QCOMPARE(BounceListSelect::markFor(item, kind, count, marked, extend), expected);
    }

    // The wording goes by calendar days, not by hours passed. The text "cell" is the fallback
    // handed in, expected wherever no relative wording applies.
    void dateText_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("bounce");
        QTest::addColumn<QString>("expected");
        const QDateTime mid(QDate(2026, 3, 15), QTime(8, 0));
        QTest::newRow("today, earlier hour") << mid << QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1)) << "Today";
        QTest::newRow("yesterday") << mid << QDateTime(QDate(2026, 3, 14), QTime(23, 59)) << "Yesterday";
        // Only two hours and five minutes apart, yet the date changed, so it is yesterday.
        QTest::newRow("yesterday over a month end") << QDateTime(QDate(2026, 3, 1), QTime(0, 5))
                                                    << QDateTime(QDate(2026, 2, 28), QTime(22, 0)) << "Yesterday";
        QTest::newRow("yesterday over a year end") << QDateTime(QDate(2027, 1, 1), QTime(0, 5))
                                                   << QDateTime(QDate(2026, 12, 31), QTime(22, 0)) << "Yesterday";
        QTest::newRow("12 days ago") << QDateTime(QDate(2026, 3, 20), QTime(8, 0))
                                     << QDateTime(QDate(2026, 3, 8), QTime(8, 0)) << "12 days ago";
        // Three days back, fewer than the 12 above, but in another month, so the count of days is
        // not used.
        QTest::newRow("last month shows its date") << QDateTime(QDate(2026, 3, 3), QTime(8, 0))
                                                   << QDateTime(QDate(2026, 2, 28), QTime(8, 0)) << "cell";
        QTest::newRow("after today shows its date") << mid << QDateTime(QDate(2026, 3, 16), QTime(8, 0)) << "cell";
        // A default QDateTime is invalid and must not be counted from.
        QTest::newRow("no date shows the cell") << mid << QDateTime() << "cell";
    }
    void dateText()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, bounce);
        QFETCH(QString, expected);
        QCOMPARE(BounceListDates::dateText(bounce, now, QStringLiteral("cell")), expected);
    }

    void fitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // Ten pixels a character: a prefix fits when narrower than the width less 5.
        QTest::newRow("fits") << "Yesterday" << 96 << "Yesterday";
        // The limit is 90 and the nine characters measure exactly 90, which is not narrower. The
        // result has eight characters, the ellipsis included, and measures 80.
        QTest::newRow("just too wide") << "Yesterday" << 95 << QString("Yesterd") + QChar(0x2026);
        // The limit is 40: three characters measure 30 and fit, four would measure 40 and do not.
        QTest::newRow("cut short") << "Yesterday" << 45 << QString("Ye") + QChar(0x2026);
        // The limit is 1, which only the empty prefix of width 0 meets. The ellipsis is still
        // shown, though it measures 10 itself.
        QTest::newRow("only the ellipsis") << "Today" << 6 << QString(QChar(0x2026));
        // With a limit of 0 even the empty prefix is not narrower, so the ellipsis goes too.
        QTest::newRow("nothing fits") << "Today" << 5 << "";
    }
    void fitText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        // The measure is a function argument, so a fixed width per character replaces real font
        // metrics and the limits can be worked out by hand.
        const QString shown = BounceListDates::fitText(text, width, [](const QString &s) { return int(s.size()) * 10; });
        QCOMPARE(shown, expected);
    }
};

QTEST_GUILESS_MAIN(TstBounceListOrder)
#include "tst_bouncelistorder.moc"
