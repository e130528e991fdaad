#pragma once

#include <functional>

#include <QString>

class QWidget;

// Where a word about something another program did not do (answer a paste, give a drop) is said: in
// the window's status line where the window has one, else in an alert on the window, shown once the
// event that asked has been handled. The window is the one the user acted in.
class WindowStatus {
public:
    // The window's status line, for as long as the window lives.
    static void setLine(QWidget *window, std::function<void(const QString &)> say);
    static void say(QWidget *window, const QString &text);
};
