#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "base/BlockList.h"
#include "bouncelist/BounceListModel.h"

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
// not drawn, so the numbers stay those of the whole printout. The rows are those the list held when the
// printout was made (a snapshot that shares the list's blocks), whatever becomes of the list meanwhile.
class BounceListPrintout {
public:
    BounceListPrintout(const BounceListModel &list, const QStringList &headings, const QString &windowTitle,
                       const QString &date);

    // Where the layout stands: the next row, its page, the page whose headings are drawn, and the
    // baseline of the row before.
    struct Cursor {
        int row = 0;
        int page = 1;
        int headingsPage = 0;
        int y = 0;
    };
    // How far a print drawn some pages at a time has come.
    struct Progress {
        Cursor at;
        int drawn = 0;
        bool begun = false;
        bool done = false;
    };

    // Draws pages firstPage to lastPage (from 1; 0 for either end means open) and returns how many
    // pages were drawn.
    int print(PageGraphics &g, const PageArea &area, int firstPage = 0, int lastPage = 0) const;
    // Draws on from where progress stands, over `pages` pages of the range at most (the one it goes on
    // with counted), to the end of the last or of the printout (progress.done): the same calls as
    // print() makes, in as many parts as it takes.
    void printSome(PageGraphics &g, const PageArea &area, int firstPage, int lastPage, Progress &progress,
                   int pages) const;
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
        // Asked before each new page: false stops the layout there, to go on later from the cursor.
        std::function<bool()> more;
    };
    // Lays the rows out page by page from the cursor on, up to lastPage (0: open); true when it ended
    // (the cursor's page is then the last), false when steps.more stopped it.
    bool layOut(const PageArea &a, int lastPage, const LayoutSteps &steps, Cursor &at) const;
    void drawBand(PageGraphics &g, const PageArea &a) const;
    void drawFooter(PageGraphics &g, const PageArea &a, int page) const;

    BlockList<BounceListModel::Row> m_rows;
    QStringList m_headings;
    QString m_footerTitle;
    QString m_date;
};
