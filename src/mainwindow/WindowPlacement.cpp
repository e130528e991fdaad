#include "mainwindow/WindowPlacement.h"

#include <QtMath>

namespace WindowPlacement {

namespace {
constexpr qint64 kStagger = 25;
constexpr qint64 kHeightTolerance = 100;
constexpr qint64 kDefaultWidth = 700;

bool holds(const QRect &r, qint64 x, qint64 y)
{
    return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
}
} // namespace

bool validCoordinates(const QList<Screen> &screens, qint64 &x, qint64 &y)
{
    for (const Screen &s : screens) {
        if (holds(s.geometry, x, y)) {
            x = qMax<qint64>(x, s.available.left());
            y = qMax<qint64>(y, s.available.top());
            return true;
        }
    }
    return false;
}

int whichScreen(const QList<Screen> &screens, qint64 x, qint64 y)
{
    for (int i = 0; i < screens.size(); ++i)
        if (holds(screens[i].geometry, x, y))
            return i;
    return 0;
}

Result place(const Input &in)
{
    Stored stored = in.stored;
    qint64 left = in.created.left(), top = in.created.top();
    qint64 width = in.created.width(), height = in.created.height();
    const qint64 minW = in.minimum.width(), minH = in.minimum.height();

    if (validCoordinates(in.screens, stored.left, stored.top)) {
        if (!in.startingUp && in.windowCount >= 2) {
            stored.left += kStagger;
            stored.top += kStagger;
        }
        left = stored.left;
        top = stored.top;
        width = qMax(stored.width, minW);
        height = qMax(stored.height, minH);
        if (!in.screens.isEmpty()) {
            const QRect avail = in.screens[whichScreen(in.screens, stored.left, stored.top)].available;
            if (avail.height() < height)
                height = minH;
            if (avail.width() < width)
                width = minW;
        }
    }

    const bool usable = in.stored.width >= minW && in.stored.height >= minH - kHeightTolerance;
    if (!usable) {
        const qint64 ah = in.screens.isEmpty() ? 0 : in.screens[0].available.height();
        double divisor = 0;
        if (ah >= 1500)
            divisor = 1.8;
        else if (ah >= 1300)
            divisor = 1.6;
        else if (ah >= 1200)
            divisor = 1.4;
        else if (ah >= 850)
            divisor = 1.2;
        else if (ah >= 600)
            divisor = 1.01;
        if (divisor > 0) {
            height = qRound64(double(ah) / divisor);
            width = kDefaultWidth;
        } else {
            height = minH;
            width = minW;
        }
    }

    Result r;
    r.bounds = QRect(int(left), int(top), int(width), int(height));
    r.stored = {left, top, width, height};
    return r;
}

} // namespace WindowPlacement
