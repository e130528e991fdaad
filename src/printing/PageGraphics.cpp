/*
 * Carries out page drawing with a QPainter on a paged device, both held by reference, so they must
 * outlive this object. Text is measured in the painter's current font, so setFont has to come
 * before stringWidth and ascent.
 */
#include "printing/PageGraphics.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

PainterPageGraphics::PainterPageGraphics(QPainter &painter, QPagedPaintDevice &device)
    : m_painter(painter), m_device(device)
{
}

void PainterPageGraphics::setFont(const QString &family, int pointSize, bool bold)
{
    QFont font(family);
    font.setPointSize(pointSize);
    font.setBold(bold);
    m_painter.setFont(font);
}

void PainterPageGraphics::setColor(const QColor &color)
{
    // Kept because setPenSize builds the pen anew from it and fillRect fills with it.
    m_color = color;
    m_painter.setPen(QPen(m_color, m_penSize));
}

void PainterPageGraphics::setPenSize(int width)
{
    m_penSize = qMax(1, width);
    m_painter.setPen(QPen(m_color, m_penSize));
}

void PainterPageGraphics::fillRect(int x, int y, int width, int height)
{
    m_painter.fillRect(QRect(x, y, width, height), m_color);
}

void PainterPageGraphics::drawLine(int x1, int y1, int x2, int y2)
{
    m_painter.drawLine(x1, y1, x2, y2);
}

void PainterPageGraphics::drawString(const QString &text, int x, int baseline)
{
    m_painter.drawText(QPointF(x, baseline), text);
}

double PainterPageGraphics::stringWidth(const QString &text) const
{
    return QFontMetricsF(m_painter.font(), &m_device).horizontalAdvance(text);
}

int PainterPageGraphics::ascent() const
{
    return qRound(QFontMetricsF(m_painter.font(), &m_device).ascent());
}

void PainterPageGraphics::prepareDocument(QTextDocument &document)
{
    document.documentLayout()->setPaintDevice(&m_device);
}

void PainterPageGraphics::drawDocumentPage(QTextDocument &document, int pageIndex, int x, int y)
{
    const QSizeF page = document.pageSize();
    m_painter.save();
    // Moves the wanted page's top to y: with pages 700 high, index 2 and y = 40, the shift is
    // -1360, which brings document position 1400 to 40.
    m_painter.translate(x, y - pageIndex * page.height());
    const QRectF clip(0, pageIndex * page.height(), page.width(), page.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    // The clip is in document coordinates, so it must follow the translation; it keeps
    // neighbouring pages' text off this one. restore() then undoes both.
    m_painter.setClipRect(clip);
    document.documentLayout()->draw(&m_painter, context);
    m_painter.restore();
}

void PainterPageGraphics::nextPage()
{
    // The device's first page is open once painting begins, so this belongs between pages only.
    m_device.newPage();
}
