/*
 * Sets up one menu action according to its kind, ties its popup's life to its own and takes it out
 * of the menus that show it.
 */
#include "ui/MenuItem.h"

#include <QKeySequence>
#include <QMenu>

MenuItem::MenuItem(const QString &name, Kind kind, QObject *parent) : QAction(parent), m_kind(kind)
{
    setObjectName(name);
    switch (kind) {
    case Kind::Separator:
        setSeparator(true);
        break;
    case Kind::Submenu:
        m_submenu = new QMenu;
        m_submenu->setObjectName(name);
        setMenu(m_submenu);
        break;
    case Kind::Quit:
        setMenuRole(QAction::QuitRole);
        break;
    case Kind::Preferences:
        setMenuRole(QAction::PreferencesRole);
        break;
    case Kind::ApplicationMenu:
        setMenuRole(QAction::ApplicationSpecificRole);
        break;
    default:
        // Plain, Recent and Window items land here. Qt's default role lets macOS move an item
        // because of its text; NoRole keeps it where it was put.
        setMenuRole(QAction::NoRole);
        break;
    }
}

MenuItem::~MenuItem()
{
    // setMenu() takes no ownership and the popup has no parent, so it is freed here; for other
    // kinds this deletes null.
    delete m_submenu;
}

void MenuItem::setShortcutText(const QString &text)
{
    m_shortcutText = text;
    setShortcut(QKeySequence::fromString(text, QKeySequence::PortableText));
}

void MenuItem::close()
{
    setVisible(false);
    // removeAction() changes the action's own list of holders, so the loop runs over a copy.
    const auto holders = associatedObjects();
    for (QObject *holder : holders) {
        if (auto *widget = qobject_cast<QWidget *>(holder))
            widget->removeAction(this);
    }
}
