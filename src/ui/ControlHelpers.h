#pragma once

#include <functional>

#include <QList>
#include <QRect>
#include <QString>

class QAbstractButton;
class QComboBox;
class QDialog;
class QLabel;
class QPainter;
class QSize;
class QWidget;

// Small interface routines that many windows share.
namespace moToolbox {

// Drawn width of text in that font, truncated to whole pixels. Font name "System" and size 0 stand
// for the interface font at its default size.
qint64 Graph_GetTextSizeinPixels(const QString &text, const QString &fontName, qint64 fontSize, bool bold);

// What of text a space width pixels (or points) wide can show: no character is drawn narrower than
// one, so the rest could never be seen. Cut before it is measured, elided or drawn, a text of any
// length costs what one that fills the space does.
QString Graph_VisibleText(const QString &text, qint64 width);

// The text itself when it fits into columnWidth less a 5-pixel margin; else the longest leading part
// that still fits there with "..." after it, or "" when not even "..." fits.
QString Graph_PrintCropText(QPainter *g, const QString &text, qint64 columnWidth);
QString Graph_PrintCropText(const std::function<double(const QString &)> &measure, const QString &text,
                            qint64 columnWidth);

// Select All for a control: the whole text of a text field, text area or editable combo box, every
// row of a list that allows several selected rows; nothing for anything else.
void Interface_Control_SelectAll(QWidget *control);
// Enables the Edit menu's Select All item when Select All would do something for the control.
void Interface_Control_SelectAll_Enable(QWidget *control);

// Sorts the rows of a pop-up menu by text, ignoring case; equal texts keep their order. A moved row's
// tag becomes its text form. The selected row number is left as it was, and no change is signalled.
void Interface_SortPopupMenu(QComboBox *menu, bool ascending);

// A screen as the placement test sees it: its whole area and its usable area (without task bars).
struct ScreenArea {
    QRect geometry;
    QRect available;
};
// The screens of the display, the main screen first.
QList<ScreenArea> Screen_Areas();
// Index of the first screen whose usable area holds the point, measured from the usable left/top to
// the screen's own left/top plus the usable width/height; 0 when none does.
qint64 Screen_Which(qint64 x, qint64 y);
qint64 Screen_Which(const QList<ScreenArea> &screens, qint64 x, qint64 y);
// Raises x and y to the usable left and top of their screen, then says whether the point is on a screen.
bool Screen_ValidCoordinates(qint64 &x, qint64 &y);
bool Screen_ValidCoordinates(const QList<ScreenArea> &screens, qint64 &x, qint64 &y);

} // namespace moToolbox

// Handler bodies that several windows bind to their own events.
void Interface_CloseWindow(QWidget *window, QAbstractButton *pressed);
// Fills a list cell with the selected or unselected row colour; true: the list paints no background.
bool Interface_PaintRowBackground(QPainter &g, const QRect &cell, bool rowSelected);
void Interface_EnableSelectAllForFocus(QWidget *window);
bool Interface_SelectAllForFocus(QWidget *window);
// Widens a one-line label to the left, its right edge kept, until its whole text shows; a label
// already wide enough keeps its place.
void widenLabelToItsText(QLabel *label);
// Binds the Edit menu's Select All, and its enabling, to the window's focused control.
void Interface_BindSelectAllMenu(QWidget *window);
// Makes a dialog of fixed size with the shared menu bar at its top; the returned area below the bar,
// of the size given, holds the dialog's controls.
QWidget *Interface_MenuBarDialogArea(QDialog *dialog, const QSize &size);
