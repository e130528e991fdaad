#pragma once

#include <QMimeData>
#include <QObject>

class QDragMoveEvent;
class QDropEvent;
class QPoint;
class TextField;

// What every text field of every window does with what another program holds: its menu, a paste
// typed or chosen, a middle click and a dropped text. Qt's own field menu reads the whole clipboard
// to decide whether Paste is enabled, its middle click and its drop read up to three formats in turn,
// and under X each read waits up to 5 s on a program that is stopped. Here the menu enables Paste from
// what the program already knows (ClipboardText), and each paste or drop reads once, bounded. What a
// paste, a drop or typing puts in a field stops at what the field takes (TextField::maxLength), and a
// cut is said. One filter on the application serves fields made at any time.
class FieldEditing : public QObject {
public:
    // Later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FieldEditing() = default;
    void showMenu(const TextField &field, const QPoint &globalPos);
    bool dragOver(QObject *watched, QDragMoveEvent *drag);
    bool drop(QObject *watched, QDropEvent *drop);

    // While an outside drag is over a field, the field decides from this stand-in: its text is read
    // once, at the drop.
    QMimeData m_standIn;
    bool m_forwarding = false;
};
