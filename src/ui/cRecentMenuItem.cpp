#include "ui/cRecentMenuItem.h"

#include "base/ExceptionGuard.h"
#include "base/FileLook.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/AppLink.h"
#include "ui/Menu.h"
#include "ui/RecentMenuList.h"

cRecentMenuItem::cRecentMenuItem(const QString &name, QObject *parent) : MenuItem(name, Kind::Recent, parent)
{
}

bool cRecentMenuItem::isClearItem() const
{
    // Known by identity, so that a document whose name is the caption "Clear Menu" still opens.
    const class Menu *bar = Menu::existing();
    return bar && bar->find(QStringLiteral("RecentDocumentsClearMenu")) == this;
}

bool cRecentMenuItem::Action()
{
    ExceptionGuard(QStringLiteral("[cRecentMenuItem] Action (event)"), [this] {
        if (isClearItem())
            clearList();
        else
            openDocument();
    });
    return false;
}

void cRecentMenuItem::clearList()
{
    const AppLink &link = AppLink::get();
    RecentMenuList *list = link.recentList ? link.recentList() : nullptr;
    if (!list)
        throw NilObjectException(QStringLiteral("cRecentMenuItem: no recent list"));
    list->clear();
    Menu().refresh();
    if (link.savePreferences)
        link.savePreferences();
}

void cRecentMenuItem::openDocument()
{
    const QString path = tag();
    // Looked at off the window's thread: a file on a network mount whose server stopped holds the look,
    // never the window, and opens once it answers.
    FileLook::then<bool>(
        this, path, [path] { return !path.isEmpty() && FileLook::factsHere(path).isFile; },
        [path](bool isFile) {
            ExceptionGuard(QStringLiteral("[cRecentMenuItem] Action (event)"), [&] {
                if (isFile) {
                    const AppLink &link = AppLink::get();
                    if (!link.openDocument)
                        throw NilObjectException(QStringLiteral("cRecentMenuItem: no application object"));
                    link.openDocument(path);
                    return;
                }
                moToolbox::Interface_ShowAlert(1, GenericStrings::kWarning(),
                                               GenericErrors::kGenericError_FileNotFoundUndefined(), QString(),
                                               kStandardButtons::kOkBtn(), QString(), QString(), false, false,
                                               nullptr, true);
            });
        });
}
