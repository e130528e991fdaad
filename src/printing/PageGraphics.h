#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QPagedPaintDevice;
class QTextDocument;

// Where a printout draws: fonts, colours, filled rectangles, lines, strings at a baseline, measuring,
// flowed text pages and starting the next page. Units are points from the printable area's top-left
// corner. The printer's own form draws through QPainter; tests record the calls.
class PageGraphics {
public:
    virtual ~PageGraphics() = default;

    virtual void setFont(const QString &family, int pointSize, bool bold) = 0;
    virtual void setColor(const QColor &color) = 0;
    virtual void setPenSize(int width) = 0;
    virtual void fillRect(int x, int y, int width, int height) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawString(const QString &text, int x, int baseline) = 0;
    virtual double stringWidth(const QString &text) const = 0;
    virtual int ascent() const = 0;
    // Page pageIndex of a document laid out in pages of its page size, with its top-left at (x, y).
    virtual void drawDocumentPage(QTextDocument &document, int pageIndex, int x, int y) = 0;
    // Lays the document out as this device measures it.
    virtual void prepareDocument(QTextDocument &document) = 0;
    virtual void nextPage() = 0;
};

// Page graphics over a painter on a printer (or PDF writer) whose resolution is 72 dots per inch.
class PainterPageGraphics : public PageGraphics {
public:
    PainterPageGraphics(QPainter &painter, QPagedPaintDevice &device);

    void setFont(const QString &family, int pointSize, bool bold) override;
    void setColor(const QColor &color) override;
    void setPenSize(int width) override;
    void fillRect(int x, int y, int width, int height) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawString(const QString &text, int x, int baseline) override;
    double stringWidth(const QString &text) const override;
    int ascent() const override;
    void drawDocumentPage(QTextDocument &document, int pageIndex, int x, int y) override;
    void prepareDocument(QTextDocument &document) override;
    void nextPage() override;

private:
    QPainter &m_painter;
    QPagedPaintDevice &m_device;
    QColor m_color = Qt::black;
    int m_penSize = 1;
};
