#include "ui/cColoredCountLabel.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
// Where the count starts, and the same room kept after it.
constexpr int kTextLeft = 6;
constexpr int kPointSize = 12;
constexpr int kSmallestPointSize = 6;
} // namespace

cColoredCountLabel::cColoredCountLabel(QWidget *parent) : QWidget(parent)
{
    // The rounded corners leave the canvas's corners to whatever lies behind it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QFont count = QApplication::font();
    count.setPointSize(kPointSize);
    count.setBold(true);
    setFont(count);
    if (parent)
        parent->installEventFilter(this);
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
    // The window sets every badge at each of its updates; one whose count stayed is not painted again.
    if (text == cCountStr && width() == m_fittedWidth)
        return;
    cCountStr = text;
    fitCount();
    update();
}

bool cColoredCountLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return QWidget::event(event);
}

bool cColoredCountLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitCount();
    return QWidget::eventFilter(watched, event);
}

void cColoredCountLabel::fitCount()
{
    // A width set from outside is the plate's designed width; the plate only grows beyond it for a
    // count, to the right, its left edge kept, as far as the control that holds it allows. A count
    // still too long is drawn smaller. Either way the whole number shows.
    if (m_designWidth < 0 || width() != m_fittedWidth)
        m_designWidth = width();
    QFont count = font();
    count.setPointSize(kPointSize);
    const auto needed = [this](const QFont &f) {
        return kTextLeft + QFontMetrics(f).horizontalAdvance(cCountStr) + kTextLeft;
    };
    int wanted = qMax(m_designWidth, needed(count));
    if (parentWidget())
        wanted = qMax(m_designWidth, qMin(wanted, parentWidget()->width() - x()));
    if (wanted != width())
        resize(wanted, height());
    m_fittedWidth = width();
    while (needed(count) > width() && count.pointSize() > kSmallestPointSize)
        count.setPointSize(count.pointSize() - 1);
    if (count != font())
        setFont(count);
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
