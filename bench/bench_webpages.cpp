// What the web windows cost on hostile pages: the longest pause of the window's event loop and the
// peak memory while a page that is deeply nested or costly to lay out is shown, while large pictures
// are fetched and decoded, and while a page, a knowledge-base list and a version reply without end
// are fetched (from a server in a child process, so that its sending does not count as the window's
// pause). Run offscreen: QT_QPA_PLATFORM=offscreen bench_webpages
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "BenchSupport.h"
#include "ChildServer.h"
#include "dialogs/WebPageView.h"
#include "web/MakerServer.h"
#include "web/PageHtml.h"
#include "web/WebClient.h"

namespace {

// The child: serves every request with a body that never ends, prints its port and certificate.
int serve(int argc, char **argv)
{
    // The child runs only an event loop: QImage and its PNG writer need no QApplication.
    QCoreApplication app(argc, argv);
    HttpsTestServer server;
    if (!server.start())
        return 1;
    // A picture of the most pixels a page's picture may have.
    QImage picture(4096, 4096, QImage::Format_RGB32);
    // One colour over the whole picture makes the PNG small to send, while its 4096 x 4096 pixels
    // at 4 bytes each decode to 64 MiB, so the cost measured is the decoding and not the transfer.
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer file(&png);
    file.open(QIODevice::WriteOnly);
    picture.save(&file, "PNG");
    server.setHandler([png](const HttpTestRequest &request) {
        // The prefix is compared, not the whole target, because the page asks with a differing
        // query, such as large.png?n=3.
        if (request.target.startsWith("/store/large.png"))
            return HttpTestReply{200, png, {{"Content-Type", "image/png"}}};
        // The piece is 11 bytes long, so 6000 of them give a block of 66000 bytes.
        HttpTestReply reply{200, QByteArray("<p>endless ").repeated(6000)};
        reply.endless = true;
        return reply;
    });
    // The port is given out only once the handler is set, so the first request already meets it.
    announceServer(server);
    return app.exec();
}


// Resident memory in KiB when the current measurement began; report() subtracts it from the peak.
long g_startKiB = 0;

// Begins a measurement. What a case has built before this call, such as its html and its shown
// window, is in the baseline and so not in the growth that report() prints.
void startMeasuring()
{
    resetPeak();
    g_startKiB = statusKiB("VmRSS:");
}

// Prints one line for a case. The growth is the peak since the last startMeasuring() less the
// baseline taken there, so each case must call that first or it is charged with the memory of the
// one before.
void report(const char *what, qint64 pauseMs, qint64 totalMs)
{
    std::printf("%-58s longest pause %5lld ms, %5lld ms in all, peak memory %6.1f MB (%+6.1f MB)\n", what,
                (long long)pauseMs, (long long)totalMs, peakResidentKiB() / 1024.0,
                (peakResidentKiB() - g_startKiB) / 1024.0);
}

// Only the pages whose name holds this, when given.
QString g_only;

// Measures one page from its html to its painted picture, in a view of its own so that no layout
// or picture of an earlier page is left to help or burden it.
void showPage(const char *what, const QString &html)
{
    // A plain, case-sensitive search in the name: "nested" picks the nested tables and lists
    // alike. The html was already built by the caller, so a page left out still costs that time.
    if (!g_only.isEmpty() && !QString::fromLatin1(what).contains(g_only))
        return;
    WebPageView view;
    view.resize(900, 443);
    view.show();
    // The window's own first events are worked off here, before the clock starts.
    QCoreApplication::processEvents();
    startMeasuring();
    QElapsedTimer clock;
    clock.start();
    // The check is run by itself first to learn its share. A page it refuses gives no value, which
    // is printed as 0 characters.
    const qsizetype fitted = PageHtml::fitForView(html).value_or(QString()).size();
    // restart() returns the time of the check and sets the clock to zero, so the time read below
    // starts at showHtml.
    const qint64 checking = clock.restart();
    const bool shown = view.showHtml(html, MakerServer::page(QStringLiteral("/store/")));
    // Asking for the size makes the document finish its layout, and grab() paints it; without the
    // two, work put off until later would escape the clock.
    view.document()->size();
    view.grab();
    const qint64 ms = clock.elapsed();
    // All the work ran in one go without a return to the event loop, so the whole time is also the
    // longest pause.
    report(qPrintable(QString::fromLatin1(what) + (shown ? QStringLiteral(" (shown)") : QStringLiteral(" (refused)"))),
           ms, ms);
    std::printf("    %lld characters, %lld as the view takes them; the check alone %lld ms\n", (long long)html.size(),
                (long long)fitted, (long long)checking);
}

// A family of pages made by one generator, at each of its sizes up to the caps.
void showFamily(const char *what, const std::function<QString(int)> &page, std::initializer_list<int> sizes)
{
    // The size n goes into both the name's %1 and the page's generator. A page that comes out
    // longer than the cap is passed over without a line of output.
    for (const int n : sizes) {
        const QString html = page(n);
        if (html.size() <= PageHtml::kMaxChars)
            showPage(qPrintable(QString::fromLatin1(what).arg(n)), html);
    }
}

// The greatest count of a piece that a page up to the size cap holds beside its head.
int upToCap(qsizetype piece, qsizetype head = 0)
{
    // The division rounds down. For example, 41 characters a line after the 5 of "<pre>" gives
    // (kMaxChars - 5) / 41 whole lines.
    return int((PageHtml::kMaxChars - head) / piece);
}

} // namespace

int main(int argc, char **argv)
{
    // Decided before the QApplication below is made, since serve() makes an application object of
    // its own and a process may have only one.
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0)
        return serve(argc, argv);
    // Declared before the application so that the temporary folder is removed only after the
    // application is gone.
    std::unique_ptr<QTemporaryDir> home(benchHome());
    QApplication app(argc, argv);
    if (argc > 1)
        g_only = QString::fromLocal8Bit(argv[1]);

    // Puts all openings before all closings: n = 2 gives open open close close, so the depth is n.
    const auto nested = [](const char *open, const char *close, int n) {
        return QString::fromLatin1(open).repeated(n) + QString::fromLatin1(close).repeated(n);
    };
    showPage("3000 nested tables", nested("<table><tr><td>level", "</td></tr></table>", 3000));
    showPage("24 nested tables", nested("<table><tr><td>level", "</td></tr></table>", 24));
    // Three levels repeated 350 times make 1050 tables; the next page has 1080 and is otherwise
    // the same.
    showPage("3 nested tables, just within the table cost", nested("<table><tr><td>x", "</td></tr></table>", 3).repeated(350));
    showPage("3 nested tables, past the table cost", nested("<table><tr><td>x", "</td></tr></table>", 3).repeated(360));
    // An item is 8 characters, and leaving one out makes room for the 4 of "<ul>".
    showPage("a list of items up to the size cap", QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(PageHtml::kMaxChars / 8 - 1));
    showPage("3000 nested lists", nested("<ul><li>item", "</li></ul>", 3000));
    showPage("tables behind unclosed divs", QStringLiteral("<table><tr><td><div></table>").repeated(9000));
    showPage("paragraphs up to the size cap", QStringLiteral("<p>words ").repeated(PageHtml::kMaxChars / 9));
    showPage("table cells up to the size cap", QStringLiteral("<tr><td>x").repeated(PageHtml::kMaxChars / 9 / 2).prepend("<table>"));

    // Pages within every cap of size and nesting that cost the view much to lay out.
    QString rules;
    // No element of the page has one of these classes, so the rules colour nothing and the cost is
    // in matching them.
    for (int i = 0; i < 1000; ++i)
        rules += QStringLiteral("p .c%1{color:red}").arg(i);
    showPage("a style of 1000 rules over 25000 line breaks",
             QStringLiteral("<style>") + rules + QStringLiteral("</style>") + QStringLiteral("<br>").repeated(25000));
    showPage("4200 floated pictures", QStringLiteral("<img src=\"p.png\" align=\"left\">x").repeated(4200));
    showPage("2400 floated tables", QStringLiteral("<table style=\"float:right\"><tr><td>x</td></tr></table>").repeated(2400));
    // U+05D0 is a Hebrew letter, written right to left, so the direction changes at every letter.
    showPage("24000 letters of alternating direction", QStringLiteral("<p>") + QStringLiteral("a\u05d0").repeated(12000));
    showFamily("%1 letters of alternating direction", [](int n) { return QStringLiteral("<p>") + QStringLiteral("a\u05d0").repeated(n / 2); },
               {4000, 8000, 8200});
    showPage("alternating directions up to the size cap",
             QStringLiteral("<p>") + QStringLiteral("a\u05d0").repeated(PageHtml::kMaxChars / 2 - 2));
    // Latin and Cyrillic letters both run left to right: here the script changes within each word
    // but the direction does not.
    showPage("alternating scripts in words up to the size cap",
             QStringLiteral("<p>") + QStringLiteral("ab\u0430\u0431 ").repeated(PageHtml::kMaxChars / 5 - 1));
    showPage("a word up to the size cap", QStringLiteral("<p>") + QStringLiteral("a").repeated(PageHtml::kMaxChars - 3));
    // U+0301 is a combining accent, so all 120000 marks belong to the one letter before them.
    showPage("a letter with 120000 combining marks", QStringLiteral("<p>a") + QStringLiteral("\u0301").repeated(120000));
    showPage("words without paragraphs up to the size cap", QStringLiteral("word ").repeated(PageHtml::kMaxChars / 5));

    // Families of pages that cost the layout more than their size tells: cells that spans make,
    // pictures declared large, and lines, list items and rules as the view lays them out.
    showFamily("a cell spanning %1 columns over a second row",
               [](int n) { return QStringLiteral("<table><tr><td colspan=%1>x</td></tr><tr><td>y</td></tr></table>").arg(n); },
               {1000, 10000, 65000});
    showFamily("%1 tables, each a cell spanning 65000 columns over a second row",
               [](int n) { return QStringLiteral("<table><tr><td colspan=65000>x<tr><td>y</table>").repeated(n); },
               {10, 100, upToCap(46)});
    // The table has 2001 rows, so a span of 1000 ends inside it and one of 65000 reaches far past
    // its end.
    showFamily("a cell spanning %1 rows beside rows of cells",
               [](int n) {
                   return QStringLiteral("<table><tr><td rowspan=%1>x<td>y").arg(n) + QStringLiteral("<tr><td>z").repeated(2000);
               },
               {1000, 65000});
    // Cells spanning from the rows above push each new cell one column further, so n rows up to
    // 100 make n columns: 70 give 4900 places and 71 give 5041, either side of 5000.
    showFamily("cells spanning 100 rows, a row of each over %1 rows",
               [](int n) { return QStringLiteral("<table>") + QStringLiteral("<tr><td rowspan=100>x").repeated(n); },
               {50, 70, 71, upToCap(22)});
    // n columns by n rows, though only 2n - 1 cells are written: 70 make 4900 places and 71 make
    // 5041.
    showFamily("a row of %1 cells over as many rows of one",
               [](int n) {
                   return QStringLiteral("<table><tr>") + QStringLiteral("<td>x").repeated(n) + QStringLiteral("<tr><td>y").repeated(n - 1);
               },
               {50, 70, 71, 4999});
    // 50 rows are 4950 cells and 51 are 5049, here with every cell written out.
    showFamily("%1 rows of 99 cells", [](int n) { return QStringLiteral("<table>") + (QStringLiteral("<tr>") + QStringLiteral("<td>x").repeated(99)).repeated(n); },
               {50, 51});
    // 100000 x 100000 is 10 thousand million pixels, more than 32 bits can count.
    showFamily("%1 pictures declared 100000 pixels wide and high",
               [](int n) { return QStringLiteral("<img src=\"p.png\" width=100000 height=100000>").repeated(n); },
               {80, 96, 256});
    showFamily("256 pictures declared %1 pixels wide and high",
               [](int n) { return QStringLiteral("<img src=\"p.png\" width=%1 height=%1>").arg(n).repeated(256); },
               {1600, 10000, 1000000});
    showFamily("256 pictures declared %1 pixels high, one a line",
               [](int n) { return QStringLiteral("<img src=\"p.png\" width=1 height=%1><br>").arg(n).repeated(256); },
               {1200, 100000});
    showFamily("a table declared %1 pixels wide, with cellpadding and spacing as much",
               [](int n) {
                   // One arg() fills every %1 of the piece; it comes before repeated() so that
                   // only a single copy is searched.
                   return QStringLiteral("<table width=%1 cellpadding=%1 cellspacing=%1 border=%1><tr><td width=%1>x</table>")
                       .arg(n)
                       .repeated(100);
               },
               {1600, 1000000});
    showFamily("a line of %1 tabs kept as written",
               [](int n) { return QStringLiteral("<pre>") + QString(n, u'\t'); }, {10000, 100000, upToCap(1, 5)});
    showFamily("a line of %1 letters and tabs kept as written",
               [](int n) { return QStringLiteral("<pre>") + QStringLiteral("a\t").repeated(n / 2); }, {10000, upToCap(1, 5)});
    showFamily("%1 lines of tabs kept as written",
               [](int n) { return QStringLiteral("<pre>") + (QString(40, u'\t') + u'\n').repeated(n); },
               {1000, upToCap(41, 5)});
    showFamily("%1 empty lines kept as written", [](int n) { return QStringLiteral("<pre>") + QString(n, u'\n'); },
               {10000, upToCap(1, 5)});
    showFamily("%1 lines of a letter, each ended by a break", [](int n) { return QStringLiteral("x<br>").repeated(n); },
               {10000, upToCap(5)});
    showFamily("%1 line breaks", [](int n) { return QStringLiteral("<br>").repeated(n); }, {10000, upToCap(4)});
    showFamily("%1 empty paragraphs", [](int n) { return QStringLiteral("<p>").repeated(n); }, {10000, upToCap(3)});
    showFamily("%1 empty blocks, each closed", [](int n) { return QStringLiteral("<div></div>").repeated(n); },
               {10000, upToCap(11)});
    showFamily("Thai text without spaces, %1 letters",
               [](int n) { return QStringLiteral("<p>") + QStringLiteral("\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22").repeated(n / 7); },
               {10000, 100000, upToCap(1, 3)});
    showFamily("%1 bare list items", [](int n) { return QStringLiteral("<li>").repeated(n); }, {10000, upToCap(4)});
    showFamily("%1 list items of a list", [](int n) { return QStringLiteral("<ul>") + QStringLiteral("<li>").repeated(n); },
               {10000, upToCap(4, 4)});
    showFamily("%1 rules", [](int n) { return QStringLiteral("<hr>").repeated(n); }, {10000, upToCap(4)});
    // The start is close to the greatest 32-bit int, 2147483647, yet leaves room for more items
    // than a page can hold. The 30 set aside covers the opening tag's 28 characters.
    showFamily("%1 list items numbered in letters from 2000000000",
               [](int n) { return QStringLiteral("<ol type=a start=2000000000>") + QStringLiteral("<li>x").repeated(n); },
               {1000, upToCap(5, 30)});
    showFamily("%1 list items numbered in roman from 2000000000",
               [](int n) { return QStringLiteral("<ol type=I start=2000000000>") + QStringLiteral("<li>x").repeated(n); },
               {1000, upToCap(5, 30)});
    showFamily("%1 lists numbered in roman from 3999",
               [](int n) { return QStringLiteral("<ol type=I start=3999><li>x</ol>").repeated(n); }, {1000, upToCap(32)});
    showFamily("%1 letters, each in its own style",
               [](int n) {
                   // The colour is i in three hex digits, starting again after 4095, so
                   // neighbouring letters always differ and their formats cannot be merged.
                   QString page;
                   for (int i = 0; i < n; ++i)
                       page += QStringLiteral("<b style=\"color:#%1\">a</b>").arg(i % 4096, 3, 16, QLatin1Char('0'));
                   return page;
               },
               {1000, 10000, upToCap(29)});
    showFamily("%1 letters, each in its own format, 2000 to a line",
               [](int n) {
                   // Every 2000th piece, the first included, starts with a break. The 20 pieces
                   // taken off the count below free 180 characters, which pays for 45 breaks of 4.
                   QString page;
                   for (int i = 0; i < n; ++i)
                       page += QLatin1String(i % 2000 ? "<i>a</i>b" : "<br><i>a</i>b");
                   return page;
               },
               {10000, upToCap(9) - 20});
    showFamily("%1 letters, each underlined or struck by turns",
               [](int n) {
                   // A piece of 17 characters holds two letters, hence the doubled count; the 2
                   // taken off drop one piece to make room for "<p>".
                   return QStringLiteral("<p>") + QStringLiteral("<u>a</u><s>b</s> ").repeated(n / 2);
               },
               {10000, upToCap(17) * 2 - 2});
    // A filter picks among the pages above only, so the fetches below run just in a full run.
    if (!g_only.isEmpty())
        return 0;

    // The endless replies, from a child process.
    QProcess server;
    if (!useChildServer(server))
        return 1;

    {
        // Pictures are decoded away from the window until the page's budget for them is spent.
        constexpr int kCount = 24;
        // Each picture has its own query, so the 24 are separate addresses; decoded and all kept
        // they would take 1536 MiB.
        QString page;
        for (int i = 0; i < kCount; ++i)
            page += QStringLiteral("<img src=\"large.png?n=%1\">").arg(i);
        WebPageView view;
        view.resize(900, 443);
        view.show();
        QCoreApplication::processEvents();
        startMeasuring();
        PauseMeter pauses;
        QElapsedTimer clock;
        clock.start();
        view.showHtml(page, MakerServer::page(QStringLiteral("/store/")));
        view.grab(); // lays the page out, which asks for the pictures
        // Done when every reply has ended and no picture has been kept for a second.
        int kept = -1;
        // Restarted whenever the number of kept pictures changes. As kept starts at -1, the first
        // pass restarts it too.
        QElapsedTimer still;
        still.start();
        // The replies are looked for as children of the view. An empty list alone is not the end,
        // since a fetched picture may still be in decoding; 120 seconds bound the wait.
        while (clock.elapsed() < 120000 && !(view.findChildren<QNetworkReply *>().isEmpty() && still.elapsed() > 1000)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (view.picturesKept() != kept) {
                kept = view.picturesKept();
                still.restart();
            }
        }
        // The quiet time at the end is taken off: if the last picture was kept at 4200 ms and the
        // loop ended at 5210 ms, 4200 ms is printed.
        report(qPrintable(QStringLiteral("%1 pictures of 4096 x 4096 (%2 kept)").arg(kCount).arg(view.picturesKept())),
               pauses.longest(), clock.elapsed() - still.elapsed());
    }
    {
        WebPageView view;
        view.resize(900, 443);
        view.show();
        startMeasuring();
        PauseMeter pauses;
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        // Connected before load(), so that even a page completed at once is noticed.
        QObject::connect(&view, &WebPageView::documentComplete, [&] { done = true; });
        view.load(MakerServer::page(QStringLiteral("/store/getnews.php")));
        while (!done && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // After 60 seconds the wait is given up and the name says so, which tells a load that was
        // cut off from one still going.
        report(done ? "page without end (ended)" : "page without end (still running)", pauses.longest(), clock.elapsed());
    }
    for (const char *path : {"/store/get_knowledge_base.php?sku=6", "/pads/getversion.php?sku=6&os=win"}) {
        startMeasuring();
        PauseMeter pauses;
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = WebClient::get(MakerServer::page(QString::fromLatin1(path)));
        while (reply->isRunning() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // section() keeps the path before the query. Both texts go into one arg() call, so a
        // percent sign in the error text is not taken for a marker.
        report(qPrintable(QStringLiteral("%1 without end (%2)")
                              .arg(QString::fromLatin1(path).section(u'?', 0, 0),
                                   WebClient::isOverCap(reply) ? QStringLiteral("cut at the cap") : reply->errorString())),
               pauses.longest(), clock.elapsed());
        // Deleted only after the report, which still asks the reply for its state and error.
        delete reply;
    }
    // The child stays in its event loop and would not end by itself; waiting for it lets the
    // QProcess be destroyed without a running process.
    server.kill();
    server.waitForFinished();
    return 0;
}
