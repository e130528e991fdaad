/*
 * Works out a window's bounds from plain values, without touching a window. The created bounds are
 * the starting point; stored ones replace them when their corner lies on a screen, and a fallback
 * then replaces the size alone if the stored size was too small. The result carries the same
 * bounds twice, so a caller that stores them back makes the next window stagger from here.
 */
#include "mainwindow/WindowPlacement.h"

#include <QtMath>

#include "ui/ControlHelpers.h"

namespace WindowPlacement {

namespace {
constexpr qint64 kStagger = 25;
constexpr qint64 kHeightTolerance = 100;
constexpr qint64 kDefaultWidth = 700;

} // namespace

static QList<moToolbox::ScreenArea> areasOf(const QList<Screen> &screens)
{
    QList<moToolbox::ScreenArea> areas;
    areas.reserve(screens.size());
    for (const Screen &s : screens)
        areas.append({s.geometry, s.available});
    return areas;
}

Result place(const Input &in)
{
    Stored stored = in.stored;
    qint64 left = in.created.left(), top = in.created.top();
    qint64 width = in.created.width(), height = in.created.height();
    const qint64 minW = in.minimum.width(), minH = in.minimum.height();

    // The toolkit's screen test pulls a position left of or above every screen back to the main
    // screen's usable edge, so the user's size is kept there.
    const QList<moToolbox::ScreenArea> areas = areasOf(in.screens);
    if (moToolbox::Screen_ValidCoordinates(areas, stored.left, stored.top)) {
        if (!in.startingUp && in.windowCount >= 2) {
            stored.left += kStagger;
            stored.top += kStagger;
        }
        left = stored.left;
        top = stored.top;
        width = qMax(stored.width, minW);
        height = qMax(stored.height, minH);
        if (!in.screens.isEmpty()) {
            const QRect avail = in.screens[int(moToolbox::Screen_Which(areas, stored.left, stored.top))].available;
            // A window too tall for its screen drops to the minimum, not to the available height:
            // 900 stored where 800 is available gives minH.
            if (avail.height() < height)
                height = minH;
            if (avail.width() < width)
                width = minW;
        }
    }

    // Only the height has slack: with a minimum of 500, a stored height of 400 still counts as
    // usable and 399 does not.
    const bool usable = in.stored.width >= minW && in.stored.height >= minH - kHeightTolerance;
    if (!usable) {
        // An available height of 1080 picks the divisor 1.2 and gives a height of 900; below 600
        // the minimum size is used.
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
