/*
 * Measures and crops text, applies Select All to a window's focused control, sorts combo box rows,
 * tests positions against the screens, and sizes labels and dialogs. Select All starts at
 * Interface_BindSelectAllMenu, whose two callbacks look up the focus widget at each call. The
 * action and its enabling both go by kindOf, so the menu item is enabled only for kinds the action
 * serves. The screen tests work on a list of areas, and their short overloads fetch the current
 * one. Nothing here keeps state between calls.
 */
#include "ui/ControlHelpers.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include "text/TextUtil.h"
#include "ui/Menu.h"
#include "ui/MenuAccessors.h"
#include "ui/MenuItem.h"

namespace moToolbox {

qint64 Graph_GetTextSizeinPixels(const QString &text, const QString &fontName, qint64 fontSize, bool bold)
{
    QFont font = QApplication::font();
    if (!fontName.isEmpty() && fontName != QLatin1String("System"))
        font.setFamily(fontName);
    if (fontSize > 0)
        font.setPointSize(int(fontSize));
    // Set in both cases, so false also takes away a bold that the application font brings along.
    font.setBold(bold);
    return qint64(QFontMetricsF(font).horizontalAdvance(text));
}

QString Graph_VisibleText(const QString &text, qint64 width)
{
    // One character more than fits, so that a text cut here is still too wide and gets its ellipsis.
    const qsizetype most = qsizetype(std::max<qint64>(width, 0)) + 1;
    return text.size() <= most ? text : TextUtil::firstChars(text, most);
}

QString Graph_PrintCropText(QPainter *g, const QString &text, qint64 columnWidth)
{
    // Measured for the painter's own device, so the widths match the resolution the text is drawn
    // at.
    const QFontMetricsF metrics(g->font(), g->device());
    return Graph_PrintCropText([&metrics](const QString &part) { return metrics.horizontalAdvance(part); }, text,
                               columnWidth);
}

QString Graph_PrintCropText(const std::function<double(const QString &)> &measure, const QString &wholeText,
                            qint64 columnWidth)
{
    const QString suffix = QStringLiteral("...");
    // Both comparisons with room are strict, so a text exactly as wide as room is cropped. A
    // column of 5 or less leaves no room and gives an empty string.
    const double room = double(columnWidth - 5);
    const QString text = Graph_VisibleText(wholeText, columnWidth);
    if (room > measure(text))
        return text;
    // The cropped text is measured with its suffix, which can be wider than the characters it
    // replaces; the widths grow with the length, so the longest that fits is searched by halves.
    qsizetype fits = -1;
    // The whole text is already known not to fit, so the search ends one character short of it.
    // With characters 8 wide, a column of 45 and "abcdefgh", room is 40: n = 3 gives 48 and is too
    // wide, n = 1 gives 32 and fits, n = 2 gives 40 and does not, so the result is "a...".
    qsizetype low = 0, high = text.size() - 1;
    while (low <= high) {
        const qsizetype n = low + (high - low) / 2;
        if (room > measure(text.left(n) + suffix)) {
            fits = n;
            low = n + 1;
        } else {
            high = n - 1;
        }
    }
    // A fits of 0 is a result of its own, the dots alone; only -1 means that not even they fit.
    return fits < 0 ? QString() : text.left(fits) + suffix;
}

namespace {

enum class SelectKind { None, Line, Text, Plain, Combo, List };

// Sorts a control into the kinds that can select all. The callers cast by the kind returned,
// without a further check, so each kind must stay tied to the class tested for it here.
SelectKind kindOf(QWidget *control)
{
    if (!control)
        return SelectKind::None;
    if (qobject_cast<QLineEdit *>(control))
        return SelectKind::Line;
    if (qobject_cast<QTextEdit *>(control))
        return SelectKind::Text;
    if (qobject_cast<QPlainTextEdit *>(control))
        return SelectKind::Plain;
    // A combo box that is not editable has no line edit, and Interface_Control_SelectAll uses that
    // pointer untested, so only editable ones may count as Combo.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->isEditable() ? SelectKind::Combo : SelectKind::None;
    if (auto *view = qobject_cast<QAbstractItemView *>(control)) {
        const auto mode = view->selectionMode();
        if (mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection)
            return SelectKind::List;
    }
    return SelectKind::None;
}

} // namespace

void Interface_Control_SelectAll(QWidget *control)
{
    switch (kindOf(control)) {
    case SelectKind::Line: static_cast<QLineEdit *>(control)->selectAll(); break;
    case SelectKind::Text: static_cast<QTextEdit *>(control)->selectAll(); break;
    case SelectKind::Plain: static_cast<QPlainTextEdit *>(control)->selectAll(); break;
    case SelectKind::Combo: {
        QLineEdit *line = static_cast<QComboBox *>(control)->lineEdit();
        line->setSelection(0, int(line->text().size()));
        break;
    }
    case SelectKind::List: static_cast<QAbstractItemView *>(control)->selectAll(); break;
    case SelectKind::None: break;
    }
}

// Null, an unsupported control or an empty one leaves on false, which disables the menu item
// instead of keeping its last state.
void Interface_Control_SelectAll_Enable(QWidget *control)
{
    bool on = false;
    switch (kindOf(control)) {
    case SelectKind::Line: on = !static_cast<QLineEdit *>(control)->text().isEmpty(); break;
    case SelectKind::Text: on = !static_cast<QTextEdit *>(control)->document()->isEmpty(); break;
    case SelectKind::Plain: on = !static_cast<QPlainTextEdit *>(control)->document()->isEmpty(); break;
    case SelectKind::Combo: on = !static_cast<QComboBox *>(control)->currentText().isEmpty(); break;
    case SelectKind::List: {
        auto *view = static_cast<QAbstractItemView *>(control);
        on = view->model() && view->model()->rowCount(view->rootIndex()) > 0;
        break;
    }
    case SelectKind::None: break;
    }
    if (MenuItem *item = EditSelectAllMenu())
        item->setEnabled(on);
}

void Interface_SortPopupMenu(QComboBox *menu, bool ascending)
{
    // Removing and inserting rows can move the current index and signal it. Signals stay blocked
    // until the index is back, and the earlier blocked state is then restored, so a block set by
    // the caller survives.
    const bool blocked = menu->blockSignals(true);
    const int selected = menu->currentIndex();
    const int n = menu->count();
    // A bubble sort: each pass swaps neighbours that are out of order, and as many passes as rows
    // are enough for any starting order. Ascending, "b", "a" compares below zero, so "a" is taken
    // out of row 1 and put in at row 0. Equal texts compare as 0 and are not swapped.
    for (int pass = 0; pass < n; ++pass) {
        for (int j = 0; j + 1 < menu->count(); ++j) {
            const int order = QString::compare(menu->itemText(j + 1), menu->itemText(j), Qt::CaseInsensitive);
            if (ascending ? order < 0 : order > 0) {
                const QString text = menu->itemText(j + 1);
                const QString tag = menu->itemData(j + 1).toString();
                menu->removeItem(j + 1);
                menu->insertItem(j, text, tag);
            }
        }
    }
    // This restores the row number, not the entry: with row 0 selected in "b", "a", the selection
    // ends on "a".
    menu->setCurrentIndex(selected);
    menu->blockSignals(blocked);
}

QList<ScreenArea> Screen_Areas()
{
    QList<ScreenArea> areas;
    QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    // Taken out before it is put in front, so the main screen is listed once. Index 0, which
    // Screen_Which also returns when no screen matches, is then the main screen.
    if (primary && screens.removeOne(primary))
        screens.prepend(primary);
    for (QScreen *screen : std::as_const(screens))
        areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

qint64 Screen_Which(const QList<ScreenArea> &screens, qint64 x, qint64 y)
{
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const ScreenArea &s = screens.at(i);
        if (s.available.left() <= x && x < s.geometry.left() + s.available.width() && s.available.top() <= y
            && y < s.geometry.top() + s.available.height())
            return i;
    }
    return 0;
}

qint64 Screen_Which(qint64 x, qint64 y)
{
    return Screen_Which(Screen_Areas(), x, y);
}

bool Screen_ValidCoordinates(const QList<ScreenArea> &screens, qint64 &x, qint64 &y)
{
    // Screen_Which returns 0 for an empty list too, so without this test the lookup below would
    // index past the end.
    if (screens.isEmpty())
        return false;
    const ScreenArea &s = screens.at(Screen_Which(screens, x, y));
    // Only the left and top are corrected, and x and y stay changed even when the result is false.
    // With one usable area starting at (0, 25), the point (-50, 10) becomes (0, 25) and is valid;
    // a point beyond the right edge keeps its x and is not.
    x = std::max<qint64>(x, s.available.left());
    y = std::max<qint64>(y, s.available.top());
    // Every screen is tested again, as the raised point may lie on another screen than the one
    // chosen above.
    for (const ScreenArea &area : screens) {
        if (area.available.left() <= x && x < area.geometry.left() + area.available.width()
            && area.available.top() <= y && y < area.geometry.top() + area.available.height())
            return true;
    }
    return false;
}

bool Screen_ValidCoordinates(qint64 &x, qint64 &y)
{
    return Screen_ValidCoordinates(Screen_Areas(), x, y);
}

} // namespace moToolbox

void Interface_CloseWindow(QWidget *window, QAbstractButton *)
{
    if (window)
        window->close();
}

bool Interface_PaintRowBackground(QPainter &g, const QRect &cell, bool rowSelected)
{
    g.fillRect(cell, rowSelected ? QColor(0x2E, 0x8A, 0xF7) : QColor(0xF5, 0xF5, 0xF5));
    return true;
}

void Interface_EnableSelectAllForFocus(QWidget *window)
{
    moToolbox::Interface_Control_SelectAll_Enable(window ? window->focusWidget() : nullptr);
}

// Returns true even when no control has the focus or the focused one has nothing to select.
bool Interface_SelectAllForFocus(QWidget *window)
{
    moToolbox::Interface_Control_SelectAll(window ? window->focusWidget() : nullptr);
    return true;
}

void widenLabelToItsText(QLabel *label)
{
    const int needed = label->sizeHint().width();
    const QRect g = label->geometry();
    // QRect::right() is left + width - 1, hence the + 1. A label at 100, 50 wide and needing 80,
    // has its right at 149 and moves to 70, where its right is 149 again.
    if (needed > g.width())
        label->setGeometry(g.right() + 1 - needed, g.top(), needed, g.height());
}

void Interface_BindSelectAllMenu(QWidget *window)
{
    // Both callbacks hold the bare window pointer, so they must not run once the window is gone.
    Menu().bindWindow(window, QStringLiteral("EditSelectAllMenu"),
                      [window] { return Interface_SelectAllForFocus(window); });
    Menu().setWindowEnabler(window, [window] { Interface_EnableSelectAllForFocus(window); });
}

QWidget *Interface_MenuBarDialogArea(QDialog *dialog, const QSize &size)
{
    // The dialog must not have a layout yet, as Qt does not replace an existing one.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ties the dialog's size to the layout's size hint, the fixed area plus the menu bar, so the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setMenuBar(Menu().createMenuBar(dialog));
    auto *area = new QWidget(dialog);
    area->setFixedSize(size);
    layout->addWidget(area);
    // The dialog has its final size before it is placed.
    layout->activate();
    return area;
}
