/*
 * Finds menu items by name in the shared bar and hands them out as pointers. A name goes through
 * plain() to bar(), which throws when there is no bar to search, and on to find(); typed() then
 * narrows the result where callers need the subclass. Nothing is kept here between calls.
 */
#include "ui/MenuAccessors.h"

#include <QCoreApplication>

#include "base/ExceptionGuard.h"
#include "ui/Menu.h"
#include "ui/WindowMenuUntitled.h"
#include "ui/cRecentMenuItem.h"

namespace {

class Menu &bar()
{
    if (!QCoreApplication::instance())
        throw NilObjectException(QStringLiteral("no application object"));
    class Menu *menu = Menu::existing();
    if (!menu)
        throw NilObjectException(QStringLiteral("the application object has no menu bar"));
    return *menu;
}

template <typename T>
T *typed(MenuItem *item)
{
    // A null has to leave here: its cast would be null too, and the throw below would then call
    // name() through it.
    if (!item)
        return nullptr;
    auto *cast = dynamic_cast<T *>(item);
    if (!cast)
        throw IllegalCastException(QStringLiteral("menu item ") + item->name() + QStringLiteral(" is of another class"));
    return cast;
}

MenuItem *plain(const char *name)
{
    return bar().find(QString::fromLatin1(name));
}

} // namespace

MenuItem *FileNew() { return plain("FileNew"); }
MenuItem *FileOpen() { return plain("FileOpen"); }
MenuItem *FileMenuRecentDocuments() { return plain("FileMenuRecentDocuments"); }
cRecentMenuItem *RecentDocumentNoneMenu() { return typed<cRecentMenuItem>(plain("RecentDocumentNoneMenu")); }
MenuItem *RecentDocumentsSeparator() { return plain("RecentDocumentsSeparator"); }
cRecentMenuItem *RecentDocumentsClearMenu() { return typed<cRecentMenuItem>(plain("RecentDocumentsClearMenu")); }
MenuItem *EditPreferences() { return plain("EditPreferences"); }
MenuItem *EditSelectAllMenu() { return plain("EditSelectAllMenu"); }
MenuItem *HelpAppMenu() { return plain("HelpAppMenu"); }
MenuItem *HelpHomePageMenu() { return plain("HelpHomePageMenu"); }
MenuItem *AppleAboutMenu() { return plain("AppleAboutMenu"); }
MenuItem *AppleCheckForUpdatesMenu() { return plain("AppleCheckForUpdatesMenu"); }

cWindowMenuItem *WindowMenuUntitled(qint64 index)
{
    // Several items can share this name, so the index is part of the lookup.
    return typed<cWindowMenuItem>(bar().find(QStringLiteral("WindowMenuUntitled"), index));
}
