/*
 * Runs the page view, the version history, license and about windows and the installer's save
 * dialog against a local HTTPS server, and checks what they request, show and refuse. initTestCase
 * starts the server once, points MakerServer at it and installs a handler that answers by request
 * target. Tests then read m_server.requests, the view's document or grabbed pixels to judge the
 * outcome. init empties the request list before each test, so counts belong to the test that reads
 * them, and cleanup closes the windows and removes the menu and alert hooks a test set.
 */
#include <QtTest>

#include <QBuffer>
#include <QDir>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextTable>

#include "dialogs/AppServices.h"
#include "dialogs/Dlg_About.h"
#include "dialogs/Dlg_LicenseAgreement.h"
#include "dialogs/Dlg_VersionHistory.h"
#include "dialogs/PageDocument.h"
#include "dialogs/VersionCheckWindows.h"
#include "dialogs/WebPageView.h"
#include "support/HttpsTestServer.h"
#include "support/TimeBound.h"
#include "ui/Alerts.h"
#include "ui/FileChooser.h"
#include "ui/ProgressWheel.h"
#include "web/MakerServer.h"
#include "web/PageHtml.h"

// Qt Test runs the private slots in the order declared, and a slot with a _data partner once per
// row. Helpers stay above that section, or they would be run as tests themselves.
class TstWebPages : public QObject {
    Q_OBJECT

    HttpsTestServer m_server;
    // Counts calls of restoreFactorySettings over the whole run. init does not reset it, so the
    // value 1 expected in aboutToolsMenu holds only while no other test restores.
    int m_restores = 0;

    // Gives the raw path and query of each request since init, so a comparison covers the
    // encoding, the order and the number of requests at once.
    QList<QByteArray> targets() const
    {
        QList<QByteArray> list;
        for (const HttpTestRequest &r : m_server.requests)
            list << r.target;
        return list;
    }

    // One flat colour, so that pixelsOf can recognise the picture in a grabbed window without
    // knowing where it was laid out.
    static QImage filled(Qt::GlobalColor colour)
    {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }

    // Counts pixels whose red, green and blue each differ from the wanted colour by less than 40.
    // For blue (0, 0, 255), a pixel (10, 20, 230) counts and (0, 0, 215) does not, its blue being
    // off by exactly 40.
    static int pixelsOf(const QImage &image, Qt::GlobalColor colour)
    {
        const QColor want(colour);
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += qAbs(c.red() - want.red()) < 40 && qAbs(c.green() - want.green()) < 40 &&
                     qAbs(c.blue() - want.blue()) < 40;
            }
        }
        return n;
    }

    // n tables, each in a cell of the one before.
    static QString nestedTables(int n)
    {
        // Opens all n tables before closing any, so the word "level" stands once at each depth: n
        // = 2 gives a table holding "level" and a second table that holds "level" too.
        return QStringLiteral("<table><tr><td>level").repeated(n) + QStringLiteral("</td></tr></table>").repeated(n);
    }

    // What in the document the view lays out exceeds what the page's check allows, whatever the page
    // declared: the cells of its tables, the sizes of its pictures, tables and their padding.
    static QString beyondBounds(const QTextDocument *document)
    {
        // A percentage is held to 100, other lengths to kMaxWidth. A table that declares no width
        // has a raw value of 0 and passes.
        const auto fits = [](const QTextLength &length) {
            return length.type() != QTextLength::PercentageLength ? length.rawValue() <= PageHtml::kMaxWidth
                                                                   : length.rawValue() <= 100;
        };
        qint64 cells = 0;
        // The frame tree is walked with a list instead of recursion, so a deeply nested document
        // cannot exhaust the stack of the check itself.
        QList<QTextFrame *> frames{document->rootFrame()};
        while (!frames.isEmpty()) {
            QTextFrame *frame = frames.takeLast();
            frames.append(frame->childFrames());
            const auto *table = qobject_cast<QTextTable *>(frame);
            if (!table)
                continue;
            // Rows times columns counts the places of the grid, including those a span covers: two
            // rows with a first cell 1000 columns wide count 2000. The cast comes before the
            // product so that it cannot overflow an int.
            cells += qint64(table->rows()) * table->columns();
            const QTextTableFormat format = table->format();
            if (!fits(format.width()) || format.cellPadding() > PageHtml::kMaxWidth ||
                format.cellSpacing() > PageHtml::kMaxWidth || format.border() > PageHtml::kMaxWidth)
                return QStringLiteral("a table of width %1, padding %2, spacing %3, border %4")
                    .arg(format.width().rawValue())
                    .arg(format.cellPadding())
                    .arg(format.cellSpacing())
                    .arg(format.border());
        }
        // The sum runs over all tables of the document, so many moderate tables can exceed the
        // limit together.
        if (cells > PageHtml::kMaxTableWeight)
            return QStringLiteral("%1 table cells").arg(cells);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Pictures are not frames here but fragments of text with an image format, so they
            // need a walk of their own. One without a declared size reads as 0 x 0 and passes.
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                if (picture.isValid() && (picture.width() > PageHtml::kMaxWidth || picture.height() > PageHtml::kMaxHeight))
                    return QStringLiteral("a picture of %1 x %2").arg(picture.width()).arg(picture.height());
            }
        }
        // An empty string means within bounds; otherwise the text names the first excess found,
        // for the failure message.
        return {};
    }

    // A picture of 4096 x 4096, the most pixels a page's picture may have.
    static QByteArray large()
    {
        // Encoded on the first call and kept, since 16,777,216 pixels take noticeable time. The
        // handler and largePicturesKeepTheWindowAnswering share the same bytes.
        static const QByteArray png = [] {
            QImage picture(4096, 4096, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QByteArray bytes;
            QBuffer file(&bytes);
            file.open(QIODevice::WriteOnly);
            picture.save(&file, "PNG");
            return bytes;
        }();
        return png;
    }

    // Activation is what makes a version history window load its page, so being shown is not
    // enough. A failed QVERIFY returns from this helper alone: the test is marked failed but its
    // caller goes on.
    static void activate(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

private slots:
    void initTestCase()
    {
        // The server must be listening before its port is handed to MakerServer below.
        QVERIFY(m_server.start());
        m_server.trustServer();
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), m_server.port());
        QByteArray blue;
        QBuffer blueFile(&blue);
        QVERIFY(blueFile.open(QIODevice::WriteOnly) && filled(Qt::blue).save(&blueFile, "PNG"));
        // The picture is captured by value because the handler outlives this function. Targets
        // that may carry a query are matched by their start, and whatever matches nothing gets
        // 404, which includes red.png and p.png under /store/.
        m_server.setHandler([blue](const HttpTestRequest &r) {
            if (r.target == "/store/blue.png")
                return HttpTestReply{200, blue, {{"Content-Type", "image/png"}}};
            if (r.target.startsWith("/store/large.png"))
                return HttpTestReply{200, large(), {{"Content-Type", "image/png"}}};
            if (r.target.startsWith("/store/nested.php"))
                return HttpTestReply{200, nestedTables(3000).toUtf8()};
            // The page carries a picture on the local disk and a script. The word "ran" would show
            // up in the view's text if the script ran, and also if its source were shown as text.
            if (r.target.startsWith("/store/getnews.php"))
                return HttpTestReply{200, "<html><body><h1>News of 4.0.1</h1><img src=\"file:///etc/hostname\">"
                                          "<script>document.write('ran')</script></body></html>",
                                     {{"Content-Type", "text/html; charset=utf-8"}}};
            if (r.target.startsWith("/site/support/us/common/license_agreement.php"))
                return HttpTestReply{200, "<p>Licence terms</p>"};
            return HttpTestReply{404, "no page"};
        });
        // The windows read these hooks for their texts and the restore command; the version given
        // here is expected back with " 64bit" after it.
        AppServices &s = AppServices::get();
        s.appVersion = [] { return QStringLiteral("4.0.1-US (4)"); };
        s.isSandBoxed = [] { return false; };
        s.restoreFactorySettings = [this] { ++m_restores; };
    }

    void init() { m_server.requests.clear(); }

    // Runs after failed tests too, so a hook that refers to a test's local variables does not
    // outlive them into the next test.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        Dlg_About::menuChooser() = nullptr;
    }

    // The page is requested on every activation, with its values in the query; the wheel stops
    // after the first load and stays hidden.
    void whatsNewLoadsOnEveryActivation()
    {
        auto *window = new Dlg_VersionHistory(QStringLiteral("What's new?"), QStringLiteral("6"), QString(),
                                              QStringLiteral("4.0.1"));
        // The spy is connected before the window is activated, so a load that ends quickly is not
        // missed.
        QSignalSpy complete(window->HTML_Viewer(), &WebPageView::documentComplete);
        // isVisibleTo answers for the moment the window is shown, so it can tell the wheel's state
        // while the window is still hidden.
        QVERIFY(window->Progress_Wheel()->isVisibleTo(window));
        activate(window);
        QVERIFY(complete.wait(30000));
        // Comparing the whole list also proves that nothing else was requested. The empty starting
        // version still appears, as a parameter without a value.
        QCOMPARE(targets(), QList<QByteArray>{"/store/getnews.php?sku=6&fromversion=&toversion=4.0.1&output=html"});
        QCOMPARE(m_server.requests.first().headers.value("user-agent").left(11), QByteArray("Mozilla/5.0"));
        QVERIFY(window->HTML_Viewer()->toPlainText().contains(QStringLiteral("News of 4.0.1")));
        QVERIFY(!window->HTML_Viewer()->toPlainText().contains(QStringLiteral("ran")));
        QVERIFY(!window->Progress_Wheel()->isVisibleTo(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("What's new?"));
        QCOMPARE(window->StaticText7()->text(), QStringLiteral("Quorvane"));
        QCOMPARE(window->StaticText4()->text(), QStringLiteral("4.0.1-US (4) 64bit"));

        // A second window has to take the activation away first; activating a window that is
        // already active would bring no new event and no second load.
        auto *other = new QWidget;
        activate(other);
        activate(window);
        QVERIFY(complete.wait(30000));
        QCOMPARE(m_server.requests.size(), 2);
        QCOMPARE(m_server.requests[1].target, m_server.requests[0].target);
        QVERIFY(!window->Progress_Wheel()->isVisibleTo(window));
        delete other;
    }

    // Nothing of the local disk reaches a page, however a picture is addressed; a picture on the
    // maker's server is fetched and shown.
    void pageReadsNoLocalFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The picture really exists and can be read, so its absence from the view is due to the
        // view and not to a bad path.
        const QString red = dir.filePath(QStringLiteral("red.png"));
        QVERIFY(filled(Qt::red).save(red));
        // A relative address would be read from the working folder.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // Restores the working folder on an early return from a failed check as well. Being
        // declared after dir, it is destroyed first, so the folder is left before it is removed.
        const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });

        WebPageView view;
        view.resize(500, 300);
        // The red picture is addressed by absolute path, by relative name, by file URL and with a
        // declared size, and a program resource is tried as well. Only blue.png, resolved against
        // /store/, has an answer on the server.
        const QString page = QStringLiteral("<p><img src=\"%1\"><img src=\"red.png\"><img src=\"%2\">"
                                            "<img src=\"%1\" width=\"40\" height=\"40\">"
                                            "<img src=\"qrc:/pictures/IconStop.png\"><img src=\"blue.png\"></p>")
                                 .arg(red, QUrl::fromLocalFile(red).toString());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The same page shown again (a reload) fetches and shows its picture again.
        for (int shown = 1; shown <= 2; ++shown) {
            view.showHtml(page, MakerServer::page(QStringLiteral("/store/")));
            // Pictures arrive after the page, so the test waits for blue first. Looking for red at
            // once would pass merely because nothing had been drawn yet.
            QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(view.grab().toImage(), Qt::blue) > 0, 30000);
            QCOMPARE(pixelsOf(view.grab().toImage(), Qt::red), 0);
            // One request after the first showing and two after the second: each showing fetches
            // the picture exactly once.
            QCOMPARE(targets().count("/store/blue.png"), shown);
        }
    }

    // Pages within the caps of size and nesting that the view would take seconds or minutes to lay
    // out, or that overflow its stack: each is made cheap (nesting flattened, style sheets and floats
    // left out, long words given an invisible break, extra marks of a letter dropped, spans and
    // declared sizes bounded) and shown with its text, and with no more cells and no larger sizes
    // than the check allows, or refused, leaving the view as it was. The speed is the benchmark's;
    // the bound here only tells a hang.
    void costlyPagesShownOrRefused_data()
    {
        QTest::addColumn<QString>("html");
        // The result expected from showHtml. Where it is false, kept is "before", the text the
        // test puts into the view in advance.
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("kept"); // in the view's text, its invisible breaks left out
        // U+0301 is a combining accent, which stacks on the letter before it. The pair below is a
        // Latin and a Hebrew letter, so repeating it changes the writing direction at every
        // letter.
        const QString mark(QChar(0x301));
        const QString alternating = QStringLiteral("a\u05d0");
        QTest::newRow("3000 nested tables") << nestedTables(3000) << true << "level";
        QTest::newRow("24 nested tables") << nestedTables(24) << true << "level";
        QTest::newRow("3000 nested lists") << QStringLiteral("<ul><li>item").repeated(3000) + QStringLiteral("</li></ul>").repeated(3000) << true << "item";
        QTest::newRow("3000 nested quotes in divs")
            << QStringLiteral("<div><blockquote>quote").repeated(3000) + QStringLiteral("</blockquote></div>").repeated(3000) << true << "quote";
        // The closing tags name another element, so they close none of the 16000 bold ones.
        QTest::newRow("16000 unclosed bold") << QStringLiteral("<b>x").repeated(16000) + QStringLiteral("</i>").repeated(16000) << true << "xx";
        QTest::newRow("tables hidden behind a table that is never closed")
            << QStringLiteral("<table><tr><td><div>in</table>").repeated(2000) << true << "in";
        // The view's own parser nests every later table in one that holds text or a block between rows.
        QTest::newRow("text between a table's rows") << QStringLiteral("<table>`<tr><td><div>in</table>").repeated(700) << true << "in";
        QTest::newRow("a block between a table's rows")
            << QStringLiteral("<table><div>x</div><tr><td>y</td></tr></table>").repeated(700) << true << "y";
        // "<p>word " has 8 characters, so kMaxChars / 8 + 1 repeats is the smallest number that
        // exceeds the cap.
        QTest::newRow("a page over the size cap") << QStringLiteral("<p>word ").repeated(PageHtml::kMaxChars / 8 + 1) << false << "before";

        QString rules;
        for (int i = 0; i < 1000; ++i)
            rules += QStringLiteral("p .c%1{color:red}").arg(i);
        // Matching each of the 25000 breaks against each of the 1000 rules would take 25 million
        // comparisons.
        QTest::newRow("a style of 1000 rules over 25000 line breaks")
            << QStringLiteral("<style>%1</style>%2the end").arg(rules, QStringLiteral("<br>").repeated(25000)) << true << "the end";
        // Pictures after the first few hundred are left out, their text kept.
        const QString pictures = (QString(QChar::ObjectReplacementCharacter) + u'x').repeated(PageHtml::kMaxPictures) +
                                 QString(3300 - PageHtml::kMaxPictures, u'x');
        // In plain text a picture is one object replacement character. The expected text has
        // kMaxPictures of them, each followed by its x, then only the x of each picture left out,
        // 3300 in all.
        QTest::newRow("3300 pictures floated by their alignment")
            << QStringLiteral("<img src=\"p.png\" align=\"left\">x").repeated(3300) << true << pictures;
        // The property is in capitals because CSS names ignore case; a search for lower case alone
        // would miss it.
        QTest::newRow("3300 pictures floated by their style")
            << QStringLiteral("<img src=\"p.png\" style=\"FLOAT: right\">x").repeated(3300) << true << pictures;
        QTest::newRow("a table floated by its style")
            << QStringLiteral("<table style=\"float:left\"><tr><td>cell</td></tr></table>after") << true << "cell\nafter";
        // Each letter is a run of its own, so this makes about kMaxRuns - 4 runs, just under the
        // cap. The next row has paragraphs of 1000 runs each that exceed it only when added up
        // over the page.
        QTest::newRow("letters of alternating direction within the runs of a page")
            << QStringLiteral("<p>") + alternating.repeated(PageDocument::kMaxRuns / 2 - 2) << true
            << alternating.repeated(PageDocument::kMaxRuns / 2 - 2);
        QTest::newRow("letters of alternating direction past the runs of a page, in short paragraphs")
            << (QStringLiteral("<p>") + alternating.repeated(500)).repeated(PageDocument::kMaxRuns / 1000 + 1) << false << "before";
        // "<p>" takes 3 characters, so the page is exactly kMaxChars long: a page at the cap is
        // still accepted.
        QTest::newRow("a word up to the size cap") << QStringLiteral("<p>") + QString(PageHtml::kMaxChars - 3, u'a') << true
                                                   << QString(PageHtml::kMaxChars - 3, u'a');
        // toPlainText returns no-break spaces as ordinary ones, so the expected text is written
        // with ordinary spaces.
        QTest::newRow("words held together by no-break spaces")
            << QStringLiteral("<nobr>") + QStringLiteral("word ").repeated(26000) << true << QStringLiteral("word word");
        // Only the first kMaxMarks accents stay on the letter; the b behind them shows that the
        // text after the dropped ones survives.
        QTest::newRow("a letter with 120000 combining marks")
            << QStringLiteral("<p>a%1b").arg(mark.repeated(120000)) << true << QStringLiteral("a%1b").arg(mark.repeated(PageHtml::kMaxMarks));
        // The accents still stack on the same a, so they have to be counted after references are
        // decoded and across tags, not as characters of the source.
        QTest::newRow("combining marks as references, each in its own tag")
            << QStringLiteral("<p>a%1b").arg(QStringLiteral("<i>&#x301;</i>").repeated(9000)) << true
            << QStringLiteral("a%1b").arg(mark.repeated(PageHtml::kMaxMarks));
        // The number is used for both the name and the size, so no two of the 2000 fonts are alike
        // and none can be reused from the one before.
        QString faces;
        for (int i = 0; i < 2000; ++i)
            faces += QStringLiteral("<font face=\"f%1\" style=\"font-size:%1px\">w</font> ").arg(i);
        QTest::newRow("2000 fonts, each looked up") << faces << true << "w w w";
        // A flag is a pair of regional indicator letters. These two rows show that a few are
        // displayed as written while 10000 make the page refused.
        QTest::newRow("a few flags") << QStringLiteral("<p>flags \U0001F1E9\U0001F1EA \U0001F1EB\U0001F1F7") << true
                                     << QStringLiteral("flags \U0001F1E9\U0001F1EA \U0001F1EB\U0001F1F7");
        QTest::newRow("thousands of flags") << QStringLiteral("<p>") + QStringLiteral("\U0001F1E9\U0001F1EA ").repeated(10000) << false << "before";
        // With the 3 characters of "<p>", the page stays just below kMaxChars, so it is refused
        // for its runs and not for its length. The same holds for the next row, whose repeated
        // piece is 9 characters long.
        QTest::newRow("a paragraph of alternating directions up to the size cap")
            << QStringLiteral("<p>") + alternating.repeated(PageHtml::kMaxChars / 2 - 2) << false << "before";
        QTest::newRow("a paragraph of alternating formats up to the size cap")
            << QStringLiteral("<p>") + QStringLiteral("<b>a</b>b").repeated(PageHtml::kMaxChars / 9 - 1) << false << "before";
        // The view makes a cell of every place a span covers, and rows as wide as the widest.
        QTest::newRow("a cell spanning 65000 columns over a second row")
            << QStringLiteral("<table><tr><td colspan=65000>x</td></tr><tr><td>y</td></tr></table>") << true << "x";
        // The space before the number checks that the value is trimmed before it is bounded.
        QTest::newRow("a cell spanning 65000 rows beside rows")
            << QStringLiteral("<table><tr><td rowspan=\" 65000\">x<td>y") + QStringLiteral("<tr><td>z").repeated(2000) << true << "z";
        // One such table is shown in an earlier row; a hundred of them are refused, because their
        // cells add up.
        QTest::newRow("a hundred tables of a cell spanning 65000 columns")
            << QStringLiteral("<table><tr><td colspan=65000>x<tr><td>y</table>").repeated(100) << false << "before";
        // Every cell reaches down past the rows after it, so row 100 starts at column 100: 100
        // written cells make a grid of 100 x 100 places.
        QTest::newRow("cells spanning rows, each pushing the next row's on")
            << QStringLiteral("<table>") + QStringLiteral("<tr><td rowspan=100>x").repeated(100) << false << "before";
        // The first row sets 200 columns for all 201 rows, so 400 written cells make 40200 places.
        QTest::newRow("a wide row over many narrow ones")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td>x").repeated(200) + QStringLiteral("<tr><td>y").repeated(200)
            << false << "before";
        // Sizes no window shows, which stacked the layout never finishes.
        QTest::newRow("96 pictures declared 100000 pixels wide and high")
            << QStringLiteral("<img src=\"p.png\" width=100000 height=100000>x").repeated(96) << true
            << (QString(QChar::ObjectReplacementCharacter) + u'x').repeated(96);
        // Each size is written in a form that a plain integer parser could misread or overflow on;
        // beyondBounds then checks what the view's document ended up with.
        QTest::newRow("sizes declared as exponents, fractions, units and shares")
            << QStringLiteral("<img src=\"p.png\" width=\"1e9\" height=\" 100000.5px\">x<img src=\"p.png\" width=\"99999999999999\">"
                              "<table width=\"100000%\" cellpadding=100000 cellspacing=\"1e6\" border=100000><tr><td>cell</table>")
                   .repeated(50)
            << true << "cell";
        // The view finds where Thai words end in a dictionary, in time that grows faster than a paragraph.
        const QString thai = QStringLiteral("\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22");
        // The word has 7 letters, so the paragraph ends at or just below the cap. Two such
        // paragraphs pass, since the cap counts per paragraph, and one more word in the same
        // paragraph exceeds it.
        const QString thaiParagraph = thai.repeated(PageDocument::kMaxThaiLetters / 7);
        QTest::newRow("paragraphs of Thai letters up to their cap")
            << (QStringLiteral("<p>") + thaiParagraph).repeated(2) << true << thaiParagraph;
        QTest::newRow("a paragraph of Thai letters past its cap") << QStringLiteral("<p>") + thaiParagraph + thai << false << "before";
        // The view lays a page out in units that overflow past some 33 million pixels: a page that
        // declares more padding, spacing and borders in all than a few million is refused.
        QTest::newRow("4999 rows padded, spaced and bordered 1600 pixels")
            << QStringLiteral("<table cellpadding=1600 cellspacing=1600 border=1600>") + QStringLiteral("<tr><td>x").repeated(4999)
            << false << "before";
        // Counting one spacing, two paddings and two borders, a row takes 8000 pixels: 400 rows
        // make 3.2 million and pass, while 4999 rows make almost 40 million. The last row holds
        // "end" to show that the table is complete.
        QTest::newRow("400 rows padded, spaced and bordered 1600 pixels")
            << QStringLiteral("<table cellpadding=1600 cellspacing=1600 border=1600>") + QStringLiteral("<tr><td>x").repeated(399)
                   + QStringLiteral("<tr><td>end")
            << true << "end";
        QTest::newRow("more lines kept as written than the view lays out at once")
            << QStringLiteral("<pre>") + QString(PageHtml::kMaxLines + 1, u'\n') + QStringLiteral("end") << false << "before";
        // The separators are given partly as characters and partly as references, kMaxLines + 1
        // together. Neither kind exceeds the limit alone, so both must go into one count.
        QTest::newRow("more paragraph separators than the view lays out at once")
            << QStringLiteral("<p>") + QString(PageHtml::kMaxLines - 100, QChar(0x2029)) + QStringLiteral("&#8233;").repeated(101)
            << false << "before";
        QTest::newRow("lines kept as written within the budget")
            << QStringLiteral("<pre>") + QStringLiteral("a\tb\n").repeated(PageHtml::kMaxLines - 10) + QStringLiteral("end") << true
            << "a\tb\na\tb\nend";
    }
    void costlyPagesShownOrRefused()
    {
        QFETCH(QString, html);
        QFETCH(bool, shown);
        QFETCH(QString, kept);
        WebPageView view;
        view.resize(900, 443);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Gives the view a known content, so that a refused page can be shown to have changed
        // nothing.
        view.setPlainText(QStringLiteral("before"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(view.showHtml(html, MakerServer::page(QStringLiteral("/store/"))), shown);
        // Asking for the size forces the layout of the whole document, which could otherwise be
        // put off, and the grab paints it; both belong to the time measured.
        view.document()->size();
        view.grab();
        QVERIFY2(clock.elapsed() < TimeBound::ms(20000), qPrintable(QString::number(clock.elapsed()) + " ms"));
        // Takes out the zero-width spaces put into long words, so that the text can be compared
        // with what the page said.
        const QString text = view.toPlainText().remove(QChar(0x200B));
        if (shown) {
            QVERIFY(text.contains(kept));
            QVERIFY(view.document()->size().height() > 0);
            const QString beyond = beyondBounds(view.document());
            QVERIFY2(beyond.isEmpty(), qPrintable(beyond));
        } else {
            // A refused page is compared exactly, not just searched, so any trace of it in the
            // view fails the test.
            QCOMPARE(text, kept);
        }
    }

    // The what's-new window shows a page of 3000 nested tables as far as the view can take it.
    void whatsNewWithDeepNesting()
    {
        auto *window = new Dlg_VersionHistory(QStringLiteral("What's new?"), QStringLiteral("6"), QString(),
                                              QStringLiteral("4.0.1"));
        QSignalSpy complete(window->HTML_Viewer(), &WebPageView::documentComplete);
        // Loads straight into the viewer without showing the window, so no load on activation
        // mixes with this one.
        window->HTML_Viewer()->load(MakerServer::page(QStringLiteral("/store/nested.php")));
        QVERIFY(complete.wait(30000));
        QVERIFY(complete.first().at(1).toBool());
        QVERIFY(window->HTML_Viewer()->toPlainText().contains(QStringLiteral("level")));
        delete window;
    }

    // Large pictures are decoded away from the window, each scaled to the pixel budget, and no more
    // of them than the memory budget holds; the window keeps answering meanwhile.
    void largePicturesKeepTheWindowAnswering()
    {
        // Makes the PNG beforehand, so that encoding it is not counted as a pause of the window.
        large();
        constexpr int kCount = 24;
        QString page;
        // A different query makes each of the 24 addresses distinct, so no picture can stand in
        // for another.
        for (int i = 0; i < kCount; ++i)
            page += QStringLiteral("<img src=\"large.png?n=%1\">").arg(i);
        WebPageView view;
        view.resize(900, 443);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QElapsedTimer clock;
        qint64 longestPause = 0;
        QTimer tick;
        tick.setInterval(10);
        // restart returns the time since the last tick. While the event loop is blocked no tick
        // arrives, so the longest gap is the longest time the window did not answer.
        connect(&tick, &QTimer::timeout, &view, [&] {
            longestPause = std::max(longestPause, clock.restart());
        });
        view.showHtml(page, MakerServer::page(QStringLiteral("/store/")));
        view.grab(); // lays the page out, which asks for the pictures
        clock.start();
        tick.start();
        // Waits until every picture was asked for, no reply is pending and the kept bytes are
        // within 8 MiB of the budget. Only then does the number kept say that the budget was the
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(view.picturesAsked() == kCount && view.findChildren<QNetworkReply *>().isEmpty() &&
                                     view.pictureBytes() >= WebPageView::kMaxKeptBytes - 8 * 1024 * 1024,
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(view.picturesKept() > 0, 60000);
        tick.stop();
        QVERIFY(view.picturesKept() < kCount);
        QVERIFY(view.pictureBytes() <= WebPageView::kMaxKeptBytes);
        // A picture not kept is the empty one of a single pixel.
        QImage kept;
        // Which pictures are kept depends on the order they finish in, so the first one wider than
        // a pixel is taken. The document stores them under their full address, hence the
        // resolving.
        for (int i = 0; i < kCount && kept.width() <= 1; ++i)
            kept = view.document()
                       ->resource(QTextDocument::ImageResource,
                                  MakerServer::page(QStringLiteral("/store/large.png")).resolved(QUrl(QStringLiteral("large.png?n=%1").arg(i))))
                       .value<QImage>();
        QVERIFY(kept.width() > 1);
        QVERIFY(qint64(kept.width()) * kept.height() <= WebPageView::kMaxDecodedPixels);
        // The pause itself is the benchmark's; this tells only a window that stopped answering.
        QVERIFY2(longestPause < TimeBound::ms(20000), qPrintable(QString::number(longestPause) + " ms"));
    }

    // The installer's save dialog is titled "Save", accepts with "Save As..." and proposes the name.
    void installerSaveDialog()
    {
        QStringList seen;
        // chooseSaveFile blocks in a modal dialog, so the answer comes from a timer that fires
        // inside the dialog's event loop. Until the dialog is up it schedules itself again every
        // 10 ms, which needs a named function object.
        std::function<void()> answer = [&] {
            auto *dialog = qobject_cast<FileChooser *>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, answer);
                return;
            }
            seen << dialog->windowTitle() << dialog->findChild<QDialogButtonBox *>()->buttons().value(0)->text()
                 << dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            // Cancelling is what makes chooseSaveFile return the empty string checked below.
            dialog->reject();
        };
        QTimer::singleShot(0, answer);
        VersionCheckWindows windows;
        QCOMPARE(windows.chooseSaveFile(QStringLiteral("Setup Name.exe")), QString());
        QCOMPARE(seen, (QStringList{"Save", "Save As...", "Setup Name.exe"}));
    }

    void pageAddressesAreEncoded_data()
    {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("newsQuery");
        QTest::addColumn<QByteArray>("licenceQuery");
        QTest::newRow("help menu") << "6" << "" << QByteArray("sku=6&fromversion=&toversion=4.1&output=html")
                                   << QByteArray("sku=6&output=html");
        QTest::newRow("empty sku") << "" << "4.0.1" << QByteArray("sku=&fromversion=4.0.1&toversion=4.1&output=html")
                                   << QByteArray("sku=&output=html");
        // An ampersand, equals sign or number sign left as it is would start another parameter or
        // a fragment; encoded as %26, %3D and %23 they stay part of the value.
        QTest::newRow("query characters in values")
            << "6&output=js" << "4 #1" << QByteArray("sku=6%26output%3Djs&fromversion=4%20%231&toversion=4.1&output=html")
            << QByteArray("sku=6%26output%3Djs&output=html");
    }
    void pageAddressesAreEncoded()
    {
        QFETCH(QString, sku);
        QFETCH(QString, from);
        QFETCH(QByteArray, newsQuery);
        QFETCH(QByteArray, licenceQuery);
        // The addresses are read from windows that are never shown, so the test needs no page to
        // load.
        Dlg_VersionHistory news(QStringLiteral("t"), sku, from, QStringLiteral("4.1"));
        Dlg_LicenseAgreement licence(QStringLiteral("t"), sku);
        QCOMPARE(news.pageAddress().path(), QStringLiteral("/store/getnews.php"));
        // FullyEncoded is needed for the comparison, since the default form may show a space
        // decoded.
        QCOMPARE(news.pageAddress().query(QUrl::FullyEncoded).toLatin1(), newsQuery);
        QCOMPARE(licence.pageAddress().path(), QStringLiteral("/site/support/us/common/license_agreement.php"));
        QCOMPARE(licence.pageAddress().query(QUrl::FullyEncoded).toLatin1(), licenceQuery);
        QCOMPARE(news.pageAddress().scheme(), QStringLiteral("https"));
    }

    void pageWindowAnchorsAtMinimumSize()
    {
        Dlg_LicenseAgreement window(QStringLiteral("License Agreement"), QStringLiteral("6"));
        window.show();
        window.resize(600, 300);
        QCOMPARE(window.size(), QSize(600, 300));
        // The viewer fills the window except for the lowest 57 pixels: 300 - 57 = 243 here and 700
        // - 57 = 643 at the end. The controls below keep their distance from the bottom edge.
        QCOMPARE(window.HTML_Viewer()->geometry(), QRect(0, 0, 600, 243));
        QCOMPARE(window.PB_Close()->pos(), QPoint(480, 260));
        QCOMPARE(window.Progress_Wheel()->pos(), QPoint(452, 263));
        QCOMPARE(window.StaticText4()->pos(), QPoint(50, 272));
        // A size below the minimum is raised to 600 x 300 instead of being taken.
        window.resize(300, 100);
        QCOMPARE(window.size(), QSize(600, 300));
        window.resize(1000, 700);
        QCOMPARE(window.HTML_Viewer()->geometry(), QRect(0, 0, 1000, 643));
    }

    void aboutBoxTexts()
    {
        // A function and a class share this name, so the type has to be written with "class". The
        // function returns the same box on every call, and shows it.
        class Dlg_About *about = Dlg_About();
        QCOMPARE(Dlg_About(), about);
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("Quorvane"));
        QCOMPARE(about->StaticText7()->text(), QStringLiteral("Quorvane"));
        QCOMPARE(about->ST_Version()->text(), QStringLiteral("4.0.1-US (4) 64bit"));
        const QString notice = about->StaticText1()->text();
        QVERIFY(!notice.contains(QLatin1Char('\n')) && !notice.contains(QLatin1Char('\r')));
        QVERIFY(notice.contains(QStringLiteral(" - ")));
        QCOMPARE(about->size(), QSize(420, 233));
        about->close();
        QVERIFY(Dlg_About() != nullptr);
    }

    // Ctrl+W is the Close command, which the box handles although it has no menu bar.
    void aboutBoxClosesOnCtrlW()
    {
        class Dlg_About *about = Dlg_About();
        about->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!about->isVisible(), 30000);
    }

    // The maker's logo, larger than its 90 x 20 place, shows whole there and centred: cut off, its
    // ink would run to the place's right and bottom edges.
    void aboutLogoFitsItsPlace()
    {
        class Dlg_About *about = Dlg_About();
        const QRect place = about->Canvas4()->geometry();
        QCOMPARE(place.size(), QSize(90, 20));
        // Grabs only the logo's rectangle, so the coordinates below start at its corner and run to
        // 89 across and 19 down.
        const QImage shot = about->grab(place).toImage();
        const QColor background = about->palette().color(QPalette::Window);
        QRect ink;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Grows the ink rectangle by each pixel whose colour differences sum to more than
                // 90, which leaves out faint smoothed edges: differences of 40, 30 and 20 make
                // exactly 90 and do not count.
                if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                        qAbs(c.blue() - background.blue()) > 90)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!ink.isEmpty());
        const QString where =
            QStringLiteral("ink %1,%2 to %3,%4").arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom());
        QVERIFY2(ink.left() > 0 && ink.right() < 89 && ink.top() > 0 && ink.bottom() < 19, qPrintable(where));
        // Compares the left and right margins: ink from column 5 to 82 leaves 5 and 7, a
        // difference of 2, which passes. A few pixels are allowed for rounding and uneven edges.
        QVERIFY(qAbs(ink.left() - (89 - ink.right())) <= 3);
    }

    void aboutToolsMenu()
    {
        class Dlg_About *about = Dlg_About();
        QStringList entries;
        // The hook stands in for the pop-up menu: it receives the filled menu and returns the text
        // of the entry chosen. The lower case answer checks that the choice is matched without
        // regard to case.
        Dlg_About::menuChooser() = [&entries](QMenu *menu) {
            entries.clear();
            for (QAction *a : menu->actions())
                entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return QStringLiteral("license agreement");
        };
        about->CV_Tools_MouseDown();
        about->CV_Tools_MouseDown();
        QCOMPARE(entries, (QStringList{"License Agreement", "-", "Restore Factory Settings"}));
        int licences = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            licences += qobject_cast<QDialog *>(w) && w->isVisible() && w->windowTitle() == "License Agreement";
        // The command was chosen twice, and each time opened a window of its own.
        QCOMPARE(licences, 2);

        // Restore Factory Settings asks first; only OK restores.
        QStringList asked;
        moToolbox::AlertSeam::get().beep = [] {};
        for (const bool ok : {false, true}) {
            // The hook runs before the box blocks, so it cannot click yet. The timer fires once
            // the box runs its own event loop, and is dropped if the box is gone by then.
            moToolbox::AlertSeam::get().beforeShow = [&asked, ok](QMessageBox *box) {
                asked << box->text();
                QTimer::singleShot(0, box, [box, ok] {
                    const auto buttons = box->buttons();
                    for (QAbstractButton *b : buttons) {
                        if (b->text() == (ok ? QStringLiteral("OK") : QStringLiteral("Cancel")))
                            b->click();
                    }
                });
            };
            Dlg_About::menuChooser() = [](QMenu *) { return QStringLiteral("Restore Factory Settings"); };
            about->CV_Tools_MouseDown();
        }
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.first(),
                 QStringLiteral("Do you really want to reset the Quorvane preferences to the factory default settings?"));
        // Both questions were asked but only one restore happened, so Cancel had no effect.
        QCOMPARE(m_restores, 1);

        // An empty text means the menu was closed without a choice, after which nothing may be
        // restored.
        Dlg_About::menuChooser() = [](QMenu *) { return QString(); };
        about->CV_Tools_MouseDown();
        QCOMPARE(m_restores, 1);
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc file is included below
// because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstWebPages)
#include "tst_webpages.moc"
