#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class BounceListModel;
class PageGraphics;

// The printable area in points: left and top, and the right and bottom edges (width and height from
// the origin); the paper's width, and how far the paper's left edge lies left of the origin.
struct PageArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int pageWidth = 0;
    int paperLeft = 0;
};

// The bounce list on paper: a grey title band with the list's name and the date on the first page,
// the column headings and a rule on every page, one line per row in list order, and a centred footer
// with the document's name and the page number. Pages outside the requested range are laid out but
// not drawn, so the numbers stay those of the whole printout.
class BounceListPrintout {
public:
    BounceListPrintout(const BounceListModel &list, const QStringList &headings, const QString &windowTitle,
                       const QString &date);

    // Draws pages firstPage to lastPage (from 1; 0 for either end means open) and returns how many
    // pages were drawn.
    int print(PageGraphics &g, const PageArea &area, int firstPage = 0, int lastPage = 0) const;
    // The number of pages up to lastPage (0: open), known before anything is drawn: a range that
    // starts beyond it prints nothing.
    int pageCount(const PageArea &area, int lastPage = 0) const;

    // The footer's name: the title up to its first " | ".
    static QString footerTitle(const QString &windowTitle);

    static constexpr int kBandHeight = 30;
    static constexpr int kRowHeight = 14;
    static constexpr int kBottomMargin = 30;

private:
    // The steps of the layout, in order: a new page (from page 2 on), the headings of a page at
    // their baseline, a row at its baseline.
    struct LayoutSteps {
        std::function<void(int page)> newPage;
        std::function<void(int page, int y)> headings;
        std::function<void(int page, int row, int y)> row;
    };
    // Lays the rows out page by page, up to lastPage (0: open); returns the last page.
    int layOut(const PageArea &a, int lastPage, const LayoutSteps &steps) const;
    void drawBand(PageGraphics &g, const PageArea &a) const;
    void drawFooter(PageGraphics &g, const PageArea &a, int page) const;

    const BounceListModel &m_list;
    QStringList m_headings;
    QString m_footerTitle;
    QString m_date;
};
