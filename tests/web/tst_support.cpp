/*
 * Checks what is exchanged with the server that MakerServer points to: form bodies, review and
 * ticket posts, rating and article replies, and the addresses used. Most slots compare a
 * function's result with literal text, while postsCarryTheirParts() sends real requests to an
 * HTTPS server on the loopback address. That slot rebuilds the expected bodies with
 * MultipartFormBody() itself, so the byte format rests on multipartBytes(). The server address is
 * shared by the whole process, so a slot that sets it calls reset() after use.
 */
#include <QtTest>

#include <QNetworkReply>

#include "support/HttpsTestServer.h"
#include "web/KnowledgeBase.h"
#include "web/MakerServer.h"
#include "web/MultipartForm.h"
#include "web/RatingSummary.h"
#include "web/ReviewPrompt.h"
#include "web/SupportPosts.h"

class TstSupport : public QObject {
    Q_OBJECT

private slots:
    void multipartBytes()
    {
        // An empty value still gets its part, a line break inside a value goes through unchanged,
        // and text is sent as UTF-8: "ÿ" becomes c3 bf and "€" e2 82 ac. The closing line ends in
        // "--" with no line break after it.
        const QByteArray body = MultipartForm::MultipartFormBody(
            QStringLiteral("B"), {{"a", "1"}, {"empty", ""}, {"b", QStringLiteral("x\r\nÿ€")}});
        QCOMPARE(body, QByteArray("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                                  "--B\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n"
                                  "--B\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nx\r\n\xc3\xbf\xe2\x82\xac\r\n"
                                  "--B--"));
        // The header names the boundary without the two dashes that the body puts before it on
        // every separator line.
        QCOMPARE(MultipartForm::contentType(QStringLiteral("----FormBoundaryabc")),
                 QByteArray("multipart/form-data; boundary=----FormBoundaryabc"));
    }

    void boundaries()
    {
        static const QRegularExpression shape(QStringLiteral("^----FormBoundary[a-zA-Z0-9]{22}$"));
        QSet<QChar> seen;
        QSet<QString> distinct;
        // 400 boundaries of 22 characters give 8800 draws from 62 letters and digits, so a
        // character that never shows up points to a gap in the alphabet and not to chance.
        for (int i = 0; i < 400; ++i) {
            const QString b = MultipartForm::GetBoundary();
            QVERIFY2(shape.match(b).hasMatch(), qPrintable(b));
            distinct.insert(b);
            // Skips the fixed "----FormBoundary", which is 4 + 12 = 16 characters long.
            for (const QChar c : b.mid(16))
                seen.insert(c);
        }
        QCOMPARE(distinct.size(), 400);
        QCOMPARE(seen.size(), 62);
    }

    void boundaryIsDrawnAgainWhenAValueHoldsIt()
    {
        // The first draw occurs at the end of the title and the second in the middle of the
        // review, so both are refused and the third is used. takeFirst() consumes the list, so a
        // fourth draw would find it empty.
        QStringList draws{"----FormBoundaryAAA", "----FormBoundaryBBB", "----FormBoundaryCCC"};
        const MultipartForm::Parts parts{{"title", "see ----FormBoundaryAAA"}, {"review", "x----FormBoundaryBBBx"}};
        QCOMPARE(MultipartForm::boundaryFor(parts, [&draws] { return draws.takeFirst(); }),
                 QStringLiteral("----FormBoundaryCCC"));
    }

    // The posts reach a loopback server with their parts in order and the boundary of their
    // content type.
    void postsCarryTheirParts()
    {
        HttpsTestServer server;
        QVERIFY(server.start());
        server.trustServer();
        server.setHandler([](const HttpTestRequest &) { return HttpTestReply{200, "1"}; });
        // Has to be set before reviewUrl() and ticketUrl() are called, so that the posts go to the
        // test server and the port it was given.
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), server.port());

        // The blanks around the title and the line break in the review are there to show that
        // values are sent as typed, not trimmed.
        SupportPosts::Review review{4, " Great ", "Line 1\nLine 2", "US", "Ann", "a@b.org", true};
        QNetworkReply *reply = MultipartForm::PostMultipartForm(SupportPosts::reviewUrl(), SupportPosts::reviewParts(review));
        // Cannot miss the signal: the reply finishes through the event loop, which runs only
        // inside wait().
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(30000));
        QCOMPARE(reply->readAll(), QByteArray("1"));
        reply->deleteLater();

        // Supplies only what the user enters; ticketParts() adds the product, version, priority
        // and token, and turns "Windows 10" into the form that systemNames() checks.
        SupportPosts::Ticket ticket{" Bob", "b@c.org", "8;Miscellaneous", "Help", "It broke"};
        reply = MultipartForm::PostMultipartForm(SupportPosts::ticketUrl(),
                                                 SupportPosts::ticketParts(ticket, QStringLiteral("Windows 10")));
        QSignalSpy done2(reply, &QNetworkReply::finished);
        QVERIFY(done2.wait(30000));
        reply->deleteLater();
        // Done before the comparisons, because a failed one leaves the slot at once.
        MakerServer::reset();

        QCOMPARE(server.requests.size(), 2);
        // Each list alternates names and values in the order they are sent, so it needs an even
        // length; the loop below takes two entries at a time.
        const QList<QPair<QByteArray, QList<QByteArray>>> expected{
            {"/store/add_rating_and_review.php",
             {"sku", "6", "score", "4", "title", " Great ", "review", "Line 1\nLine 2", "language", "US", "name", "Ann",
              "email", "a@b.org", "source", "Quorvane", "public", "0"}},
            {"/site/support/helpdesk.php",
             {"name", " Bob", "email", "b@c.org", "product", "6;Quorvane", "version", "4.0.1", "system",
              "win10;MS Windows 10", "severity", "8;Miscellaneous", "subject", "Help", "message", "It broke",
              "priority", "Normal", "submit", "submit", "token", SupportPosts::helpdeskToken().toUtf8()}},
        };
        for (int i = 0; i < 2; ++i) {
            const HttpTestRequest &r = server.requests[i];
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.target, expected[i].first);
            const QByteArray type = r.headers.value("content-type");
            QVERIFY(type.startsWith("multipart/form-data; boundary=----FormBoundary"));
            const QByteArray boundary = type.mid(type.indexOf('=') + 1);
            // 16 characters of fixed prefix and 22 random ones.
            QCOMPARE(boundary.size(), 38);
            // Rebuild the body from the expected parts with the boundary that was used.
            MultipartForm::Parts parts;
            const auto &flat = expected[i].second;
            for (int k = 0; k < flat.size(); k += 2)
                parts.append({QString::fromUtf8(flat[k]), QString::fromUtf8(flat[k + 1])});
            QCOMPARE(r.body, MultipartForm::MultipartFormBody(QString::fromLatin1(boundary), parts));
        }
    }

    void launchCounts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("reviewed");
        QTest::addColumn<bool>("due");
        // The prompt is due at exactly these counts. The rows below add their neighbours, and 30
        // shows that 15 is a single point and not an interval that repeats.
        for (const qint64 c : {15, 25, 50, 75, 100})
            QTest::addRow("%lld", c) << c << false << true;
        for (const qint64 c : {1, 14, 16, 24, 26, 30})
            QTest::addRow("%lld", c) << c << false << false;
        // A review already given silences the prompt even at a count that would be due.
        QTest::newRow("reviewed at 25") << qint64(25) << true << false;
        QTest::newRow("no start-up counted yet") << qint64(0) << false << false;
        QTest::newRow("reviewed at 15") << qint64(15) << true << false;
    }
    void launchCounts()
    {
        QFETCH(qint64, count);
        QFETCH(bool, reviewed);
        QFETCH(bool, due);
        QCOMPARE(ReviewPrompt::isDue(count, reviewed), due);
    }

    void centring_data()
    {
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<QSize>("dialog");
        QTest::addColumn<QPoint>("topLeft");
        // x is 100 + (800 - 420) / 2 = 290, and y is 50 + (600 - 391) / 2 = 154.5, cut to 154.
        QTest::newRow("fraction cut") << QRect(100, 50, 800, 600) << QSize(420, 391) << QPoint(290, 154);
        QTest::newRow("-0.5 is 0") << QRect(0, 0, 100, 99) << QSize(100, 100) << QPoint(0, 0);
        // A dialog taller than its parent gives a negative offset, (97 - 100) / 2 = -1.5. It is
        // cut towards zero, so -1 and not the -2 of rounding down.
        QTest::newRow("-1.5 is -1") << QRect(0, 0, 100, 97) << QSize(100, 100) << QPoint(0, -1);
    }
    void centring()
    {
        QFETCH(QRect, parent);
        QFETCH(QSize, dialog);
        QFETCH(QPoint, topLeft);
        QCOMPARE(ReviewPrompt::centredOver(parent, dialog), topLeft);
    }

    void ratingCaptions_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("count");
        QTest::newRow("4.3;12") << "4.3;12" << "4.3 ★★★★☆" << "12 reviews";
        QTest::newRow("5;1") << "5;1" << "5.0 ★★★★★" << "1 review";
        QTest::newRow("4.5;2") << "4.5;2" << "4.5 ★★★★★" << "2 reviews";
        // The number and the stars are rounded separately from the raw value: 4.49 is shown as
        // 4.5, but its stars round to 4. In the next row 1.495 is shown as 1.5 with one star,
        // where rounding the shown number would give two.
        QTest::newRow("4.49;2") << "4.49;2" << "4.5 ★★★★☆" << "2 reviews";
        QTest::newRow("1.495;7") << "1.495;7" << "1.5 ★☆☆☆☆" << "7 reviews";
        // A value below 1 is shown without its leading zero, and 0.5 rounds up to one star.
        QTest::newRow("0.5;3") << "0.5;3" << ".5 ★☆☆☆☆" << "3 reviews";
        QTest::newRow("3.7;1234") << "3.7;1234" << "3.7 ★★★★☆" << "1,234 reviews";
        QTest::newRow("3.7;1234567") << "3.7;1234567" << "3.7 ★★★★☆" << "1,234,567 reviews";
        // The number of reviews is cut to a whole number, not rounded.
        QTest::newRow("3.7;2.9") << "3.7;2.9" << "3.7 ★★★★☆" << "2 reviews";
        QTest::newRow("0;0") << "0;0" << "☆☆☆☆☆" << "No Reviews";
        QTest::newRow("empty") << "" << "☆☆☆☆☆" << "No Reviews";
        QTest::newRow("abc") << "abc" << "☆☆☆☆☆" << "No Reviews";
        // Without reviews the rating is ignored, so 4.0 shows no number and no filled star.
        // Replies that cannot be read end in the same captions.
        QTest::newRow("4.0;0") << "4.0;0" << "☆☆☆☆☆" << "No Reviews";
        QTest::newRow("html error page") << "<html>503</html>" << "☆☆☆☆☆" << "No Reviews";
    }
    void ratingCaptions()
    {
        QFETCH(QString, reply);
        QFETCH(QString, rating);
        QFETCH(QString, count);
        const RatingSummary::Captions c = RatingSummary::fromReply(reply);
        QCOMPARE(c.rating, rating);
        QCOMPARE(c.count, count);
    }

    void starText()
    {
        QCOMPARE(RatingSummary::StarText(4), QStringLiteral("★★★★☆"));
        QCOMPARE(RatingSummary::StarText(1), QStringLiteral("★☆☆☆☆"));
        // 0 gives five filled stars, not the empty ones shown for "No Reviews", so that caption
        // cannot be taken from StarText(0).
        QCOMPARE(RatingSummary::StarText(0), QStringLiteral("★★★★★"));
    }

    void knowledgeBaseList()
    {
        // Tabs separate the columns: 0 is the id, 2 the number that picks the flag, 3 the title
        // and 4 the kind; others are ignored. 3 picks the German flag, 0 the US flag, and 9 gives
        // none.
        const auto rows = KnowledgeBase::parseList(QStringLiteral("17\tx\t3\tExport to CSV\t1\textra\n"
                                                                  "18\tx\t9\tVideo tour\t2\n"
                                                                  "19\tx\t0\tWindows line\t1\r\n"
                                                                  "20\tx\n"));
        // Four lines end in LF, and the empty text after the last LF counts as a fifth row.
        // Missing columns come out as empty strings. Only a completely empty reply gives no rows.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].id, QStringLiteral("17"));
        QCOMPARE(rows[0].title, QStringLiteral("Export to CSV"));
        QCOMPARE(rows[0].flag, QString::fromUcs4(U"\U0001F1E9\U0001F1EA"));
        QCOMPARE(rows[0].kind, QStringLiteral("1"));
        QCOMPARE(rows[1].flag, QString());
        QCOMPARE(rows[1].kind, QStringLiteral("2"));
        QCOMPARE(rows[2].flag, QString::fromUcs4(U"\U0001F1FA\U0001F1F8"));
        QCOMPARE(rows[2].kind, QStringLiteral("1\r")); // the CR stays: no picture
        QCOMPARE(rows[3].id, QStringLiteral("20"));
        QCOMPARE(rows[3].title, QString());
        QCOMPARE(rows[4].title, QString()); // the line after the last LF
        QVERIFY(KnowledgeBase::parseList(QString()).isEmpty());
    }

    void knowledgeBaseArticle()
    {
        const QByteArray html = QStringLiteral("<p>Grüße <b>bold</b></p>").toUtf8();
        // The article is column 4, UTF-8 text in Base64, and what follows it is ignored. A reply
        // with fewer columns gives an empty string.
        QCOMPARE(KnowledgeBase::articleHtml("17\ta\tb\tc\t" + html.toBase64() + "\tlater"),
                 QStringLiteral("<p>Grüße <b>bold</b></p>"));
        QCOMPARE(KnowledgeBase::articleHtml("17\ta\tb\tc"), QString());
    }

    void knowledgeBaseAddresses()
    {
        // With port -1 a QUrl has no port, so none appears in the expected addresses.
        MakerServer::set(QStringLiteral("https"), QStringLiteral("kb.example"), -1);
        QCOMPARE(KnowledgeBase::listUrl(QStringLiteral("6")).toEncoded(),
                 QByteArray("https://kb.example/store/get_knowledge_base.php?sku=6"));
        // The id is escaped as a whole, "&" to %26, "=" to %3D and "#" to %23, so it cannot add a
        // second parameter or start a fragment.
        QCOMPARE(KnowledgeBase::articleUrl(QStringLiteral("12&sku=7#x")).toEncoded(),
                 QByteArray("https://kb.example/store/get_knowledge_base.php?id=12%26sku%3D7%23x"));
        QCOMPARE(SupportPosts::ratingUrl(QStringLiteral("6")).toEncoded(),
                 QByteArray("https://kb.example/store/get_rating_and_review_data.php?sku=6"));
        QCOMPARE(KnowledgeBase::articleBase().scheme(), QStringLiteral("https"));
        MakerServer::reset();
    }

    void systemNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("Windows 10") << "Windows 10" << "win10;MS Windows 10";
        QTest::newRow("Unknown") << "Unknown" << "unknown;MS Unknown";
        QTest::newRow("Debian") << "Debian GNU/Linux 12 (bookworm)" << "debian gnu/linux 12 (bookworm);MS Debian GNU/Linux 12 (bookworm)";
        // Before the semicolon the name is in lower case and its first "windows " becomes "win",
        // blank included; the second one stays. After the semicolon stands "MS " with the name
        // unchanged.
        QTest::newRow("first only, any case") << "WINDOWS Server Windows 8" << "winserver windows 8;MS WINDOWS Server Windows 8";
    }
    void systemNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(SupportPosts::GetSystemName(name), value);
    }
};

QTEST_GUILESS_MAIN(TstSupport)
#include "tst_support.moc"
