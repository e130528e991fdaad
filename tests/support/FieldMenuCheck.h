#pragma once

// A text field's menu as the user opens it (the context-menu event of a right-click), what it shows,
// and a middle click, as the platform sends them.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>
#include <QTest>

namespace FieldMenuCheck {

// target: the field, or a text edit's viewport.
inline QMenu *open(QWidget *target, const QPoint &pos = QPoint(4, 4))
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The items as "Caption", "Caption (off)" when disabled, and "-" for a separator.
inline QStringList items(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            out << QStringLiteral("-");
        else
            out << action->text().section(QLatin1Char('\t'), 0, 0) + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return out;
}

// Chooses the item of that caption, as a click does: the menu closes, then the item acts.
inline bool choose(QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == caption && action->isEnabled()) {
            menu->close();
            action->trigger();
            return true;
        }
    }
    return false;
}

inline void middleClick(QWidget *target, const QPoint &pos = QPoint(4, 4))
{
    QTest::mouseClick(target, Qt::MiddleButton, {}, pos);
}

} // namespace FieldMenuCheck
