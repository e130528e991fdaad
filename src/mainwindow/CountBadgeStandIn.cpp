/*
 * Paints a rounded badge as wide as its text needs; each setter stores one value and asks for a
 * repaint, and paintEvent reads all three.
 */
#include "mainwindow/CountBadgeStandIn.h"

#include <QPainter>

CountBadgeStandIn::CountBadgeStandIn(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CountBadgeStandIn::setBackColor(quint32 rgb)
{
    m_back = rgb;
    update();
}

void CountBadgeStandIn::setTextColor(quint32 rgb)
{
    m_text = rgb;
    update();
}

void CountBadgeStandIn::setFormattedCount(const QString &text)
{
    m_count = text;
    update();
}

void CountBadgeStandIn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString text = m_count;
    // The text width plus 14, but no wider than the widget: in one 103 wide, a text of 30 gives 44
    // and one of 95 gives 103.
    const int w = qMin(width(), p.fontMetrics().horizontalAdvance(text) + 14);
    const QRectF badge(0.5, 0.5, w - 1, height() - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(m_back ? m_back : 0x3E3E3E));
    p.drawRoundedRect(badge, height() / 2.0, height() / 2.0);
    p.setPen(QColor::fromRgb(m_text ? m_text : 0xFFFFFF));
    p.drawText(badge, Qt::AlignCenter, text);
}
