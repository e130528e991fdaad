/*
 * Draws a ring of spokes whose fade moves on by one spoke at each timer tick, with the timer
 * started on show and stopped on hide.
 */
#include "ui/ProgressWheel.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int kSpokes = 12;
}

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

bool ProgressWheel::isTurning() const
{
    return m_timer->isActive();
}

void ProgressWheel::showEvent(QShowEvent *event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        // Opacity runs from 0.15 to about 0.93. At m_step 0 spoke 0 is the faintest and spoke 11
        // the strongest; at m_step 1 spoke 0 becomes the strongest. Adding kSpokes keeps the
        // remainder from going negative when i is below m_step.
        colour.setAlphaF(0.15 + 0.85 * ((i + kSpokes - m_step) % kSpokes) / double(kSpokes));
        p.setPen(QPen(colour, qMax(1.5, side / 10), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.45));
        p.rotate(360.0 / kSpokes);
    }
}
