// What a session is started with: the address and port from the host text, the session settings from
// the panel, and the schedule's period and countdown.
#include <QtTest>

#include "session/AccountRecord.h"
#include "session/ScheduleClock.h"
#include "session/SessionTarget.h"
#include "text/TextCatalog.h"

// The functions tested are called without an object, so the tests share nothing but the language
// of TextCatalog, which one of them changes and puts back. The expected messages are the English
// ones and depend on that language.
class TestSessionTarget : public QObject {
    Q_OBJECT

private slots:
    void hostText_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("security");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error");
        QTest::newRow("port given") << "mail.example.com:2110" << "POP3" << qint64(0) << "mail.example.com" << 2110 << "";
        // With no port in the text, type and security choose it: 110 or 995 for POP3 and APOP, 143
        // or 993 for IMAP, with the type matched in either case. Security 0 is plain; the other
        // values in this table, -1 included, take the secure port.
        QTest::newRow("POP3 plain") << "h" << "POP3" << qint64(0) << "h" << 110 << "";
        QTest::newRow("APOP secure") << "h" << "APOP" << qint64(3) << "h" << 995 << "";
        QTest::newRow("IMAP plain") << "h" << "imap" << qint64(0) << "h" << 143 << "";
        QTest::newRow("IMAP TLS 1.2") << "h" << "IMAP" << qint64(5) << "h" << 993 << "";
        QTest::newRow("no security row counts as secure") << "h" << "POP3" << qint64(-1) << "h" << 995 << "";
        // Zero, nothing or letters after the colon count as no port given and lead to the default
        // without an error, whereas 70000 and -5 are refused.
        QTest::newRow("colon and 0") << "h:0" << "POP3" << qint64(0) << "h" << 110 << "";
        QTest::newRow("colon and nothing") << "h:" << "IMAP" << qint64(0) << "h" << 143 << "";
        QTest::newRow("colon and letters") << "h:pop" << "POP3" << qint64(0) << "h" << 110 << "";
        // Two colons alone do not make the host an IPv6 address: the port is what stands between
        // them, and the rest is dropped.
        QTest::newRow("second colon ignored") << "h:993:more" << "POP3" << qint64(0) << "h" << 993 << "";
        QTest::newRow("port too large refused") << "h:70000" << "POP3" << qint64(0) << "h" << 0 << "Error - Port 70000 is out of range (1 to 65535).";
        QTest::newRow("negative port refused") << "h:-5" << "POP3" << qint64(0) << "h" << 0 << "Error - Port -5 is out of range (1 to 65535).";
        QTest::newRow("IPv6 in brackets with port") << "[::1]:2110" << "POP3" << qint64(0) << "::1" << 2110 << "";
        QTest::newRow("IPv6 in brackets, default port") << "[fe80::1]" << "IMAP" << qint64(2) << "fe80::1" << 993 << "";
        QTest::newRow("IPv6 without brackets refused") << "::1" << "POP3" << qint64(0) << "" << 0
            << "Error - Write an IPv6 address in brackets, as in \"[::1]:110\".";
        // The example in the message is built from the user's own address and the port that fits
        // the type and security, here 993 for secure IMAP.
        QTest::newRow("IPv6 without brackets, secure IMAP") << "2001:db8::25" << "IMAP" << qint64(3) << "" << 0
            << "Error - Write an IPv6 address in brackets, as in \"[2001:db8::25]:993\".";
        QTest::newRow("closing bracket alone refused") << "::1]:110" << "POP3" << qint64(0) << "" << 0
            << "Error - Write an IPv6 address in brackets, as in \"[::1]:110\".";
        QTest::newRow("opening bracket alone refused") << "[::1" << "IMAP" << qint64(3) << "" << 0
            << "Error - Write an IPv6 address in brackets, as in \"[::1]:993\".";
        // An empty host is not reported as an error: the address comes back empty beside a normal
        // default port, so the caller has to check the address too.
        QTest::newRow("empty host") << "" << "POP3" << qint64(0) << "" << 110 << "";
        QTest::newRow("empty brackets are an empty host") << "[]" << "POP3" << qint64(0) << "" << 110 << "";
        QTest::newRow("closing bracket around nothing") << "]:995" << "POP3" << qint64(3) << "" << 995 << "";
    }

    void hostText()
    {
        QFETCH(QString, host);
        QFETCH(QString, type);
        QFETCH(qint64, security);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, error);
        const SessionTarget t = SessionTarget::fromHostText(host, type, security);
        QCOMPARE(t.error, error);
        // For a refused text only the message is compared; the address and port in those rows are
        // fillers and promise nothing about the result.
        if (error.isEmpty()) {
            QCOMPARE(t.address, address);
            QCOMPARE(int(t.port), port);
        }
    }

    // A translation installed for the two refusals is what the user reads.
    void refusalsAreCatalogueTexts()
    {
        const QString language = TextCatalog::currentLanguage();
        // %1 receives the address without the stray bracket, and %2 the port with its colon, so "x
        // [%1]%2" becomes "x [::1]:110". A translation that writes a colon before %2 would show
        // two.
        TextCatalog::installTranslation(QStringLiteral("XX"),
                                        {{QStringLiteral("GenericErrors.kError_IPv6NeedsBrackets"), QStringLiteral("x [%1]%2")},
                                         {QStringLiteral("GenericErrors.kError_PortOutOfRange"), QStringLiteral("x %1")}});
        TextCatalog::setCurrentLanguage(QStringLiteral("XX"));
        const QString bracket = SessionTarget::fromHostText(QStringLiteral("[::1"), QStringLiteral("POP3"), 0).error;
        const QString port = SessionTarget::fromHostText(QStringLiteral("h:70000"), QStringLiteral("POP3"), 0).error;
        // The language holds for the whole process. It is put back before the comparisons because
        // a failing QCOMPARE returns at once, which would leave XX set for the tests that follow.
        TextCatalog::setCurrentLanguage(language);
        QCOMPARE(bracket, QStringLiteral("x [::1]:110"));
        QCOMPARE(port, QStringLiteral("x 70000"));
    }

    void settingsFromPanel()
    {
        // The host stays unset: address and port come from fromHostText(), and settings() supplies
        // the rest.
        AccountRecord panel;
        panel.typeRow = 1;
        panel.deleteOn = true;
        panel.skipOn = true;
        // The size is typed text, and its fraction is cut: 25000.9 gives 25000, not 25001.
        panel.sizeText = QStringLiteral("25000.9");
        panel.userId = QStringLiteral("joe");
        panel.password = QStringLiteral("pw");
        panel.mailbox = QStringLiteral("INBOX");
        panel.securityRow = 4;
        panel.bouncesPerConnection = QStringLiteral("2500");
        const cServerSettings s = SessionTarget::settings(panel);
        QCOMPARE(s.Server_Protocol, QStringLiteral("APOP"));
        QVERIFY(s.DeleteBounces && s.SkipMessages);
        QCOMPARE(s.MaximumSize, 25000);
        QCOMPARE(s.User_ID, QStringLiteral("joe"));
        QCOMPARE(s.User_Password, QStringLiteral("pw"));
        QCOMPARE(s.IMAP_Mailbox, QStringLiteral("INBOX"));
        // The security row is passed on as the same number, so reordering the rows of that list
        // would change what a session is told.
        QCOMPARE(s.Server_SSLType, 4);
        QCOMPARE(s.MessagesPerSession, 2500);
        // With no type row chosen, the protocol is left empty instead of falling back to the first
        // type.
        panel.typeRow = -1;
        QCOMPARE(SessionTarget::settings(panel).Server_Protocol, QString());
    }

    void countdown_data()
    {
        QTest::addColumn<QString>("row");
        // Counted in seconds, while periodMs() gives milliseconds; countdown() takes the two in
        // these different units.
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 minute, first tick") << "1" << qint64(1) << "0:59";
        QTest::newRow("1 minute, last tick") << "1" << qint64(60) << "0:00";
        QTest::newRow("60 minutes") << "60" << qint64(1) << "59:59";
        QTest::newRow("10 minutes") << "10" << qint64(1) << "9:59";
        // 5 minutes are 300 seconds, and 300 - 293 = 7 is padded to "0:07".
        QTest::newRow("seconds keep two digits") << "5" << qint64(293) << "0:07";
        // 60 - 75 would be -15; a tick that comes late shows zero and no negative time.
        QTest::newRow("overdue stays at zero") << "1" << qint64(75) << "0:00";
    }

    void countdown()
    {
        QFETCH(QString, row);
        QFETCH(qint64, elapsed);
        QFETCH(QString, text);
        QCOMPARE(ScheduleClock::countdown(ScheduleClock::periodMs(row), elapsed), text);
    }

    void scheduleTexts()
    {
        // The argument is the row's text, read as minutes, not its index: 45 * 60 * 1000 =
        // 2700000.
        QCOMPARE(ScheduleClock::periodMs(QStringLiteral("45")), 2700000);
        const QString scheduled = ScheduleClock::scheduledText(QStringLiteral("5"));
        QCOMPARE(scheduled, QStringLiteral("Scheduled connection every 5 minute(s)..."));
        QCOMPARE(ScheduleClock::nextConnectionText(QStringLiteral("4:59")), QStringLiteral("Next connection in 4:59 minute(s)..."));
        // The scheduled text is recognised in any letter case, but the countdown text and other
        // status messages must not match, or they would be taken for it.
        QVERIFY(ScheduleClock::showsScheduledText(scheduled.toUpper()));
        QVERIFY(!ScheduleClock::showsScheduledText(ScheduleClock::nextConnectionText(QStringLiteral("4:59"))));
        QVERIFY(!ScheduleClock::showsScheduledText(QStringLiteral("Server status updated.")));
    }
};

// Runs without an application object, so the catalogue and the clock texts have to work before one
// exists.
QTEST_APPLESS_MAIN(TestSessionTarget)
#include "tst_sessiontarget.moc"
