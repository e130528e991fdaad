/*
 * Gives a new window entry its starting settings and then registers it with the menu bar. The bar
 * must exist first, or the constructor throws before anything is registered.
 */
#include "ui/WindowMenuUntitled.h"

#include "base/ExceptionGuard.h"
#include "text/CatalogKeys.h"
#include "ui/Menu.h"

WindowMenuUntitled::WindowMenuUntitled() : cWindowMenuItem(QStringLiteral("WindowMenuUntitled"))
{
    setAutoEnable(false);
    setIndex(-1);
    setText(GenericStrings::kUntitled());
    setVisible(true);
    setShortcutText(QString());
    class Menu *bar = Menu::existing();
    if (!bar)
        throw NilObjectException(QStringLiteral("WindowMenuUntitled: no menu bar"));
    setParent(bar);
    bar->addInstance(this);
}
