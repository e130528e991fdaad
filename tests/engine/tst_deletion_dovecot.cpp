// The engine's verdict decides what a session deletes: against a real dovecot server with deletion on,
// what stays on the server is exactly the messages that listed nothing.
#include "EngineTestWindow.h"
#include "mailbox/DovecotFixture.h"
#include "mailbox/MailTestSupport.h"

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "bouncelist/BounceListModel.h"
#include "engine/BounceEngine.h"

#include <QTest>

namespace {

DovecotFixture fixture;

// Pass text with bare LF only: every LF gains a CR, so a line already ending in CRLF would come
// out as CR CR LF.
QByteArray crlf(QByteArray text)
{
    text.replace("\n", "\r\n");
    return text;
}

QByteArray freeText(const QByteArray &subject, const QByteArray &body)
{
    return crlf("From: MAILER-DAEMON@mx.example.net\nTo: news@lists.example.com\nSubject: " + subject
                + "\nDate: Tue, 03 Mar 2026 08:00:00 +0000\n\n" + body + "\n");
}

// The record becomes the per-recipient block of the delivery-status part: the blank line after
// Reporting-MTA separates it from the per-message fields. Its own line breaks are LF too, because
// the conversion runs over the finished text.
QByteArray notification(const QByteArray &record)
{
    return crlf("From: MAILER-DAEMON@mx.example.net\nTo: news@lists.example.com\nSubject: Undelivered Mail\n"
                "Date: Tue, 03 Mar 2026 08:00:00 +0000\n"
                "Content-Type: multipart/report; report-type=delivery-status; boundary=\"BB\"\n\n"
                "--BB\nContent-Type: text/plain\n\nSorry.\n\n--BB\nContent-Type: message/delivery-status\n\n"
                "Reporting-MTA: dns; mx.example.net\n\n"
                + record + "\n\n--BB--\n");
}

} // namespace

class TstDeletionDovecot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(fixture.load(QStringLiteral(QUORVANE_DOVECOT_DIR)), qPrintable(fixture.error));
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(pinnedMoment());
    }

    void keepsWhatListedNothing_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("user");
        // Each protocol gets its own account, so the deletions of one row cannot change what the
        // other row finds.
        QTest::newRow("POP3") << "POP3" << "user91";
        QTest::newRow("IMAP") << "IMAP" << "user92";
    }
    void keepsWhatListedNothing()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, user);
        // The order matters, as the checks below refer to these messages by index. Messages 0 and
        // 6 list an address, 4 names an excluded one, and 1, 2, 3 and 5 are expected to stay.
        const QList<QByteArray> seeded = {
            notification("Final-Recipient: rfc822; anne@example.org\nAction: failed\nStatus: 5.1.1"),
            notification("Final-Recipient: rfc822; bert@example.org\nAction: expired\nStatus: 4.4.7"),
            freeText("Returned mail: see transcript", "The mailbox of the recipient is full."),
            freeText("Hello", "A reply from carl@example.org, no bounce at all."),
            freeText("Returned mail: user unknown", "<dora@blocked.example>: no such user"),
            notification("X-Actual-Recipient: rfc822; |/usr/bin/catch\nAction: failed\nStatus: 5.3.0"),
            freeText("Returned mail: user unknown", "<erik@example.org>: no such user"),
        };
        fixture.seed(user, seeded);

        EngineTestWindow window;
        window.rules = EngineTestWindow::builtInRules();
        window.exclusion = QStringList{QStringLiteral("@blocked.example")};
        BounceListModel list;
        BounceEngine engine(window, list);

        cServerSettings s;
        s.Server_Protocol = protocol;
        s.User_ID = user;
        s.User_Password = QStringLiteral("pw-") + user;
        s.IMAP_Mailbox = QStringLiteral("INBOX");
        // Both limits lie well above the seeded data, seven short messages, so neither one decides
        // what is fetched.
        s.MaximumSize = 100000;
        s.MessagesPerSession = 100;
        s.DeleteBounces = true;
        SessionDriver d(s, QStringLiteral("127.0.0.1"), fixture.port(protocol == "IMAP" ? "imap" : "pop3"));
        // The engine's return value is the session's verdict on each message. The lambda holds the
        // engine by reference, so the engine is declared before the driver and outlives it.
        d.handler.isBounce = [&engine](const QByteArray &m) { return engine.POP3_GetMessage(m); };
        d.start();
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);

        // Proves that all seven messages were fetched; otherwise one could remain on the server
        // merely because the session never saw it.
        QCOMPARE(d.handler.messages.size(), seeded.size());
        // Compares content and order. Message 4 is gone as well, although its excluded address is
        // not among the two rows of the list.
        QCOMPARE(fixture.stored(user), (QList<QByteArray>{seeded[1], seeded[2], seeded[3], seeded[5]}));
        QVERIFY(list.containsAddress(QStringLiteral("anne@example.org")));
        QVERIFY(list.containsAddress(QStringLiteral("erik@example.org")));
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(window.logLines.filter(QStringLiteral("no address found")).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TstDeletionDovecot)
#include "tst_deletion_dovecot.moc"
