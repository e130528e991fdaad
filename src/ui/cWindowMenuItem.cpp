#include "ui/cWindowMenuItem.h"

#include <QWidget>

#include "text/TextUtil.h"
#include "ui/AppLink.h"

cWindowMenuItem::cWindowMenuItem(const QString &name, QObject *parent) : MenuItem(name, Kind::Window, parent)
{
    // The front document window's entry carries a check mark.
    setCheckable(true);
}

bool cWindowMenuItem::Action()
{
    // Choosing the entry toggled its mark; the mark follows the front window, not the choice.
    setChecked(!isChecked());
    const auto number = static_cast<qint64>(TextUtil::value(tag()));
    const auto &windowByNumber = AppLink::get().windowByNumber;
    QWidget *window = windowByNumber ? windowByNumber(number) : nullptr;
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return false;
}
