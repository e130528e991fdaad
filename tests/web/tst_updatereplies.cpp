/*
 * Checks the UpdateReplies helpers on fixed strings, without a server: version comparison, error
 * replies, addresses, links in redirect pages and file names. Each slot ending in _data builds a
 * table, and Qt Test calls the slot of the same name once per row, where QFETCH reads the columns
 * by name. The last test covers how MakerServer builds a query address, and it resets the server
 * address that it changed.
 */
#include <QtTest>

#include "web/MakerServer.h"
#include "web/UpdateReplies.h"

class TstUpdateReplies : public QObject {
    Q_OBJECT

private slots:
    // The expected values hold only against running version 4.0.1, which newerThanRunning() passes
    // in as 4, 0, 1.
    void newerThanRunning_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same release") << "4.0.1" << false;
        // Reads as 4.1.0: minor 1 beats 0, so the patch of 0 being below the running 1 does not
        // count.
        QTest::newRow("minor decides, missing patch is 0") << "4.1" << true;
        // Reads as 4.0.0, so major and minor tie and patch 0 loses to 1.
        QTest::newRow("4.0 is older") << "4.0" << false;
        QTest::newRow("major alone") << "5" << true;
        QTest::newRow("major decides before minor") << "3.12.0" << false;
        QTest::newRow("fields after the third ignored") << "4.0.2.9" << true;
        QTest::newRow("patch decides") << "4.0.2" << true;
        QTest::newRow("zero major is never newer") << "0.9.9" << false;
        QTest::newRow("a word") << "beta" << false;
        // The 5.0 inside the page must not be found, or a web page sent in place of a version
        // would be offered as an update.
        QTest::newRow("an html page") << "<html><body>5.0</body></html>" << false;
        QTest::newRow("line end after the number") << "4.0.2\r\n" << true;
        QTest::newRow("number with letters after it") << "4.0.3b" << true;
        QTest::newRow("leading blanks before the number") << " 5.0.0" << true;
        // The minor field has more digits than a 64-bit integer holds. It must still rank above 0:
        // falling back to 0 on overflow would give 4.0.0 and the answer false.
        QTest::newRow("a number too long for any version") << "4.99999999999999999999999" << true;
    }
    void newerThanRunning()
    {
        QFETCH(QString, reply);
        QFETCH(bool, newer);
        QCOMPARE(UpdateReplies::isNewerVersion(reply, 4, 0, 1), newer);
    }

    void zeroRunningMajorNeverSeesNewer()
    {
        // A running major of 0 switches the comparison off, even for a reply that is higher in
        // every field.
        QVERIFY(!UpdateReplies::isNewerVersion(QStringLiteral("9.9.9"), 0, 0, 1));
    }

    void errorReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::newRow("ERROR") << 200 << QByteArray("ERROR") << true;
        QTest::newRow("error in lower case") << 200 << QByteArray("error") << true;
        QTest::newRow("blanks and line ends") << 200 << QByteArray(" \r\n\t ") << true;
        QTest::newRow("empty") << 200 << QByteArray() << true;
        // The body alone would pass as a version, so this row shows that the status is enough to
        // make an error.
        QTest::newRow("503 whatever the body") << 503 << QByteArray("4.5.0") << true;
        QTest::newRow("ERROR with a line end") << 200 << QByteArray("ERROR\r\n") << true;
        QTest::newRow("a version") << 200 << QByteArray("4.0.1") << false;
        // A redirection is no error, which leaves its body available for linkFromRedirectBody().
        QTest::newRow("a redirection with a body") << 302 << QByteArray("<a>") << false;
    }
    void errorReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QCOMPARE(UpdateReplies::isErrorReply(status, body), error);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("secure");
        QTest::newRow("https") << "https://dl.example.org/q.exe" << true << true;
        QTest::newRow("upper-case scheme") << "HTTPS://dl.example.org/q.exe" << true << true;
        // The two checks differ here: http passes isValidURL() but fails isSecureDownloadURL().
        QTest::newRow("http is a web address but never downloaded") << "http://dl.example.org/q.exe" << true << false;
        QTest::newRow("ftp") << "ftp://dl.example.org/q.exe" << false << false;
        QTest::newRow("host without scheme") << "dl.example.org/q.exe" << false << false;
        QTest::newRow("relative path") << "/files/q.exe" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // The scheme satisfies the first check; the missing host is caught by the second one only.
        QTest::newRow("https without host") << "https:///q.exe" << true << false;
    }
    void addresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, valid);
        QFETCH(bool, secure);
        QCOMPARE(UpdateReplies::isValidURL(url), valid);
        QCOMPARE(UpdateReplies::isSecureDownloadURL(url), secure);
    }

    void linkFromRedirectBody_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("link");
        QTest::newRow("first link, any case of tags")
            << "<html><body>Moved <a href=\"https://b.example/x.exe\">here</a> <A HREF=\"https://c/\">c</A></BODY>"
            << "https://b.example/x.exe";
        // The link runs to the quote directly before the closing bracket, not to the first quote
        // after the address.
        QTest::newRow("attributes after the address are taken with it")
            << "<BODY><A HREF=\"https://b/x.exe\" class=\"k\">x</A></BODY>" << "https://b/x.exe\" class=\"k";
        QTest::newRow("no body tag") << "<a href=\"https://b/x\">x</a>" << "";
        QTest::newRow("link after the body's end") << "<body></body><a href=\"https://b/x\">x</a>" << "";
        // An address that is never closed gives an empty string, not the rest of the page.
        QTest::newRow("no closing quote") << "<body><a href=\"https://b/x></body>" << "";
    }
    void linkFromRedirectBody()
    {
        QFETCH(QString, body);
        QFETCH(QString, link);
        QCOMPARE(UpdateReplies::linkFromRedirectBody(body), link);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("name");
        QTest::newRow("last field") << "https://h/a/Quorvane-4.1.exe" << "Quorvane-4.1.exe";
        QTest::newRow("ends with a slash") << "https://h/a/" << "";
        QTest::newRow("no slash") << "setup.exe" << "setup.exe";
        QTest::newRow("percent-encoded blank") << "https://h/a/Setup%20Name.exe" << "Setup Name.exe";
        QTest::newRow("encoded UTF-8") << "https://h/Instal%C3%A9.exe" << QString::fromUtf8("Instalé.exe");
        // Decoded, this would be ../../x.exe, a path out of the chosen folder, so the name keeps
        // its escapes.
        QTest::newRow("encoded slash stays encoded") << "https://h/..%2F..%2Fx.exe" << "..%2F..%2Fx.exe";
        // Decoded, this would be two dots, which name the parent folder and not a file.
        QTest::newRow("encoded parent folder stays encoded") << "https://h/%2E%2E" << "%2E%2E";
        QTest::newRow("encoded line end stays encoded") << "https://h/a%0Ab.exe" << "a%0Ab.exe";
    }
    void fileNames()
    {
        QFETCH(QString, link);
        QFETCH(QString, name);
        QCOMPARE(UpdateReplies::fileNameFromLink(link), name);
    }

    void pageQueriesArePercentEncoded()
    {
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), 8443);
        // The values hold characters with a meaning of their own in an address. Left bare, "6&x=1"
        // would add a second parameter x, and the # would cut off the rest as a fragment. The
        // empty fromversion keeps its name and equals sign.
        const QUrl url = MakerServer::page(QStringLiteral("/store/getnews.php"),
                                           {{"sku", "6&x=1"}, {"fromversion", ""}, {"toversion", "4.1 #b+"}});
        QCOMPARE(url.toEncoded(),
                 QByteArray("https://127.0.0.1:8443/store/getnews.php?sku=6%26x%3D1&fromversion=&toversion=4.1%20%23b%2B"));
        // The address is set through static calls and outlives this test, so it is put back here.
        MakerServer::reset();
    }
};

QTEST_GUILESS_MAIN(TstUpdateReplies)
#include "tst_updatereplies.moc"
