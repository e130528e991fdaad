/*
 * Checks the printed bounce list and connection log, and the dialogs that come before printing.
 * Most tests hand a printout a recorder in place of real page graphics, then compare the texts,
 * positions, shapes and page breaks it wrote down with numbers worked out from fixed character
 * widths and one fixed page area. The PDF test draws through a real painter instead and counts the
 * pages in the file. The last test replaces the print dialogs, which are shared state, and so has
 * to reset them when it is through.
 */
#include "bouncelist/BounceListModel.h"
#include "printing/BounceListPrintout.h"
#include "printing/ConnectionLogPrintout.h"
#include "printing/PageGraphics.h"
#include "printing/PrintJob.h"

#include <algorithm>

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {
// Page graphics that write down what is drawn, page by page. Every character is 5 wide but "l", 2;
// the ascent is three quarters of the font size.
class RecordingGraphics : public PageGraphics {
public:
    // The page here is the sheet counted from 1 by nextPage, not the number printed in the footer:
    // when pages 2 to 3 are printed, the text "Doc - Page 2" is recorded on page 1.
    struct Text {
        int page;
        QString text;
        int x;
        int y;
    };
    QList<Text> texts;
    QStringList shapes; // "page:fill x,y,w,h" and "page:line x1,y1,x2,y2"
    QList<int> documentPages; // per sheet: the page of the flowed text drawn, -1 none
    int page = 1;
    int fontSize = 12;
    // Mutable because stringWidth is const and still has to note the longest text it was asked
    // about; the test of huge cells reads it.
    mutable qsizetype longestMeasured = 0;

    // Of the font only the size is kept, since ascent follows from it: size 12 gives 9. Family and
    // weight change no measure here.
    void setFont(const QString &, int size, bool) override { fontSize = size; }
    void setColor(const QColor &) override {}
    void setPenSize(int) override {}
    void fillRect(int x, int y, int w, int h) override
    {
        shapes << QStringLiteral("%1:fill %2,%3,%4,%5").arg(page).arg(x).arg(y).arg(w).arg(h);
    }
    void drawLine(int x1, int y1, int x2, int y2) override
    {
        shapes << QStringLiteral("%1:line %2,%3,%4,%5").arg(page).arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void drawString(const QString &text, int x, int y) override { texts.append({page, text, x, y}); }
    // The narrow "l" makes width differ from character count, so cropping by a fixed number of
    // characters would show up: "hello" is 5 * 5 - 3 * 2 = 19 wide, not 25.
    double stringWidth(const QString &text) const override
    {
        longestMeasured = std::max(longestMeasured, text.size());
        return 5.0 * text.size() - 3.0 * text.count('l');
    }
    int ascent() const override { return fontSize * 3 / 4; }
    void drawDocumentPage(QTextDocument &, int pageIndex, int, int) override { documentPages << pageIndex; }
    void prepareDocument(QTextDocument &) override {}
    void nextPage() override { ++page; }

    // Gives the first match in drawing order, so a heading repeated on later pages is found on the
    // earliest one. The pointer leads into texts and holds only until more text is recorded; it is
    // null when the text was never drawn.
    const Text *find(const QString &text) const
    {
        for (const Text &t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    // Keeps the drawing order, which lets a test compare a whole page with one list.
    QStringList onPage(int p) const
    {
        QStringList out;
        for (const Text &t : texts)
            if (t.page == p)
                out << t.text;
        return out;
    }
};

// The paper is wider (540) than the drawing (500), so a footer centred on the wrong one of the two
// would be 20 off.
const PageArea kArea{0, 0, 500, 300, 540}; // rows from 49 to 256: 15 rows on page 1, 17 on later pages

// The addresses count up from u0, so a test can look up a single row and see which page it fell
// on. The fixed date keeps two lists filled alike equal in print.
void fill(BounceListModel &m, int n)
{
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 0, 0));
    for (int i = 0; i < n; ++i)
        m.Bounce_AddToList(QStringLiteral("u%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"), when,
                           -1, true, BounceListModel::DailyLog::Skip);
}

const QStringList kHeadings{"Type", "E-mail Address", "Bounce Reason", "Date", "Count"};

// Counts the page objects in the raw PDF. The [^s] keeps out the "/Pages" node of the page tree,
// and Latin-1 turns each byte into one character, so binary parts do no harm. A file that cannot
// be opened gives -1, which no count of drawn pages equals.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}
} // namespace

class TstPrintouts : public QObject {
    Q_OBJECT
private slots:
    // Without rows the title band, the date and the footer are still drawn, but no column
    // headings. Of the title "Doc | Account" the footer shows only the part before the bar.
    void emptyListPrintsOnePage()
    {
        BounceListModel m;
        RecordingGraphics g;
        BounceListPrintout p(m, kHeadings, "Doc | Account", "March 14, 2026");
        QCOMPARE(p.print(g, kArea), 1);
        QCOMPARE(g.onPage(1), (QStringList{"Bounce List", "March 14, 2026", "Doc - Page 1"}));
        QCOMPARE(g.shapes, QStringList{"1:fill 0,0,500,30"});
        // The date ends 10 before the right edge.
        QCOMPARE(g.find("March 14, 2026")->x, 500 - 14 * 5 - 10);
        QCOMPARE(g.find("Doc - Page 1")->y, 300 - 7);
    }

    // The footer is centred on the paper, whose left edge lies paperLeft left of the drawing's origin.
    void footerCentredOnThePaper_data()
    {
        QTest::addColumn<int>("paperLeft");
        QTest::newRow("no margin") << 0;
        QTest::newRow("left margin 20") << 20;
    }
    void footerCentredOnThePaper()
    {
        QFETCH(int, paperLeft);
        BounceListModel m;
        RecordingGraphics g;
        PageArea area = kArea;
        area.paperLeft = paperLeft;
        BounceListPrintout(m, kHeadings, "Doc", "today").print(g, area);
        const auto *footer = g.find("Doc - Page 1");
        QVERIFY(footer);
        // The footer has 12 characters and is 60 wide, so its middle is 30 right of its x. It
        // starts at 240 without a margin and at 220 with a left margin of 20, the middle being 270
        // from the paper's edge both times.
        QCOMPARE(paperLeft + footer->x + 12 * 5 / 2, 540 / 2);
    }

    // The 40 rows split into 15, 17 and 8, hence three pages: u14 is the last row of page 1 and
    // u15 the first of page 2.
    void layoutAcrossPages()
    {
        BounceListModel m;
        fill(m, 40);
        RecordingGraphics g;
        BounceListPrintout p(m, kHeadings, "Doc", "today");
        QCOMPARE(p.print(g, kArea), 3);
        // Headings below the band on page 1, at the top later; the first row 19 below them.
        QCOMPARE(g.find("Type")->y, 44);
        QCOMPARE(g.find("u0@example.com")->y, 63);
        QCOMPARE(g.find("u0@example.com")->x, 50);
        QCOMPARE(g.onPage(1).count("Type"), 1);
        QCOMPARE(g.find("u15@example.com")->page, 2);
        // Page 2 has no title band, so its headings move up to 14 and the first row, 19 below
        // them, stands at 33 instead of 63.
        QCOMPARE(g.find("u15@example.com")->y, 14 + 19);
        QCOMPARE(g.find("u14@example.com")->page, 1);
        QVERIFY(g.find("u14@example.com")->y <= 300 - 30);
        QVERIFY(g.shapes.contains("2:line 0,19,500,19"));
        // One footer per page; the count ends at the right inset like its heading.
        QCOMPARE(g.onPage(2).filter("Page").size(), 1);
        QVERIFY(g.find("Doc - Page 3"));
        QCOMPARE(g.find("Count")->x + 5 * 5, 495);
    }

    // A last page of 0 means up to the end. A range that starts beyond the end draws nothing and
    // is no error: print returns 0.
    void pageRange_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("footers");
        QTest::newRow("1 to 2 of 3") << 1 << 2 << QStringList{"Doc - Page 1", "Doc - Page 2"};
        QTest::newRow("2 to 3: page 1 is left out") << 2 << 3 << QStringList{"Doc - Page 2", "Doc - Page 3"};
        QTest::newRow("beyond the end") << 5 << 6 << QStringList{};
        QTest::newRow("from the last page on") << 3 << 0 << QStringList{"Doc - Page 3"};
    }
    void pageRange()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, footers);
        BounceListModel m;
        fill(m, 40);
        RecordingGraphics g;
        BounceListPrintout p(m, kHeadings, "Doc", "today");
        QCOMPARE(p.print(g, kArea, first, last), footers.size());
        QStringList drawn;
        for (const auto &t : g.texts)
            if (t.text.startsWith("Doc - "))
                drawn << t.text;
        QCOMPARE(drawn, footers);
        // A new sheet is begun only between two drawn pages, never before the first or after the
        // last. Two pages leave the recorder on sheet 2, and an empty range leaves it on sheet 1,
        // where it started.
        QCOMPARE(g.page, qMax(1, int(footers.size())));
        QCOMPARE(bool(g.find("Bounce List")), first <= 1);
        // Known before drawing, the pages tell the window whether the range prints anything.
        QCOMPARE(p.pageCount(kArea), 3);
        // The last page caps the count but cannot raise it: of 3 pages, a last page of 2 gives 2
        // and one of 6 gives 3.
        QCOMPARE(p.pageCount(kArea, last), last > 0 ? qMin(last, 3) : 3);
    }

    // Drawn a few pages a call, the printout makes the very calls it makes at once, from the rows the
    // list held when it was made, whatever the list becomes meanwhile.
    void printedInParts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("pagesACall");
        QTest::newRow("a page a call") << 130 << 0 << 0 << 1;
        QTest::newRow("two pages a call") << 130 << 0 << 0 << 2;
        QTest::newRow("a range, a page a call") << 130 << 2 << 4 << 1;
        QTest::newRow("from a page on") << 130 << 3 << 0 << 1;
        QTest::newRow("one page") << 10 << 0 << 0 << 1;
        QTest::newRow("no rows") << 0 << 0 << 0 << 1;
    }
    void printedInParts()
    {
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, pagesACall);
        BounceListModel whole;
        fill(whole, rows);
        RecordingGraphics once;
        const int drawn = BounceListPrintout(whole, kHeadings, "Doc", "today").print(once, kArea, first, last);

        BounceListModel changing;
        fill(changing, rows);
        // Has to be made before the list is changed below; the rows it holds from here on are what
        // the comparison with the printout made at once relies on.
        const BounceListPrintout printout(changing, kHeadings, "Doc", "today");
        changing.removeRows(0, changing.rowCount() / 2);
        fill(changing, 3);
        RecordingGraphics parts;
        BounceListPrintout::Progress progress;
        int calls = 0;
        // The bound on the calls ends the loop should done never be set. It leaves room enough, as
        // 130 rows need far fewer than 131 pages.
        while (!progress.done && calls <= rows + 1) {
            printout.printSome(parts, kArea, first, last, progress, pagesACall);
            ++calls;
            // Checked after each call, so a page break too many is caught where it happens and not
            // only in the final comparison.
            QVERIFY(parts.page - once.page <= 0);
        }
        QVERIFY(progress.done);
        QCOMPARE(progress.drawn, drawn);
        // Equal sheet counts show that the break between two calls is neither lost nor made twice.
        QCOMPARE(parts.page, once.page);
        QCOMPARE(parts.shapes, once.shapes);
        // Compared before the loop, which indexes both lists by the length of one.
        QCOMPARE(parts.texts.size(), once.texts.size());
        for (qsizetype i = 0; i < once.texts.size(); ++i) {
            const auto &a = parts.texts.at(i);
            const auto &b = once.texts.at(i);
            // Joined into one string, so that a failure shows page, text and position together.
            QCOMPARE(QStringLiteral("%1:%2@%3,%4").arg(a.page).arg(a.text).arg(a.x).arg(a.y),
                     QStringLiteral("%1:%2@%3,%4").arg(b.page).arg(b.text).arg(b.x).arg(b.y));
        }
        // Each call draws its pages of the range.
        QCOMPARE(calls, qMax(1, (drawn + pagesACall - 1) / pagesACall));
    }

    // The address is 51 characters with two "l", 249 wide, and its column only 200, so it must be
    // cropped. The count of six digits is 30 wide and starts at 465 to end at 495.
    void cropsWideCells()
    {
        BounceListModel m;
        m.Bounce_AddToList("a.very.long.address.that.goes.on.and.on@example.com", "Hard\tx", QDateTime::currentDateTime(), 123456,
                           true, BounceListModel::DailyLog::Skip);
        RecordingGraphics g;
        BounceListPrintout(m, kHeadings, "Doc", "today").print(g, kArea);
        const auto *count = g.find("123456");
        QVERIFY(count);
        QCOMPARE(count->x + 6 * 5, 495);
        bool cropped = false;
        for (const auto &t : g.texts)
            cropped |= t.text.startsWith("a.very") && t.text.endsWith("...") && g.stringWidth(t.text) < 200 - 5;
        QVERIFY(cropped);
    }

    // However narrow its letters, each cell ends before the next column starts, cropped with "...".
    void cellsStayInsideTheirColumns()
    {
        BounceListModel m;
        const QString address = QStringLiteral("lillian.illingsworth.willoughby-hall@mail.example.com");
        const QString reason = QStringLiteral("Mailbox full ") + QString(100, 'l');
        m.Bounce_AddToList(address, QStringLiteral("Soft\t") + reason, QDateTime(QDate(2026, 3, 14), QTime(9, 0)), 7, true,
                           BounceListModel::DailyLog::Skip);
        RecordingGraphics g;
        BounceListPrintout(m, kHeadings, "Doc", "today").print(g, kArea);
        const QList<int> lefts{0, 50, 250, 400, 495}; // kArea's columns; the count ends at the last
        int cropped = 0;
        for (const auto &t : g.texts) {
            // On page 1 the first row stands at 63, so this picks the cells of the only row. The
            // count is passed over because it is set from the right and starts at no column's left
            // edge.
            if (t.y != 63 || t.text == "7")
                continue;
            // A text that starts at none of the edges gives -1 and fails the next check, which
            // also keeps the index column + 1 inside the list.
            const int column = int(lefts.indexOf(t.x));
            QVERIFY2(column >= 0 && column < 4, qPrintable(t.text));
            QVERIFY2(t.x + g.stringWidth(t.text) < lefts.at(column + 1) - 5, qPrintable(t.text));
            if (t.text.endsWith("...")) {
                ++cropped;
                // What stands before the dots has to be an unbroken piece of the original text.
                QVERIFY((address + reason).contains(t.text.chopped(3)));
            }
        }
        // The address is 232 wide in a column of 200 and the reason 256 in one of 150; type and
        // date fit and stay whole.
        QCOMPARE(cropped, 2);
    }

    // However long a cell's text (a document written elsewhere), only what its column can show is
    // measured: a huge one costs the printout what a short one does.
    void hugeCellsAreCutBeforeTheyAreMeasured()
    {
        BounceListModel m;
        const QString address = QStringLiteral("b") + QString(1 << 20, u'%') + QStringLiteral("@y.example");
        m.Bounce_AddToList(address, QStringLiteral("Hard\t") + QString(1 << 20, u'r'), QDateTime(QDate(2026, 3, 14), QTime(9, 0)),
                           7, true, BounceListModel::DailyLog::Skip);
        RecordingGraphics g;
        BounceListPrintout(m, kHeadings, "Doc", "today").print(g, kArea);
        // The widest column is 200 wide: one character more than fits, and the "...".
        QVERIFY2(g.longestMeasured <= 200 + 1 + 3, qPrintable(QString::number(g.longestMeasured)));
        // Of the address 35 characters remain, which with the dots makes 38 * 5 = 190. One more
        // would reach 195, and a cell must end short of that.
        const auto *cropped = g.find(QString(34, u'%').prepend(u'b') + QStringLiteral("..."));
        QVERIFY(cropped);
        QCOMPARE(cropped->x, 50);
    }

    // The expected pages are indexes into the flowed text and start at 0, while first and last
    // start at 1. Copies come as whole sets, 0 1 2 0 1 2, not page by page.
    void logPages_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("all") << 0 << 0 << 1 << QList<int>{0, 1, 2};
        QTest::newRow("2 to 3 numbered 2 and 3") << 2 << 3 << 1 << QList<int>{1, 2};
        QTest::newRow("1 to 2: no blank third sheet") << 1 << 2 << 1 << QList<int>{0, 1};
        QTest::newRow("two copies") << 0 << 0 << 2 << QList<int>{0, 1, 2, 0, 1, 2};
        QTest::newRow("first page beyond the end") << 9 << 9 << 1 << QList<int>{};
    }
    void logPages()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, copies);
        QFETCH(QList<int>, pages);
        QTextDocument log;
        QFont font("Helvetica");
        // A size in pixels and no document margin keep the line height and the usable height free
        // of the screen's resolution and of Qt's default margin.
        font.setPixelSize(10);
        log.setDefaultFont(font);
        log.setDocumentMargin(0);
        // The most lines that fill three pages of 260 high.
        log.setPageSize(QSizeF(500, 260));
        // Besides counting, this replaces the log's text, so the log holds whatever was tried
        // last.
        auto pagesFor = [&log](int n) {
            QStringList lines;
            for (int i = 0; i < n; ++i)
                lines << QStringLiteral("> line %1").arg(i);
            log.setPlainText(lines.join('\n'));
            return log.pageCount();
        };
        int low = 1, high = 1000;
        while (low < high) {
            // Rounded up so that low = mid always moves on: with low 1 and high 2, rounding down
            // would give 1 again and never end. Low stays at a line count that fits three pages.
            const int mid = (low + high + 1) / 2;
            if (pagesFor(mid) <= 3)
                low = mid;
            else
                high = mid - 1;
        }
        // The last try of the search may have been one that ran to a fourth page, so the text is
        // set again to the count found.
        pagesFor(low);
        QCOMPARE(log.pageCount(), 3);
        RecordingGraphics g;
        ConnectionLogPrintout p(log, "Doc.qrv");
        // The three pages are full to the last line, so a printout that flowed the text into less
        // height would come to four.
        QCOMPARE(p.pageCount(kArea), 3);
        QCOMPARE(p.print(g, kArea, first, last, copies), pages.size());
        QCOMPARE(g.documentPages, pages);
        if (!pages.isEmpty()) {
            QCOMPARE(g.texts.at(0).text, QString("Doc.qrv"));
            // The header carries the number of the page in the log, not of the sheet: with pages 2
            // to 3 the first sheet says "Page 2". Its 30 wide text ends 2 before the right edge,
            // at x 468.
            QCOMPARE(g.texts.at(1).text, QStringLiteral("Page %1").arg(pages.first() + 1));
            QCOMPARE(g.texts.at(1).x, 500 - 6 * 5 - 2);
            QVERIFY(g.shapes.contains("1:line 0,20,500,20") && g.shapes.contains("1:line 0,22,500,22"));
        }
    }

    void emptyLogPrintsTheHeader()
    {
        QTextDocument log;
        RecordingGraphics g;
        QCOMPARE(ConnectionLogPrintout(log, "Untitled 1").print(g, kArea), 1);
        QCOMPARE(g.onPage(1), (QStringList{"Untitled 1", "Page 1"}));
        QVERIFY(g.documentPages.isEmpty());
    }

    // Takes the real way through painter and printer, where a page break missed or doubled would
    // make the file's page count differ from what print returned.
    void pdfPrintCountsPages()
    {
        QTemporaryDir dir;
        BounceListModel m;
        fill(m, 200);
        auto printer = PrintJob::makePrinter();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath("list.pdf"));
        QPainter painter;
        QVERIFY(painter.begin(printer.get()));
        PainterPageGraphics g(painter, *printer);
        const PageArea area = PrintJob::areaOf(*printer);
        QVERIFY(area.width > 400 && area.height > 600);
        const int drawn = BounceListPrintout(m, kHeadings, "Doc", "today").print(g, area);
        // Ends the PDF; before this the file is not complete and its pages cannot be counted.
        painter.end();
        QVERIFY(drawn >= 3);
        QCOMPARE(pdfPages(dir.filePath("list.pdf")), drawn);
    }

    void pageSetupOnlyWhileNoneIsStored()
    {
        int setups = 0;
        QString stored;
        PrintJob::Dialogs::get().pageSetup = [&](QPrinter &) {
            ++setups;
            return true;
        };
        PrintJob::Dialogs::get().print = [](QPrinter &) { return false; };
        // Confirmed setup is stored even though the print dialog is then cancelled.
        QVERIFY(!PrintJob::begin(QString(), [&](const QString &s) { stored = s; }));
        QCOMPARE(setups, 1);
        QCOMPARE(stored, QString("A4\tportrait\t36\t36\t36\t36"));
        PrintJob::Dialogs::get().print = [](QPrinter &) { return true; };
        // With a setup stored, begin goes straight to the print dialog. QFAIL leaves only the
        // lambda it stands in, but still marks the test as failed.
        QVERIFY(PrintJob::begin(stored, [&](const QString &) { QFAIL("stored again"); }));
        QCOMPARE(setups, 1);
        // A cancelled page setup ends the command and stores nothing.
        PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return false; };
        QVERIFY(!PrintJob::begin(QString(), [&](const QString &) { QFAIL("stored"); }));
        PrintJob::Dialogs::reset();
    }
};

// Text documents and printers need fonts, and so the application object that this main creates.
QTEST_MAIN(TstPrintouts)
#include "tst_printouts.moc"
