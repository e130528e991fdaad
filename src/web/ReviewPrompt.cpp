#include "web/ReviewPrompt.h"

namespace ReviewPrompt {

bool isDue(qint64 launchCount, bool reviewed)
{
    // 0 is a count before any start-up (or right after a factory reset), never a due one.
    if (reviewed || launchCount <= 0)
        return false;
    return launchCount == 15 || launchCount % 25 == 0;
}

QPoint centredOver(const QRect &parent, const QSize &dialog)
{
    const double top = parent.height() / 2.0 + parent.top() - dialog.height() / 2.0;
    const double left = parent.width() / 2.0 + parent.left() - dialog.width() / 2.0;
    return QPoint(int(left), int(top)); // int() cuts toward zero
}

} // namespace ReviewPrompt
