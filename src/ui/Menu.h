#pragma once

#include <functional>

#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/MenuItem.h"

class QMenu;
class QMenuBar;
class QWidget;

class Menu;
// The program's one menu bar. The first call builds it; later calls return the same object.
// (The class shares the accessor's name; write `class Menu` where the type is meant.)
class Menu &Menu();

// The shared tree of named menu items behind every window's menu bar. Commands are bound by item name:
// the front window's handler is asked first, then the application's. The enabling refresh (automatic
// enabling, then the application's enabler, then the front window's) runs when a menu opens, a window
// is activated or a shortcut is pressed, since Qt has no enable-menu-items event of its own. It never
// asks the clipboard's owner anything (see ClipboardText); Paste, chosen or typed, reads the text.
class Menu : public QObject {
public:
    // Returns true when the command counts as handled.
    using Handler = std::function<bool()>;
    using Enabler = std::function<void()>;

    // The bar when it has been built, else null; the item accessors use it.
    static class Menu *existing();

    QList<MenuItem *> topMenus() const { return m_topMenus; }
    // The items of a top menu or submenu, in order.
    static QList<MenuItem *> childrenOf(const MenuItem *menuItem);
    // Every item below the bar, depth first, in menu order. Kept from one call to the next until an
    // item is added to or taken from a menu: the refresh looks items up by name many times a second.
    QList<MenuItem *> allItems() const;

    // The first item of that name anywhere in the tree, or null.
    MenuItem *find(const QString &name) const;
    // The first item of that name and index, or null.
    MenuItem *find(const QString &name, qint64 index) const;
    // The item of a top menu or submenu that holds item, or null.
    MenuItem *holderOf(const MenuItem *item) const;

    // A menu bar for window that shows the shared menus.
    QMenuBar *createMenuBar(QWidget *window);
    // Shows a further instance of a named item in the menu that holds the item of that name, after
    // the last item of that name.
    void addInstance(MenuItem *item);
    // Inserts item at position of the submenu of that name.
    void insertItem(const QString &submenuName, int position, MenuItem *item);

    void bindApplication(const QString &name, Handler handler);
    void setApplicationEnabler(Enabler enabler);
    void bindWindow(QWidget *window, const QString &name, Handler handler);
    void setWindowEnabler(QWidget *window, Enabler enabler);

    // The enable-menu-items refresh.
    void refresh();
    // What choosing item does. Returns true when something handled it.
    bool dispatch(MenuItem *item);
    // Quit: every window is asked to close. The program ends once all have gone; a window that has taken
    // its close and carries it out once its work ends (a save running) has the quit wait for it, and
    // one that stays open ends the quit. Asked again while a window's question waits, it brings that
    // question forward and goes on from its answer.
    void quit();
    // A window that has taken a close it carries out once its work ends, or that no longer will (the
    // work failed: the window stays, and a quit waiting for it is given up).
    void setClosesLater(QWidget *window, bool later);
    // The active top-level window, or null.
    static QWidget *frontWindow();
    // True for a visible modal window with a menu bar: it offers only the commands that act on it.
    static bool showsBarModally(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Menu();
    friend class Menu &::Menu();
    void build();
    void wire(MenuItem *item);
    void refreshEditing();
    bool runEditing(const QString &name);

    struct WindowBindings {
        QHash<QString, Handler> handlers;
        Enabler enabler;
    };

    QList<MenuItem *> m_topMenus;
    mutable QList<MenuItem *> m_items;
    mutable bool m_itemsKnown = false;
    QHash<QString, Handler> m_appHandlers;
    Enabler m_appEnabler;
    QHash<QWidget *, WindowBindings> m_windows;
    bool m_refreshing = false;
    QSet<QWidget *> m_closingLater;
    // The windows a quit waits for; empty while no quit waits.
    QSet<QWidget *> m_quitWaitsFor;
    // A quit is asking its windows in turn.
    bool m_quitAsking = false;
};
