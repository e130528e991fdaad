/*
 * Runs the review form, the ticket form and the knowledge-base window against a local HTTPS server
 * and checks what they send, show and store. One handler answers the requests, steered by member
 * variables that a test sets before it opens a window, since opening may already send a request.
 * The application services point at the test's own settings and count the saves, and alerts are
 * recorded and clicked away. Before each test init() puts the members back; after it cleanup()
 * deletes the windows left open, so that the next call for a form builds a new one.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>

#include "dialogs/AppServices.h"
#include "dialogs/Dlg_NewTicket.h"
#include "dialogs/Dlg_Review.h"
#include "dialogs/Dlg_Tickets.h"
#include "dialogs/StarCanvas.h"
#include "dialogs/WebPageView.h"
#include "prefs/StoredSettings.h"
#include "support/HttpsTestServer.h"
#include "ui/Alerts.h"
#include "ui/ListBox.h"
#include "web/MakerServer.h"
#include "web/MultipartForm.h"
#include "web/WebClient.h"

namespace {

// The parts of a multipart body, in order, as name=value.
QStringList partsOf(const HttpTestRequest &r)
{
    const QByteArray type = r.headers.value("content-type");
    // Takes everything after the first equals sign as the boundary, so the boundary must be the
    // last parameter of the header and unquoted.
    const QByteArray delimiter = "--" + type.mid(type.indexOf('=') + 1);
    QStringList parts;
    QByteArray body = r.body;
    qsizetype at = 0;
    // Only a delimiter followed by a line end opens a part. The closing one is followed by two
    // hyphens, so it does not match and the loop ends there.
    while ((at = body.indexOf(delimiter + "\r\n", at)) >= 0) {
        at += delimiter.size() + 2;
        // The 6 is the length of the searched text up to and including the opening quote.
        const qsizetype nameAt = body.indexOf("name=\"", at) + 6;
        const QByteArray name = body.mid(nameAt, body.indexOf('"', nameAt) - nameAt);
        // The value runs from the blank line after the part's headers to the line end before the
        // next delimiter, so line breaks within a value are kept.
        const qsizetype valueAt = body.indexOf("\r\n\r\n", at) + 4;
        const qsizetype end = body.indexOf("\r\n" + delimiter, valueAt);
        parts << QString::fromUtf8(name + '=' + body.mid(valueAt, end - valueAt));
    }
    return parts;
}

} // namespace

class TstSupportWindows : public QObject {
    Q_OBJECT

    HttpsTestServer m_server;
    // The services hand out the address of this member, so it is reset by assignment and the
    // pointer stays valid across tests.
    StoredSettings m_settings;
    int m_saves = 0;
    // The body sent back for a POST, whichever form sent it.
    QByteArray m_postReply = "1";
    // The knowledge-base list as the server sends it: one article a line, columns parted by tabs.
    QByteArray m_list;
    bool m_silentList = false; // the knowledge-base list request gets no answer
    QStringList m_alerts; // "title|message|explanation"
    QByteArray m_oversized; // the path prefix answered past every cap, and how
    bool m_endless = false;

    // Matches by prefix, in order of arrival. A path without its query thus finds list and article
    // requests alike; adding "?id=" narrows it to articles.
    QList<HttpTestRequest> requestsTo(const QByteArray &path) const
    {
        QList<HttpTestRequest> list;
        for (const HttpTestRequest &r : m_server.requests)
            if (r.target.startsWith(path))
                list << r;
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.trustServer();
        // Points the page addresses at the local server. init() does not repeat this, so a test
        // that changes the address has to set it back itself.
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), m_server.port());
        m_server.setHandler([this](const HttpTestRequest &r) {
            // Comes before the normal answers, as an oversized path would otherwise match one of
            // them.
            if (!m_oversized.isEmpty() && r.target.startsWith(m_oversized)) {
                // Each reply begins as a good one would, so only its cap tells it from one.
                QByteArray start = r.target.contains("rating") ? "1;1 " : r.target.contains("id=") ? "x\tx\tx\tx\t" : "17\tx\t3\tOne\t1\n";
                // The finite reply carries one blank more than the cap on top of its start, so it
                // is over the cap in any case. The endless one holds 64 KB and leaves the rest to
                // its flag.
                HttpTestReply reply{200, m_endless ? start + QByteArray(64 * 1024, ' ')
                                                   : start + QByteArray(WebClient::kMaxReplyBytes + 1, ' ')};
                reply.endless = m_endless;
                return reply;
            }
            if (r.target.startsWith("/store/get_rating_and_review_data.php"))
                return HttpTestReply{200, "4.3;12"};
            if (r.target.startsWith("/store/get_knowledge_base.php?sku=")) {
                HttpTestReply reply{200, m_list};
                // A silent list keeps the request open, which closingEndsItsRequest() needs.
                reply.silent = m_silentList;
                return reply;
            }
            // Four columns ended by tabs, then the article's HTML in Base64. The text after "id="
            // goes into the heading, so id=18 reads "Article 18"; the script is there to show that
            // its code does not turn up as text.
            if (r.target.startsWith("/store/get_knowledge_base.php?id="))
                return HttpTestReply{200, "x\tx\tx\tx\t" + QByteArray("<h2>Article ").append(r.target.mid(r.target.indexOf("id=") + 3)).append("</h2><script>x()</script>").toBase64()};
            if (r.method == "POST")
                return HttpTestReply{200, m_postReply};
            return HttpTestReply{404, "no"};
        });
        AppServices &s = AppServices::get();
        s.settings = [this] { return &m_settings; };
        s.savePreferences = [this] { ++m_saves; };
        s.systemName = [] { return QStringLiteral("Windows 10"); };
        moToolbox::AlertSeam::get().beep = [] {};
        // Records each alert as title, message and explanation, then queues a click on its first
        // button. The click runs once the box's events are processed, so a modal alert does not
        // hold up the test.
        moToolbox::AlertSeam::get().beforeShow = [this](QMessageBox *box) {
            m_alerts << box->windowTitle() + '|' + box->text() + '|' + box->informativeText();
            QTimer::singleShot(0, box, [box] { box->buttons().first()->click(); });
        };
    }

    void init()
    {
        m_server.requests.clear();
        m_alerts.clear();
        m_saves = 0;
        m_settings = StoredSettings{};
        m_postReply = "1";
        m_silentList = false;
        m_oversized.clear();
        m_endless = false;
        m_list = "17\tx\t3\tExport to CSV\t1\n18\tx\t9\tVideo tour\t2";
    }

    // Deletes the remaining windows, hidden ones too, because the form functions return the open
    // form while there is one. Windows on a test's stack are already gone at this point.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMessageBox *>(w))
                delete w;
    }

    void reviewFormOpensWithKeptTextsAndRating()
    {
        m_settings.moReview.Review_Title = QStringLiteral("Kept title");
        m_settings.moReview.Review_Text = QStringLiteral("Kept text");
        // The word class is needed because the function of the same name hides the type.
        class Dlg_Review *form = Dlg_Review();
        QCOMPARE(Dlg_Review(), form);
        QCOMPARE(form->ED_Title()->text(), QStringLiteral("Kept title"));
        QCOMPARE(form->ED_Review()->toPlainText(), QStringLiteral("Kept text"));
        // Title and text are restored, but without a chosen star the form cannot be sent.
        QVERIFY(!form->PB_Submit()->isEnabled());
        QCOMPARE(form->ED_Title()->placeholderText(), QStringLiteral("Title"));
        // The full rating is shown until the server has answered; "4.3;12" then gives four filled
        // stars and 12 reviews.
        QCOMPARE(form->ST_Rating()->text(), QStringLiteral("5.0 ★★★★★"));
        QTRY_COMPARE_WITH_TIMEOUT(form->ST_Rating()->text(), QStringLiteral("4.3 ★★★★☆"), 30000);
        QCOMPARE(form->ST_RatingCount()->text(), QStringLiteral("12 reviews"));
        QCOMPARE(requestsTo("/store/get_rating").first().target,
                 QByteArray("/store/get_rating_and_review_data.php?sku=6"));
        // Without a close box, only the buttons close it.
        form->close();
        // The form counts as open if it is visible or if it is still the one the function returns;
        // a closed form would be replaced by a new one.
        QVERIFY(form->isVisible() || Dlg_Review() == form);
        QCOMPARE(form->PB_Cancel()->x() + form->PB_Cancel()->width(), 400);
        QCOMPARE(form->PB_Submit()->x() + form->PB_Submit()->width() + 8, form->PB_Cancel()->x());
    }

    void starRating()
    {
        class Dlg_Review *form = Dlg_Review();
        // Writes the five stars as one string, O for on, B for blue and - for anything else, so
        // that one comparison covers the whole row.
        auto looks = [form] {
            QString s;
            for (int n = 1; n <= 5; ++n) {
                const StarCanvas::Look l = form->CV_Star(n)->look(n);
                s += l == StarCanvas::Look::On ? 'O' : l == StarCanvas::Look::Blue ? 'B' : '-';
            }
            return s;
        };
        QCOMPARE(looks(), QStringLiteral("-----"));
        form->CV_Star_MouseEnter(3);
        QCOMPARE(looks(), QStringLiteral("BBB--"));
        // Moving back to the first star must also clear the second and third.
        form->CV_Star_MouseEnter(1);
        QCOMPARE(looks(), QStringLiteral("B----"));
        QVERIFY(!form->PB_Submit()->isEnabled());
        form->CV_Star_MouseDown(4);
        QCOMPARE(looks(), QStringLiteral("OOOO-"));
        QVERIFY(form->PB_Submit()->isEnabled());
        // Once a star has been clicked, the pointer no longer changes the row; only another click
        // does, and it may lower the rating, here from 4 to 2.
        form->CV_Star_MouseEnter(5);
        QCOMPARE(looks(), QStringLiteral("OOOO-"));
        form->CV_Star_MouseDown(2);
        QCOMPARE(looks(), QStringLiteral("OO---"));
        QCOMPARE(form->Status_FinalRating, 2);
    }

    void charactersRemaining_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("colour");
        QTest::newRow("empty") << 0 << "1024" << "#003DB8";
        // The number is 1024 less the characters. At 1023 one is left in the normal colour; at
        // 1024 it is 0 and the colour changes, and beyond that the number goes negative.
        QTest::newRow("1023") << 1023 << "1" << "#003DB8";
        QTest::newRow("1024") << 1024 << "0" << "#C83400";
        QTest::newRow("1030") << 1030 << "-6" << "#C83400";
    }
    void charactersRemaining()
    {
        QFETCH(int, characters);
        QFETCH(QString, number);
        QFETCH(QString, colour);
        const QString face = QStringLiteral(" face=\"Arial, Helvetica, Verdana\" size=\"11\">");
        // Compares the complete mark-up, including the first font element, which has no content.
        QCOMPARE(Dlg_Review::charCountHtml(characters),
                 "<font color=\"#717980\"" + face + "</font><font color=\"" + colour + "\"" + face + number +
                     "</font><font color=\"#717980\"" + face + " characters remaining</font>");
    }

    void charactersOutsideTheBasicPlaneCountOnce()
    {
        class Dlg_Review *form = Dlg_Review();
        // Three characters but five UTF-16 units. Counting characters leaves 1024 - 3 = 1021;
        // counting units would show 1019.
        form->ED_Review()->setPlainText(QString::fromUcs4(U"\U0001F600\U0001F600é"));
        QVERIFY(form->GL_CharCount()->text().contains(QStringLiteral(">1021<")));
        // The label is rich text, so what the user types must not get into it as mark-up.
        form->ED_Review()->setPlainText(QStringLiteral("<b>x</b>"));
        QVERIFY(!form->GL_CharCount()->text().contains(QStringLiteral("<b>")));
    }

    void anonymousBox()
    {
        class Dlg_Review *form = Dlg_Review();
        form->ED_Name()->setText(QStringLiteral("Ann"));
        form->CK_Anonymous()->click();
        QVERIFY(!form->ED_Name()->isEnabled());
        QVERIFY(!form->ED_Email()->isEnabled());
        // Ticking the box disables the field but keeps its text, which is there again when the box
        // is cleared.
        QCOMPARE(form->ED_Name()->text(), QStringLiteral("Ann"));
        form->CK_Anonymous()->click();
        QVERIFY(form->ED_Name()->isEnabled());
    }

    void reviewReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("reviewed");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QString>("alert");
        QTest::newRow("accepted") << QByteArray("1") << true << true << false
                                  << "Thank You!|★★★★☆ - My title|Line 1\nLine 2";
        // Only the exact reply "1" counts as accepted; a line end after it already makes it a
        // failure.
        QTest::newRow("1 and a line end") << QByteArray("1\n") << true << false << false
                                          << "Error|Unable to post review. Please try again later.|";
        // In these rows a post that got an answer closes the form even when it failed; only the
        // one that could not be sent leaves the form open for another try.
        QTest::newRow("empty reply") << QByteArray() << true << false << false
                                     << "Error|Unable to post review. Please try again later.|";
        QTest::newRow("not sent") << QByteArray("1") << false << false << true
                                  << "Error|Unable to post review. Please try again later.|";
    }
    void reviewReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, serverUp);
        QFETCH(bool, reviewed);
        QFETCH(bool, stillOpen);
        QFETCH(QString, alert);
        m_postReply = reply;
        class Dlg_Review *form = Dlg_Review();
        form->show();
        form->CV_Star_MouseDown(4);
        form->ED_Title()->setText(QStringLiteral("My title"));
        form->ED_Review()->setPlainText(QStringLiteral("Line 1\nLine 2"));
        form->ED_Name()->setText(QStringLiteral(" Ann "));
        form->CK_Anonymous()->click();
        if (!serverUp) {
            // Lets the system pick a free port and gives it up at the end of the block, so nothing
            // listens there when the form posts.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), probe.serverPort());
        }
        // Set up before the click, so that an early end of the post is not missed.
        QSignalSpy ended(form, &Dlg_Review::postEnded);
        form->PB_Submit()->click();
        QVERIFY(ended.wait(30000));
        // Set back before the comparisons, because a failed one leaves the test and later tests
        // would keep the dead port.
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), m_server.port());
        QCOMPARE(m_alerts, QStringList{alert});
        QCOMPARE(m_settings.moReview.Reviewed, reviewed);
        // The function returns the same form only while that form is open, so the pointers tell
        // whether it has closed.
        QCOMPARE(Dlg_Review() == form, stillOpen);
        if (!stillOpen) {
            QCOMPARE(m_settings.moReview.Review_Title, QStringLiteral("My title"));
            QCOMPARE(m_settings.moReview.Review_Text, QStringLiteral("Line 1\nLine 2"));
            QCOMPARE(m_saves, 1);
        } else {
            QCOMPARE(form->ED_Review()->toPlainText(), QStringLiteral("Line 1\nLine 2"));
            // After a failed sending the text is still there and the form can be submitted again.
            QVERIFY(form->PB_Submit()->isEnabled());
            QCOMPARE(m_saves, 0);
        }
        if (serverUp) {
            const auto posts = requestsTo("/store/add_rating_and_review.php");
            QCOMPARE(posts.size(), 1);
            // The name goes out with its blanks although the anonymous box has disabled the field;
            // public=0 carries the wish for anonymity.
            QCOMPARE(partsOf(posts.first()),
                     (QStringList{"sku=6", "score=4", "title=My title", "review=Line 1\nLine 2", "language=US",
                                  "name= Ann ", "email=", "source=Quorvane", "public=0"}));
        }
    }

    void notYetKeepsTextsButNoScore()
    {
        class Dlg_Review *form = Dlg_Review();
        form->CV_Star_MouseDown(3);
        form->ED_Title()->setText(QStringLiteral("T"));
        form->ED_Review()->setPlainText(QStringLiteral("R"));
        // Escape acts like "Not yet": the texts are stored and saved once, and the form closes.
        QTest::keyClick(form, Qt::Key_Escape);
        QCOMPARE(m_saves, 1);
        QCOMPARE(m_settings.moReview.Review_Title, QStringLiteral("T"));
        QVERIFY(Dlg_Review() != form);
        QCOMPARE(Dlg_Review()->ED_Review()->toPlainText(), QStringLiteral("R"));
        // The texts come back in the new form, the chosen stars do not.
        QCOMPARE(Dlg_Review()->Status_FinalRating, 0);
    }

    void askForReviewShowsOnlyWhenDue()
    {
        m_settings.moReview.LaunchCount = 14;
        moReview::Ask_For_Review(nullptr);
        // Below the due count no form is opened, so no rating request has reached the server.
        QVERIFY(m_server.requests.isEmpty());
        m_settings.moReview.LaunchCount = 25;
        // The call below does not return until the form is closed, so the click has to be queued
        // first; it then finds the form that the call has opened.
        QTimer::singleShot(0, [] { Dlg_Review()->PB_Cancel()->click(); });
        moReview::Ask_For_Review(nullptr);
        QCOMPARE(m_saves, 1); // the form ran and closed through "Not yet" before the call returned
    }

    void ticketSubmitEnabling()
    {
        class Dlg_NewTicket *form = Dlg_NewTicket();
        QCOMPARE(Dlg_NewTicket(), form);
        QCOMPARE(form->Popup_Severity()->count(), 7);
        // No severity is chosen at first, which is why four filled fields are not yet enough to
        // submit.
        QCOMPARE(form->Popup_Severity()->currentIndex(), -1);
        QCOMPARE(form->windowTitle(), QStringLiteral("Untitled"));
        form->ED_Name()->setText(QStringLiteral("Bob"));
        form->ED_Email()->setText(QStringLiteral("b@c"));
        form->ED_Subject()->setText(QStringLiteral("S"));
        form->ED_Message()->setPlainText(QStringLiteral("M"));
        QVERIFY(!form->PB_Submit()->isEnabled());
        form->Popup_Severity()->setCurrentIndex(6);
        QVERIFY(form->PB_Submit()->isEnabled());
        // A subject of blanks counts as empty, so the button goes off again.
        form->ED_Subject()->setText(QStringLiteral("   "));
        QVERIFY(!form->PB_Submit()->isEnabled());
        // The buttons are placed from the window's right edge: 20 to the edge and 8 between them.
        QCOMPARE(form->PB_Cancel()->x() + form->PB_Cancel()->width(), form->width() - 20);
        QCOMPARE(form->PB_Submit()->x() + form->PB_Submit()->width() + 8, form->PB_Cancel()->x());
    }

    void ticketReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closed");
        QTest::newRow("accepted") << QByteArray("1") << true;
        QTest::newRow("refused") << QByteArray("0") << false;
    }
    void ticketReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closed);
        m_postReply = reply;
        class Dlg_NewTicket *form = Dlg_NewTicket();
        form->show();
        form->ED_Name()->setText(QStringLiteral(" Bob"));
        form->ED_Email()->setText(QStringLiteral("b@c.org"));
        form->ED_Subject()->setText(QStringLiteral("Help"));
        form->ED_Message()->setPlainText(QStringLiteral("It broke"));
        // Row 1 of the popup is sent as "2;Setup troubles", so the number sent is the row plus
        // one.
        form->Popup_Severity()->setCurrentIndex(1);
        QSignalSpy ended(form, &Dlg_NewTicket::postEnded);
        form->PB_Submit()->click();
        QVERIFY(ended.wait(30000));
        const auto posts = requestsTo("/site/support/helpdesk.php");
        QCOMPARE(posts.size(), 1);
        const QStringList parts = partsOf(posts.first());
        // Checks order and content of the first ten parts together; the name keeps its leading
        // blank, as in the review form.
        QCOMPARE(parts.mid(0, 10), (QStringList{"name= Bob", "email=b@c.org", "product=6;Quorvane", "version=4.0.1",
                                                "system=win10;MS Windows 10", "severity=2;Setup troubles",
                                                "subject=Help", "message=It broke", "priority=Normal", "submit=submit"}));
        QVERIFY(parts.value(10).startsWith(QStringLiteral("token=")));
        // The token is checked by its form only: the six characters of "token=" and 26 more.
        QCOMPARE(parts.value(10).size(), 6 + 26);
        // A different pointer means that the first form has closed. On refusal it stays open with
        // its message, and one alert says so.
        QCOMPARE(Dlg_NewTicket() != form, closed);
        QCOMPARE(m_alerts.size(), closed ? 0 : 1);
        if (!closed)
            QCOMPARE(form->ED_Message()->toPlainText(), QStringLiteral("It broke"));
    }

    void knowledgeBaseListAndArticle()
    {
        class Dlg_Tickets *window = Dlg_Tickets();
        QCOMPARE(Dlg_Tickets(), window);
        // Serves both requests of this test, the list sent on opening and the article after the
        // selection; each wait covers one.
        QSignalSpy ended(window, &Dlg_Tickets::requestEnded);
        // isVisibleTo() asks about the bar's own state and also works while the window is not on
        // screen, where isVisible() would be false.
        QVERIFY(window->Progress_Bar()->isVisibleTo(window));
        QVERIFY(ended.wait(30000));
        QCOMPARE(requestsTo("/store/get_knowledge_base.php").first().target,
                 QByteArray("/store/get_knowledge_base.php?sku=6"));
        ListBox *list = window->LB_KnowledgeBase();
        // From "18, x, 9, Video tour, 2" the first column becomes the row's tag, the fourth its
        // title and the last the tag of the cell in column 1.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->cell(0, 0), QStringLiteral("Export to CSV"));
        QCOMPARE(list->cell(0, 2), QString::fromUcs4(U"\U0001F1E9\U0001F1EA"));
        QCOMPARE(list->cellTag(1, 1).toString(), QStringLiteral("2"));
        QCOMPARE(list->rowTag(1).toString(), QStringLiteral("18"));
        QVERIFY(!list->rowPicture(0).isNull());
        QVERIFY(window->isUnread(0) && window->isUnread(1));
        QVERIFY(!window->Progress_Bar()->isVisibleTo(window));

        list->setListIndex(1);
        // Choosing an article marks it as read at once, before its text has arrived, and leaves
        // the other row unread.
        window->LB_KnowledgeBase_Change();
        QVERIFY(!window->isUnread(1));
        QVERIFY(window->isUnread(0));
        QVERIFY(ended.wait(30000));
        QCOMPARE(requestsTo("/store/get_knowledge_base.php?id=").first().target,
                 QByteArray("/store/get_knowledge_base.php?id=18"));
        // The Base64 text has been decoded, and the content of the script element does not appear.
        QCOMPARE(window->HTMLViewer_Ticket()->toPlainText(), QStringLiteral("Article 18"));
        QCOMPARE(window->HTMLViewer_Ticket()->document()->baseUrl().scheme(), QStringLiteral("https"));

        // An empty selection sends nothing.
        list->setListIndex(-1);
        window->LB_KnowledgeBase_Change();
        QVERIFY(!window->Progress_Bar()->isVisibleTo(window));
        QCOMPARE(requestsTo("/store/get_knowledge_base.php?id=").size(), 1);
    }

    void knowledgeBaseFailureSaysSo()
    {
        // Set before the window is built, because opening it already sends the list request.
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), 9);
        class Dlg_Tickets *window = Dlg_Tickets();
        QSignalSpy ended(window, &Dlg_Tickets::requestEnded);
        QVERIFY(ended.wait(30000));
        // Set back before the checks, so that a failed one does not leave the address changed for
        // later tests.
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), m_server.port());
        QVERIFY(!window->Progress_Bar()->isVisibleTo(window));
        QCOMPARE(window->HTMLViewer_Ticket()->toPlainText(),
                 QStringLiteral("The page could not be loaded. Please try again later."));
    }

    // Every request ends as failed once its reply brings more than its cap, whether the reply never
    // ends or only runs long; nothing of the cut reply is shown.
    void everyReplyHasACap_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("endless");
        // Gives nine rows: five requests without end and four that are merely too long.
        for (const bool endless : {true, false}) {
            for (const char *request : {"page", "picture", "knowledge-base list", "knowledge-base article", "rating"})
                // A picture's own cap is larger than that of a page.
                if (endless || qstrcmp(request, "picture") != 0)
                    QTest::addRow("%s, %s", request, endless ? "without end" : "over the cap") << QString::fromLatin1(request) << endless;
        }
    }
    void everyReplyHasACap()
    {
        QFETCH(QString, request);
        QFETCH(bool, endless);
        // This flag and the path prefix have to be in place before a window is made, as making it
        // can send the request at once.
        m_endless = endless;
        const QString failed = QStringLiteral("The page could not be loaded. Please try again later.");
        if (request == QLatin1String("page") || request == QLatin1String("picture")) {
            // One prefix covers both the page endless.php and the picture endless.png.
            m_oversized = "/store/endless";
            WebPageView view;
            QSignalSpy complete(&view, &WebPageView::documentComplete);
            if (request == QLatin1String("page")) {
                view.load(MakerServer::page(QStringLiteral("/store/endless.php")));
                QVERIFY(complete.wait(30000));
                // The second argument of the signal tells whether the page loaded; a cut reply has
                // to report false.
                QVERIFY(!complete.first().at(1).toBool());
            } else {
                view.resize(400, 300);
                view.show();
                QVERIFY(view.showHtml(QStringLiteral("<p>text<img src=\"endless.png\"></p>"),
                                      MakerServer::page(QStringLiteral("/store/"))));
                // Painting the view makes sure that the picture has been asked for before the
                // count is checked.
                view.grab();
                QCOMPARE(view.picturesAsked(), 1);
                // The reply belongs to the view, so the request is over once no reply is left
                // among its children.
                QTRY_VERIFY_WITH_TIMEOUT(view.findChildren<QNetworkReply *>().isEmpty(), 30000);
                QCOMPARE(view.picturesKept(), 0);
            }
            return;
        }
        if (request == QLatin1String("rating")) {
            m_oversized = "/store/get_rating";
            class Dlg_Review *form = Dlg_Review();
            // Waits for the request to reach the server first; otherwise the next check could pass
            // before there was any reply to wait for.
            QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/store/get_rating").size(), 1, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(form->findChildren<QNetworkReply *>().isEmpty(), 30000);
            // The cut reply starts with "1;1", a usable rating, so the unchanged 5.0 shows that
            // none of it was read.
            QCOMPARE(form->ST_Rating()->text(), QStringLiteral("5.0 ★★★★★"));
            return;
        }
        // Only one of the two requests is oversized. For the article case the list has to load
        // normally, so that there is a row to select.
        m_oversized = request == QLatin1String("knowledge-base list") ? "/store/get_knowledge_base.php?sku="
                                                                       : "/store/get_knowledge_base.php?id=";
        class Dlg_Tickets *window = Dlg_Tickets();
        QSignalSpy ended(window, &Dlg_Tickets::requestEnded);
        QVERIFY(ended.wait(30000));
        if (request == QLatin1String("knowledge-base article")) {
            window->LB_KnowledgeBase()->setListIndex(0);
            window->LB_KnowledgeBase_Change();
            QVERIFY(ended.wait(30000));
        } else {
            // The cut list begins with a complete row, and still no row may appear.
            QCOMPARE(window->LB_KnowledgeBase()->rowCount(), 0);
        }
        QCOMPARE(window->HTMLViewer_Ticket()->toPlainText(), failed);
    }

    // Closing the window while its list is still loading ends the request with it.
    void closingEndsItsRequest()
    {
        m_silentList = true;
        class Dlg_Tickets *window = Dlg_Tickets();
        // Makes sure the request is on its way before the window goes, so that a running request
        // is what gets ended.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/store/get_knowledge_base.php?sku=").size(), 1, 30000);
        QList<QPointer<QNetworkReply>> replies;
        // A reply may belong to the shared manager or to the window, so both are searched;
        // together they must hold exactly one.
        for (QNetworkReply *r : WebClient::manager()->findChildren<QNetworkReply *>() + window->findChildren<QNetworkReply *>())
            replies << r;
        QCOMPARE(replies.size(), 1);
        QVERIFY(replies.first()->isRunning());
        delete window;
        // The guarded pointer turns null when the reply is deleted, which may happen only on a
        // later pass of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!replies.first(), 30000);
    }

    // Kept bounds come back within the screens: a corner left of or above every screen is raised to
    // it, a size below the minimum becomes the minimum, and a corner beyond every screen is ignored.
    void knowledgeBaseBoundsWithinScreens_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("restored");
        // An empty restored rectangle means that the saved bounds are not used; kept is what the
        // settings hold once the window is open.
        QTest::addColumn<QRect>("kept");
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("as saved") << QRect(100, 100, 1000, 700) << QRect(100, 100, 1000, 700)
                                  << QRect(100, 100, 1000, 700);
        // The width of 500 is raised to the minimum of 600, while the height of 650 is large
        // enough and stays.
        QTest::newRow("too narrow") << QRect(100, 100, 500, 650) << QRect(100, 100, 600, 650)
                                    << QRect(100, 100, 600, 650);
        // Only the left edge moves, to that of the screen; top and size stay as saved.
        QTest::newRow("left of every screen")
            << QRect(available.left() - 5000, 120, 700, 640)
            << QRect(available.left(), 120, 700, 640) << QRect(available.left(), 120, 700, 640);
        QTest::newRow("beyond every screen")
            << QRect(available.right() + 5000, 120, 700, 640) << QRect() << QRect(available.right() + 5000, 120, 700, 640);
    }
    void knowledgeBaseBoundsWithinScreens()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, restored);
        QFETCH(QRect, kept);
        // Stored before the window is built, which reads them while opening.
        m_settings.Prefs_KnowledgeBaseWindow_Left = saved.left();
        m_settings.Prefs_KnowledgeBaseWindow_Top = saved.top();
        m_settings.Prefs_KnowledgeBaseWindow_Width = saved.width();
        m_settings.Prefs_KnowledgeBaseWindow_Height = saved.height();
        class Dlg_Tickets *window = Dlg_Tickets();
        // When the bounds were ignored, only the default size is checked, as the place is then not
        // set by the saved values.
        if (restored.isValid())
            QCOMPARE(window->geometry(), restored);
        else
            QCOMPARE(window->size(), QSize(800, 600));
        // Corrected bounds are written back to the settings on opening, while ignored ones stay
        // there unchanged.
        const QRect inSettings(int(m_settings.Prefs_KnowledgeBaseWindow_Left), int(m_settings.Prefs_KnowledgeBaseWindow_Top),
                               int(m_settings.Prefs_KnowledgeBaseWindow_Width),
                               int(m_settings.Prefs_KnowledgeBaseWindow_Height));
        QCOMPARE(inSettings, kept);
    }

    void knowledgeBaseSplitter()
    {
        m_settings.Prefs_KnowledgeBaseWindow_Splitter_Top = 400;
        m_settings.Prefs_KnowledgeBaseWindow_Left = 100;
        m_settings.Prefs_KnowledgeBaseWindow_Top = 100;
        m_settings.Prefs_KnowledgeBaseWindow_Width = 800;
        m_settings.Prefs_KnowledgeBaseWindow_Height = 800;
        class Dlg_Tickets *window = Dlg_Tickets();
        window->show();
        QCOMPARE(window->size(), QSize(800, 800));
        QCOMPARE(window->splitterTop(), 400);
        // The list ends 22 above the splitter position and the article starts 20 below it: 400 -
        // 22 = 378 and 400 + 20 = 420. The article ends 57 above the window's bottom: 800 - 420 -
        // 57 = 323.
        QCOMPARE(window->LB_KnowledgeBase()->height(), 378);
        QCOMPARE(window->HTMLViewer_Ticket()->mapTo(window, QPoint(0, 0)).y(), 420);
        QCOMPARE(window->HTMLViewer_Ticket()->height(), 323);
        window->resize(800, 600);
        // With 600 in height the splitter moves up from 400 to 350, so the article keeps 600 - 370
        // - 57 = 173 instead of 123.
        QTRY_COMPARE_WITH_TIMEOUT(window->splitterTop(), 350, 30000);
        QCOMPARE(window->LB_KnowledgeBase()->height(), 328);
        QCOMPARE(window->HTMLViewer_Ticket()->height(), 173);
        window->resize(800, 800);
        // Growing again does not bring the splitter back to 400: the 200 gained all go to the
        // article, 173 + 200 = 373.
        QTRY_COMPARE_WITH_TIMEOUT(window->HTMLViewer_Ticket()->height(), 373, 30000);
        QCOMPARE(window->splitterTop(), 350);
        QCOMPARE(window->HTMLViewer_Ticket()->height(), 373);
        window->close();
        // Closing stores the moved splitter and the current height, with a single save.
        QCOMPARE(m_settings.Prefs_KnowledgeBaseWindow_Splitter_Top, 350);
        QCOMPARE(m_settings.Prefs_KnowledgeBaseWindow_Height, 800);
        QCOMPARE(m_saves, 1);
    }
};

QTEST_MAIN(TstSupportWindows)
#include "tst_supportwindows.moc"
