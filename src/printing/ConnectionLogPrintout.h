#pragma once

#include <memory>

#include <QString>

#include "printing/BounceListPrintout.h"

class QPaintDevice;
class QTextDocument;
class PageGraphics;

// The connection log on paper: the log's text, in its own fonts, flowed over as many pages as it needs,
// each page headed by the document's name, the page number and a double rule. The requested page
// range is honoured at both ends, and each copy prints the same pages with the same numbers.
class ConnectionLogPrintout {
public:
    ConnectionLogPrintout(const QTextDocument &log, const QString &documentName);
    ~ConnectionLogPrintout();

    // Draws pages firstPage to lastPage (from 1; 0 means open) copies times; returns the sheets drawn.
    int print(PageGraphics &g, const PageArea &area, int firstPage = 0, int lastPage = 0, int copies = 1);
    // The number of pages, known before anything is drawn, with the text laid out as the device
    // measures it (null: the default device): a range that starts beyond it prints nothing.
    int pageCount(const PageArea &area, QPaintDevice *device = nullptr);

    static constexpr int kTextTop = 40;

private:
    int layOut(const PageArea &area);

    std::unique_ptr<QTextDocument> m_document;
    QString m_name;
};
