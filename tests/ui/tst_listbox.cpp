/*
 * Drives a list box and its scroll bar through real Qt widgets and checks the data the list holds,
 * the callbacks it raises and the regions it paints. Interaction tests build a shown list, set
 * callbacks on it, send events to its viewport, header or editor, and compare what the callbacks
 * recorded with the list's state. Tests that measure painting let pending events run out, install
 * a region-gathering event filter, make one change, let events run again and compare the region; a
 * filter installed earlier would also count paints left over from the setup. Functions ending in
 * _data supply the rows that the test of the same name fetches.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "bouncelist/BounceListModel.h"
#include "mainwindow/BounceListView.h"
#include "ui/ListBox.h"
#include "ui/QuietScrollBar.h"

// QtTest runs the private slots in the order of their declaration, so a new test has to go into
// that section. The helper types and functions stay in the plain private section, where they are
// not taken for tests.
class TestListBox : public QObject {
    Q_OBJECT

private:
    // What a widget is asked to paint, gathered across paint events.
    struct PaintedRegion : QObject {
        // Grows with each paint event and is not cleared, so a check covers everything painted
        // since the filter was installed, not just the last step.
        QRegion region;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(e)->region();
            // False passes the event on, so the watched widget still paints as usual.
            return false;
        }
    };
    static void settle()
    {
        // The layout waits for a zero timer and the painting for a posted event.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Turns a region into text for a failure message, each rectangle as width x height + x + y:
    // one 16 wide and 20 high at (0, 3) reads 16x20+0+3.
    static QString describe(const QRegion &region)
    {
        QStringList rects;
        for (const QRect &r : region)
            rects << QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
        return QStringLiteral("painted: ") + rects.join(QStringLiteral(", "));
    }

    // A shown list of three columns (plain, editable, check box) and rows "a".."e".
    struct Fixture {
        QWidget window;
        ListBox *list;
        Fixture()
        {
            window.resize(400, 300);
            // The window is the parent and deletes the list, so the fixture needs no destructor.
            list = new ListBox(&window);
            list->setGeometry(0, 0, 400, 300);
            list->setColumnCount(3);
            list->setColumnWidths(QStringLiteral("100,*,40"));
            list->setColumnType(1, ListBox::TypeEditable);
            list->setColumnType(2, ListBox::TypeCheckBox);
            // Two texts go into three columns, so the check box cells start without text;
            // checkBoxTextAndColumnAlignment relies on this.
            for (const char *t : {"a", "b", "c", "d", "e"})
                list->addRow(QStringList{QString::fromLatin1(t), QStringLiteral("x")});
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // The point is in viewport coordinates, as visualRect gives them, so events using it must
        // be sent to list->viewport() and not to the list itself.
        QPoint cellCentre(int row, int column) const
        {
            return list->visualRect(list->model()->index(row, column)).center();
        }
    };

private slots:
    // Percentages are taken of the whole list and cut to whole pixels: 13% of 580 is 75.4 and
    // gives 75. The stars share what is left, also rounded down, so 283 gives 141 twice and one
    // pixel stays unused.
    void columnWidths_data()
    {
        QTest::addColumn<QString>("widths");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("expected");
        // 580 - (24+87+87+75+24) = 283 left for two shares.
        QTest::newRow("rules") << "24,15%,15%,*,13%,*,24" << 7 << 580 << QList<int>{24, 87, 87, 141, 75, 141, 24};
        // Zero widths take no space from the star: 580 - (90+203+81+52) leaves 154 for it.
        QTest::newRow("hidden columns") << "90,*,35%,14%,9%,0,0" << 7 << 580 << QList<int>{90, 154, 203, 81, 52, 0, 0};
        QTest::newRow("no widths: equal shares") << "" << 3 << 300 << QList<int>{100, 100, 100};
        // With nothing left over, the star gets 0 and not the negative remainder of -200.
        QTest::newRow("fixed wider than the list") << "500,*" << 2 << 300 << QList<int>{500, 0};
    }
    void columnWidths()
    {
        QFETCH(QString, widths);
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QList<int>, expected);
        QCOMPARE(ListBox::computeColumnWidths(widths, count, total), expected);
    }

    // Gives one row a tag, a cell tag, a picture, a check box type and a check mark, then checks
    // that they travel with the row's text and do not stay behind at its old position.
    void rowDataFollowsItsRowOnInsertMoveAndSort()
    {
        ListBox list;
        list.setColumnCount(2);
        list.addRow(QStringList{"b", "2"});
        list.addRow(QStringList{"c", "3"});
        // The row is inserted before the two existing ones, giving a, b, c; the properties set
        // below belong to "a".
        list.insertRow(0, "a");
        list.setCellTag(0, 1, 1);
        list.setRowTag(0, "first");
        QPixmap pic(8, 8);
        pic.fill(Qt::red);
        list.setRowPicture(0, pic);
        list.setCellType(0, 1, ListBox::TypeCheckBox);
        list.setCellCheck(0, 1, true);

        // The target is the index the row has after the move: a, b, c becomes b, c, a.
        list.moveRow(0, 2);
        QCOMPARE(list.cell(2, 0), QStringLiteral("a"));
        QCOMPARE(list.cell(0, 0), QStringLiteral("b"));
        QCOMPARE(list.rowTag(2).toString(), QStringLiteral("first"));
        QCOMPARE(list.cellTag(2, 1).toInt(), 1);
        QVERIFY(list.cellCheck(2, 1));
        QCOMPARE(list.cellType(2, 1), ListBox::TypeCheckBox);
        // "b" now stands where "a" was and must not have inherited its check box type.
        QCOMPARE(list.cellType(0, 1), ListBox::TypeNormal);
        QVERIFY(!list.rowPicture(2).isNull());

        // The first sort by a column is ascending, which brings "a" back to the top together with
        // its tag.
        list.setSortedColumn(0);
        list.sortRows();
        QCOMPARE(list.cell(0, 0), QStringLiteral("a"));
        QCOMPARE(list.rowTag(0).toString(), QStringLiteral("first"));
        // Row 1 is "b", which was given no picture.
        QVERIFY(list.rowPicture(1).isNull());

        // Out-of-range access is harmless.
        QCOMPARE(list.cell(9, 0), QString());
        list.setCell(-1, 0, "x");
        list.removeRow(7);
        QCOMPARE(list.rowCount(), 3);
    }

    void codeChangesRaiseNoEvents()
    {
        Fixture f;
        int actions = 0, changes = 0;
        // Counts cell actions, which stand for changes made by the user; setCellCheck and setCell
        // below must leave the count at 0.
        f.list->onCellAction = [&](ListBox *, int, int) { ++actions; };
        f.list->onChange = [&](ListBox *) { ++changes; };
        f.list->setCellCheck(1, 2, true);
        f.list->setCell(1, 1, "y");
        QCOMPARE(actions, 0);
        f.list->setListIndex(2);
        QCOMPARE(f.list->listIndex(), 2);
        QVERIFY(changes >= 1); // selection changes are the list's Change, from code or user alike
    }

    void userCheckToggleRaisesCellActionAndKeepsSelection()
    {
        Fixture f;
        // Two rows are selected beforehand, so a check box click that also changed the selection
        // would show up in the checks at the end.
        f.list->setRowSelected(1, true);
        f.list->setRowSelected(3, true);
        QList<QPair<int, int>> actions;
        f.list->onCellAction = [&](ListBox *l, int r, int c) {
            actions.append({r, c});
            QVERIFY(l->cellCheck(r, c)); // the new value is visible to the handler
        };
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.cellCentre(3, 2));
        QCOMPARE(actions, (QList<QPair<int, int>>{{3, 2}}));
        QVERIFY(f.list->cellCheck(3, 2));
        QVERIFY(f.list->isRowSelected(1));
        QVERIFY(f.list->isRowSelected(3));
        QCOMPARE(f.list->selectedRowCount(), 2);
    }

    // A press for which onMouseDown returns true belongs to the owner: the list neither selects
    // nor raises a cell click, but reports the release through onMouseUp. A press it declines is
    // handled by the list.
    void claimedPressSelectsNothingAndReportsRelease()
    {
        Fixture f;
        QList<QPoint> ups;
        int clicks = 0;
        f.list->onMouseDown = [](ListBox *, int x, int) { return x < 20; };
        f.list->onMouseUp = [&](ListBox *, int x, int y) { ups.append(QPoint(x, y)); };
        f.list->onCellClick = [&](ListBox *, int, int, int, int) { ++clicks; return false; };

        // x = 10 lies inside the claimed strip of x < 20, at the height of row 2; the centre of
        // the 100 pixel wide first column, clicked later, lies outside it.
        const QPoint zone(10, f.cellCentre(2, 0).y());
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, zone);
        QCOMPARE(f.list->listIndex(), -1);
        QCOMPARE(clicks, 0);
        QCOMPARE(ups, QList<QPoint>{zone});

        // Outside the zone the press goes to the list: cell click, then selection.
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.cellCentre(2, 0));
        QCOMPARE(clicks, 1);
        QCOMPARE(f.list->listIndex(), 2);
        // Still the one release from the claimed press: the second click was the list's own and is
        // not reported here.
        QCOMPARE(ups.size(), 1);
    }

    void cellClickGetsCellCoordinatesAndCanConsume()
    {
        Fixture f;
        QPoint seen;
        f.list->onCellClick = [&](ListBox *l, int r, int c, int x, int y) {
            seen = QPoint(x, y);
            return r == 4 && c == 1;
        };
        // The click lands 7 right of and 5 below the cell's corner, and the callback must see
        // exactly (7, 5), whatever the cell's place in the viewport. Returning true for this cell
        // consumes the click, so no row becomes selected.
        const QRect cell = f.list->visualRect(f.list->model()->index(4, 1));
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(7, 5));
        QCOMPARE(seen, QPoint(7, 5));
        QCOMPARE(f.list->listIndex(), -1);
    }

    void headerSortsOnlySortableColumnsThroughCompareRows()
    {
        Fixture f;
        // Sort column 1 by a number held in its tag, descending numbers first.
        for (int r = 0; r < 5; ++r)
            f.list->setCellTag(r, 1, (r * 3) % 5); // 0 3 1 4 2
        // Returning true means that result holds the order, negative when row a comes first; false
        // leaves the column to the list's own comparison. Tags 3 and 1 give 2, which puts the row
        // tagged 3 later in ascending order.
        f.list->onCompareRows = [](ListBox *l, int a, int b, int column, int &result) {
            if (column != 1)
                return false;
            result = l->cellTag(a, 1).toInt() - l->cellTag(b, 1).toInt();
            return true;
        };
        f.list->setColumnSortable(0, false);
        QHeaderView *header = f.list->horizontalHeader();
        const QPoint col0(header->sectionViewportPosition(0) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, col0);
        // The click on the column that may not be sorted leaves no sorted column and the rows as
        // they were.
        QCOMPARE(f.list->sortedColumn(), -1);
        QCOMPARE(f.list->cell(0, 0), QStringLiteral("a"));

        const QPoint col1(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, col1);
        QCOMPARE(f.list->sortedColumn(), 1);
        QStringList order;
        for (int r = 0; r < 5; ++r)
            order << f.list->cell(r, 0);
        // The tags of a to e are 0, 3, 1, 4, 2, so ascending order is a(0), c(1), e(2), b(3),
        // d(4).
        QCOMPARE(order, (QStringList{"a", "c", "e", "b", "d"}));
        // A second click on the same header turns the order round, and "d" with the highest tag,
        // 4, comes first.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, col1);
        QCOMPARE(f.list->cell(0, 0), QStringLiteral("d"));
    }

    // The dragged row ends at the index of the row it is dropped on. In the last case "b" is
    // dropped on row 4, the owner lowers the target to limit - 1 = 3, and "e" keeps its place at
    // the end: acdbe.
    void dragReordersRowsAndTheOwnerCanRedirect_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("dropOn");
        QTest::addColumn<int>("limit"); // the owner keeps rows above this index
        QTest::addColumn<QString>("expected");
        QTest::newRow("down") << 0 << 2 << 5 << "bcade";
        QTest::newRow("up") << 3 << 1 << 5 << "adbce";
        QTest::newRow("onto the fixed last row") << 1 << 4 << 4 << "acdbe";
    }
    void dragReordersRowsAndTheOwnerCanRedirect()
    {
        QFETCH(int, from);
        QFETCH(int, dropOn);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        Fixture f;
        f.list->setAllowRowReordering(true);
        QList<QPair<int, int>> moved;
        // The target is passed by reference, so the owner can change it. Returning false lets the
        // list carry out the move itself, to the changed target.
        f.list->onDragReorderRows = [limit](ListBox *, int, int &to) {
            if (to >= limit)
                to = limit - 1;
            return false;
        };
        f.list->onRowsReordered = [&](ListBox *, int a, int b) { moved.append({a, b}); };
        QWidget *vp = f.list->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, f.cellCentre(from, 0));
        // A move event has no button of its own; the held left button goes into the buttons
        // argument, which is what makes this a drag rather than a plain hover.
        QMouseEvent move(QEvent::MouseMove, f.cellCentre(dropOn, 0), vp->mapToGlobal(f.cellCentre(dropOn, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, f.cellCentre(dropOn, 0));
        QString order;
        for (int r = 0; r < 5; ++r)
            order += f.list->cell(r, 0);
        QCOMPARE(order, expected);
        // One drag is reported once, even when the owner redirected it.
        QCOMPARE(moved.size(), 1);
    }

    void editingInPlaceReportsFocusTypingKeysAndCommit()
    {
        Fixture f;
        QStringList events;
        f.list->onCellGotFocus = [&](ListBox *, int r, int c) { events << QStringLiteral("focus %1,%2").arg(r).arg(c); };
        f.list->onCellTextChange = [&](ListBox *, int, int) { events << "typed"; };
        // Returning true swallows the key: the "<" typed below does not reach the editor and
        // counts as no text change.
        f.list->onCellKeyDown = [&](ListBox *, int, int, const QString &key) { return key == "<"; };
        f.list->onCellAction = [&](ListBox *l, int r, int c) { events << "commit " + l->cell(r, c); };
        f.list->edit(f.list->model()->index(1, 1));
        // The editor is found through the keyboard focus, so starting the edit has to give it the
        // focus.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // Selecting the old text "x" lets the first typed character replace it.
        editor->selectAll();
        QTest::keyClicks(editor, "v<w");
        QCOMPARE(editor->text(), QStringLiteral("vw"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The commit may need the event loop, so the cell is polled until it holds the text
        // instead of being read at once.
        QTRY_COMPARE_WITH_TIMEOUT(f.list->cell(1, 1), QStringLiteral("vw"), 30000);
        QCOMPARE(events.first(), QStringLiteral("focus 1,1"));
        QCOMPARE(events.last(), QStringLiteral("commit vw"));
        // One change for "v" and one for "w"; the swallowed key added none.
        QCOMPARE(events.count("typed"), 2);
    }

    void hitTestingAndScrolling()
    {
        Fixture f;
        // With 45 rows the list is taller than its viewport, so there is room to scroll row 10 to
        // the top.
        for (int i = 0; i < 40; ++i)
            f.list->addRow(QString::number(i));
        QCOMPARE(f.list->rowFromPoint(5, f.cellCentre(3, 0).y()), 3);
        // A point below the last row belongs to no row and gives -1.
        QCOMPARE(f.list->rowFromPoint(5, 10000), -1);
        f.list->setTopVisibleRow(10);
        QCOMPARE(f.list->topVisibleRow(), 10);
        QCOMPARE(f.list->rowFromPoint(5, 2), 10);
    }

    // Rows added at the end, a few at a time, with or without the last one selected (which scrolls the
    // list to it): what the screen shows after each addition is what a repaint of the whole list shows.
    void rowsAddedAtTheEndShowAsAWholeRepaint_data()
    {
        QTest::addColumn<int>("perStep");
        QTest::addColumn<bool>("selectLast");
        QTest::newRow("one a time, last selected") << 1 << true;
        QTest::newRow("three a time, last selected") << 3 << true;
        QTest::newRow("twenty a time, last selected") << 20 << true;
        QTest::newRow("one a time, list left at the top") << 1 << false;
    }
    void rowsAddedAtTheEndShowAsAWholeRepaint()
    {
        QFETCH(int, perStep);
        QFETCH(bool, selectLast);
        Fixture f;
        // Reads the window back from the screen, so the picture is what partial updates and
        // scrolling really left there, not a fresh rendering of the widget.
        const auto shown = [&f] {
            // The layout waits for a zero timer and the painting for a posted event.
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
            return f.window.screen()->grabWindow(f.window.winId()).toImage();
        };
        for (int step = 0; step < 30; ++step) {
            for (int i = 0; i < perStep; ++i)
                f.list->addRow(QStringList{QStringLiteral("row %1").arg(f.list->rowCount()), QStringLiteral("x")});
            if (selectLast)
                f.list->setListIndex(f.list->rowCount() - 1);
            const QImage painted = shown();
            // Marks the whole viewport for painting, so the second picture is a full repaint. A
            // difference from the first means that the addition left stale pixels behind.
            f.list->viewport()->update();
            QVERIFY2(shown() == painted, qPrintable(QStringLiteral("after step %1").arg(step)));
        }
        // Selecting the last row must have scrolled the list, while without a selection it must
        // still stand at its first row.
        QCOMPARE(f.list->topVisibleRow() > 0, selectLast);
    }

    // The bounce list of a session: addresses it lists again raise the counts of rows the list shows.
    // Only those rows are painted, and only with the window's update, however far apart they lie.
    void raisedCountsPaintTheirRowsAtTheWindowsUpdate_data()
    {
        QTest::addColumn<QList<int>>("raised"); // in listing order; the selected row comes last
        QTest::addColumn<bool>("sortedByCount");
        QTest::newRow("first and last") << QList<int>{0, 39} << false;
        QTest::newRow("a run and a row") << QList<int>{8, 7, 9, 8, 39} << false;
        QTest::newRow("first and last, sorted by count") << QList<int>{0, 39} << true;
    }
    void raisedCountsPaintTheirRowsAtTheWindowsUpdate()
    {
        QFETCH(QList<int>, raised);
        QFETCH(bool, sortedByCount);
        QWidget window;
        auto *list = new ListBox(&window);
        // Forty rows, all shown.
        list->setDefaultRowHeight(6);
        window.resize(500, 300);
        list->setGeometry(0, 0, 500, 300);
        // Locals are destroyed in reverse order: the view goes before the model it points to, and
        // the window with its list goes last.
        BounceListModel model;
        BounceListView view(list, &model, {});
        list->setColumnWidths(QStringLiteral("90,*,35%,14%,9%,0,0,0,0,0,0,0,0,0,0,0"));
        QList<BounceListModel::Listing> rows;
        // 7 and 40 share no factor, so the counts are the numbers 1 to 40, once each, and sorting
        // by count gives an order without ties: row 0 has 1, row 8 has 17.
        for (int i = 0; i < 40; ++i)
            rows.append({QStringLiteral("member%1@example.org").arg(i), QStringLiteral("Hard\tNo such user"),
                         QDateTime(QDate(2026, 3, 14), QTime(9, 0)), (i * 7) % 40 + 1, false});
        model.Bounce_AddToList(rows);
        if (sortedByCount) {
            list->setSortedColumn(BounceListModel::CountColumn);
            list->sortRows();
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The test needs the last row fully in view, as a row outside the viewport would not be
        // painted.
        QCOMPARE(list->rowViewportPosition(39) + list->rowHeight(39) <= list->viewport()->height(), true);
        list->setListIndex(39);
        // From here on, changes to the model wait for showListed() before they reach the screen.
        view.holdNewRows(true);

        PaintedRegion painted;
        // Lets the paints for showing the window and selecting row 39 finish before the filter
        // starts to gather.
        settle();
        list->viewport()->installEventFilter(&painted);

        QList<BounceListModel::Listing> batch;
        // The rows, and what may be painted: Qt paints a changed span down to the next row's first line.
        QRegion rowsRaised, mayPaint;
        // The addresses are read from the model by row, so the batch hits the intended rows in the
        // sorted case too.
        for (int r : raised) {
            batch.append({model.row(r).address, QStringLiteral("Hard\tNo such user"),
                          QDateTime(QDate(2026, 3, 15), QTime(9, 0)), -1, false});
            const QRect row(0, list->rowViewportPosition(r), list->viewport()->width(), list->rowHeight(r));
            rowsRaised += row;
            mayPaint += row.adjusted(0, 0, 0, 1);
        }
        const qint64 before = model.row(raised.first()).count;
        model.Bounce_AddToList(batch, BounceListModel::DailyLog::Skip);
        // Each repeated listing adds one to the count. In the second case row 8 is listed twice,
        // so its count goes from 17 to 19. Reading the same row index again also requires that the
        // row has not moved meanwhile.
        QCOMPARE(model.row(raised.first()).count, before + raised.count(raised.first()));
        settle();
        // The counts are already raised in the model, yet nothing may have been painted so far.
        QCOMPARE(painted.region, QRegion());

        view.showListed(); // the window's update
        settle();
        // The two checks work as a pair: the first fails if part of a raised row was left
        // unpainted, the second if anything beyond the permitted lines was painted, such as the
        // rows between two distant ones.
        QVERIFY2((rowsRaised - painted.region).isEmpty(), qPrintable(describe(painted.region)));
        QVERIFY2((painted.region - mayPaint).isEmpty(), qPrintable(describe(painted.region)));
        QCOMPARE(list->listIndex(), 39);
    }

    // Another row selected paints the two rows, and nothing of the header, which shows no selection.
    void selectionPaintsItsRowsNotTheHeader()
    {
        Fixture f;
        f.list->setListIndex(1);
        settle();
        // Separate filters for the rows and the header, so that a header repaint cannot hide among
        // the rows' regions.
        PaintedRegion rows, header;
        f.list->viewport()->installEventFilter(&rows);
        f.list->horizontalHeader()->viewport()->installEventFilter(&header);
        f.list->setListIndex(3);
        settle();
        QCOMPARE(header.region, QRegion());
        const QRect row1 = f.list->visualRect(f.list->model()->index(1, 0));
        const QRect row3 = f.list->visualRect(f.list->model()->index(3, 0));
        QVERIFY(rows.region.intersects(row1) && rows.region.intersects(row3));
    }

    // The list's scroll bar is painted again only where its slider moved, and not at all for a range
    // and value that leave the slider where it was.
    void scrollBarPaintsOnlyWhatMoved()
    {
        QWidget window;
        window.resize(200, 400);
        auto *bar = new QuietScrollBar(Qt::Vertical, &window);
        bar->setGeometry(0, 0, 16, 400);
        bar->setRange(0, 10000);
        bar->setPageStep(10);
        bar->setValue(5000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        PaintedRegion painted;
        bar->installEventFilter(&painted);

        // A list that grows by one row a message, kept at the same place: under a pixel each time.
        for (int i = 1; i <= 3; ++i) {
            bar->setRange(0, 10000 + i);
            settle();
        }
        QCOMPARE(painted.region, QRegion());

        // A log that gains lines and loses as many, scrolled to its end, while held.
        bar->hold();
        bar->setRange(0, 12000);
        bar->setValue(12000);
        bar->setRange(0, 10003);
        bar->setValue(5000);
        bar->release();
        settle();
        QCOMPARE(painted.region, QRegion());

        // A jump to the other end paints the slider's two places and the arrows, not the groove.
        bar->setValue(0);
        settle();
        int rows = 0;
        for (const QRect &r : painted.region)
            rows += r.height();
        // The rectangles of a region do not overlap, so their heights add up to the lines painted:
        // some, but far fewer than the bar's 400.
        QVERIFY2(rows > 0 && rows < 100, qPrintable(describe(painted.region)));
        QVERIFY(painted.region.contains(QPoint(8, 20)));
        QVERIFY(!painted.region.contains(QPoint(8, 100)));
    }

    // A check box with a text draws the text beside it (through CellTextPaint), aligned as its column;
    // a check box without text draws no text.
    void checkBoxTextAndColumnAlignment()
    {
        Fixture f;
        f.list->setCell(1, 2, QStringLiteral("Hard"));
        f.list->setColumnAlignment(0, Qt::AlignRight);
        QCOMPARE(f.list->columnAlignment(0), Qt::AlignRight);
        QCOMPARE(f.list->columnAlignment(1), Qt::AlignLeft);
        QList<QPair<int, int>> asked;
        // Called for cell texts about to be drawn; returning false leaves the drawing to the list.
        // Just column 2 is recorded, where row 1 alone was given a text, so one entry is expected.
        f.list->onCellTextPaint = [&](ListBox *, QPainter &, int row, int column, const QRect &) {
            if (column == 2)
                asked.append({row, column});
            return false;
        };
        QImage image(f.list->viewport()->size(), QImage::Format_ARGB32);
        f.list->viewport()->render(&image);
        QCOMPARE(asked, (QList<QPair<int, int>>{{1, 2}}));

        // Right-aligned texts end near the right edge of their cell.
        f.list->onCellTextPaint = nullptr;
        f.list->setCell(0, 0, QStringLiteral("W"));
        // The image still holds the earlier rendering, and dark pixels left from it would spoil
        // the search below.
        image.fill(Qt::white);
        f.list->viewport()->render(&image);
        const QRect cell = f.list->visualRect(f.list->model()->index(0, 0));
        // Scans the cell column by column from the left, so the last dark pixel found is the
        // rightmost. A left-aligned "W" would end in the left half of the 100 pixel wide cell.
        int rightmost = -1;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 100)
                    rightmost = x;
        QVERIFY2(rightmost > cell.left() + cell.width() / 2, qPrintable(QString::number(rightmost)));
    }

    void contextMenuPassesThroughTheRunner()
    {
        Fixture f;
        QString chosen;
        f.list->onConstructContextualMenu = [](ListBox *, QMenu *menu, int, int) {
            menu->addAction("One");
            menu->addAction("Two");
            return true;
        };
        f.list->onContextualMenuAction = [&](ListBox *, QAction *a) {
            chosen = a->text();
            return true;
        };
        // The runner stands in for showing the menu, which would block until the user chose. It
        // returns the second action, or null if the menu had fewer than two.
        ListBox::setMenuRunner([](QMenu &menu, const QPoint &) { return menu.actions().value(1); });
        QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 10), f.list->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(f.list->viewport(), &ev);
        // The runner is set on the class and not on one list, so it is reset here to keep it from
        // affecting lists in other tests.
        ListBox::setMenuRunner({});
        QCOMPARE(chosen, QStringLiteral("Two"));
    }
};

// Supplies main() with a QApplication, which widgets need. The class is declared in a .cpp file,
// so its moc output has to be included after it.
QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
