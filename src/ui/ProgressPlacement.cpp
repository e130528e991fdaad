/*
 * Tries a fixed order of candidate corners against the frames already shown, takes the first that
 * fits, and falls back to clamping into the available area.
 */
#include "ui/ProgressPlacement.h"

#include <algorithm>

namespace ProgressPlacement {

QPoint inside(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame.topLeft();
    // QRect's right() is left + width - 1, hence the + 1: with available covering 0 to 999, a
    // frame 300 wide at 800 moves to min(800, 700) = 700. The max is applied last, so a frame
    // wider than the area keeps its left edge inside and runs over on the right.
    const int x = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return {x, y};
}

QPoint place(const QSize &frame, const QList<QRect> &shown, const QRect &available, const QPoint &first)
{
    if (shown.isEmpty())
        return inside(QRect(first, frame), available);
    const auto fits = [&](const QPoint &at) {
        const QRect r(at, frame);
        return available.contains(r)
            && std::none_of(shown.cbegin(), shown.cend(), [&r](const QRect &s) { return s.intersects(r); });
    };
    const QRect lowest = *std::max_element(shown.cbegin(), shown.cend(),
                                           [](const QRect &a, const QRect &b) { return a.bottom() < b.bottom(); });
    const QRect highest = *std::min_element(shown.cbegin(), shown.cend(),
                                            [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    // bottom() is the last row the frame covers, so + 1 makes the new frame touch it without
    // intersecting.
    const QPoint below(lowest.left(), lowest.bottom() + 1);
    QList<QPoint> candidates{below, QPoint(highest.left(), highest.top() - frame.height())};
    // Beside each, then in the gaps under and above each, in the order they were shown.
    for (const QRect &s : shown)
        candidates << QPoint(s.right() + 1, s.top()) << QPoint(s.left() - frame.width(), s.top());
    for (const QRect &s : shown)
        candidates << QPoint(s.left(), s.bottom() + 1) << QPoint(s.left(), s.top() - frame.height());
    for (const QPoint &at : std::as_const(candidates))
        if (fits(at))
            return at;
    return inside(QRect(below, frame), available);
}

} // namespace ProgressPlacement
