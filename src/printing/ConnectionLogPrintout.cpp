/*
 * Prints a text document as numbered pages under a header, working on its own copy so that page
 * size and paint device never change the caller's log. Both pageCount and print set the measuring
 * device first and then call layOut, because line breaks, and so the page count, depend on that
 * device.
 */
#include "printing/ConnectionLogPrintout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include "printing/PageGraphics.h"
#include "text/CatalogKeys.h"

ConnectionLogPrintout::ConnectionLogPrintout(const QTextDocument &log, const QString &documentName)
    : m_document(log.clone()), m_name(documentName)
{
}

ConnectionLogPrintout::~ConnectionLogPrintout() = default;

int ConnectionLogPrintout::layOut(const PageArea &a)
{
    // The text block is exactly as wide as the header rules.
    m_document->setPageSize(QSizeF(a.width - a.left, qMax(1, a.height - kTextTop)));
    // An empty log still counts as one page, which carries the header alone.
    return m_document->isEmpty() ? 1 : qMax(1, m_document->pageCount());
}

int ConnectionLogPrintout::pageCount(const PageArea &area, QPaintDevice *device)
{
    if (device)
        m_document->documentLayout()->setPaintDevice(device);
    return layOut(area);
}

int ConnectionLogPrintout::print(PageGraphics &g, const PageArea &a, int firstPage, int lastPage, int copies)
{
    const int first = qMax(1, firstPage);
    g.prepareDocument(*m_document);
    const int pages = layOut(a);
    const int last = lastPage > 0 ? qMin(lastPage, pages) : pages;
    int sheets = 0;
    for (int copy = 0; copy < qMax(1, copies); ++copy) {
        for (int p = first; p <= last; ++p) {
            // Counted across copies, so each later copy also begins on a new sheet: pages 2 to 3
            // in two copies make four sheets and three page changes.
            if (sheets > 0)
                g.nextPage();
            ++sheets;
            g.setColor(Qt::black);
            g.drawString(m_name, a.left, 10);
            const QString pageText = GenericStrings::kPage() + QLatin1Char(' ') + QString::number(p);
            g.drawString(pageText, int(a.width - g.stringWidth(pageText) - 2), 10);
            g.setPenSize(1);
            g.drawLine(a.left, 20, a.width, 20);
            g.drawLine(a.left, 22, a.width, 22);
            // Pages are numbered from 1 here, but drawDocumentPage takes an index from 0.
            if (!m_document->isEmpty())
                g.drawDocumentPage(*m_document, p - 1, a.left, kTextTop);
        }
    }
    return sheets;
}
