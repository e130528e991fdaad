#include "mainwindow/Canvas.h"

#include <QPainter>

Canvas::Canvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(const QPixmap &picture)
{
    m_backdrop = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent *)
{
    if (m_backdrop.isNull())
        return;
    QPainter p(this);
    const QSize picture = m_backdrop.deviceIndependentSize().toSize();
    if (picture.width() <= width() && picture.height() <= height()) {
        p.drawPixmap(0, 0, m_backdrop);
        return;
    }
    // A picture larger than the canvas is drawn smaller, whole and in its proportions, in the middle.
    const QSize fitted = picture.scaled(size(), Qt::KeepAspectRatio);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_backdrop);
}
