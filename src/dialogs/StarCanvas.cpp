/*
 * Draws a star picture stretched over the widget and passes mouse entry and presses to its owner
 * by number. It stores no look of its own: each paint asks the owner, who must have the widget
 * repainted when the answer changes.
 */
#include "dialogs/StarCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/Pictures.h"

StarCanvas::StarCanvas(int number, QWidget *parent) : QWidget(parent), m_number(number)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void StarCanvas::paintEvent(QPaintEvent *)
{
    // With no callback set, the star is drawn as off.
    const Look l = look ? look(m_number) : Look::Off;
    const Picture *picture = l == Look::On ? Icon_Star_Rating_on() : l == Look::Blue ? Icon_Star_Rating_blue()
                                                                                      : Icon_Star_Rating_off();
    if (!picture)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap pixmap = picture->pixmap(devicePixelRatioF());
    p.drawPixmap(QRectF(0, 0, width(), height()), pixmap, QRectF(0, 0, pixmap.width(), pixmap.height()));
}

void StarCanvas::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (onMouseEnter)
        onMouseEnter(m_number);
}

void StarCanvas::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from going on to the parent widget.
    event->accept();
    if (onMouseDown)
        onMouseDown(m_number);
}
