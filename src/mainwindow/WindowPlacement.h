#pragma once

#include <QList>
#include <QRect>

// Where a new untitled document window goes: a pure function of the stored bounds, the start-up state,
// the number of open windows, the window's minimum size and the screens.
namespace WindowPlacement {

struct Screen {
    QRect geometry;  // the whole screen
    QRect available; // without task bars and docks
};

struct Stored {
    qint64 left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Stored &) const = default;
};

struct Input {
    QRect created;         // the bounds the window was created with
    Stored stored;         // the bounds last stored in the preferences
    bool startingUp = false;
    qint64 windowCount = 1; // open document windows, the new one included
    QSize minimum;
    QList<Screen> screens; // index 0 is the main screen
};

struct Result {
    QRect bounds;  // the window's new bounds
    Stored stored; // the bounds to store back
};

Result place(const Input &input);

} // namespace WindowPlacement
