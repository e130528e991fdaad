// A server that misbehaves costs the client bounded memory: a status or untagged reply over the cap,
// replies to one command past its budget, and a message past its bound end the session with an
// error, while messages within their bound and long lines under the cap still pass; no log text is
// longer than its cap.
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
            // The listing of UIDs before the walk is answered as the server would.
            imap->intercept = [at, reply](int, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
                if (!at.isEmpty() && line.split(' ').value(1) == at && !line.endsWith("(UID)"))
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
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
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
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        QCOMPARE(d.handler.messages.size(), 1);
        QVERIFY(d.handler.messages[0].contains(message));
        QCOMPARE(d.handler.logs.value(0), QString::fromLatin1(greeting.left(MAIL_Socket::kMaxLogChars)));
        for (const QString &s : d.handler.statuses())
            QVERIFY2(!s.startsWith("-1:"), qPrintable(s));
        verifyLogsCapped(d.handler);
    }

    // A server that answers one command with replies without end: past the command's budget of
    // replies the session ends with the too-long error, and the log holds no more than the budget.
    void endlessRepliesEndSession_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("stage");
        QTest::newRow("short lines after SELECT") << "IMAP" << QByteArray("SELECT") << QByteArray("* 1 RECENT") << "02";
        QTest::newRow("long lines after SELECT") << "IMAP" << QByteArray("SELECT") << "* OK " + QByteArray(2000, 'o') << "02";
        QTest::newRow("lines in place of the greeting") << "IMAP" << QByteArray() << QByteArray("* BAD wait") << "00";
        QTest::newRow("POP3 lines after STAT") << "POP3" << QByteArray("STAT") << QByteArray("* junk") << "03";
    }

    void endlessRepliesEndSession()
    {
        QFETCH(QString, protocol);
        QFETCH(QByteArray, at);
        QFETCH(QByteArray, line);
        QFETCH(QString, stage);
        QByteArray flood;
        while (flood.size() < 1024 * 1024)
            flood += line + "\r\n";
        ScriptServer server;
        Mailbox box(server, protocol, at, flood, "M1\r\n");
        SessionDriver d(settingsFor(protocol), QStringLiteral("127.0.0.1"), server.port());
        d.start();
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        QCOMPARE(d.handler.statuses().last(), QString("-1:Error - Message too long (?\?)."));
        QCOMPARE(d.handler.logs.last(), "[Error #-3239] Message too long (?\?). - Stage: " + stage);
        QCOMPARE(d.handler.logs.value(d.handler.logs.size() - 2),
                 QString(" ~ Status: Replies to one command past 1000 lines or 262144 bytes"));
        QVERIFY2(d.handler.logs.size() < 1020, qPrintable(QString::number(d.handler.logs.size())));
        QVERIFY(d.handler.messages.isEmpty());
    }

    // EXPUNGE answers once for every message it removes, which may be far more than the budget of
    // other commands.
    void expungeOfALargeMailboxPasses()
    {
        constexpr int kMessages = 1500;
        ScriptServer server;
        FakeImap imap(server);
        for (int i = 1; i <= kMessages; ++i)
            imap.messages << "Subject: " + QByteArray::number(i) + "\r\n\r\nbounce\r\n";
        imap.intercept = [](int, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
            if (line.split(' ').value(1) != "EXPUNGE")
                return std::nullopt;
            QByteArray reply;
            for (int i = 0; i < kMessages; ++i)
                reply += "* 1 EXPUNGE\r\n";
            return Reply::send(reply + tag + " OK Expunge completed.\r\n");
        };
        cServerSettings settings = settingsFor("IMAP");
        settings.DeleteBounces = true;
        SessionDriver d(settings, QStringLiteral("127.0.0.1"), server.port());
        d.handler.isBounce = [](const QByteArray &) { return true; };
        MailboxPointerState start;
        start.pointer = kMessages; // only the last message is fetched: the one after the UID handed on
        start.handled = {QByteArray::number(kMessages - 1)};
        start.handledCount = 1;
        start.handledScope = imap.uidValidity;
        d.start(start);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        for (const QString &s : d.handler.statuses())
            QVERIFY2(!s.startsWith("-1:"), qPrintable(s));
        QCOMPARE(d.handler.messages.size(), 1);
        QVERIFY(d.handler.commandLogs().last().endsWith(" LOGOUT"));
    }

    // A message is bounded: with the size limit on by what was asked for (IMAP) or by LIST's size
    // (POP3); without it by the ceiling, lowered here so that no row sends hundreds of megabytes.
    void messageBound_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("sizeLimit");
        QTest::addColumn<qint64>("ceiling");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("overrun"); // the log line before the error; "" when the message passes
        QTest::addColumn<QString>("stage");
        const QByteArray endless(2 * 1024 * 1024, 'x');
        QByteArray lines;
        while (lines.size() < 2 * 1024 * 1024)
            lines += "a line of the message that goes on\r\n";
        QByteArray untagged;
        while (untagged.size() < 1024 * 1024)
            untagged += "* 1 RECENT\r\n";
        const QByteArray mail300 = "Subject: s\r\n\r\n" + QByteArray(284, 'b') + "\r\n";
        // Large enough to be read into room made for the largest message at once.
        QByteArray mail6m = "Subject: s\r\n\r\n";
        while (mail6m.size() < 6 * 1024 * 1024)
            mail6m += "a line of a large message\r\n";

        QTest::newRow("IMAP literal over the size limit")
            << "IMAP" << true << qint64(0) << mail300 << QByteArray("FETCH")
            << "* 1 FETCH (BODY[]<0> {999999999999}\r\n" + endless
            << " ~ Status: Message longer than 1000 bytes - * 1 FETCH (BODY[]<0> {999999999999}" << "03";
        QTest::newRow("IMAP message cut to the size limit passes")
            << "IMAP" << true << qint64(0) << "Subject: s\r\n\r\n" + QByteArray(1500, 'b') << QByteArray() << QByteArray()
            << "" << "";
        QTest::newRow("POP3 RETR beyond its listed size")
            << "POP3" << true << qint64(0) << mail300 << QByteArray("RETR") << "+OK\r\n" + lines
            << " ~ Status: Message longer than 66136 bytes (listed as 300)" << "05";
        QTest::newRow("IMAP literal over the ceiling")
            << "IMAP" << false << qint64(100000) << mail300 << QByteArray("FETCH")
            << "* 1 FETCH (RFC822 {100001}\r\n" + endless
            << " ~ Status: Message longer than 100000 bytes - * 1 FETCH (RFC822 {100001}" << "03";
        QTest::newRow("IMAP replies around a message past the ceiling")
            << "IMAP" << false << qint64(100000) << mail300 << QByteArray("FETCH")
            << "* 1 FETCH (RFC822 {10}\r\n0123456789)\r\n" + untagged
            << " ~ Status: Message longer than 100000 bytes" << "03";
        QTest::newRow("POP3 message past the ceiling")
            << "POP3" << false << qint64(100000) << mail300 << QByteArray("RETR") << "+OK\r\n" + lines
            << " ~ Status: Message longer than 100000 bytes" << "05";
        QTest::newRow("IMAP message under the ceiling passes")
            << "IMAP" << false << qint64(7000000) << mail6m << QByteArray() << QByteArray() << "" << "";
        QTest::newRow("POP3 message under the ceiling passes")
            << "POP3" << false << qint64(7000000) << mail6m << QByteArray() << QByteArray() << "" << "";
    }

    void messageBound()
    {
        QFETCH(QString, protocol);
        QFETCH(bool, sizeLimit);
        QFETCH(qint64, ceiling);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, at);
        QFETCH(QByteArray, reply);
        QFETCH(QString, overrun);
        QFETCH(QString, stage);
        ScriptServer server;
        Mailbox box(server, protocol, at.isEmpty() ? QByteArray("NONE") : at, reply, message);
        cServerSettings settings = settingsFor(protocol);
        settings.SkipMessages = sizeLimit;
        SessionDriver d(settings, QStringLiteral("127.0.0.1"), server.port());
        d.messageCeiling = ceiling;
        d.start();
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        if (overrun.isEmpty()) {
            QCOMPARE(d.handler.messages.size(), 1);
            QVERIFY(d.handler.messages[0].contains(sizeLimit ? message.left(settings.MaximumSize) : message));
            for (const QString &s : d.handler.statuses())
                QVERIFY2(!s.startsWith("-1:"), qPrintable(s));
            return;
        }
        QVERIFY(d.handler.messages.isEmpty());
        QCOMPARE(d.handler.statuses().last(), QString("-1:Error - Message too long (?\?)."));
        QCOMPARE(d.handler.logs.last(), "[Error #-3239] Message too long (?\?). - Stage: " + stage);
        QCOMPARE(d.handler.logs.value(d.handler.logs.size() - 2), overrun);
        QVERIFY(d.handler.reconnects.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMailboxLimits)
#include "tst_mailbox_limits.moc"
