#include <QtTest>

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <utility>

#include "support/FileSizeLimit.h"
#include "support/HttpsTestServer.h"
#include "web/MakerServer.h"
#include "web/WebClient.h"
#include "web/cVersionChecker.h"

namespace {

// Answers the check's questions from a script and records everything it is shown.
class RecordingUi : public VersionCheckUi {
public:
    QList<AlertRequest> alerts;
    // 1 stands for the action button (Download), 2 for the alternate one (What's new?) and 0 for
    // Not yet.
    QList<qint64> answers; // to the alerts, in order; 0 when the script runs out
    QStringList whatsNew;
    QStringList progress; // "show <title>|<status>", "bar v/m", "update t/d", "close"
    QString saveAs;       // "" cancels the save dialog
    // The file name the check proposed to the save dialog.
    QString suggested;
    bool cancelled = false;
    std::function<void()> cancelSeen; // called as the check is told it was cancelled
    // A count and not a flag, so that quitting twice fails a test as well as not quitting.
    int quits = 0;

    void progressShow(const QString &title, const QString &status) override
    {
        progress << QStringLiteral("show %1|%2").arg(title, status);
    }
    void progressBar(double value, int maximum) override { progress << QStringLiteral("bar %1/%2").arg(value).arg(maximum); }
    void progressUpdate(const QString &, qint64 total, qint64 done) override
    {
        // Recorded as done/total, the reverse of the order in which the two parameters arrive.
        progress << QStringLiteral("update %1/%2").arg(done).arg(total);
    }
    bool progressCancelled() override
    {
        // exchange() empties cancelSeen before the call, so the callback runs once however often
        // the check polls. A test can then look at whether cancelSeen is empty to learn that the
        // cancel was noticed.
        if (cancelled && cancelSeen)
            std::exchange(cancelSeen, {})();
        return cancelled;
    }
    void progressClose() override { progress << QStringLiteral("close"); }
    qint64 alert(const AlertRequest &request) override
    {
        alerts << request;
        // Falling back to 0 declines the offer, so a script that is too short ends the check
        // instead of asking again.
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
    void showWhatsNew(const QString &title, const QString &sku, const QString &from, const QString &to) override
    {
        whatsNew << QStringLiteral("%1|%2|%3|%4").arg(title, sku, from, to);
    }
    QString chooseSaveFile(const QString &name) override
    {
        suggested = name;
        return saveAs;
    }
    void quitForUpdate() override { ++quits; }
};

// The 1000 bytes fit the numbers used below: parts of 400, 400 and 200, ten parts of 100, and a
// cut after 600.
const QByteArray kInstaller = QByteArray(1000, 'Q');

} // namespace

class TstVersionChecker : public QObject {
    Q_OBJECT

    HttpsTestServer m_server;
    // Holds nothing but saved installers, so tests can count its files to find leftovers of a
    // failed download.
    QTemporaryDir m_dir;
    // What the server answers to the installer path; the version and link replies are set per test.
    QByteArray m_version = "4.0.1";
    // The body of the link query's reply: the address from which the installer is to be fetched.
    QByteArray m_link;
    bool m_endlessVersion = false; // the version reply repeats itself without end
    // Answers each path other than the two queries. It gets the request, so one test can serve
    // redirections and the installer from different paths.
    std::function<HttpTestReply(const HttpTestRequest &)> m_download;
    // Set by check() and tested in cleanup(), so a check that hangs fails its test without each
    // test having to look.
    bool m_ended = false;

    // Runs one check to its end.
    std::shared_ptr<RecordingUi> check(bool manual, std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>())
    {
        // The running version is 4.0.1, equal to the default m_version, so a test must set a
        // higher reply to get an offer.
        auto *checker = new cVersionChecker(ui, 4, 0, 1);
        QSignalSpy ended(checker, &cVersionChecker::ended);
        checker->Check(QStringLiteral("6"), QStringLiteral("Quorvane"), manual);
        // wait() returns true only for a signal that arrives while it is waiting. The check must
        // therefore end from the event loop and not inside Check() itself.
        m_ended = ended.wait(60000);
        return ui;
    }

    QStringList alertTitles(const RecordingUi &ui) const
    {
        QStringList titles;
        for (const AlertRequest &a : ui.alerts)
            titles << a.title + QLatin1Char('|') + a.message;
        return titles;
    }

    // The name matches the last part of the default link, and init() deletes this file before each
    // test.
    QString savePath() const { return m_dir.filePath(QStringLiteral("Quorvane-4.1.exe")); }

private slots:
    // Runs once before the tests. The server has to be started first, because its port is needed
    // for the MakerServer address, and it must be trusted for the client to accept its
    // certificate.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.start());
        m_server.trustServer();
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), m_server.port());
        // The handler reads the members when a request comes in, so tests change replies by
        // assigning to them and need not install a handler again. It matches the start of the
        // target because a query string follows the path.
        m_server.setHandler([this](const HttpTestRequest &r) {
            if (r.target.startsWith("/pads/getversion.php")) {
                HttpTestReply reply{200, m_version};
                reply.endless = m_endlessVersion;
                return reply;
            }
            if (r.target.startsWith("/pads/download.php"))
                return HttpTestReply{200, m_link};
            if (m_download)
                return m_download(r);
            return HttpTestReply{404, "not here"};
        });
    }

    // Qt Test calls this after each test, also after a failed one, so replies still held back by a
    // test that stopped early are released here.
    void cleanup()
    {
        m_server.releaseHeld();
        QVERIFY2(m_ended, "the check did not end");
    }

    void init()
    {
        // Starts as true so that a test which does not use check() passes cleanup().
        m_ended = true;
        m_server.requests.clear();
        m_version = "4.0.1";
        m_endlessVersion = false;
        m_link = m_server.base() + "/files/Quorvane-4.1.exe";
        m_download = [](const HttpTestRequest &) { return HttpTestReply{200, kInstaller}; };
        // Without this, an installer saved by an earlier test would make a failed download look
        // written.
        QFile::remove(savePath());
    }

    // The same reply of 4.0.1 is checked twice: the manual check reports it, the automatic one
    // shows neither an alert nor a progress window.
    void upToDateVerboseSaysSoSilentSaysNothing()
    {
        auto verbose = check(true);
        QCOMPARE(m_server.requests.size(), 1);
        const HttpTestRequest &r = m_server.requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, QByteArray("/pads/getversion.php?sku=6&os=win"));
        QCOMPARE(r.headers.value("user-agent"), WebClient::userAgent().toUtf8());
        QCOMPARE(verbose->progress.first(), QStringLiteral("show |Checking for updates..."));
        QCOMPARE(verbose->alerts.size(), 1);
        const AlertRequest &a = verbose->alerts.first();
        QCOMPARE(a.icon, 0);
        QCOMPARE(a.title, QStringLiteral("Caution"));
        QCOMPARE(a.message, QStringLiteral("You are using the latest version of Quorvane."));
        QCOMPARE(a.explanation,
                 QStringLiteral("There is no update for Quorvane available at this time. Please try again later."));

        auto silent = check(false);
        QVERIFY(silent->alerts.isEmpty());
        QVERIFY(silent->progress.isEmpty());
    }

    void failuresOfTheVersionQuery_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("verboseMessage");
        QTest::newRow("ERROR") << QByteArray("ERROR") << false << "Could not retrieve version Data. Corrupt data.";
        QTest::newRow("blank") << QByteArray("  \n") << false << "Could not retrieve version Data. Corrupt data.";
        // Cut off at its cap, the start of it would read as a newer version.
        QTest::newRow("reply without end") << QByteArray("5.0.0 ").repeated(10000) << false
                                           << "Could not retrieve version Data. Corrupt data.";
        // The empty reply is not used here: the check is pointed at a closed port and gets no
        // answer at all.
        QTest::newRow("no server")
            << QByteArray() << true
            << "The Tellisk update server could not be contacted. Please check your Internet connection or try again later.";
    }
    void failuresOfTheVersionQuery()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, unreachable);
        QFETCH(QString, verboseMessage);
        m_version = reply;
        // The row's name doubles as the switch for the endless reply, so renaming the row means
        // changing this text too.
        m_endlessVersion = QByteArray(QTest::currentDataTag()) == "reply without end";
        quint16 closedPort = 0;
        if (unreachable) {
            // Listening on port 0 makes the system pick a free port. The probe closes it at the
            // end of this block, so a connection there is refused at once and the test need not
            // wait for a time-out.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        if (closedPort)
            MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), closedPort);
        auto verbose = check(true);
        auto silent = check(false);
        // Comes before the comparisons because a failing QCOMPARE leaves the function, and later
        // tests would then be sent to the closed port.
        MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), m_server.port());
        QCOMPARE(verbose->alerts.size(), 1);
        QCOMPARE(verbose->alerts.first().icon, 2);
        QVERIFY(verbose->alerts.first().beep);
        QCOMPARE(verbose->alerts.first().message, verboseMessage);
        // The number is Qt's own error code; a refused connection is 1, so the text is "Error #1".
        if (unreachable)
            QCOMPARE(verbose->alerts.first().explanation,
                     QStringLiteral("Error #%1").arg(int(QNetworkReply::ConnectionRefusedError)));
        // The same failure in an automatic check stays unreported.
        QVERIFY(silent->alerts.isEmpty());
    }

    void offerNotYetEndsTheCheck()
    {
        m_version = "4.1";
        auto ui = std::make_shared<RecordingUi>();
        ui->answers = {0};
        check(false, ui);
        // Declining stops before the link query, so the version query is the only request. The
        // offer itself appears although the check is automatic.
        QCOMPARE(m_server.requests.size(), 1);
        QCOMPARE(ui->alerts.size(), 1);
        const AlertRequest &offer = ui->alerts.first();
        QCOMPARE(offer.icon, 3);
        // The version is shown as the server wrote it, 4.1 and not 4.1.0.
        QCOMPARE(offer.message, QStringLiteral("Version 4.1 is now available. You are using version 4.0.1. This is a free "
                                               "upgrade. Would you like to automatically download this update?"));
        QCOMPARE(offer.action, QStringLiteral("Download"));
        QCOMPARE(offer.cancel, QStringLiteral("Not yet"));
        QCOMPARE(offer.alternate, QStringLiteral("What's new?"));
    }

    // What's new? twice, then Download: the link query, the save dialog, the download in parts, the
    // bar, the success alert and the way out.
    void downloadInParts()
    {
        // Patch 2 beats the running 1, so this is newer. The fourth field plays no part in that,
        // but it must still reach What's new? unchanged.
        m_version = "4.0.2.9";
        m_download = [](const HttpTestRequest &) {
            HttpTestReply r{200, kInstaller};
            r.parts = {400, 400, 200};
            return r;
        };
        auto ui = std::make_shared<RecordingUi>();
        ui->answers = {2, 2, 1};
        ui->saveAs = savePath();
        check(false, ui);

        QCOMPARE(ui->whatsNew, QStringList(2, QStringLiteral("What's new?|6|4.0.1|4.0.2.9")));
        // The version query, the link query and the installer: asking What's new? twice adds no
        // request and does not repeat a query.
        QCOMPARE(m_server.requests.size(), 3);
        QCOMPARE(m_server.requests[1].target, QByteArray("/pads/download.php?sku=6&lang=US&os=win"));
        QCOMPARE(m_server.requests[2].target, QByteArray("/files/Quorvane-4.1.exe"));
        for (const HttpTestRequest &r : m_server.requests)
            QCOMPARE(r.headers.value("user-agent"), WebClient::userAgent().toUtf8());
        QCOMPARE(ui->suggested, QStringLiteral("Quorvane-4.1.exe"));
        QCOMPARE(ui->progress.first(), QStringLiteral("show Quorvane Update|Downloading new version..."));
        QVERIFY(ui->progress.contains(QStringLiteral("bar 0/100")));
        // The last report must reach the full size: 400, then 800, then 1000 of 1000 bytes.
        QVERIFY(ui->progress.contains(QStringLiteral("update 1000/1000")));
        QCOMPARE(ui->progress.last(), QStringLiteral("close"));

        // Three showings of the offer, one for each scripted answer, and then the success alert.
        QCOMPARE(ui->alerts.size(), 4);
        QCOMPARE(ui->alerts.last().title, QStringLiteral("Warning"));
        QCOMPARE(ui->alerts.last().message,
                 QStringLiteral("Download successful. Press 'Ok' to quit Quorvane and complete the update process."));
        QCOMPARE(ui->quits, 1);
        QFile file(savePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kInstaller);
    }

    void downloadStages_data()
    {
        // Selects the case in downloadStages(), so a new row needs a number of its own there. Kind
        // 14 has no case, since it keeps the default replies and limits the file size instead.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("alertMessage"); // "" no alert; "ok" the success alert
        QTest::addColumn<bool>("written");
        // Counts what the main server receives: the version and link queries make 2, and each step
        // of the download adds one. A single redirection thus gives 2 + 1 + 1 = 4.
        QTest::addColumn<int>("requests");
        const QString corrupt = QStringLiteral("Could not retrieve version Data. Corrupt data.");
        const QString contact = QStringLiteral(
            "The Tellisk update server could not be contacted. Please check your Internet connection or try again later.");
        QTest::newRow("Location redirect, blanks around it") << 0 << "ok" << true << 4;
        QTest::newRow("relative Location: the body's link") << 1 << "ok" << true << 4;
        QTest::newRow("three redirections in a row") << 2 << "ok" << true << 6;
        QTest::newRow("redirect without a usable address") << 3 << corrupt << false << 3;
        QTest::newRow("redirect to http refused") << 4 << corrupt << false << 3;
        // The first download request and five followed redirections make the 6; the next
        // redirection ends the check.
        QTest::newRow("endless redirections stop") << 5 << corrupt << false << 2 + 6;
        QTest::newRow("404 with a body") << 6 << corrupt << false << 3;
        QTest::newRow("no length announced") << 7 << "ok" << true << 3;
        QTest::newRow("short body") << 8 << contact << false << 3;
        QTest::newRow("http link refused") << 9 << corrupt << false << 2;
        QTest::newRow("link that is no address") << 10 << corrupt << false << 2;
        QTest::newRow("untrusted certificate") << 11 << contact << false << 2;
        QTest::newRow("redirection with an empty body is followed") << 12 << "ok" << true << 4;
        QTest::newRow("link with an encoded blank") << 13 << "ok" << true << 3;
        QTest::newRow("full disk") << 14 << "File too large" << false << 3;
        QTest::newRow("status below 100 with a body") << 15 << corrupt << false << 3;
        QTest::newRow("status 199") << 16 << corrupt << false << 3;
        QTest::newRow("installer announced above the cap") << 17 << corrupt << false << 3;
        QTest::newRow("redirection page without end") << 18 << corrupt << false << 3;
    }
    void downloadStages()
    {
        QFETCH(int, kind);
        QFETCH(QString, alertMessage);
        QFETCH(bool, written);
        QFETCH(int, requests);
        m_version = "4.1";
        const QByteArray base = m_server.base();
        HttpsTestServer untrusted;
        // The body is not empty unless a case asks for it, because an empty redirect body is a
        // case of its own (kind 12).
        auto redirect = [](const QByteArray &location, const QByteArray &body = "moved") {
            HttpTestReply r{302, body};
            r.headers = {{"Location", location}};
            return r;
        };
        switch (kind) {
        case 0:
            // Captures by value, since m_download keeps the handler after this function and its
            // locals are gone.
            m_download = [=](const HttpTestRequest &r) {
                return r.target == "/files/Quorvane-4.1.exe" ? redirect("  " + base + "/real/q.exe  ")
                                                             : HttpTestReply{200, kInstaller};
            };
            break;
        case 1:
            m_download = [=](const HttpTestRequest &r) {
                // A Location without scheme and host is not used, so the address has to come from
                // the body. The mixed case of the tags is part of the test.
                return r.target == "/files/Quorvane-4.1.exe"
                           ? redirect("/real/q.exe", "<HTML><Body><a HREF=\"" + base + "/real/q.exe\">here</a></body>")
                           : HttpTestReply{200, kInstaller};
            };
            break;
        case 2:
            m_download = [=](const HttpTestRequest &r) {
                // The last digit of the path is the hop number: /hop0, /hop1 and /hop2 redirect to
                // the next one, and /hop3 delivers the installer. With the two queries that makes
                // 6 requests.
                const int n = r.target.right(1).toInt();
                return n < 3 ? redirect(base + "/hop" + QByteArray::number(n + 1)) : HttpTestReply{200, kInstaller};
            };
            m_link = base + "/hop0";
            break;
        case 3:
            // Neither the Location nor the body yields a web address, so there is nowhere to go on
            // to.
            m_download = [=](const HttpTestRequest &) { return redirect("nowhere", "<body>no link</body>"); };
            break;
        case 4:
            // The expected alert is the one for corrupt data and not the one for a failed contact:
            // the address is turned down for its scheme.
            m_download = [=](const HttpTestRequest &) { return redirect("http://127.0.0.1:9/q.exe"); };
            break;
        case 5:
            m_download = [=](const HttpTestRequest &) { return redirect(base + "/again"); };
            break;
        case 6:
            m_download = [](const HttpTestRequest &) { return HttpTestReply{404, "<html>Not found</html>"}; };
            break;
        case 7:
            m_download = [](const HttpTestRequest &) {
                HttpTestReply r{200, kInstaller};
                // With no announced length to compare against, the download counts as complete
                // when the reply ends.
                r.announceLength = false;
                return r;
            };
            break;
        case 8:
            m_download = [](const HttpTestRequest &) {
                HttpTestReply r{200, kInstaller};
                // 600 of the announced 1000 bytes arrive. This must count as a lost connection,
                // and the partial file must not stay.
                r.cutAfter = 600;
                return r;
            };
            break;
        case 9:
            // The port is that of the running HTTPS server, so the scheme is the reason for the
            // refusal. The request count of 2 shows that nothing was fetched.
            m_link = "http://127.0.0.1:" + QByteArray::number(m_server.port()) + "/files/q.exe";
            break;
        case 10:
            m_link = "ftp://127.0.0.1/q.exe";
            break;
        case 11:
            // This second server is started but not passed to trustServer(). The connection fails
            // before a request is sent, so its list of requests stays empty.
            QVERIFY(untrusted.start());
            untrusted.setHandler([](const HttpTestRequest &) { return HttpTestReply{200, kInstaller}; });
            m_link = untrusted.base() + "/q.exe";
            break;
        case 12:
            m_download = [=](const HttpTestRequest &r) {
                return r.target == "/files/Quorvane-4.1.exe" ? redirect(base + "/real/q.exe", "")
                                                             : HttpTestReply{200, kInstaller};
            };
            break;
        case 15:
        case 16:
            m_download = [kind](const HttpTestRequest &) {
                // The body is the complete installer in both cases, which leaves the status as the
                // only reason to refuse it.
                HttpTestReply r{kind == 15 ? 2 : 199, kInstaller};
                r.announceLength = false;
                return r;
            };
            break;
        case 17:
            m_download = [](const HttpTestRequest &) {
                // The header claims one byte more than the cap while the body has only 1000. The
                // server's own length is switched off so that the false one is the one sent. The
                // refusal thus rests on the announcement.
                HttpTestReply r{200, kInstaller, {{"Content-Length", QByteArray::number(InstallerDownload::kMaxBytes + 1)}}};
                r.announceLength = false;
                return r;
            };
            break;
        case 18:
            m_download = [](const HttpTestRequest &) {
                // The body has no link and no end, so the check must stop reading by itself
                // instead of waiting for the page to finish.
                HttpTestReply r{302, "<body>moved "};
                r.endless = true;
                return r;
            };
            break;
        case 13:
            m_link = base + "/files/Setup%20Name.exe";
            m_download = [](const HttpTestRequest &r) {
                // Any other spelling of the path gets a 404, so the request must keep the %20
                // although the suggested file name shows a blank.
                return r.target == "/files/Setup%20Name.exe" ? HttpTestReply{200, kInstaller}
                                                             : HttpTestReply{404, "no"};
            };
            break;
        }
        auto ui = std::make_shared<RecordingUi>();
        ui->answers = {1};
        ui->saveAs = savePath();
        {
            // The installer fits the file's own buffer, so only the last flush meets the full disk.
            std::optional<FileSizeLimit> fullDisk;
            // Allows 500 of the 1000 bytes. The optional limits only this kind, and the enclosing
            // block ends the limit before the results are read.
            if (kind == 14)
                fullDisk.emplace(kInstaller.size() / 2);
            check(false, ui);
        }

        QCOMPARE(m_server.requests.size(), requests);
        // Holds for each kind: the second server is either not started or not trusted.
        QVERIFY(untrusted.requests.isEmpty());
        if (kind == 13)
            QCOMPARE(ui->suggested, QStringLiteral("Setup Name.exe"));
        QCOMPARE(QFile::exists(savePath()), written);
        if (written) {
            QFile file(savePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), kInstaller);
        }
        // The offer and one closing alert, whether the download succeeded or failed.
        QCOMPARE(ui->alerts.size(), 2);
        if (alertMessage == QLatin1String("ok")) {
            QCOMPARE(ui->alerts.last().title, QStringLiteral("Warning"));
            QCOMPARE(ui->quits, 1);
        } else {
            QCOMPARE(ui->alerts.last().message, alertMessage);
            QCOMPARE(ui->quits, 0);
        }
        // Hidden files are listed as well, so a temporary file left beside the target fails the
        // test. Only a finished installer may remain.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), written ? 1 : 0);
    }

    void cancelledDownloadLeavesOldFileAndSaysNothing()
    {
        m_version = "4.1";
        auto ui = std::make_shared<RecordingUi>();
        ui->answers = {1};
        ui->saveAs = savePath();
        // Runs on the first poll after Cancel and lets the held parts go, so the reply can finish.
        ui->cancelSeen = [this] { m_server.releaseHeld(); };
        // Cancel is pressed as the download begins; after its first part the rest waits until the
        // check has seen Cancel, so the download cannot end before it.
        m_download = [ui](const HttpTestRequest &) {
            // Set when the download request arrives and not earlier, because a cancel during the
            // queries would end the check before the download.
            ui->cancelled = true;
            HttpTestReply r{200, kInstaller};
            r.parts = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
            r.partPauseMs = 100;
            r.holdFromPart = 1;
            return r;
        };
        QFile old(savePath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The text differs from the installer, so both a replaced and an emptied file would show.
        old.write("the installer of last time");
        old.close();
        check(false, ui);
        // An empty cancelSeen proves that the check polled progressCancelled() after the cancel
        // was set.
        QVERIFY(!ui->cancelSeen);
        QCOMPARE(ui->alerts.size(), 1); // the offer only
        QCOMPARE(ui->quits, 0);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the installer of last time"));
        // The single file is the old installer, so no partial download lies beside it.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void saveDialogCancelledSendsNoDownload()
    {
        m_version = "5";
        auto ui = std::make_shared<RecordingUi>();
        ui->answers = {1};
        ui->saveAs.clear();
        check(true, ui);
        // The version and link queries only. The link is needed before the dialog because the
        // suggested file name comes from it.
        QCOMPARE(m_server.requests.size(), 2);
        QCOMPARE(ui->progress.last(), QStringLiteral("close"));
        // Only the offer: even a manual check adds no message when the user backs out of the
        // dialog.
        QCOMPARE(ui->alerts.size(), 1);
    }

    // A link query that fails speaks even in a silent check.
    void linkQueryErrorSpeaksInSilentCheck()
    {
        m_version = "5";
        m_link = "ERROR";
        auto ui = std::make_shared<RecordingUi>();
        ui->answers = {1};
        check(false, ui);
        // The offer and then the error. By this time the user has chosen Download, unlike in a
        // version query that fails unnoticed.
        QCOMPARE(ui->alerts.size(), 2);
        QCOMPARE(ui->alerts.last().message, QStringLiteral("Could not retrieve version Data. Corrupt data."));
    }

    void cancelDuringVersionQueryEndsAtOnce()
    {
        // Replaces the shared handler for the rest of the run, and init() does not restore it. Qt
        // Test runs the slots in the order they are declared, so tests that need the scripted
        // replies must stand above this one.
        m_server.setHandler([](const HttpTestRequest &) {
            HttpTestReply r;
            r.silent = true;
            return r;
        });
        auto ui = std::make_shared<RecordingUi>();
        ui->cancelled = true;
        // The server never answers: only the cancel can end the check before the request's own
        // time-out of a minute.
        auto *checker = new cVersionChecker(ui, 4, 0, 1);
        // Does not go through check(), whose wait is as long as the request's time-out. With 30
        // seconds, a check ended by the time-out cannot pass for a cancelled one.
        QSignalSpy ended(checker, &cVersionChecker::ended);
        checker->Check(QStringLiteral("6"), QStringLiteral("Quorvane"), true);
        QVERIFY(ended.wait(30000));
        QVERIFY(ui->alerts.isEmpty());
        QCOMPARE(ui->progress.last(), QStringLiteral("close"));
    }
};

// No display is needed, since RecordingUi takes the place of the windows; the event loop for the
// network comes from QCoreApplication.
QTEST_GUILESS_MAIN(TstVersionChecker)
#include "tst_versionchecker.moc"
