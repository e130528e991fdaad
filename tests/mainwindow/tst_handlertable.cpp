/*
 * Checks the table that turns typed methods into callables, looked up by name, which take a sender
 * and a list of variants and return a variant. Methods bound on a window receive the sender as
 * their control, while forwarded ones reach another object through a getter and get the arguments
 * alone. The fakes note calls as text, so the tests can compare what ran and in which order. Which
 * pairs of accessor and method may be bound is settled while compiling.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include "mainwindow/Dlg_Main.h"
#include "mainwindow/HandlerTable.h"
#include "mainwindow/PopupMenu.h"
#include "ui/ListBox.h"

namespace {

// A window with two controls and handlers of every shape the table binds.
struct FakeWindow {
    QCheckBox box;
    QLineEdit field;
    QStringList calls;

    // The accessor is const, so the address of a member held by value is a pointer to const; the
    // cast gives back the plain pointer type.
    QCheckBox *CK_Box() const { return const_cast<QCheckBox *>(&box); }
    QLineEdit *ED_Field() const { return const_cast<QLineEdit *>(&field); }

    void CK_Box_Action(QCheckBox *b) { calls << QStringLiteral("action %1").arg(b == &box); }
    bool ED_Field_KeyDown(QLineEdit *f, const QString &key) { calls << QStringLiteral("key %1 %2").arg(f == &field).arg(key); return key == "<"; }
    void ED_Field_GotFocus(QWidget *w) { calls << QStringLiteral("focus %1").arg(w == &field); }
    // Packs both coordinates into one number so that swapped arguments show: 7 and 9 give 7009,
    // the reverse 9007.
    qint64 ED_Field_MouseDown(QLineEdit *, qint64 x, qint64 y) { return x * 1000 + y; }
};

// An owned object reached through the window: gets arguments only.
struct Editor {
    QStringList calls;
    bool paint(QPainter &g, int row, int column, const QRect &cell)
    {
        calls << QStringLiteral("paint %1 %2 %3 %4").arg(g.isActive()).arg(row).arg(column).arg(cell.width());
        return true;
    }
    bool menu(QMenu *m, int x, int y) const { return m && x == 3 && y == 4; }
    void exit() { calls << QStringLiteral("exit"); }
};

// A refused bind call makes this false instead of stopping the build, provided that bind refuses
// in its declaration and not inside its body.
template <auto Accessor, auto Method>
concept Bindable = requires(HandlerTable<FakeWindow> t) { t.bind(Accessor, QString(), Method); };

// A handler for one control type bound to another does not compile; a base class of the control does.
static_assert(Bindable<&FakeWindow::CK_Box, &FakeWindow::CK_Box_Action>);
static_assert(Bindable<&FakeWindow::ED_Field, &FakeWindow::ED_Field_GotFocus>);
static_assert(!Bindable<&FakeWindow::ED_Field, &FakeWindow::CK_Box_Action>);
static_assert(!Bindable<&FakeWindow::CK_Box, &FakeWindow::ED_Field_KeyDown>);

template <auto Accessor, auto Method>
concept BindableOnMain = requires(HandlerTable<Dlg_Main> t) { t.bind(Accessor, QString(), Method); };
static_assert(BindableOnMain<&Dlg_Main::CK_Skip, &Dlg_Main::CK_Skip_Open>);
// The assertion above proves that this method can be bound, so the refusal here comes from the
// control.
static_assert(!BindableOnMain<&Dlg_Main::ED_Skip, &Dlg_Main::CK_Skip_Open>);
static_assert(!BindableOnMain<&Dlg_Main::LB_Rules, &Dlg_Main::Popup_POPType_Open>);

} // namespace

class TestHandlerTable : public QObject {
    Q_OBJECT

private slots:
    // The sender reaches the method as its control; arguments by position, missing ones at their
    // defaults; results as variants.
    void windowHandlersGetTheirControlAndArguments()
    {
        FakeWindow w;
        HandlerTable<FakeWindow> t(&w);
        HANDLER_ON(t, FakeWindow, CK_Box, Action);
        HANDLER_ON(t, FakeWindow, ED_Field, KeyDown);
        HANDLER_ON(t, FakeWindow, ED_Field, GotFocus);
        HANDLER_ON(t, FakeWindow, ED_Field, MouseDown);
        const auto &h = t.handlers();
        QCOMPARE(h.size(), 4);

        QVERIFY(!h["CK_Box_Action"](&w.box, {}).isValid());
        QCOMPARE(h["ED_Field_KeyDown"](&w.field, {QStringLiteral("<")}), QVariant(true));
        QCOMPARE(h["ED_Field_KeyDown"](&w.field, {}), QVariant(false));
        h["ED_Field_GotFocus"](&w.field, {});
        QCOMPARE(h["ED_Field_MouseDown"](&w.field, {7, 9}).toLongLong(), 7009);
        // Five calls leave four entries, as MouseDown records nothing; the key entry ending in a
        // space is the call without arguments.
        QCOMPARE(w.calls, QStringList({"action 1", "key 1 <", "key 1 ", "focus 1"}));
    }

    // Painter, rectangle and QObject arguments; an object not there yet answers with no value.
    void forwardedHandlersGetArgumentsOnly()
    {
        FakeWindow w;
        std::unique_ptr<Editor> editor;
        HandlerTable<FakeWindow> t(&w);
        // Captures the owner by reference, so handlers forwarded while it is still empty find the
        // Editor created later.
        const auto get = [&editor] { return editor.get(); };
        t.forward(QStringLiteral("paint"), get, &Editor::paint);
        t.forward(QStringLiteral("menu"), get, &Editor::menu);
        t.forward(QStringLiteral("exit"), get, &Editor::exit);
        const auto &h = t.handlers();

        QVERIFY(!h["paint"](nullptr, {}).isValid());
        QVERIFY(!h["exit"](nullptr, {}).isValid());

        editor = std::make_unique<Editor>();
        QPixmap pixmap(4, 4);
        // Declared after the pixmap so that it is destroyed first, since a painter must end before
        // its device.
        QPainter g(&pixmap);
        const QVariantList paintArgs{QVariant::fromValue(static_cast<void *>(&g)), 2, 1, QRect(0, 0, 30, 10)};
        QCOMPARE(h["paint"](nullptr, paintArgs), QVariant(true));
        QMenu menu;
        QCOMPARE(h["menu"](nullptr, {QVariant::fromValue(static_cast<QObject *>(&menu)), 3, 4}), QVariant(true));
        // A check box is no QMenu: the answer is false, as menu gives for a null pointer, and not
        // an invalid variant.
        QCOMPARE(h["menu"](nullptr, {QVariant::fromValue(static_cast<QObject *>(&w.box)), 3, 4}), QVariant(false));
        h["exit"](nullptr, {});
        QCOMPARE(editor->calls, QStringList({"paint 1 2 1 30", "exit"}));
    }
};

QTEST_MAIN(TestHandlerTable)
#include "tst_handlertable.moc"
