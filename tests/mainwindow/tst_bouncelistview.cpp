/*
 * Runs a bounce list view against a real model and a real list widget, and checks what the list
 * shows, what the model holds and what the view reports to its window. Each test builds its own
 * Fixture, which stands in for that window: the view's callbacks write into plain fields, and the
 * list's events are passed back into the view. Tests then act as a user would, through the list's
 * model, its selection, sent key and drag events, or the view's handlers. The view selects newly
 * listed rows only once the event loop runs, so tests either wait for that selection or reset
 * state after it. Painting is checked through a paint device that records text instead of drawing
 * it.
 */
#include "base/Clock.h"
#include "base/FileTypes.h"
#include "bouncelist/BounceListModel.h"
#include "mainwindow/BounceListView.h"
#include "ui/ListBox.h"
#include "ui/ListBoxModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSemaphore>
#include <QElapsedTimer>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>
#include "base/FileLook.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"

// Lets QTest store the modifiers in its data tables, so that addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {
// The clock is fixed at this moment, and the dates in the tests are chosen relative to it. Moving
// it changes which rows count as today, yesterday or this month.
const QDateTime kNow(QDate(2026, 3, 20), QTime(12, 0));

// A paint device that keeps the texts drawn on it, with their pen colour.
class TextRecorder : public QPaintDevice {
public:
    // Claims every paint feature, so QPainter hands the work straight to this engine rather than
    // emulating parts of it. Text then arrives in drawTextItem as strings, not as paths or pixels.
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            // A state value is meaningful only when its dirty flag is set, so the last pen colour
            // is kept until a new one is announced.
            if (state.state() & DirtyPen)
                pen = state.pen().color();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // The three lists grow together: entry i of each belongs to the same drawn text. The
            // point given is the text's origin on its baseline, so its y is the baseline and not
            // the top of the text.
            texts << item.text();
            baselines << p.y();
            pens << pen;
        }
        Type type() const override { return User; }
        QColor pen;
        QStringList texts;
        QList<qreal> baselines;
        QList<QColor> pens;
    };
    QPaintEngine *paintEngine() const override { return &m_engine; }
    Engine &engine() const { return m_engine; }

protected:
    // QPainter asks these values when it begins and when it scales fonts. They agree with each
    // other: 400 pixels at 96 dots per inch are about 106 mm, and 20 pixels are about 5 mm.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 400;
        case PdmHeight: return 20;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this ratio as a fixed-point number, so a ratio of 1 is reported as the scale
        // factor itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmWidthMM: return 106;
        case PdmHeightMM: return 5;
        default: return 0;
        }
    }

private:
    // Mutable because paintEngine() is const in QPaintDevice yet must return an engine that can be
    // changed.
    mutable Engine m_engine;
};

// The order of members matters. The view points at the list and the model, so both are declared
// before it and destroyed after it, and the checkers declared last go first. The callbacks capture
// this, so a Fixture has to stay where it was built.
struct Fixture {
    BounceListModel model;
    ListBox list;
    std::unique_ptr<BounceListView> view;
    int changes = 0;
    bool exportEnabled = false;
    bool deleteEnabled = false;
    // The answer the remove question will give; questions counts how often it was asked.
    bool confirm = true;
    int questions = 0;
    QStringList statuses;
    QList<QByteArray> messages;
    QList<QStringList> drops;
    // The modifier keys the view sees as held down. A test sets them here instead of pressing
    // keys.
    Qt::KeyboardModifiers keys;
    // Runs while the remove question is open.
    std::function<void()> whileAsked;
    // Watches the model from before its first row is added and turns any breach of the item model
    // contract, such as a wrong insertion signal, into a test failure.
    QAbstractItemModelTester modelChecker{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    std::unique_ptr<QAbstractItemModelTester> shownChecker;

    Fixture()
    {
        list.setColumnCount(16);
        list.resize(600, 300);
        list.show();
        BounceListView::Window w;
        w.documentChanged = [this] { ++changes; };
        w.setExportEnabled = [this](bool on) { exportEnabled = on; };
        w.setDeleteEnabled = [this](bool on) { deleteEnabled = on; };
        w.status = [this](const QString &text) { statuses << text; };
        w.confirmRemove = [this] {
            ++questions;
            // Called before the answer is returned, so whatever it does happens while
            // BB_Delete_Action is still waiting on the question.
            if (whileAsked)
                whileAsked();
            return confirm;
        };
        w.dredgeText = [this](const QByteArray &m) { messages << m; };
        w.dredgePaths = [this](const QStringList &p) { drops << p; };
        // Plain fills let a test tell the icons apart by one pixel: red for IconStop, yellow for
        // any other name.
        w.picture = [](const QString &name) {
            QPixmap p(16, 16);
            p.fill(name == QLatin1String("IconStop") ? Qt::red : Qt::yellow);
            return p;
        };
        view = std::make_unique<BounceListView>(&list, &model, w);
        // Made after the view, so that it watches the model the list shows once the view is in
        // place. That is a different contract to check from the one on the bounce model itself.
        shownChecker = std::make_unique<QAbstractItemModelTester>(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Replaces the view's source of modifier keys, so the real keyboard has no say in the
        // results.
        view->modifiers = [this] { return keys; };
        view->LB_BounceList_Open();
        // The window binds these events to the view; here the test does.
        list.onCompareRows = [this](ListBox *, int a, int b, int c, int &r) { return view->LB_BounceList_CompareRows(a, b, c, r); };
        list.onChange = [this](ListBox *) { view->LB_BounceList_Change(); };
        list.onCellAction = [this](ListBox *, int r, int c) { view->LB_BounceList_CellAction(r, c); };
    }
    // The status is the kind and the reason, parted by a tab. A count of -1 for an address already
    // listed adds one to its count, as when ann goes from 9 to 10 in setUpAndRows.
    void add(const char *address, const char *status, qint64 count, bool marked, const QDateTime &date = kNow)
    {
        model.Bounce_AddToList(QString::fromLatin1(address), QString::fromLatin1(status), date, count, marked,
                               BounceListModel::DailyLog::Skip);
    }
    // Three rows: alpha (Hard, 10, marked), gamma (Soft, 9), beta (Hard, 2, marked).
    void addThree()
    {
        // The values are picked to separate the sort orders. Counts 10, 9 and 2 sort differently
        // as numbers and as text, and alpha and gamma share a day, so only the time of day parts
        // them.
        add("zed@alpha.com", "Hard\tBad address", 10, true, QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        add("ann@gamma.org", "Soft\tMailbox full", 9, false, QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
        add("bob@beta.net", "Hard\tNo such user", 2, true, QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    }
    // Reads the list and not the model, so the result is in the order the user sees.
    QStringList addresses() const
    {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.cell(r, 1);
        return out;
    }
    // Returns the marks as the list shows them, and warns when the model's row of the same number
    // differs. This relies on both keeping their rows in the same order.
    QList<bool> marks() const
    {
        QList<bool> out;
        for (int r = 0; r < list.rowCount(); ++r) {
            out << list.cellCheck(r, 0);
            if (model.row(r).marked != list.cellCheck(r, 0))
                qWarning("model and list disagree on the mark of row %d", r);
        }
        return out;
    }
    void select(const QList<int> &rows)
    {
        // Clears the selection first, since setRowSelected only adds to it. Tests that count
        // document changes zero the counter after calling this.
        list.setListIndex(-1);
        for (int r : rows)
            list.setRowSelected(r, true);
    }
    // Writes the opposite check state through the list's model, which is how an item delegate
    // passes on a click on a check box.
    void userToggles(int row)
    {
        const QModelIndex cell = list.model()->index(row, 0);
        list.model()->setData(cell, list.cellCheck(row, 0) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

// Drops the data on the list as the platform does: the drag enters, then the drop follows.
bool dropOn(ListBox &list, QMimeData *data)
{
    // A refused enter ends here with false and no drop is sent, because a platform delivers no
    // drop to a target that declined the drag. The data stays the caller's.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
    return drop.isAccepted();
}
} // namespace

class TstBounceListView : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. The clock stays fixed from then on, so no test depends on
    // the day it is run.
    void initTestCase()
    {
        gFileTypes::_Initialize();
        Clock::setFixed(kNow);
    }

    void setUpAndRows()
    {
        Fixture f;
        QCOMPARE((QStringList{f.list.heading(0), f.list.heading(1), f.list.heading(2), f.list.heading(3), f.list.heading(4)}),
                 (QStringList{"Type", "E-mail Address", "Bounce Reason", "Date", "Count"}));
        QCOMPARE(f.list.columnType(0), ListBox::TypeCheckBox);
        QCOMPARE(f.list.columnAlignment(4), Qt::AlignRight);
        QVERIFY(f.list.viewport()->acceptDrops());
        f.addThree();
        // The same address again, now with another kind and reason. It must update row 1 in place:
        // the kind turns from Soft to Hard, the count goes from 9 to 10, the date becomes kNow,
        // and the row count stays at 3.
        f.add("ann@gamma.org", "Hard\tGone", -1, false);
        QCOMPARE(f.list.rowCount(), 3);
        QCOMPARE((QStringList{f.list.cell(1, 0), f.list.cell(1, 1), f.list.cell(1, 2), f.list.cell(1, 4)}),
                 (QStringList{"Hard", "ann@gamma.org", "Gone", "10"}));
        QCOMPARE(f.list.cellTag(1, 3).toString(), QStringLiteral("2026-03-20 12:00:00"));
        QCOMPARE(f.list.rowPicture(1).toImage().pixelColor(0, 0), QColor(Qt::red));
        // The list shows the model's rows; it keeps no copy of its own.
        QCOMPARE(f.list.listModel()->rowCount(), 0);
        QVERIFY(f.exportEnabled);
        // The last listed row is selected when the event loop comes round.
        QCOMPARE(f.list.listIndex(), -1);
        // Row 1 and not row 2: ann was reported last, although bob's row stands below it.
        QTRY_COMPARE_WITH_TIMEOUT(f.list.listIndex(), 1, 30000);
    }

    // Rows held back while a session lists them reach the view as one insertion with one selection of
    // the last listed row, and a shown row counted again is announced then; a removal or a sort
    // meanwhile shows them first, so the view's rows stay the model's. The user's own edits are shown
    // at once.
    void heldRowsComeAsOneInsertion_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("first"); // the view's first rows afterwards
        QTest::newRow("the window's update") << "show" << QStringList{"zed@alpha.com", "ann@gamma.org"};
        QTest::newRow("the session's end") << "end" << QStringList{"zed@alpha.com", "ann@gamma.org"};
        // Removing zed leaves ann and bob at the top. Sorting puts them there too, because the
        // held u… addresses and zed all come after bob.
        QTest::newRow("a removal") << "remove" << QStringList{"ann@gamma.org", "bob@beta.net"};
        QTest::newRow("a sort by address") << "sort" << QStringList{"ann@gamma.org", "bob@beta.net"};
    }
    void heldRowsComeAsOneInsertion()
    {
        QFETCH(QString, then);
        QFETCH(QStringList, first);
        Fixture f;
        f.addThree();
        // The selection caused by addThree has to land before the spies are attached, or it would
        // be counted as one made by the held rows.
        QTRY_COMPARE_WITH_TIMEOUT(f.list.listIndex(), 2, 30000);
        QSignalSpy inserted(f.list.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy selected(f.list.selectionModel(), &QItemSelectionModel::currentChanged);
        // The rows the view is told changed, with the address each shows when told.
        QStringList changed;
        // Notes the address at the moment of the signal. That shows whether a change was announced
        // while the row still stood in its old place.
        QObject::connect(f.list.model(), &QAbstractItemModel::dataChanged, f.list.model(),
                         [&](const QModelIndex &from, const QModelIndex &to) {
                             for (int r = from.row(); r <= to.row(); ++r)
                                 changed << QStringLiteral("%1 %2").arg(r).arg(f.list.cell(r, 1));
                         });
        f.view->holdNewRows(true);
        // A tick by the user is announced at once even while rows are held; only rows listed by
        // the session wait.
        f.userToggles(2);
        QCOMPARE(changed, QStringList{"2 bob@beta.net"});
        changed.clear();
        for (int i = 0; i < 50; ++i)
            f.add(qPrintable(QStringLiteral("u%1@held.org").arg(i)), "Hard\tGone", 1, false);
        f.add("zed@alpha.com", "Hard\tBad address", -1, false); // a shown row counted again
        // Gives any queued selection or update the chance to run, so the zero counts below mean
        // held back and not merely pending.
        QCoreApplication::processEvents();
        QCOMPARE(f.list.rowCount(), 3);
        // The cell already reads 10 + 1 = 11, since the list reads the model directly. Only the
        // signal telling the view to repaint is held back.
        QCOMPARE(f.list.cell(0, 4), QStringLiteral("11"));
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(selected.size(), 0);
        QCOMPARE(changed, QStringList());

        if (then == QLatin1String("show")) {
            f.view->showListed();
        } else if (then == QLatin1String("end")) {
            f.view->holdNewRows(false);
        } else if (then == QLatin1String("remove")) {
            f.model.Bounce_Remove({QStringLiteral("zed@alpha.com")});
        } else {
            f.list.setSortedColumn(1);
            f.list.sortRows();
        }
        QCOMPARE(inserted.size(), 1);
        // Row 0 still showed zed when the change was announced. For the removal and the sort this
        // proves that the held news went out before any row moved.
        QCOMPARE(changed, QStringList{"0 zed@alpha.com"});
        QCOMPARE(f.list.rowCount(), f.model.rowCount());
        QCOMPARE(f.addresses().mid(0, 2), first);
        for (int r = 0; r < f.model.rowCount(); ++r)
            QCOMPARE(f.list.cell(r, 1), f.model.row(r).address);
        if (then == QLatin1String("show") || then == QLatin1String("end")) {
            QCOMPARE(selected.size(), 1);
            QCOMPARE(f.list.listIndex(), 0); // zed, listed last
        }
        // Holding over, a row is shown as it is listed.
        f.view->holdNewRows(false);
        // Exactly one more insertion is expected, for this single row, which brings the total to
        // 2.
        f.add("new@after.org", "Hard\tGone", 1, false);
        QCOMPARE(f.list.rowCount(), f.model.rowCount());
        QCOMPARE(inserted.size(), 2);
    }

    // Each order, at once and, as a long list is sorted, aside; the list shows the rows sorted only once
    // the order is applied.
    void sortOrders_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("aside");
        // By domain: alpha, beta, gamma. By whole address the same three rows run ann, bob, zed,
        // so the two orders cannot be confused.
        const QStringList byDomain{"zed@alpha.com", "bob@beta.net", "ann@gamma.org"};
        QTest::newRow("address") << 1 << Qt::KeyboardModifiers() << QStringList{"ann@gamma.org", "bob@beta.net", "zed@alpha.com"} << false;
        QTest::newRow("address, Alt: domain") << 1 << Qt::KeyboardModifiers(Qt::AltModifier) << byDomain << false;
        QTest::newRow("address, Control: domain") << 1 << Qt::KeyboardModifiers(Qt::ControlModifier) << byDomain << false;
        QTest::newRow("address, Shift: whole address") << 1 << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                       << QStringList{"ann@gamma.org", "bob@beta.net", "zed@alpha.com"} << false;
        QTest::newRow("count: 2, 9, 10") << 4 << Qt::KeyboardModifiers() << QStringList{"bob@beta.net", "ann@gamma.org", "zed@alpha.com"} << false;
        // bob is from the 10th. ann and zed are both from the 14th, at 9:00 and 10:00, so
        // comparing days alone would not settle their order.
        QTest::newRow("date and time") << 3 << Qt::KeyboardModifiers() << QStringList{"bob@beta.net", "ann@gamma.org", "zed@alpha.com"} << false;
        // zed and bob are both marked and so compare equal; they keep the order in which they were
        // listed. The kind text row below relies on the same rule, as both are Hard.
        QTest::newRow("mark, Alt: unmarked first") << 0 << Qt::KeyboardModifiers(Qt::AltModifier)
                                                   << QStringList{"ann@gamma.org", "zed@alpha.com", "bob@beta.net"} << false;
        QTest::newRow("kind text") << 0 << Qt::KeyboardModifiers() << QStringList{"zed@alpha.com", "bob@beta.net", "ann@gamma.org"} << false;
        QTest::newRow("address, aside") << 1 << Qt::KeyboardModifiers() << QStringList{"ann@gamma.org", "bob@beta.net", "zed@alpha.com"} << true;
        QTest::newRow("address, Alt: domain, aside") << 1 << Qt::KeyboardModifiers(Qt::AltModifier) << byDomain << true;
        QTest::newRow("date and time, aside") << 3 << Qt::KeyboardModifiers() << QStringList{"bob@beta.net", "ann@gamma.org", "zed@alpha.com"} << true;
    }
    void sortOrders()
    {
        QFETCH(int, column);
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(QStringList, expected);
        QFETCH(bool, aside);
        Fixture f;
        f.addThree();
        f.keys = keys;
        // The row count up to which a sort is done at once. With 0 even three rows are sorted
        // aside; with 20000 they are sorted before sortRows returns.
        f.model.setSortedAtOnce(aside ? 0 : 20000);
        const QStringList listed = f.addresses();
        f.list.setSortedColumn(column);
        f.list.sortRows();
        QCOMPARE(f.model.isSorting(), aside);
        if (aside) {
            // While the sort runs aside, the list must still show the old order.
            QCOMPARE(f.addresses(), listed);
            QTRY_VERIFY_WITH_TIMEOUT(!f.model.isSorting(), 30000);
        }
        QCOMPARE(f.addresses(), expected);
        // The model follows the list, so a later bounce lands on the row the user sees.
        for (int r = 0; r < f.list.rowCount(); ++r)
            QCOMPARE(f.model.row(r).address, expected.at(r));
        // Another report of bob must find the row at its new place: its count goes from 2 to 3
        // there, and the selection follows to that row.
        f.add("bob@beta.net", "Hard\tNo such user", -1, false);
        const int bob = int(expected.indexOf("bob@beta.net"));
        QCOMPARE(f.list.cell(bob, 4), QStringLiteral("3"));
        QTRY_COMPARE_WITH_TIMEOUT(f.list.listIndex(), bob, 30000);
    }

    // Type-to-select looks in the column of the current cell, in any case, from the current row on,
    // among the rows shown; a key whose text is a control character looks for nothing.
    void typeToSelect_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("controlSpace");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        // Formatted with the default locale, so the typed text follows the short date form of the
        // machine. Only bob's date is the 10th; the other two are the 14th.
        const QString day = QLocale().toString(QDate(2026, 3, 10), QLocale::ShortFormat);
        QTest::newRow("address") << 1 << false << false << "bo" << 2;
        QTest::newRow("address, other case") << 1 << false << false << "BOB@" << 2;
        QTest::newRow("address no row begins with") << 1 << false << false << "x" << 0;
        QTest::newRow("kind") << 0 << false << false << "s" << 1;
        QTest::newRow("reason") << 2 << false << false << "mailbox" << 1;
        QTest::newRow("date") << 3 << false << false << day << 2;
        QTest::newRow("count") << 4 << false << false << "2" << 2;
        // The count 10 contains a 0 but does not begin with one, so nothing matches and the
        // current row stays at 0.
        QTest::newRow("count, a start of its digits only") << 4 << false << false << "0" << 0;
        QTest::newRow("Ctrl+Space as X sends it, then a letter") << 1 << true << false << "b" << 2;
        // quinn would be row 3, but it is not shown yet, so the search must not find it and stays
        // on row 0.
        QTest::newRow("a row held back") << 1 << false << true << "q" << 0;
    }
    void typeToSelect()
    {
        QFETCH(int, column);
        QFETCH(bool, controlSpace);
        QFETCH(bool, held);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        const int interval = QApplication::keyboardInputInterval();
        // Keys typed within this interval form one search text. Ten minutes keeps a slow run from
        // splitting "mailbox" into several searches. The setting belongs to the whole application,
        // so the guard puts it back even when a check fails.
        QApplication::setKeyboardInputInterval(600000);
        const auto restore = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
        Fixture f;
        f.addThree();
        if (held) {
            f.view->holdNewRows(true);
            f.add("quinn@delta.com", "Hard\tNo such user", 1, false);
        }
        // Sets both the starting row and the column to be searched.
        f.list.setCurrentIndex(f.list.model()->index(0, column));
        if (controlSpace) {
            // The text of this key is a single NUL character. If it joined the search text, the
            // "b" that follows would be looked for behind a NUL and would match no address.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, QString(QChar(0)));
            QApplication::sendEvent(&f.list, &press);
            QCOMPARE(f.list.currentIndex().row(), 0);
        }
        for (QChar c : typed) {
            // The key code is 0, so only the text of the event can drive the search.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&f.list, &press);
        }
        QCOMPARE(f.list.currentIndex().row(), expected);
        QCOMPARE(f.list.currentIndex().column(), column);
    }

    void selectMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<QList<bool>>("expected"); // zed (Hard 10, marked), ann (Soft 9), bob (Hard 2, marked)
        const Qt::KeyboardModifiers none;
        QTest::newRow("All") << "All" << none << QList<bool>{true, true, true};
        QTest::newRow("None with Shift") << "None" << Qt::KeyboardModifiers(Qt::ShiftModifier) << QList<bool>{false, false, false};
        QTest::newRow(">= 5") << "Bounces >= 5" << none << QList<bool>{true, true, false};
        // ann's 9 is below 10 and stays unmarked, while bob keeps his mark despite a count of 2.
        // In the row above, without Shift, bob loses his mark because the choice replaces the old
        // marks.
        QTest::newRow(">= 10 with Shift keeps others") << "Bounces >= 10" << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                       << QList<bool>{true, false, true};
        QTest::newRow("Soft") << "Soft Bounces" << none << QList<bool>{false, true, false};
        QTest::newRow("Soft with Control adds") << "Soft Bounces" << Qt::KeyboardModifiers(Qt::ControlModifier)
                                                << QList<bool>{true, true, true};
        // Alt behaves like no key at all here: zed and bob are the Hard rows and are already
        // marked, so the marks end as they began.
        QTest::newRow("Hard with Alt replaces") << "Hard Bounces" << Qt::KeyboardModifiers(Qt::AltModifier)
                                                << QList<bool>{true, false, true};
    }
    void selectMenu()
    {
        QFETCH(QString, item);
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(QList<bool>, expected);
        Fixture f;
        QToolButton button;
        // Fills the button's menu. The action is then found by its text, so a renamed item fails
        // at the QVERIFY below.
        f.view->BevelButton1_Open(&button);
        QAction *action = nullptr;
        for (QAction *a : button.menu()->actions())
            if (a->text() == item)
                action = a;
        QVERIFY(action);
        // QMenu counts separators as actions too, so this number covers every entry of the menu.
        QCOMPARE(button.menu()->actions().size(), 18);

        action->trigger(); // an empty list: nothing changes
        QCOMPARE(f.changes, 0);

        f.addThree();
        // Listing rows may have counted as changes; from here only the menu's own change is
        // counted.
        f.changes = 0;
        f.keys = keys;
        // The marks changed reach the list as one change, however many rows they span.
        QSignalSpy announced(f.list.model(), &QAbstractItemModel::dataChanged);
        action->trigger();
        // At most one and not exactly one, because some choices leave the marks as they were, such
        // as Hard with Alt. The document change below is still reported once in those cases.
        QVERIFY(announced.size() <= 1);
        QCOMPARE(f.marks(), expected);
        QCOMPARE(f.changes, 1);
        QCOMPARE(f.model.row(0).marked, expected.at(0));
    }

    void markClickSpreads_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<bool>>("expected");
        QTest::newRow("one of three selected") << QList<int>{0, 1, 3} << 1 << QList<bool>{true, true, false, true};
        // The clicked row is marked together with the selected rows, although it lies outside the
        // selection. Row 2, neither clicked nor selected, stays as it was.
        QTest::newRow("unselected row below the selection") << QList<int>{0, 1} << 3 << QList<bool>{true, true, false, true};
        QTest::newRow("nothing selected") << QList<int>{} << 2 << QList<bool>{false, false, true, false};
    }
    void markClickSpreads()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, clicked);
        QFETCH(QList<bool>, expected);
        Fixture f;
        for (const char *a : {"a@x.org", "b@x.org", "c@x.org", "d@x.org"})
            f.add(a, "Hard\tGone", 1, false);
        f.select(selected);
        f.changes = 0;
        f.userToggles(clicked);
        QCOMPARE(f.marks(), expected);
        // Marks set by clicking do not report a document change, unlike marks set from the menu in
        // selectMenu.
        QCOMPARE(f.changes, 0);
        // Unticking spreads the same way.
        f.userToggles(clicked);
        QCOMPARE(f.marks(), (QList<bool>{false, false, false, false}));
    }

    void selectionDrivesButtons()
    {
        Fixture f;
        // Starts from the opposite state, so the check below shows that the handler really turns
        // export off for an empty list.
        f.exportEnabled = true;
        f.view->LB_BounceList_Change();
        QVERIFY(!f.exportEnabled);
        QVERIFY(!f.deleteEnabled);
        f.addThree();
        // No event loop has run since addThree, so the list is put into a known state with nothing
        // selected before the counting starts.
        f.list.setListIndex(-1);
        f.changes = 0;
        f.list.setListIndex(2);
        QVERIFY(f.deleteEnabled);
        QVERIFY(f.exportEnabled);
        QCOMPARE(f.changes, 1);
        f.list.setListIndex(-1);
        QVERIFY(!f.deleteEnabled);
        // Selecting a row reported one change; clearing the selection turns delete off but reports
        // none, so the count stays at 1.
        QCOMPARE(f.changes, 1);
    }

    void removeAsksFirst()
    {
        Fixture f;
        f.addThree();
        f.select({0, 2});
        f.changes = 0;
        f.confirm = false;
        // With the question answered no, the rows and the change count must both stay untouched.
        f.view->BB_Delete_Action();
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.list.rowCount(), 3);
        QCOMPARE(f.changes, 0);
        f.confirm = true;
        f.view->BB_Delete_Action();
        QCOMPARE(f.addresses(), QStringList{"ann@gamma.org"});
        // The two removed rows were the only Hard ones, so the model's tally has to fall to 0
        // along with them.
        QCOMPARE(f.model.hardBounceCount(), 0);
        QVERIFY(f.changes >= 1);
        f.select({0});
        f.view->BB_Delete_Action();
        // Removing the last row leaves no current row, and the model must also forget the address,
        // not just hide its row.
        QCOMPARE(f.list.rowCount(), 0);
        QCOMPARE(f.list.listIndex(), -1);
        QCOMPARE(f.model.entriesLabel(), QStringLiteral("List empty"));
        QVERIFY(!f.model.containsAddress(QStringLiteral("ann@gamma.org")));
    }

    // The rows removed are those selected when the question was asked, though bounces listed while it
    // was open selected their own rows.
    void removeTakesTheRowsSelectedBeforeAsking()
    {
        Fixture f;
        f.addThree();
        // Lets the selection queued by addThree happen now. Otherwise it could arrive while the
        // question is open and blur what was selected when it was asked.
        QTest::qWait(0);
        f.select({0, 2});
        f.whileAsked = [&f] {
            f.add("dan@delta.org", "Hard\tGone", 1, false);
            f.add("eve@delta.org", "Hard\tGone", 1, false);
            // Waiting here runs the event loop inside the open question, so the selection moves to
            // eve at row 4 before the answer comes back.
            QTRY_COMPARE_WITH_TIMEOUT(f.list.listIndex(), 4, 30000);
        };
        f.view->BB_Delete_Action();
        // zed and bob, rows 0 and 2 at the time of asking, are gone; eve stays although she was
        // the selected row when the answer came.
        QCOMPARE(f.addresses(), (QStringList{"ann@gamma.org", "dan@delta.org", "eve@delta.org"}));
    }

    // A sort asks the modifier keys once, however many rows it compares.
    void sortReadsTheKeysOnce()
    {
        Fixture f;
        for (int i = 0; i < 200; ++i)
            f.add(qPrintable(QStringLiteral("u%1@d%2.org").arg(i).arg(i % 7)), "Hard\tGone", 1, false);
        int reads = 0;
        f.view->modifiers = [&reads] {
            ++reads;
            return Qt::KeyboardModifiers(Qt::AltModifier);
        };
        f.list.setSortedColumn(1);
        f.list.sortRows();
        QCOMPARE(reads, 1);
        QCOMPARE(f.list.cell(0, 1), QStringLiteral("u0@d0.org"));
        QCOMPARE(f.list.cell(199, 1), QStringLiteral("u195@d6.org"));
    }

    void dropOfText()
    {
        Fixture f;
        QMimeData data;
        data.setText(QStringLiteral("From: Zoë <z@x.org>\nSubject: ß\r\rbody\r\n"));
        QVERIFY(dropOn(f.list, &data));
        QCOMPARE(f.messages.size(), 1);
        // The text is handed on whole as UTF-8, with its mixed line ends (\n, \r\r, \r\n)
        // untouched.
        QCOMPARE(f.messages.at(0), QStringLiteral("From: Zoë <z@x.org>\nSubject: ß\r\rbody\r\n").toUtf8());
        QVERIFY(f.drops.isEmpty());
        QVERIFY(f.statuses.isEmpty()); // the window says how its dredge ended
    }

    void dropOfFiles()
    {
        QTemporaryDir dir;
        const QString a = TestFiles::write(dir.filePath("one.txt"));
        const QString b = TestFiles::write(dir.filePath("two.eml"));
        const QString picture = TestFiles::write(dir.filePath("logo.png"));
        // The folder is put in the URL list before this file, and the paths must arrive in the
        // order of the URLs, in a single call.
        const QString c = TestFiles::write(dir.filePath("2026-03-01.list"));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QString folder = dir.filePath("folder");
        Fixture f;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(picture),
                      QUrl::fromLocalFile(folder), QUrl::fromLocalFile(c)});
        // File managers also put the paths as text; the files are what is dropped.
        data.setText(a + "\n" + b);
        QVERIFY(dropOn(f.list, &data));
        // Every file named is handed on, whatever its name: the dredge tells it by its content.
        QCOMPARE(f.drops, (QList<QStringList>{{a, b, picture, folder, c}}));
        QVERIFY(f.messages.isEmpty());
        // The dredge of the files shows its own status; the drop adds none before it.
        QVERIFY(f.statuses.isEmpty());
    }

    // A drag is judged by what it names: a file on a file system that never answers is neither looked
    // at while the drag enters and moves, nor when it is dropped (the dredge looks, off the thread).
    void dragOfAFileThatDoesNotAnswer()
    {
        QTemporaryDir dir;
        const QString stalled = TestFiles::write(dir.filePath("stalled/bounces.mbox"));
        // Shared with a looking thread that may still be held when the row ends.
        const auto gate = std::make_shared<QSemaphore>();
        const auto looksHeld = std::make_shared<QAtomicInt>(0);
        QAtomicInt &looks = *looksHeld;
        // Stands in for a file system that hangs: each look is counted and then blocks on the
        // empty gate. The fixture's dredgePaths only records the paths, so no look at all is
        // expected.
        FileLook::setStandIn([gate, looksHeld](const QString &) {
            ++*looksHeld;
            gate->tryAcquire(1, int(TimeBound::ms(60000)));
        });
        const auto unstand = qScopeGuard([gate] {
            FileLook::setStandIn({});
            gate->release(100);
        });
        Fixture f;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(stalled)});
        QElapsedTimer clock;
        clock.start();
        // Sent by hand rather than with dropOn, because the moves have to come between the enter
        // and the drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.list.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        for (int x = 11; x < 20; ++x) {
            QDragMoveEvent move(QPoint(x, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.list.viewport(), &move);
            QVERIFY(move.isAccepted());
        }
        QDropEvent drop(QPointF(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.list.viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // Half the time a blocked look would hold the thread, so a single look made here would
        // break this limit.
        QVERIFY2(clock.elapsed() < TimeBound::ms(30000), "the drag waited on the file system");
        QCOMPARE(looks.loadRelaxed(), 0);
        QCOMPARE(f.drops, QList<QStringList>{{stalled}});
    }

    void dateColumnPaint_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("expected"); // empty: the short date of the cell
        QTest::newRow("today") << QDateTime(QDate(2026, 3, 20), QTime(0, 1)) << false << "Today";
        // 23:00 on the 19th is only 13 hours before kNow, so the wording must go by calendar days
        // and not by spans of 24 hours.
        QTest::newRow("yesterday, selected") << QDateTime(QDate(2026, 3, 19), QTime(23, 0)) << true << "Yesterday";
        // The 20th less the 8th gives 12 days.
        QTest::newRow("12 days ago") << QDateTime(QDate(2026, 3, 8), QTime(6, 0)) << false << "12 days ago";
        // Only 20 days back but in another month, so the cell falls back to its short date.
        QTest::newRow("last month") << QDateTime(QDate(2026, 2, 28), QTime(6, 0)) << false << "";
    }
    void dateColumnPaint()
    {
        QFETCH(QDateTime, date);
        QFETCH(bool, selected);
        QFETCH(QString, expected);
        Fixture f;
        f.add("a@x.org", "Hard\tGone", 1, false, date);
        f.list.setListIndex(selected ? 0 : -1);
        TextRecorder device;
        {
            // The inner scope ends this painter before the second one begins, as a paint device
            // takes only one active painter at a time.
            QPainter g(&device);
            // True means the view has drawn the cell itself, so the list must not draw it again.
            QVERIFY(f.view->LB_BounceList_CellTextPaint(g, 0, 3, QRect(0, 0, 300, 20)));
        }
        QCOMPARE(device.engine().texts, QStringList{expected.isEmpty() ? f.list.cell(0, 3) : expected});
        QCOMPARE(device.engine().baselines.value(0), 15.0);
        // White text on a selected row and black otherwise, as opaque ARGB values.
        QCOMPARE(device.engine().pens.value(0).rgb(), selected ? 0xFFFFFFFFu : 0xFF000000u);

        // Other columns are drawn by the list, in the colour set here.
        QPainter g(&device);
        QVERIFY(!f.view->LB_BounceList_CellTextPaint(g, 0, 1, QRect(0, 0, 300, 20)));
        QCOMPARE(g.pen().color().rgb(), selected ? 0xFFFFFFFFu : 0xFF000000u);
    }

    void narrowDateColumnEndsInEllipsis()
    {
        Fixture f;
        f.add("a@x.org", "Hard\tGone", 1, false, QDateTime(QDate(2026, 3, 19), QTime(1, 0)));
        TextRecorder device;
        const int width = 40;
        QString drawn;
        // QFontMetrics has no default constructor, so this is a placeholder until the painter's
        // own metrics replace it. Those are the ones that count, since they belong to the device
        // the text is drawn on.
        QFontMetrics metrics(QFont{});
        {
            QPainter g(&device);
            metrics = g.fontMetrics();
            f.view->LB_BounceList_CellTextPaint(g, 0, 3, QRect(0, 0, width, 20));
            drawn = device.engine().texts.value(0);
        }
        QVERIFY2(drawn.endsWith(QChar(0x2026)), qPrintable(drawn));
        const QString kept = drawn.chopped(1);
        QVERIFY(QStringLiteral("Yesterday").startsWith(kept));
        // The text has 40 - 5 = 35 pixels. The longest beginning narrower than that gives up its
        // last letter to the ellipsis: if "Yeste" just fits, "Yest…" is drawn. One letter more
        // than that beginning must reach 35, which shows that nothing was cut needlessly.
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("Yesterday").left(kept.size() + 1)) < width - 5);
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("Yesterday").left(kept.size() + 2)) >= width - 5);
    }

    // A cell's text of any length (an address in a document written elsewhere) is cut to what the cell
    // can show before it is measured, elided or drawn: a click that repaints the row, or fitting the
    // column to its cells, costs what a short text does.
    void longCellTextIsCutBeforeItIsMeasured()
    {
        Fixture f;
        // Over a million characters (1 << 20 is 1048576), enough to make measuring or drawing the
        // full text costly.
        const QString address = QStringLiteral("b") + QString(1 << 20, u'%') + QStringLiteral("@y.example");
        f.model.Bounce_AddToList(address, QStringLiteral("Hard\tGone"), kNow, 1, false, BounceListModel::DailyLog::Skip);
        f.list.setListIndex(0);
        const QModelIndex cell = f.list.model()->index(0, BounceListModel::AddressColumn);
        // Built the way a view prepares it for its delegate, with the real cell rectangle, so the
        // delegate takes the same path as in a repaint.
        QStyleOptionViewItem option;
        option.initFrom(f.list.viewport());
        option.rect = f.list.visualRect(cell);
        option.state |= QStyle::State_Selected;
        TextRecorder device;
        {
            QPainter g(&device);
            f.list.itemDelegate()->paint(&g, option, cell);
        }
        const QString drawn = device.engine().texts.join(QString());
        // The bound allows one character per pixel of the cell, plus one for the ellipsis.
        QVERIFY2(drawn.size() <= option.rect.width() + 1, qPrintable(QString::number(drawn.size())));
        QVERIFY(drawn.endsWith(QChar(0x2026)));
        // Without its ellipsis, the drawn text must be an unchanged beginning of the address.
        QVERIFY(address.startsWith(drawn.chopped(1)));
        const int screen = f.list.screen()->geometry().width();
        // The hint may be as wide as one character per screen pixel plus an ellipsis, each at the
        // font's widest, with 50 pixels to spare. A hint measured on the full text would have to
        // cover more than a million characters.
        QVERIFY(f.list.itemDelegate()->sizeHint(option, cell).width() <= option.fontMetrics.maxWidth() * (screen + 1) + 50);
    }
};

// Supplies main() with the QApplication that the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstBounceListView)
#include "tst_bouncelistview.moc"
