#include "ui/cColoredCountLabel.h"

#include <QApplication>
#include <QPainter>

cColoredCountLabel::cColoredCountLabel(QWidget *parent) : QWidget(parent)
{
    // The rounded corners leave the canvas's corners to whatever lies behind it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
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

    QFont font = QApplication::font();
    font.setPointSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor::fromRgb(cTextColor));
    p.drawText(QPointF(6, 14), cCountStr);
}
