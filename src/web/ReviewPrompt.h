#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// When the program invites the user to write a review, and where the form goes.
namespace ReviewPrompt {

// Due at the 15th start-up and every 25th, until a review has been accepted; never before the first.
bool isDue(qint64 launchCount, bool reviewed);

// The top-left corner that centres a dialog of that size over the parent's frame, each coordinate
// cut toward zero.
QPoint centredOver(const QRect &parent, const QSize &dialog);

} // namespace ReviewPrompt
