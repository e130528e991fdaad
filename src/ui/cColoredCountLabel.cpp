#include "ui/cColoredCountLabel.h"

#include <QApplication>
#include <QPainter>

namespace {
// Where the count starts, and the same room kept after it.
constexpr int kTextLeft = 6;
} // namespace

cColoredCountLabel::cColoredCountLabel(QWidget *parent) : QWidget(parent)
{
    // The rounded corners leave the canvas's corners to whatever lies behind it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QFont count = QApplication::font();
    count.setPointSize(12);
    count.setBold(true);
    setFont(count);
}

void cColoredCountLabel::setBackColor(QRgb colour)
{
    cBackColor = colour & 0xFFFFFF;
    update();
}

void cColoredCountLabel::setTextColor(QRgb colour)
{
    cTextColor = colour & 0xFFFFFF;
    update();
}

void cColoredCountLabel::setFormattedCount(const QString &text)
{
    cCountStr = text;
    // The plate grows to the right, its left edge kept, so that a large count shows whole.
    const int needed = kTextLeft + fontMetrics().horizontalAdvance(cCountStr) + kTextLeft;
    if (needed > width())
        resize(needed, height());
    update();
}

void cColoredCountLabel::paintEvent(QPaintEvent *)
{
    if (cBackColor == 0)
        cBackColor = cDefaultBackColor;
    if (cTextColor == 0)
        cTextColor = cDefaultTextColor;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(cBackColor));
    // A corner arc 6 pixels wide and high: radius 3.
    p.drawRoundedRect(QRectF(0, 0, width(), height()), 3, 3);

    p.setFont(font());
    p.setPen(QColor::fromRgb(cTextColor));
    p.drawText(QPointF(kTextLeft, 14), cCountStr);
}
