/*
 * Drives a RulesEditor on a real, shown ListBox through mouse, key and context menu events, and
 * checks the cells, tags, pictures and written rule lines that result. Each test builds its own
 * Fixture, whose callbacks stand in for the user and the rest of the program: they record
 * questions, give the prepared answer, supply default rules and count reported edits. Rules enter
 * as tab-separated text through addRow or loadRules and come back through ruleLines. The row that
 * adds rules stays last throughout, so row counts are one higher than the number of rules.
 */
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include "rules/BuiltInRules.h"
#include "rules/RuleLine.h"
#include "ui/RulesEditor.h"
#include "ui/ListBox.h"

using Col = RulesEditor::Column;

// A shown rules list with its editor, the confirmation and the menus answered by the test.
struct Fixture {
    QWidget window;
    ListBox *list;
    // The editor gets the addresses of press and lastLit and keeps its button state there, so
    // tests can read it. Both must outlive the editor.
    InlineButtonPress press;
    // Row whose button is drawn lit, or -1 when none is.
    qint64 lastLit = -1;
    RulesEditor *editor;
    // Number of times the editor reported a change by the user. Loading rules from code must leave
    // it alone.
    int edits = 0;
    QStringList questions;
    bool answer = true;
    QStringList defaults;

    Fixture()
    {
        window.resize(620, 480);
        list = new ListBox(&window);
        list->setGeometry(0, 0, 580, 457);
        list->setColumnCount(7);
        list->setColumnWidths(QStringLiteral("24,15%,15%,*,13%,*,24"));
        // Needed by the dragging test, which moves rules by mouse.
        list->setAllowRowReordering(true);
        editor = new RulesEditor(list, &press, &lastLit);
        editor->bindEvents();
        // Replaces the message box, so nothing blocks. The title and text are joined into one
        // string, and answer is read at the time of the call, so a test can set it after
        // construction.
        editor->confirm = [this](const QString &title, const QString &message) {
            questions << title + ": " + message;
            return answer;
        };
        editor->defaultRules = [this] { return defaults; };
        editor->edited = [this] { ++edits; };
        editor->open();
        window.show();
        // Clicks are aimed at cell rectangles, so the list has to be on screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    ~Fixture()
    {
        // The editor goes first, while the list, press and lastLit it points to still exist. The
        // list itself is a child of window and is deleted with it.
        delete editor;
        // The runner is set on the class, not on one list, and the tests' runners capture local
        // variables by reference. Left in place, it would refer to variables of a finished test.
        ListBox::setMenuRunner({});
    }
    // Point in viewport coordinates at half the height of the cell. A negative x means the middle
    // of the cell; zero or more counts pixels from its left edge, so at(0, 1, 14) is 14 pixels
    // into the second column.
    QPoint at(int row, int column, int x = -1) const
    {
        const QRect r = list->visualRect(list->model()->index(row, column));
        return QPoint(x < 0 ? r.center().x() : r.left() + x, r.center().y());
    }
    void click(const QPoint &p) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p); }
    // Joins the texts in the order field, condition, value, process, result, then the check. An
    // empty result therefore shows as two bars in a row, as in "Subject|contains||All||on".
    QString row(int r) const
    {
        return QStringList{list->cell(r, Col::ColField), list->cell(r, Col::ColCondition), list->cell(r, Col::ColValue),
                           list->cell(r, Col::ColProcess), list->cell(r, Col::ColResult),
                           list->cellCheck(r, Col::ColActive) ? "on" : "off"}
            .join('|');
    }
    // The numeric codes behind the three menu cells. They are checked apart from the texts because
    // several codes can share one text and an unknown code may have none.
    QString tags(int r) const
    {
        return QStringLiteral("%1,%2,%3")
            .arg(list->cellTag(r, Col::ColField).toLongLong())
            .arg(list->cellTag(r, Col::ColCondition).toLongLong())
            .arg(list->cellTag(r, Col::ColProcess).toLongLong());
    }
    bool pictureIs(int r, const char *name) const
    {
        // Compares the identity of the shared picture data, not the pixels, so it matches only
        // when the row holds a copy of the very picture the editor hands out under that name.
        return list->rowPicture(r).cacheKey() == RulesEditor::picture(QString::fromLatin1(name)).cacheKey();
    }
};

class TestRulesEditor : public QObject {
    Q_OBJECT

private slots:
    void openingSetsHeadingsTypesAndTheAddRow()
    {
        Fixture f;
        QStringList headings;
        for (int c = 0; c < 7; ++c)
            headings << f.list->heading(c);
        QCOMPARE(headings, (QStringList{" ", "Header name", "Condition", "Value", "Process", "Result", " "}));
        QCOMPARE(f.list->rowCount(), 1);
        // Tag "1" marks the row that adds rules, and "0" a row holding a rule.
        QCOMPARE(f.list->rowTag(0).toString(), QStringLiteral("1"));
        // Null pictures have equal cache keys, so without this check and the negative one below, a
        // failed load could pass as a match.
        QVERIFY(!f.list->rowPicture(0).isNull());
        QVERIFY(f.pictureIs(0, "Icon_Add_Deactivated"));
        QVERIFY(!f.pictureIs(0, "Icon_Add_Activated"));
        QCOMPARE(f.list->cellType(0, Col::ColActive), ListBox::TypeNormal);
        // Inserting at 0 pushes the add row down to row 1, so row 0 now has the cell types of a
        // rule.
        f.editor->addRow(0, QString());
        QCOMPARE(f.list->cellType(0, Col::ColActive), ListBox::TypeCheckBox);
        QCOMPARE(f.list->cellType(0, Col::ColValue), ListBox::TypeEditable);
        QCOMPARE(f.list->cellType(0, Col::ColResult), ListBox::TypeEditable);
        QCOMPARE(f.list->cellType(0, Col::ColField), ListBox::TypeNormal);
        // Sorting by a heading could move the add row away from the end.
        for (int c = 0; c < 7; ++c)
            QVERIFY(!f.list->columnSortable(c));
        QCOMPARE(f.edits, 0);
    }

    // Fields of a rule text are field, condition, value, active, process and result. The active
    // flag is fourth in the text but last in the shown string.
    void rowReader_data()
    {
        QTest::addColumn<QString>("ruleText");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tags");
        // Empty text means a fresh rule, which starts ticked. The next row has six fields that are
        // all empty, and there the empty active field reads as off.
        QTest::newRow("new rule") << "" << "Subject|contains||All||on" << "0,0,0";
        QTest::newRow("bare /Rule line") << "\t\t\t\t\t" << "Subject|contains||All||off" << "0,0,0";
        QTest::newRow("codes and value") << "2\t1\tDelivery failed\t1\t5\t" << "Message|is equal to|Delivery failed|Headers||on" << "2,1,5";
        QTest::newRow("six fields, no result") << "0\t0\tUndeliverable\t1\t0" << "Subject|contains|Undeliverable|All||on" << "0,0,0";
        // Blanks around a real result are kept, while a result of nothing but blanks, as in the
        // next row, counts as none.
        QTest::newRow("result kept with its blanks") << "1\t3\tx\t1\t6\t  Mailbox full  " << "Sender|ends with|x|Message|  Mailbox full  |on" << "1,3,6";
        QTest::newRow("blank result is none") << "3\t2\tx\t1\t2\t   " << "Recipient|starts with|x|Sender||on" << "3,2,2";
        QTest::newRow("undefined word is none") << "0\t0\tx\t1\t3\tUndefined" << "Subject|contains|x|Recipient||on" << "0,0,3";
        // Field 7 and condition 9 have no text, and process 4 shows as All. The tags still hold 7,
        // 9 and 4, so saving does not change the rule.
        QTest::newRow("codes outside the tables kept") << "7\t9\tx\t1\t4\t" << "||x|All||on" << "7,9,4";
        QTest::newRow("active 2 is off") << "0\t0\tx\t2\t1\t" << "Subject|contains|x|All||off" << "0,0,1";
        // The leading digits count and the rest is dropped: "2abc" gives 2, "1.0" gives 1 and "5z"
        // gives 5.
        QTest::newRow("numbers that lead their field") << "2abc\t1.0\tx\t1 \t5z\tR" << "Message|is equal to|x|Headers|R|on" << "2,1,5";
        // Missing codes read as 0 and a missing active flag as off, unlike a wholly empty text.
        QTest::newRow("missing fields") << "3" << "Recipient|contains||All||off" << "3,0,0";
    }
    void rowReader()
    {
        QFETCH(QString, ruleText);
        QFETCH(QString, shown);
        QFETCH(QString, tags);
        Fixture f;
        f.editor->addRow(0, ruleText);
        QCOMPARE(f.list->rowCount(), 2);
        QCOMPARE(f.row(0), shown);
        QCOMPARE(f.tags(0), tags);
        QCOMPARE(f.list->rowTag(0).toString(), QStringLiteral("0"));
        QVERIFY(f.pictureIs(0, "Icon_Remove_Deactivated"));
        // A row just added becomes the current one, which is why later tests reset the index
        // before checking clicks.
        QCOMPARE(f.list->listIndex(), 0);
        QCOMPARE(f.list->rowTag(1).toString(), QStringLiteral("1"));
        QCOMPARE(f.edits, 0);
    }

    void writtenLinesKeepCodesOutsideTheTables()
    {
        Fixture f;
        f.editor->addRow(0, "7\t9\tv\t0\t4\tR");
        f.editor->addRow(1, "1\t2\tw\t1\t0");
        // The second rule was given without a result and is written with a final tab, so a written
        // line has all six fields. The add row yields no line.
        QCOMPARE(f.editor->ruleLines(), (QStringList{"/Rule\t7\t9\tv\t0\t4\tR", "/Rule\t1\t2\tw\t1\t0\t"}));
    }

    void defaultsLandInFrontOfExistingRules()
    {
        Fixture f;
        f.editor->addRow(0, "0\t0\told1\t1\t0");
        f.editor->addRow(1, "0\t0\told2\t1\t0");
        // Rules keep their own order as a block ahead of old1 and old2. The third line has a
        // seventh field, which is ignored, so its result is just "R".
        f.editor->loadRules({"/Rule\t0\t0\tnew1\t1\t0", "/Rule\t0\t0\tnew2\t1\t0", "/Rule\t0\t0\tnew3\t1\t0\tR\textra"});
        QStringList values;
        for (int r = 0; r < f.list->rowCount(); ++r)
            values << f.list->cell(r, Col::ColValue);
        QCOMPARE(values, (QStringList{"new1", "new2", "new3", "old1", "old2", ""}));
        // The current row is the last rule loaded: three rules put in at the top end at row 2.
        QCOMPARE(f.list->listIndex(), 2);
        QCOMPARE(f.list->cell(2, Col::ColResult), QStringLiteral("R"));
        QCOMPARE(f.list->rowTag(5).toString(), QStringLiteral("1"));
    }

    void builtInRulesFillTheListWithTheirTextsAndTags()
    {
        Fixture f;
        const QStringList lines = BuiltInRules::lines();
        QCOMPARE(lines.size(), 33);
        f.editor->loadRules(lines);
        QCOMPARE(f.list->rowCount(), 34);
        // Stops before row 33, the add row, which has no rule line to compare with.
        for (int r = 0; r < 33; ++r) {
            const RuleLine rule = RuleLines::fromLine(lines[r]);
            QCOMPARE(f.list->cell(r, Col::ColField), RuleLines::fieldText(rule.field));
            QCOMPARE(f.list->cell(r, Col::ColCondition), RuleLines::operatorText(rule.op));
            QCOMPARE(f.list->cell(r, Col::ColProcess), RuleLines::sourceText(rule.source));
            QCOMPARE(f.list->cell(r, Col::ColValue), rule.value);
            QCOMPARE(f.list->cellCheck(r, Col::ColActive), rule.active);
            QCOMPARE(f.list->cell(r, Col::ColResult), QString());
            QCOMPARE(f.tags(r), QStringLiteral("%1,%2,%3").arg(rule.field).arg(rule.op).arg(rule.source));
        }
        // The expected lines make the same trip through reading and writing, because a written
        // line can differ from its source, for instance by the final tab of an empty result.
        QStringList expected;
        for (const QString &l : lines)
            expected << RuleLines::toLine(RuleLines::fromLine(l));
        QCOMPARE(f.editor->ruleLines(), expected);
    }

    void popupCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("ruleText");
        QTest::addColumn<QString>("choose");  // empty: dismiss
        QTest::addColumn<QStringList>("items"); // expected menu, checked item marked "*"
        QTest::addColumn<QString>("after");     // cell text and tag after, or "no menu"
        // The menu opens from the left part of the cell: x 14 still opens it, and x 15 in the next
        // row goes to the list as a plain click.
        QTest::newRow("field at x 14") << 1 << 14 << "2\t0\tv\t1\t0" << "Sender"
                                       << QStringList{"Subject", "Sender", "*Message", "Recipient"} << "Sender 1";
        QTest::newRow("field at x 15") << 1 << 15 << "2\t0\tv\t1\t0" << "" << QStringList{} << "no menu";
        QTest::newRow("condition") << 2 << 3 << "0\t3\tv\t1\t0" << "starts with"
                                   << QStringList{"contains", "is equal to", "starts with", "*ends with"} << "starts with 2";
        // The tag is the rule code, not the menu position: Headers is the fourth item but has code
        // 5.
        QTest::newRow("process headers") << 4 << 3 << "0\t0\tv\t1\t0" << "Headers"
                                         << QStringList{"*All", "Sender", "Recipient", "Headers", "Message"} << "Headers 5";
        QTest::newRow("process message") << 4 << 3 << "0\t0\tv\t1\t3" << "Message"
                                         << QStringList{"All", "Sender", "*Recipient", "Headers", "Message"} << "Message 6";
        // Code 4 shows as All yet no item is checked, since the item All stands for code 0.
        // Choosing it replaces the 4 by 0.
        QTest::newRow("process code not in menu") << 4 << 3 << "0\t0\tv\t1\t4" << "All"
                                                  << QStringList{"All", "Sender", "Recipient", "Headers", "Message"} << "All 0";
        QTest::newRow("dismissed") << 1 << 3 << "3\t0\tv\t1\t0" << ""
                                   << QStringList{"Subject", "Sender", "Message", "*Recipient"} << "Recipient 3";
        QTest::newRow("value column") << 3 << 3 << "0\t0\tv\t1\t0" << "" << QStringList{} << "no menu";
        QTest::newRow("result column") << 5 << 3 << "0\t0\tv\t1\t0" << "" << QStringList{} << "no menu";
        QTest::newRow("button column") << 0 << 22 << "0\t0\tv\t1\t0" << "" << QStringList{} << "no menu";
    }
    void popupCells()
    {
        QFETCH(int, column);
        QFETCH(int, x);
        QFETCH(QString, ruleText);
        QFETCH(QString, choose);
        QFETCH(QStringList, items);
        QFETCH(QString, after);
        Fixture f;
        f.editor->addRow(0, ruleText);
        // addRow made row 0 current. With -1 the index afterwards tells whether the list handled
        // the click or the editor consumed it.
        f.list->setListIndex(-1);
        QStringList seen;
        bool shown = false;
        // Runs in place of the popup: it notes each item, with a star if checked, and returns the
        // one to choose. Returning null, as for an empty choice, dismisses the menu.
        ListBox::setMenuRunner([&](QMenu &menu, const QPoint &) -> QAction * {
            shown = true;
            QAction *pick = nullptr;
            for (QAction *a : menu.actions()) {
                seen << (a->isChecked() ? "*" : "") + a->text();
                if (a->text() == choose)
                    pick = a;
            }
            return pick;
        });
        f.click(f.at(0, column, x));
        if (after == "no menu") {
            QVERIFY(!shown);
            QCOMPARE(f.list->listIndex(), 0); // the list handled the click
            return;
        }
        QVERIFY(shown);
        QCOMPARE(seen, items);
        QCOMPARE(f.list->listIndex(), -1); // the click was consumed
        QCOMPARE(QStringLiteral("%1 %2").arg(f.list->cell(0, column)).arg(f.list->cellTag(0, column).toLongLong()), after);
        // A dismissed menu must not count as an edit.
        QCOMPARE(f.edits, choose.isEmpty() ? 0 : 1);
    }

    void addRowNeverOpensAMenuOrGetsSelected()
    {
        Fixture f;
        bool shown = false;
        ListBox::setMenuRunner([&](QMenu &, const QPoint &) -> QAction * { shown = true; return nullptr; });
        // On a rule row x 5 in this column would open the field menu; here row 0 is the add row.
        // The second click tries the value column.
        f.click(f.at(0, 1, 5));
        f.click(f.at(0, 3));
        QVERIFY(!shown);
        QCOMPARE(f.list->listIndex(), -1);
        QCOMPARE(f.list->rowCount(), 1);
        QCOMPARE(f.edits, 0);
    }

    void addButtonInsertsANewRuleAboveTheAddRow()
    {
        Fixture f;
        f.editor->loadRules({"/Rule\t0\t0\ta\t1\t0", "/Rule\t0\t0\tb\t1\t0"});
        // With two rules loaded, row 2 is the add row. The new rule takes its place at row 2 and
        // the add row moves to 3, without a question being asked.
        f.click(f.at(2, 0, 10));
        QCOMPARE(f.list->rowCount(), 4);
        QCOMPARE(f.row(2), QStringLiteral("Subject|contains||All||on"));
        QCOMPARE(f.list->listIndex(), 2);
        QCOMPARE(f.list->rowTag(3).toString(), QStringLiteral("1"));
        QCOMPARE(f.edits, 1);
        QVERIFY(f.questions.isEmpty());
    }

    void removeButtonAsksAndRemovesOnlyItsRow_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("left");
        // The trailing comma comes from the empty value of the add row, which is joined in as
        // well.
        QTest::newRow("OK") << true << "a,c,";
        QTest::newRow("Cancel") << false << "a,b,c,";
    }
    void removeButtonAsksAndRemovesOnlyItsRow()
    {
        QFETCH(bool, answer);
        QFETCH(QString, left);
        Fixture f;
        f.editor->loadRules({"/Rule\t0\t0\ta\t1\t0", "/Rule\t0\t0\tb\t1\t0", "/Rule\t0\t0\tc\t1\t0"});
        // Rows 0 and 2 are selected but the button of row 1 is clicked. Only "b" may go, although
        // the question speaks of selected rules.
        f.list->setListIndex(0);
        f.list->setRowSelected(2, true);
        f.answer = answer;
        f.click(f.at(1, 0, 10));
        QCOMPARE(f.questions, QStringList{"Warning: Are you sure you want to remove selected rule(s)?"});
        QStringList values;
        for (int r = 0; r < f.list->rowCount(); ++r)
            values << f.list->cell(r, Col::ColValue);
        QCOMPARE(values.join(','), left);
        QCOMPARE(f.edits, answer ? 1 : 0);
    }

    void releaseActsOnlyOverThePressedButton_data()
    {
        QTest::addColumn<int>("pressRow");
        QTest::addColumn<int>("pressX");
        QTest::addColumn<int>("releaseRow");
        QTest::addColumn<int>("releaseX");
        // Press and release must both fall on the same button. x 10 lies on it, while x 21 and x 0
        // lie off it to either side.
        QTest::newRow("off the zone") << 0 << 10 << 0 << 21;
        QTest::newRow("another row") << 0 << 10 << 1 << 10;
        QTest::newRow("at x 0") << 0 << 10 << 0 << 0;
        // x 100 is past the narrow button column, so clicking the add row there must not add a
        // rule.
        QTest::newRow("add row outside the zone") << 2 << 100 << 2 << 100;
    }
    void releaseActsOnlyOverThePressedButton()
    {
        QFETCH(int, pressRow);
        QFETCH(int, pressX);
        QFETCH(int, releaseRow);
        QFETCH(int, releaseX);
        Fixture f;
        f.editor->loadRules({"/Rule\t0\t0\ta\t1\t0", "/Rule\t0\t0\tb\t1\t0"});
        f.list->setListIndex(-1);
        // at(row, 0, 0) is the left edge of the row, so the table's x values count from there,
        // even past the first column.
        QTest::mousePress(f.list->viewport(), Qt::LeftButton, {}, f.at(pressRow, 0, 0) + QPoint(pressX, 0));
        QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, f.at(releaseRow, 0, 0) + QPoint(releaseX, 0));
        QCOMPARE(f.list->rowCount(), 3);
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(f.list->listIndex(), -1);
    }

    void buttonPicturesFollowThePointer()
    {
        Fixture f;
        f.editor->loadRules({"/Rule\t0\t0\ta\t1\t0"});
        QWidget *vp = f.list->viewport();
        // Sends the move straight to the viewport with a chosen button state, so the test does not
        // depend on where the real pointer is.
        auto move = [&](const QPoint &p, Qt::MouseButtons buttons) {
            QMouseEvent e(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        };
        move(f.at(0, 0, 10), Qt::NoButton);
        QVERIFY(f.pictureIs(0, "Icon_Remove_Activated"));
        QCOMPARE(f.lastLit, 0);
        // Lighting the button of one row turns the previous one idle, and row 1 uses the add
        // pictures as it is the add row.
        move(f.at(1, 0, 10), Qt::NoButton);
        QVERIFY(f.pictureIs(0, "Icon_Remove_Deactivated"));
        QVERIFY(f.pictureIs(1, "Icon_Add_Activated"));
        // Below the last row the last lit button stays lit, and leaving the zone there turns it idle.
        move(QPoint(10, 200), Qt::NoButton);
        QVERIFY(f.pictureIs(1, "Icon_Add_Activated"));
        move(QPoint(30, 200), Qt::NoButton);
        QVERIFY(f.pictureIs(1, "Icon_Add_Deactivated"));
        QCOMPARE(f.lastLit, -1);

        QTest::mousePress(vp, Qt::LeftButton, {}, f.at(0, 0, 10));
        QVERIFY(f.pictureIs(0, "Icon_Remove_Pressed"));
        QEvent leave(QEvent::Leave);
        // Leaving the list while the button is held must both restore the idle picture and forget
        // the press.
        QApplication::sendEvent(f.list, &leave);
        QVERIFY(f.pictureIs(0, "Icon_Remove_Deactivated"));
        QVERIFY(!f.press.mouseDown);
    }

    void checkAllSetsEveryRule()
    {
        Fixture f;
        f.editor->checkAll(false);
        QCOMPARE(f.edits, 0); // only the add row: nothing changes
        f.editor->loadRules({"/Rule\t0\t0\ta\t1\t0", "/Rule\t0\t0\tb\t0\t0", "/Rule\t0\t0\tc\t1\t0"});
        f.editor->checkAll(false);
        for (int r = 0; r < 3; ++r)
            QVERIFY(!f.list->cellCheck(r, Col::ColActive));
        f.click(f.at(1, Col::ColActive));
        f.editor->checkAll(true);
        for (int r = 0; r < 3; ++r)
            QVERIFY(f.list->cellCheck(r, Col::ColActive));
        QVERIFY(!f.list->cellCheck(3, Col::ColActive));
        // One edit for each checkAll call that had rules to change and one for the click, however
        // many rows each touched.
        QCOMPARE(f.edits, 3);
    }

    // The toggled row's new state is copied to the other selected rows, not flipped in each. In
    // the last case row 3 turns on, row 1 follows and row 2, already on, stays on. A toggled row
    // outside the selection changes alone.
    void toggledCheckSpreadsOverSelectedRows_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("toggled");
        QTest::addColumn<QString>("checks");
        // Rows start as on, off, on, off, on.
        QTest::newRow("unselected row alone") << QList<int>{0, 2} << 1 << "11101";
        QTest::newRow("three selected") << QList<int>{0, 2, 4} << 2 << "00000";
        QTest::newRow("selected off row") << QList<int>{1, 2, 3} << 3 << "11111";
    }
    void toggledCheckSpreadsOverSelectedRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, toggled);
        QFETCH(QString, checks);
        Fixture f;
        f.editor->loadRules({"/Rule\t0\t0\ta\t1\t0", "/Rule\t0\t0\tb\t0\t0", "/Rule\t0\t0\tc\t1\t0",
                             "/Rule\t0\t0\td\t0\t0", "/Rule\t0\t0\te\t1\t0"});
        // Clears the current row left by loadRules, so that just the rows from the table are
        // selected.
        f.list->setListIndex(-1);
        for (int r : selected)
            f.list->setRowSelected(r, true);
        f.click(f.at(toggled, Col::ColActive));
        QString got;
        for (int r = 0; r < 5; ++r)
            got += f.list->cellCheck(r, Col::ColActive) ? '1' : '0';
        QCOMPARE(got, checks);
        QCOMPARE(f.edits, 1);
    }

    void restoreDefaults_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("values");
        QTest::newRow("OK") << true << "d1,d2,";
        QTest::newRow("Cancel") << false << "a,b,";
    }
    void restoreDefaults()
    {
        QFETCH(bool, answer);
        QFETCH(QString, values);
        Fixture f;
        // The callback reads this list when the defaults are asked for, so setting it after the
        // editor has opened is enough.
        f.defaults = {"/Rule\t1\t0\td1\t1\t0", "/Rule\t0\t2\td2\t0\t5\tR"};
        f.editor->loadRules({"/Rule\t0\t0\ta\t1\t0", "/Rule\t0\t0\tb\t0\t0"});
        f.answer = answer;
        QString item;
        ListBox::setMenuRunner([&](QMenu &menu, const QPoint &) {
            item = menu.actions().value(0)->text();
            return menu.actions().value(0);
        });
        // Built by hand with both viewport and global positions, as a right click on the value
        // cell of row 1 would deliver them.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, f.at(1, 3), f.list->viewport()->mapToGlobal(f.at(1, 3)));
        QApplication::sendEvent(f.list->viewport(), &ev);
        QCOMPARE(item, QStringLiteral("Restore Defaults"));
        QCOMPARE(f.questions, QStringList{"Warning: Are you sure you want to replace current rule(s)?"});
        QStringList got;
        for (int r = 0; r < f.list->rowCount(); ++r)
            got << f.list->cell(r, Col::ColValue);
        QCOMPARE(got.join(','), values);
        QCOMPARE(f.list->rowTag(f.list->rowCount() - 1).toString(), QStringLiteral("1"));
        // Replacing the whole list is one edit; cancelling leaves the rules and the count as they
        // were.
        QCOMPARE(f.edits, answer ? 1 : 0);
    }

    void draggingKeepsTheAddRowLast()
    {
        Fixture f;
        f.editor->loadRules({"/Rule\t0\t0\ta\t1\t0", "/Rule\t0\t0\tb\t1\t0"});
        QWidget *vp = f.list->viewport();
        auto drag = [&](int from, const QPoint &to) {
            // The press is in the value column, since the first column would press the row's
            // button instead of starting a drag.
            QTest::mousePress(vp, Qt::LeftButton, {}, f.at(from, 3));
            QMouseEvent e(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
            QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        };
        // Dropped on the add row, "a" lands just above it, giving b, a. The second drag takes "b"
        // far below the rows and gives a, b, again with the add row last.
        drag(0, f.at(2, 3));          // onto the add row
        QCOMPARE(f.list->cell(1, Col::ColValue), QStringLiteral("a"));
        QCOMPARE(f.edits, 1);
        drag(0, QPoint(100, 300));    // below every row
        QCOMPARE(f.list->cell(1, Col::ColValue), QStringLiteral("b"));
        QCOMPARE(f.list->rowTag(2).toString(), QStringLiteral("1"));
    }

    void editedResultKeepsNoResultAsData_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("word for no result") << "Undefined" << "";
        QTest::newRow("blanks") << "   " << "";
        QTest::newRow("a reason") << "Quota exceeded" << "Quota exceeded";
    }
    void editedResultKeepsNoResultAsData()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        f.editor->addRow(0, "0\t0\tv\t1\t0\tOld");
        f.list->edit(f.list->model()->index(0, Col::ColResult));
        // The cell editor takes the keyboard focus when opened, which is how the test finds it.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits because the typed text may reach the cell only after the event loop has run. The
        // old result "Old" must be gone even when nothing is stored.
        QTRY_COMPARE_WITH_TIMEOUT(f.list->cell(0, Col::ColResult), stored, 30000);
        QCOMPARE(f.edits, 1);
        QCOMPARE(f.editor->ruleLines().value(0), "/Rule\t0\t0\tv\t1\t0\t" + stored);
    }
};

QTEST_MAIN(TestRulesEditor)
#include "tst_ruleseditor.moc"
