#include "ui/DesktopLooks.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <utility>

namespace DesktopLooks {

void resolve()
{
    QList<qreal> scales{qApp->devicePixelRatio()};
    for (const QScreen *screen : QGuiApplication::screens())
        if (!scales.contains(screen->devicePixelRatio()))
            scales << screen->devicePixelRatio();

    // What an alert draws (QMessageBox's icons, and the OK and Cancel of a confirmation where the
    // style gives its buttons icons), at the sizes it draws them.
    QStyle *style = QApplication::style();
    const int alertSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize);
    const int buttonSize = style->pixelMetric(QStyle::PM_ButtonIconSize);
    const std::pair<QStyle::StandardPixmap, int> icons[] = {
        {QStyle::SP_MessageBoxInformation, alertSize}, {QStyle::SP_MessageBoxWarning, alertSize},
        {QStyle::SP_MessageBoxCritical, alertSize},    {QStyle::SP_MessageBoxQuestion, alertSize},
        {QStyle::SP_DialogOkButton, buttonSize},       {QStyle::SP_DialogCancelButton, buttonSize},
    };
    for (const auto &[which, size] : icons) {
        const QIcon icon = style->standardIcon(which);
        for (const qreal scale : std::as_const(scales))
            icon.pixmap(QSize(size, size), scale);
    }

    // The platform makes a shape's cursor when a window first takes it, and keeps it for its screen: a
    // window that is made but never shown takes each once.
    for (QScreen *screen : QGuiApplication::screens()) {
        QWindow window(screen);
        window.create();
        for (int shape = Qt::ArrowCursor; shape <= Qt::LastCursor; ++shape)
            window.setCursor(QCursor(Qt::CursorShape(shape)));
        window.unsetCursor();
    }
}

} // namespace DesktopLooks
