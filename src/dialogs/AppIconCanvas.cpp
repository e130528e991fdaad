/*
 * Paints the application icon into a see-through widget that takes no focus. The icon is asked for
 * at each paint, so one loaded later shows at the next repaint.
 */
#include "dialogs/AppIconCanvas.h"

#include <QPainter>

#include "dialogs/AppServices.h"
#include "ui/Pictures.h"

AppIconCanvas::AppIconCanvas(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void AppIconCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Canvas1_Paint(painter, width(), height(), devicePixelRatioF());
}

void Canvas1_Paint(QPainter &painter, int width, int height, qreal devicePixelRatio)
{
    const auto &appIcon = AppServices::get().appIcon;
    QPixmap picture = appIcon ? appIcon() : QPixmap();
    if (picture.isNull()) {
        if (const Picture *fallback = Icon_App_Default())
            picture = fallback->pixmap(devicePixelRatio);
    }
    // With neither icon at hand nothing is drawn and the canvas stays see-through.
    if (picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(0, 0, width, height), picture, picture.rect());
}
