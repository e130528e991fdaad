#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the progress windows of works go: a pure function of their frames and the available area of
// the screen, so that each work's progress and Cancel can be seen and told apart.
namespace ProgressPlacement {

// The top left of a new window's frame of size frame: first where it asks to be (first, used when no
// other is shown), else under the lowest of the frames shown, else above the highest, else beside one
// of them, wherever it lies wholly inside available and over none of them; where no such place is
// left, under the lowest, moved inside.
QPoint place(const QSize &frame, const QList<QRect> &shown, const QRect &available, const QPoint &first);

// The top left of frame moved the least that puts it wholly inside available (its top left inside,
// where it is larger).
QPoint inside(const QRect &frame, const QRect &available);

} // namespace ProgressPlacement
