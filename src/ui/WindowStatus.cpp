/*
 * Keeps a table from window to the function that writes its status line; say() calls that function
 * at once, or queues an alert when there is none.
 */
#include "ui/WindowStatus.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "text/CatalogKeys.h"
#include "ui/Alerts.h"

namespace {

QHash<const QWidget *, std::function<void(const QString &)>> &lines()
{
    static QHash<const QWidget *, std::function<void(const QString &)>> held;
    return held;
}

} // namespace

void WindowStatus::setLine(QWidget *window, std::function<void(const QString &)> say)
{
    // Connected only at a window's first registration, so replacing its line adds no second
    // handler. The removal keeps a later window at the same address from inheriting a dead one's
    // line.
    if (!lines().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { lines().remove(window); });
    lines().insert(window, std::move(say));
}

void WindowStatus::say(QWidget *window, const QString &text)
{
    // Any child widget will do, as its top-level window is the key.
    QWidget *top = window ? window->window() : nullptr;
    if (const auto line = lines().value(top)) {
        line(text);
        return;
    }
    // A menu's action, a key or a drop is still being handled: the alert waits for it to end.
    QTimer::singleShot(0, [shown = QPointer<QWidget>(top), text] {
        // shown turns null if the window is destroyed before the alert runs.
        moToolbox::Interface_ShowAlert(1, GenericStrings::kWarning(), text, QString(), kStandardButtons::kOkBtn(),
                                       QString(), QString(), false, false, shown, false);
    });
}
