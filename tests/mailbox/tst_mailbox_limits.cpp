// A server that misbehaves costs the client bounded memory: a status or untagged reply over the cap
// ends the session with an error, while a message body of any length and long lines under the cap
// still pass; no log text is longer than its cap.
#include "MailTestSupport.h"

#include "base/AppFolders.h"
#include "base/Clock.h"

#include <QTest>

namespace {

const QByteArray kEndless(2 * 1024 * 1024, 'x'); // far over the cap, with no line end

cServerSettings settingsFor(const QString &protocol)
{
    cServerSettings s = scriptedAccount(protocol);
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 100;
    return s;
}

// A mailbox of the protocol behind server whose greeting (at empty) or answer to the command named
// at is reply; message is its one message.
struct Mailbox {
    Mailbox(ScriptServer &server, const QString &protocol, const QByteArray &at, const QByteArray &reply,
            const QByteArray &message)
    {
        if (protocol == "IMAP") {
            imap = std::make_unique<FakeImap>(server);
            imap->messages = {message};
            imap->intercept = [at, reply](int, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
                if (!at.isEmpty() && line.split(' ').value(1) == at)
                    return Reply::send(reply);
                return std::nullopt;
            };
        } else {
            pop = std::make_unique<FakePop3>(server);
            pop->messages = {message};
            pop->intercept = [at, reply](int, const QByteArray &line) -> std::optional<Reply> {
                if (!at.isEmpty() && line.startsWith(at))
                    return Reply::send(reply);
                return std::nullopt;
            };
        }
        if (at.isEmpty())
            server.greeting = [reply] { return Reply::send(reply); };
    }
    std::unique_ptr<FakeImap> imap;
    std::unique_ptr<FakePop3> pop;
};

void verifyLogsCapped(const RecordingHandler &h)
{
    for (const QString &l : h.logs)
        QVERIFY2(l.size() <= MAIL_Socket::kMaxLogChars, qPrintable(l.left(80)));
}

} // namespace

class TestMailboxLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(pinnedMoment());
    }

    void overlongReplyEndsSession_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("stage");
        QTest::newRow("POP3 greeting without line end") << "POP3" << QByteArray() << "+OK " + kEndless << "00";
        QTest::newRow("IMAP greeting without line end") << "IMAP" << QByteArray() << "* OK " + kEndless << "00";
        QTest::newRow("IMAP greeting with an endless literal") << "IMAP" << QByteArray() << "* OK {100000000}\r\n" + kEndless << "00";
        QTest::newRow("POP3 RETR status line") << "POP3" << QByteArray("RETR") << "+OK " + kEndless << "05";
        QTest::newRow("IMAP untagged line with its end") << "IMAP" << QByteArray("SELECT") << "* 1 EXISTS " + kEndless + "\r\n" << "02";
        // The message literal itself may be of any size; the line around it may not.
        QTest::newRow("IMAP FETCH line after the message")
            << "IMAP" << QByteArray("FETCH") << "* 1 FETCH (RFC822 {4}\r\nM1\r\n " + kEndless << "03";
    }

    void overlongReplyEndsSession()
    {
        QFETCH(QString, protocol);
        QFETCH(QByteArray, at);
        QFETCH(QByteArray, reply);
        QFETCH(QString, stage);
        ScriptServer server;
        Mailbox box(server, protocol, at, reply, "M1\r\n");
        SessionDriver d(settingsFor(protocol), QStringLiteral("127.0.0.1"), server.port());
        d.start();
        QTRY_VERIFY(d.done());
        QCOMPARE(d.handler.statuses().last(), QString("-1:Error - Message too long (?\?)."));
        QCOMPARE(d.handler.logs.last(), "[Error #-3239] Message too long (?\?). - Stage: " + stage);
        QVERIFY(d.handler.logs.value(d.handler.logs.size() - 2).startsWith(" ~ Status: Reply longer than 65536 bytes - "));
        QVERIFY(d.handler.messages.isEmpty());
        QVERIFY(d.handler.reconnects.isEmpty());
        verifyLogsCapped(d.handler);
    }

    void longLinesUnderTheCapPass_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QByteArray>("greeting");
        QTest::newRow("POP3") << "POP3" << "+OK " + QByteArray(5000, 'g');
        QTest::newRow("IMAP") << "IMAP" << "* OK " + QByteArray(5000, 'g');
    }

    // A greeting of 5,000 characters is taken and logged cut; a message line of 200 KB arrives whole.
    void longLinesUnderTheCapPass()
    {
        QFETCH(QString, protocol);
        QFETCH(QByteArray, greeting);
        const QByteArray message = "Subject: long\r\n\r\n" + QByteArray(200 * 1024, 'b') + "\r\n";
        ScriptServer server;
        Mailbox box(server, protocol, QByteArray(), greeting + "\r\n", message);
        SessionDriver d(settingsFor(protocol), QStringLiteral("127.0.0.1"), server.port());
        d.start();
        QTRY_VERIFY(d.done());
        QCOMPARE(d.handler.messages.size(), 1);
        QVERIFY(d.handler.messages[0].contains(message));
        QCOMPARE(d.handler.logs.value(0), QString::fromLatin1(greeting.left(MAIL_Socket::kMaxLogChars)));
        for (const QString &s : d.handler.statuses())
            QVERIFY2(!s.startsWith("-1:"), qPrintable(s));
        verifyLogsCapped(d.handler);
    }
};

QTEST_GUILESS_MAIN(TestMailboxLimits)
#include "tst_mailbox_limits.moc"
