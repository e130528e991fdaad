#pragma once

#include <QObject>

class QPoint;
class TextField;

// What every text field of every window does with what another program holds: its menu, a paste
// typed or chosen and a middle click. Qt's own field menu reads the whole clipboard to decide whether
// Paste is enabled, its middle click reads up to three formats in turn, and under X each read waits up
// to 5 s on a program that is stopped. Here the menu enables Paste from what the program already knows
// (ClipboardText), and each paste reads once, bounded.
// One filter on the application serves fields made at any time.
class FieldEditing : public QObject {
public:
    // Later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FieldEditing() = default;
    void showMenu(const TextField &field, const QPoint &globalPos);
};
