#include "ui/QuietScrollBar.h"

#include <utility>

#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

QuietScrollBar::QuietScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

void QuietScrollBar::hold()
{
    m_held = true;
}

void QuietScrollBar::release()
{
    m_held = false;
    if (std::exchange(m_changedWhileHeld, false))
        sliderChange(SliderValueChange);
}

QuietScrollBar::Look QuietScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const auto rect = [&](QStyle::SubControl part) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
    };
    return {rect(QStyle::SC_ScrollBarSlider), rect(QStyle::SC_ScrollBarSubLine), rect(QStyle::SC_ScrollBarAddLine),
            minimum() == maximum(), value() == minimum(), value() == maximum()};
}

void QuietScrollBar::sliderChange(SliderChange change)
{
    if (m_held && change != SliderOrientationChange) {
        m_changedWhileHeld = true;
        return;
    }
    const Look now = look();
    if (change == SliderOrientationChange || !m_hasPainted || now.empty != m_painted.empty
        || now.subLine != m_painted.subLine || now.addLine != m_painted.addLine) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Only what moved is painted, not the whole length, which the style fills line by line: where the
    // slider was and where it is, and the arrows where a style may show the end of the range.
    QRegion moved;
    if (now.slider != m_painted.slider)
        moved = QRegion(m_painted.slider) + now.slider;
    if (now.atMinimum != m_painted.atMinimum)
        moved += now.subLine;
    if (now.atMaximum != m_painted.atMaximum)
        moved += now.addLine;
    if (!moved.isEmpty())
        update(moved);
}

void QuietScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    m_hasPainted = true;
    QScrollBar::paintEvent(event);
}
