#pragma once

// The shared menu bar of a modal window offers only what acts on that window.

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include "ui/Menu.h"
#include "ui/MenuItem.h"

namespace ModalMenuCheckDetail {

// The enabled items of menu and its submenus, each menu refreshed as opening it does.
inline void collectEnabled(QMenu *menu, QStringList &out)
{
    emit menu->aboutToShow();
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        auto *item = dynamic_cast<MenuItem *>(action);
        if (!item || item->kind() == MenuItem::Kind::Separator || !item->isVisible())
            continue;
        if (item->submenu()) {
            if (item->isEnabled())
                collectEnabled(item->submenu(), out);
        } else if (item->isEnabled()) {
            out << item->name();
        }
    }
}

} // namespace ModalMenuCheckDetail

// With dialog shown modal and active: every enabled item of its menu bar is a text command, Select
// All or Close, and Ctrl+N (File > New) opens no window. The caller checks QTest::currentTestFailed()
// afterwards.
inline void checkModalMenuBar(QWidget *dialog)
{
    QVERIFY(dialog->isModal());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), dialog, 30000);
    auto *bar = dialog->findChild<QMenuBar *>();
    QVERIFY(bar);
    QStringList offered;
    const auto tops = bar->actions();
    for (QAction *top : tops) {
        if (top->menu())
            ModalMenuCheckDetail::collectEnabled(top->menu(), offered);
    }
    const QSet<QString> acting{"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAllMenu",
                               "FileClose"};
    QStringList others;
    for (const QString &name : std::as_const(offered)) {
        if (!acting.contains(name))
            others << name;
    }
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1String(", "))));

    const QWidgetList before = QApplication::topLevelWidgets();
    QWidget *focused = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(focused, Qt::Key_N, Qt::ControlModifier);
    QStringList opened;
    const QWidgetList after = QApplication::topLevelWidgets();
    for (QWidget *w : after) {
        if (!before.contains(w) && w->isVisible())
            opened << QString::fromLatin1(w->metaObject()->className());
    }
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1String(", "))));
}
