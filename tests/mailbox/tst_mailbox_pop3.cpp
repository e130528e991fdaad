// POP3 and APOP sessions against a scripted in-process server: the wire, the log, the messages
// handed over, the pointer reports and the pointer log, and every way a session can go wrong.
#include "MailTestSupport.h"

#include "base/AppFolders.h"
#include "base/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

cServerSettings pop3Settings()
{
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    return s;
}

// Has the server give reply in place of its greeting (at empty) or of the first command line that
// starts with at.
void answerAt(ScriptServer &server, FakePop3 &pop, const QString &at, const Reply &reply)
{
    if (at.isEmpty())
        server.greeting = [reply] { return reply; };
    pop.intercept = [at = at.toLatin1(), reply](int, const QByteArray &line) -> std::optional<Reply> {
        if (!at.isEmpty() && line.startsWith(at))
            return reply;
        return std::nullopt;
    };
}

} // namespace

class TestPop3 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(pinnedMoment());
    }
    void init() { removePointerLog(); }

    void walkHandsOverEveryMessage();
    void deletionCommitsByQuitAndReconnects();
    void skipBySize_data();
    void skipBySize();
    void apopDigestIsSentAndMasked();
    void errReplyEndsSession_data();
    void errReplyEndsSession();
    void droppedConnection_data();
    void droppedConnection();
    void silence_data();
    void silence();
    void slowMessageKeepsTimeOutAlive();
    void splitAndDoubledReplies();
    void unhandledReplyWaits();
    void startFromStoredPointer_data();
    void startFromStoredPointer();
    void reconnectsWithoutProgressEnd_data();
    void reconnectsWithoutProgressEnd();
    void endBeforeStatHandsOnGivenState_data();
    void endBeforeStatHandsOnGivenState();
    void resetDuringFetch_data();
    void resetDuringFetch();
    void lineBreakInAccountRefused_data();
    void lineBreakInAccountRefused();
    void failedPointerLogWriteCostsOnlyTheLine();
    void pointerLogFolderIsMadeAgain();
    void userResetAfterSession();
    void cancelKeepsListAndServerInStep_data();
    void cancelKeepsListAndServerInStep();
    void deletionsLeftFollowTheirUidl_data();
    void deletionsLeftFollowTheirUidl();
};

void TestPop3::walkHandsOverEveryMessage()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"Subject: one\r\n\r\nfirst\r\n", "Subject: two\r\n\r\n.dotted line\r\n", ""};
    SessionDriver d(pop3Settings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);

    // Without the size limit no LIST: one round trip per message, after the listing of their names.
    QCOMPARE(server.wire.value(0), lines("USER bob|PASS secret|STAT|UIDL|LIST|RETR 1|RETR 2|RETR 3|QUIT"));
    QCOMPARE(d.handler.commandLogs(), QStringList({"USER bob", "PASS ******", "STAT", "UIDL", "LIST", "RETR 1", "RETR 2", "RETR 3", "QUIT"}));
    QVERIFY(d.handler.logEndsWithLineEnd);
    // Raw answers: status line, dot-stuffing kept, terminator included.
    QCOMPARE(d.handler.messages.size(), 3);
    QCOMPARE(d.handler.messages[0], QByteArray("+OK 23 octets\r\nSubject: one\r\n\r\nfirst\r\n.\r\n"));
    QCOMPARE(d.handler.messages[1], QByteArray("+OK 30 octets\r\nSubject: two\r\n\r\n..dotted line\r\n.\r\n"));
    QCOMPARE(d.handler.messages[2], QByteArray("+OK 0 octets\r\n.\r\n"));
    QVERIFY(d.handler.logs.contains(" ~ Status: Messages downloaded = 3 of 3"));
    // The status and the progress step go out with each RETR.
    const QStringList events = d.handler.events;
    const qsizetype second = events.indexOf("status:0:Getting message 2 of  3...");
    QCOMPARE(events.mid(second, 2), QStringList({"status:0:Getting message 2 of  3...", "progress:66/100"}));
    QVERIFY(events.indexOf("message") < second);
    QCOMPARE(events.count("message"), 3);
    QCOMPARE(events.filter("Getting message").size(), 3);

    // Interim reports carry no deleted count; Finish ends with the deleted count and nothing follows it.
    const QStringList reports = d.handler.pointerReports();
    QCOMPARE(reports.first(), QString("pointer:1,0,0,0"));
    QCOMPARE(reports.mid(reports.size() - 3), QStringList({"pointer:4,3,3,0", "pointer:4,3,3,0", "finish"}));
    QVERIFY(!d.sessions[0]->isConnected());

    QCOMPARE(pointerLog(), QStringList({
                               "3/5 07:08:09 [Stage 03] Pointer=1 (POP3_Pointer_Restore)",
                               "3/5 07:08:09 [Stage 05] ~2 Skipped=1",
                               "3/5 07:08:09 [Stage 05] ~3 Skipped=2",
                               "3/5 07:08:09 [Stage 05] ~4 Skipped=3",
                               "3/5 07:08:09 [Stage 10] #Total Deleted=0",
                               "3/5 07:08:09 [Stage 10] #Total Skipped=3",
                               "3/5 07:08:09 [Stage 10] -> Old Pointer=1",
                               "3/5 07:08:09 [Stage 10]      + Current=4",
                               "3/5 07:08:09 [Stage 10]      *    Next=4",
                               "",
                           }));
}

void TestPop3::deletionCommitsByQuitAndReconnects()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"B1", "K2", "B3", "B4", "B5", "K6"};
    cServerSettings s = pop3Settings();
    s.DeleteBounces = true;
    s.MessagesPerSession = 2;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);

    QCOMPARE(server.connections(), 2);
    QCOMPARE(server.wire[0], lines("USER bob|PASS secret|STAT|UIDL|LIST|RETR 1|DELE 1|RETR 2|RETR 3|DELE 3|RETR 4|DELE 4|QUIT"));
    // The second session starts at the first message the first one did not handle (5 - 3 deleted),
    // after K2, proved by the header the first connection read (the listing is the one its QUIT left).
    QCOMPARE(server.wire[1], lines("USER bob|PASS secret|STAT|UIDL|LIST|RETR 2|DELE 2|RETR 3|QUIT"));
    QCOMPARE(pop.messages, QList<QByteArray>({"K2", "K6"}));
    QCOMPARE(d.handler.reconnects.size(), 1);
    QCOMPARE(stateText(d.handler.reconnects[0]), QString("5,1,4,3"));
    // Nothing of the first session reaches the window after its Reconnect.
    const QStringList reports = d.handler.pointerReports();
    const qsizetype r = reports.indexOf("reconnect:5,1,4,3");
    QCOMPARE(reports.value(r - 1), QString("pointer:5,1,4,3"));
    // The next session hands the deleted count back until it has applied it.
    QCOMPARE(reports.value(r + 1), QString("pointer:5,1,4,3"));
    QVERIFY(reports.contains("pointer:2,0,0,0"));
    QCOMPARE(reports.last(), QString("finish"));
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{4, 1, 2, 1}));
    QVERIFY(d.handler.logs.contains(" ~ Status: Messages deleted = 3 of 6"));
    const QStringList log = pointerLog();
    QVERIFY(log.contains("3/5 07:08:09 [Stage 06] ~3 MarkDel=1"));
    QVERIFY(log.contains("3/5 07:08:09 [Stage 10]      *    Next=2"));
    QVERIFY(log.contains("3/5 07:08:09 [Stage 03] Pointer=2 (POP3_Pointer_Restore)"));
}

void TestPop3::skipBySize_data()
{
    QTest::addColumn<bool>("skip");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<int>("handedOver");
    // Message sizes 10 and 11.
    QTest::newRow("at the limit retrieved, over it skipped") << true << qint64(10) << "STAT|UIDL|LIST|LIST 1|RETR 1|LIST 2|QUIT" << 1;
    QTest::newRow("skip off retrieves all, sizes unasked") << false << qint64(0) << "STAT|UIDL|LIST|RETR 1|RETR 2|QUIT" << 2;
    QTest::newRow("limit 0 skips all") << true << qint64(0) << "STAT|UIDL|LIST|LIST 1|LIST 2|QUIT" << 0;
}

void TestPop3::skipBySize()
{
    QFETCH(bool, skip);
    QFETCH(qint64, limit);
    QFETCH(QString, wire);
    QFETCH(int, handedOver);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"0123456789", "0123456789A"};
    cServerSettings s = pop3Settings();
    s.SkipMessages = skip;
    s.MaximumSize = limit;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[0].mid(2), lines(wire));
    QCOMPARE(d.handler.messages.size(), handedOver);
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{3, 2, 2, 0}));
    QCOMPARE(d.handler.statuses().filter("Getting message").size(), 2);
    QVERIFY(d.handler.events.contains("progress:50/100"));
    if (handedOver < 2) {
        QVERIFY(d.handler.logs.contains(QString(" ~ Status: Message skipped. (Size > %1)").arg(limit)));
        QVERIFY(pointerLog().contains("3/5 07:08:09 [Stage 04] ~3 Skipped=2"));
        QVERIFY(d.handler.statuses().contains("0:No new messages available on server."));
    }
}

void TestPop3::apopDigestIsSentAndMasked()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.greetingLine = "+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us> <second@x>\r\n";
    cServerSettings s = pop3Settings();
    s.Server_Protocol = QStringLiteral("apop");
    s.User_ID = QStringLiteral("mrose");
    s.User_Password = QStringLiteral("tanstaaf");
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[0].value(0), QByteArray("APOP mrose c4c9334bac560ecc979e58001b3e22fb"));
    QCOMPARE(server.wire[0].value(1), QByteArray("STAT"));
    QCOMPARE(d.handler.commandLogs().value(0), "APOP mrose " + QString(32, QLatin1Char('*')));
}

void TestPop3::errReplyEndsSession_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("report");
    QTest::newRow("USER") << "USER" << false << "USER bob" << "1,0,0,0";
    QTest::newRow("PASS") << "PASS" << false << "USER bob|PASS secret" << "1,0,0,0";
    QTest::newRow("STAT") << "STAT" << false << "USER bob|PASS secret|STAT" << "1,0,0,0";
    QTest::newRow("LIST with skip by size") << "LIST 1" << true << "USER bob|PASS secret|STAT|UIDL|LIST|LIST 1" << "1,0,0,0";
    QTest::newRow("RETR with skip by size") << "RETR" << true << "USER bob|PASS secret|STAT|UIDL|LIST|LIST 1|RETR 1" << "1,0,0,0";
    QTest::newRow("RETR") << "RETR" << false << "USER bob|PASS secret|STAT|UIDL|LIST|RETR 1" << "1,0,0,0";
    // A refused QUIT confirms no deletion: the mark is a deletion left, past the next start.
    QTest::newRow("QUIT") << "QUIT" << false << "USER bob|PASS secret|STAT|UIDL|LIST|RETR 1|DELE 1|QUIT" << "2,0,1,0";
}

void TestPop3::errReplyEndsSession()
{
    QFETCH(QString, failing);
    QFETCH(bool, skip);
    QFETCH(QString, wire);
    QFETCH(QString, report);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"B1"};
    answerAt(server, pop, failing, Reply::send("-ERR [IN-USE] refused\r\n"));
    cServerSettings s = pop3Settings();
    s.DeleteBounces = true;
    s.SkipMessages = skip;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &) { return true; };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QTest::qWait(50);
    QCOMPARE(server.wire[0], lines(wire)); // no QUIT after a refusal
    QCOMPARE(d.handler.statuses().last(), QString("-1:-ERR [IN-USE] refused"));
    QCOMPARE(d.handler.logs.last(), QString("-ERR [IN-USE] refused"));
    QCOMPARE(d.handler.pointerReports().mid(d.handler.pointerReports().size() - 2),
             QStringList({"pointer:" + report, "finish"}));
    QCOMPARE(pop.messages.size(), 1); // nothing committed
}

void TestPop3::droppedConnection_data()
{
    QTest::addColumn<QString>("dropAt");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("ending");
    // At any stage the session hands over to a new one, which asks again for the message in hand;
    // before the login is accepted the log says it as an error.
    QTest::newRow("greeting") << "" << false << "[Error #102] Connection dropped. - Stage: 00" << "reconnect:1,0,0,0";
    QTest::newRow("USER") << "USER" << false << "[Error #102] Connection dropped. - Stage: 01" << "reconnect:1,0,0,0";
    QTest::newRow("PASS") << "PASS" << false << "[Error #102] Connection dropped. - Stage: 02" << "reconnect:1,0,0,0";
    QTest::newRow("STAT") << "STAT" << false << " ~ Status: 102 Connection dropped. - Stage: 03" << "reconnect:1,0,0,0";
    QTest::newRow("LIST 2") << "LIST 2" << true << " ~ Status: 102 Connection dropped. - Stage: 04" << "reconnect:2,1,1,0";
    QTest::newRow("RETR 2") << "RETR 2" << false << " ~ Status: 102 Connection dropped. - Stage: 05" << "reconnect:2,1,1,0";
}

void TestPop3::droppedConnection()
{
    QFETCH(QString, dropAt);
    QFETCH(bool, skip);
    QFETCH(QString, logLine);
    QFETCH(QString, ending);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1", "K2", "K3"};
    answerAt(server, pop, dropAt, Reply::dropAfter());
    cServerSettings s = pop3Settings();
    s.SkipMessages = skip;
    RecordingHandler h;
    MAIL_Socket session(&h, s, 0, MailboxPointerState());
    session.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(h.finishes > 0 || !h.reconnects.isEmpty(), 30000);
    QTest::qWait(50);
    QVERIFY(h.logs.contains(logLine));
    QCOMPARE(h.pointerReports().last(), ending);
    QVERIFY(h.statuses().isEmpty() || !h.statuses().last().startsWith("-1"));
    const QString stage = logLine.right(2);
    const QString expectedStage = ending == "finish" ? "00" : stage;
    QVERIFY(pointerLog().contains("3/5 07:08:09 [Stage " + expectedStage + "] ~ POP3_Socket Error #102"));
}

void TestPop3::silence_data()
{
    QTest::addColumn<QString>("silentAt");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("ending");
    QTest::newRow("greeting") << "" << false << "[Error] Socket #0 time out - The server is not responding to command <<>> - Stage: 00" << "reconnect:1,0,0,0";
    QTest::newRow("PASS masked") << "PASS" << false << "[Error] Socket #0 time out - The server is not responding to command <<PASS ******>> - Stage: 02" << "reconnect:1,0,0,0";
    QTest::newRow("LIST 2") << "LIST 2" << true << "[Error] Socket #0 time out - The server is not responding to command <<LIST 2>> - Stage: 04" << "reconnect:2,1,1,0";
    QTest::newRow("RETR 2") << "RETR 2" << false << "[Error] Socket #0 time out - The server is not responding to command <<RETR 2>> - Stage: 05" << "reconnect:2,1,1,0";
    // QUIT unanswered after the last message: the next session starts with no deleted count.
    QTest::newRow("QUIT") << "QUIT" << false << "[Error] Socket #0 time out - The server is not responding to command <<QUIT>> - Stage: 10" << "reconnect:4,3,3,0";
}

void TestPop3::silence()
{
    QFETCH(QString, silentAt);
    QFETCH(bool, skip);
    QFETCH(QString, logLine);
    QFETCH(QString, ending);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1", "K2", "K3"};
    answerAt(server, pop, silentAt, Reply::silence());
    RecordingHandler h;
    cServerSettings s = pop3Settings();
    s.SkipMessages = skip;
    MAIL_Socket session(&h, s, 0, MailboxPointerState());
    session.setTimeouts(1000, 1000);
    session.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(h.finishes > 0 || !h.reconnects.isEmpty(), 30000);
    QTest::qWait(50);
    QVERIFY(h.logs.contains(logLine));
    QCOMPARE(h.pointerReports().last(), ending);
    QVERIFY(h.statuses().isEmpty() || !h.statuses().last().startsWith("-1")); // one silence is no error yet
    QVERIFY(!session.isConnected());
}

void TestPop3::slowMessageKeepsTimeOutAlive()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1"};
    pop.intercept = [&](int, const QByteArray &line) -> std::optional<Reply> {
        if (line != "RETR 1")
            return std::nullopt;
        Reply r = Reply::split({"+OK 100 octets\r\n", "line 1\r\n", "line 2\r\n", "line 3\r\n", "line 4\r\n", ".\r\n"});
        r.intervalMs = 500; // 2.5 s in all, never more than 0.5 s of silence
        return r;
    };
    RecordingHandler h;
    MAIL_Socket session(&h, pop3Settings(), 0, MailboxPointerState());
    session.setTimeouts(2000, 2000);
    session.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(h.finishes > 0, 30000);
    QCOMPARE(h.messages, QList<QByteArray>({"+OK 100 octets\r\nline 1\r\nline 2\r\nline 3\r\nline 4\r\n.\r\n"}));
}

void TestPop3::splitAndDoubledReplies()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1"};
    server.greeting = [] { return Reply::split({"+OK rea", "dy\r\n"}); };
    pop.intercept = [&](int, const QByteArray &line) -> std::optional<Reply> {
        if (line == "USER bob") // two replies in one read: the second is dropped with the buffer
            return Reply::send("+OK\r\n+OK second\r\n");
        if (line == "RETR 1") // terminator split across reads
            return Reply::split({"+OK 2 octets\r\nK1\r", "\n.", "\r\n"});
        return std::nullopt;
    };
    SessionDriver d(pop3Settings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[0], lines("USER bob|PASS secret|STAT|UIDL|LIST|RETR 1|QUIT"));
    QCOMPARE(d.handler.messages, QList<QByteArray>({"+OK 2 octets\r\nK1\r\n.\r\n"}));
    QVERIFY(!d.handler.logs.contains("+OK second"));
    QCOMPARE(d.handler.logs.value(0), QString("+OK ready"));
}

void TestPop3::unhandledReplyWaits()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.intercept = [&](int, const QByteArray &line) -> std::optional<Reply> {
        if (line == "STAT")
            return Reply::send("* what\r\n");
        return std::nullopt;
    };
    RecordingHandler h;
    MAIL_Socket session(&h, pop3Settings(), 0, MailboxPointerState());
    session.setTimeouts(1000, 1000);
    session.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(h.logs.contains(" ~ Status: Unhandled response - * what"), 30000);
    QCOMPARE(h.statuses().last(), QString("-1:* what"));
    QCOMPARE(session.stage(), qint64(3));
    QTRY_VERIFY_WITH_TIMEOUT(!h.reconnects.isEmpty(), 30000); // the time-out ends the wait
}

void TestPop3::startFromStoredPointer_data()
{
    QTest::addColumn<MailboxPointerState>("given");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("firstFetch");
    QTest::addColumn<QStringList>("pointerLines");
    QTest::newRow("empty mailbox keeps the start") << MailboxPointerState{9, 0, 0, 0} << 0 << ""
        << QStringList({"[Stage 03] Pointer reseted to 9 (9>1)", "[Stage 03] Pointer=9 (POP3_Pointer_Restore)"});
    QTest::newRow("beyond the next message resets") << MailboxPointerState{12, 0, 0, 0} << 7 << "RETR 1"
        << QStringList({"[Stage 03] Pointer reseted to 12 (12>8)",
                        "[Stage 03] ~ Pointer reseted to 1 (because Pointer = number of messages avail. on server)",
                        "[Stage 03] Pointer=1 (POP3_Pointer_Restore)"});
    // A server that neither names nor sizes its messages gives nothing to place a start past 1: the
    // walk reads from message 1, whatever the start was.
    QTest::newRow("one past the last, nothing to place it") << MailboxPointerState{8, 0, 0, 0} << 7 << "RETR 1"
        << QStringList({"[Stage 03] Pointer=8 (POP3_Pointer_Restore)", "[Stage 11] Pointer=1 (read again)"});
    QTest::newRow("at the last, nothing to place it") << MailboxPointerState{7, 0, 0, 0} << 7 << "RETR 1"
        << QStringList({"[Stage 03] Pointer=7 (POP3_Pointer_Restore)", "[Stage 11] Pointer=1 (read again)"});
    QTest::newRow("less the deleted, nothing to place it") << MailboxPointerState{10, 2, 5, 3} << 20 << "RETR 1"
        << QStringList({"[Stage 03] Pointer=7 (POP3_Pointer_Restore)", "[Stage 11] Pointer=1 (read again)"});
}

void TestPop3::startFromStoredPointer()
{
    QFETCH(MailboxPointerState, given);
    QFETCH(int, total);
    QFETCH(QString, firstFetch);
    QFETCH(QStringList, pointerLines);
    ScriptServer server;
    FakePop3 pop(server);
    for (int i = 0; i < total; ++i)
        pop.messages << "K";
    pop.uidl = false; // the number is all there is: no names, no sizes
    pop.listAll = false;
    RecordingHandler h;
    MAIL_Socket session(&h, pop3Settings(), 0, given);
    session.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(server.wire.value(0).size() >= 4 + 2 * (total > 0), 30000);
    // A mailbox with messages is listed first: its sizes, where it names none.
    QCOMPARE(server.wire[0].mid(3, 1 + 2 * (total > 0)),
             lines((total > 0 ? "UIDL|LIST|" : "") + (firstFetch.isEmpty() ? QString("QUIT") : firstFetch)));
    QStringList log = pointerLog();
    for (QString &l : log)
        l = l.mid(QStringLiteral("3/5 07:08:09 ").size());
    QCOMPARE(log.mid(0, pointerLines.size()), pointerLines);
    if (firstFetch.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(h.finishes > 0, 30000);
        QVERIFY(h.statuses().contains("0:No new messages available on server."));
        QCOMPARE(h.lastPointer.pointer, given.pointer - given.deleted);
    }
}

void TestPop3::reconnectsWithoutProgressEnd_data()
{
    QTest::addColumn<QString>("dropAt");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<bool>("deletion"); // every message is a bounce
    QTest::addColumn<int>("connections");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<MailboxPointerState>("last");
    QTest::addColumn<int>("handedOver");
    // Messages 1, 2, 3. A message the server never delivers is asked for again, never skipped.
    QTest::newRow("every LIST, skip by size") << "LIST 1" << true << false << 3 << "04" << MailboxPointerState{1, 0, 0, 0} << 0;
    QTest::newRow("every RETR") << "RETR" << false << false << 3 << "05" << MailboxPointerState{1, 0, 0, 0} << 0;
    QTest::newRow("every RETR 2: 1 is progress, 3 never read") << "RETR 2" << false << false << 4 << "05"
                                                               << MailboxPointerState{2, 0, 0, 0} << 1;
    QTest::newRow("every STAT") << "STAT" << false << false << 3 << "03" << MailboxPointerState{1, 0, 0, 0} << 0;
    QTest::newRow("every PASS") << "PASS" << false << false << 3 << "02" << MailboxPointerState{1, 0, 0, 0} << 0;
    QTest::newRow("every greeting") << "" << false << false << 3 << "00" << MailboxPointerState{1, 0, 0, 0} << 0;
    // A bounce handed over is not handed over again; trying its deletion again and again is no progress
    // (its first reading is).
    MailboxPointerState deletionLeft{2, 0, 0, 0};
    deletionLeft.pendingDeletions = {{1, "uid-1", {}, 2}};
    QTest::newRow("every DELE") << "DELE" << false << true << 4 << "06" << deletionLeft << 1;
}

void TestPop3::reconnectsWithoutProgressEnd()
{
    QFETCH(QString, dropAt);
    QFETCH(bool, skip);
    QFETCH(bool, deletion);
    QFETCH(int, connections);
    QFETCH(QString, stage);
    QFETCH(MailboxPointerState, last);
    QFETCH(int, handedOver);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"M1", "M2", "M3"};
    answerAt(server, pop, dropAt, Reply::dropAfter());
    cServerSettings s = pop3Settings();
    s.SkipMessages = skip;
    s.DeleteBounces = deletion;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [deletion](const QByteArray &) { return deletion; };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.connections(), connections);
    QCOMPARE(d.handler.reconnects.size(), connections - 1);
    QCOMPARE(d.handler.statuses().last(), QString("-1:Error - General error - try again."));
    QVERIFY(d.handler.logs.contains("[Error] Socket #0 reconnected 3 times without progress - Stage: " + stage));
    QCOMPARE(d.handler.lastPointer, last);
    QCOMPARE(d.handler.messages.size(), handedOver);
    for (const QByteArray &line : server.allLines())
        QVERIFY2(line != "RETR 3" && line != "LIST 3", line.constData());
}

void TestPop3::endBeforeStatHandsOnGivenState_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("dropped after STAT") << true;
    QTest::newRow("STAT unanswered") << false;
}

// A session that never read STAT applied nothing of the state it was given, deleted count included:
// it hands that state on unchanged, and the next session starts where the last one stopped.
void TestPop3::endBeforeStatHandsOnGivenState()
{
    QFETCH(bool, drop);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1", "K2", "K3", "K4"};
    pop.uidl = false; // the number is all there is: no names, no sizes
    pop.listAll = false;
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (connection == 0 && line == "STAT")
            return drop ? Reply::dropAfter() : Reply::silence();
        return std::nullopt;
    };
    SessionDriver d(pop3Settings(), QStringLiteral("127.0.0.1"), server.port());
    d.messageTimeoutMs = d.commandTimeoutMs = 1000;
    d.start(MailboxPointerState{5, 1, 2, 3});
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.reconnects.size(), 1);
    QCOMPARE(stateText(d.handler.reconnects[0]), QString("5,1,2,3"));
    QCOMPARE(d.handler.reconnects[0].fruitlessReconnects, 1);
    // Started at 2 (5 less the 3 deleted), with nothing to place it there: read from message 1.
    QVERIFY(pointerLog().filter("Pointer=2 (POP3_Pointer_Restore)").size() == 1);
    QCOMPARE(server.wire.value(1), lines("USER bob|PASS secret|STAT|UIDL|LIST|RETR 1|RETR 2|RETR 3|RETR 4|QUIT"));
    QCOMPARE(stateText(d.handler.lastPointer), QString("5,4,4,0"));
}

void TestPop3::resetDuringFetch_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("deletion"); // the command that must name the fetched message
    QTest::newRow("POP3 DELE") << "POP3" << "DELE 2";
    QTest::newRow("IMAP STORE") << "IMAP" << "A0006 STORE 2 +FLAGS (\\Deleted)";
}

// The user's Reset while a message is on its way: the deletion still names that message, the rest of
// the walk is unchanged, and the window holds the start state for the next session.
void TestPop3::resetDuringFetch()
{
    QFETCH(QString, protocol);
    QFETCH(QString, deletion);
    const bool imap = protocol == "IMAP";
    ScriptServer server;
    std::unique_ptr<FakePop3> pop;
    std::unique_ptr<FakeImap> box;
    MAIL_Socket *session = nullptr;
    const auto resetNow = [&] {
        session->POP3_Pointer_Reset(QStringLiteral("[--------] ~ Pointer reseted by user (Pointer = 1)"));
    };
    if (imap) {
        box = std::make_unique<FakeImap>(server);
        box->messages = {"K1\r\n", "B2\r\n", "K3\r\n"};
        box->intercept = [&](int, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
            if (line.endsWith("FETCH 2 RFC822"))
                resetNow();
            return std::nullopt;
        };
    } else {
        pop = std::make_unique<FakePop3>(server);
        pop->messages = {"K1", "B2", "K3"};
        pop->intercept = [&](int, const QByteArray &line) -> std::optional<Reply> {
            if (line == "RETR 2")
                resetNow();
            return std::nullopt;
        };
    }
    cServerSettings s = scriptedAccount(protocol);
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.DeleteBounces = true;
    s.MessagesPerSession = 100;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("B2"); };
    d.start(MailboxPointerState{1, 0, 0, 0});
    session = d.sessions.first();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 3);
    QVERIFY(server.wire[0].contains(deletion.toLatin1()));
    QCOMPARE(imap ? box->messages : pop->messages,
             QList<QByteArray>({imap ? "K1\r\n" : "K1", imap ? "K3\r\n" : "K3"}));
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{1, 0, 0, 0}));
    // From the Reset on, the window is told the start state only.
    const QStringList events = d.handler.events;
    const QStringList after = events.mid(events.indexOf("message", events.indexOf("message") + 1)).filter("pointer:");
    QVERIFY(!after.isEmpty());
    QCOMPARE(after, QStringList(after.size(), "pointer:1,0,0,0"));
    QVERIFY(pointerLog().contains("3/5 07:08:09 [--------] ~ Pointer reseted by user (Pointer = 1)"));
}

void TestPop3::lineBreakInAccountRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("CR LF in user ID") << "bob\r\nDELE 1" << "secret";
    QTest::newRow("LF in password") << "bob" << "se\ncret";
    QTest::newRow("NUL in user ID") << QString("bo") + QChar(0) + "b" << "secret";
}

void TestPop3::lineBreakInAccountRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    ScriptServer server;
    FakePop3 pop(server);
    cServerSettings s = pop3Settings();
    s.User_ID = user;
    s.User_Password = password;
    RecordingHandler h;
    MAIL_Socket session(&h, s, 0, MailboxPointerState{5, 1, 2, 0});
    session.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(h.finishes > 0, 30000);
    QTest::qWait(50);
    QCOMPARE(server.connections(), 0);
    QCOMPARE(h.statuses(), QStringList({"-1:Error - Invalid argument."}));
    QCOMPARE(h.logs, QStringList({"[Error #-3221] Invalid argument. - Stage: 00"}));
    QCOMPARE(h.pointerReports(), QStringList({"pointer:5,1,2,0", "finish"}));
}

void TestPop3::failedPointerLogWriteCostsOnlyTheLine()
{
    QVERIFY(QDir().mkpath(pointerLogPath())); // a folder where the file should be: every append fails
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1", "K2"};
    SessionDriver d(pop3Settings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    LogWriter::waitWritten();
    QVERIFY(QDir().rmdir(pointerLogPath()));
    QCOMPARE(d.handler.messages.size(), 2);
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{3, 2, 2, 0}));
    QFile errors(QDir(AppFolders::errorLogs()).filePath("2026-03-05.log"));
    QVERIFY(errors.open(QIODevice::ReadOnly));
    QVERIFY(errors.readAll().contains("[MAIL_Socket] POP3_Pointer_Log (method)"));
}

// The user removed the folder: the writer of the logs makes it again and the pointer's lines land.
void TestPop3::pointerLogFolderIsMadeAgain()
{
    const QString folder = AppFolders::connectionLogs();
    QVERIFY(QDir(folder).removeRecursively());
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1"};
    SessionDriver d(pop3Settings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{2, 1, 1, 0}));
    QVERIFY(!d.handler.statuses().join('\n').contains("-1:"));
    QVERIFY(!pointerLog().isEmpty());
    QVERIFY(QFileInfo(folder).isDir());
}

void TestPop3::userResetAfterSession()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"K1", "K2"};
    SessionDriver d(pop3Settings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{3, 2, 2, 0}));
    d.sessions.last()->POP3_Pointer_Reset(QStringLiteral("[--------] ~ Pointer reseted by user (Pointer = 1)"));
    QCOMPARE(d.handler.events.last(), QString("pointer:1,0,0,0"));
    QCOMPARE(pointerLog().last(), QString("3/5 07:08:09 [--------] ~ Pointer reseted by user (Pointer = 1)"));
}

void TestPop3::cancelKeepsListAndServerInStep_data()
{
    QTest::addColumn<QString>("cancelAt"); // the line the server has received when the user cancels
    QTest::addColumn<QString>("silentAt"); // a line the server never answers
    QTest::addColumn<QString>("firstWire");
    QTest::addColumn<MailboxPointerState>("held");
    QTest::addColumn<QString>("nextWire");
    QTest::addColumn<int>("handedOver");
    // B1, K2, B3, B4, K5; 1 and 3 are marked when the user cancels.
    const QString walk = "USER bob|PASS secret|STAT|UIDL|LIST|RETR 1|DELE 1|RETR 2|RETR 3|DELE 3";
    MailboxPointerState committed{4, 1, 3, 2};
    QTest::newRow("message arriving: not handed over, QUIT") << "RETR 4" << "" << walk + "|RETR 4|QUIT" << committed
        << "USER bob|PASS secret|STAT|UIDL|LIST|TOP 1 0|RETR 2|DELE 2|RETR 3|QUIT" << 5;
    QTest::newRow("DELE answered after Cancel: QUIT") << "DELE 3" << "" << walk + "|QUIT" << committed
        << "USER bob|PASS secret|STAT|UIDL|LIST|TOP 1 0|RETR 2|DELE 2|RETR 3|QUIT" << 5;
    // Nothing reached the server's commit: the next session deletes what the list counted, unread, each
    // proved by its header (B3's proves the start too).
    MailboxPointerState pending{4, 1, 3, 0};
    pending.pendingDeletions = {{1, "uid-1", {}, 2}, {3, "uid-3", {}, 2}};
    QTest::newRow("DELE never answered") << "DELE 3" << "DELE 3" << walk << pending
        << "USER bob|PASS secret|STAT|UIDL|LIST|TOP 3 0|TOP 1 0|DELE 1|DELE 3|RETR 4|DELE 4|RETR 5|QUIT" << 5;
    // No deletion confirmed: the marks are deletions left, done as those of a DELE never answered.
    QTest::newRow("QUIT never answered") << "RETR 4" << "QUIT" << walk + "|RETR 4|QUIT" << pending
        << "USER bob|PASS secret|STAT|UIDL|LIST|TOP 3 0|TOP 1 0|DELE 1|DELE 3|RETR 4|DELE 4|RETR 5|QUIT" << 5;
}

// With deletions marked, Cancel ends the session with QUIT, so the server deletes what the list
// counted, and a bounce handed over is never handed over again, whatever the server answers.
void TestPop3::cancelKeepsListAndServerInStep()
{
    QFETCH(QString, cancelAt);
    QFETCH(QString, silentAt);
    QFETCH(QString, firstWire);
    QFETCH(MailboxPointerState, held);
    QFETCH(QString, nextWire);
    QFETCH(int, handedOver);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"B1", "K2", "B3", "B4", "K5"};
    cServerSettings s = pop3Settings();
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.messageTimeoutMs = d.commandTimeoutMs = 1000;
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    bool endsItself = false;
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (connection != 0)
            return std::nullopt;
        if (line == cancelAt.toLatin1())
            endsItself = d.sessions.first()->cancel(); // the window's Cancel, between two events
        if (line == silentAt.toLatin1())
            return Reply::silence();
        return std::nullopt;
    };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QVERIFY(endsItself);
    QCOMPARE(server.wire[0], lines(firstWire));
    QVERIFY(d.handler.reconnects.isEmpty());
    QCOMPARE(d.handler.lastPointer, held);
    QCOMPARE(d.handler.messages.size(), 3); // a message arriving after Cancel is not handed over

    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire.value(1), lines(nextWire));
    QCOMPARE(pop.messages, QList<QByteArray>({"K2", "K5"}));
    QCOMPARE(d.handler.messages.size(), handedOver);
}

void TestPop3::deletionsLeftFollowTheirUidl_data()
{
    QTest::addColumn<bool>("uidlFirst"); // the server answers UIDL in the first session, in the next
    QTest::addColumn<bool>("uidlNext");
    QTest::addColumn<int>("takenAway");  // the message another program removes between the sessions
    QTest::addColumn<QString>("nextWire");
    QTest::addColumn<QStringList>("nextBodies");
    QTest::addColumn<QList<QByteArray>>("kept");
    QTest::addColumn<bool>("alikeFirst"); // K2 bears B3's UIDL in the first session, in the next
    QTest::addColumn<bool>("alikeNext");
    // B1 K2 B3 B4 K5; the first session closes with DELE 3 unanswered.
    QTest::newRow("a deleted bounce taken") << true << true << 1 << "USER bob|PASS secret|STAT|UIDL|LIST|TOP 2 0|DELE 2|RETR 3|DELE 3|RETR 4|QUIT"
                                            << QStringList{"B4", "K5"} << QList<QByteArray>{"K2", "K5"} << false << false;
    QTest::newRow("a kept message taken") << true << true << 2
                                          << "USER bob|PASS secret|STAT|UIDL|LIST|TOP 2 0|TOP 1 0|DELE 1|DELE 2|RETR 3|DELE 3|RETR 4|QUIT"
                                          << QStringList{"B4", "K5"} << QList<QByteArray>{"K5"} << false << false;
    // Without names each message is known by its header (TOP): the deletion left is done where B3's
    // header stands now, once its whole text is read again and matched; B1's is gone, and only what was
    // not read is read.
    const QString byHeaders = "USER bob|PASS secret|STAT|UIDL|LIST|TOP 1 0|TOP 2 0|TOP 3 0|TOP 4 0|RETR 2|DELE 2|RETR 3|DELE 3|RETR 4|QUIT";
    QTest::newRow("no UIDL") << false << false << 1 << byHeaders << QStringList{"B4", "K5"} << QList<QByteArray>{"K2", "K5"} << false
                             << false;
    QTest::newRow("UIDL refused next time") << true << false << 1 << byHeaders << QStringList{"B4", "K5"}
                                            << QList<QByteArray>{"K2", "K5"} << false << false;
    // A name given to two messages is no identity for a deletion: the one left under a name shared
    // since is not done, and from it on both are read again. Named alike throughout, the deletion was
    // left known by its header and text: each message is known by its header, and the deletions left
    // are done once their texts are read again and matched.
    QTest::newRow("K2 named like B3 from the next session on") << true << true << 0
        << "USER bob|PASS secret|STAT|UIDL|LIST|TOP 1 0|DELE 1|RETR 2|RETR 3|DELE 3|RETR 4|DELE 4|RETR 5|QUIT"
        << QStringList{"K2", "B3", "B4", "K5"} << QList<QByteArray>{"K2", "K5"} << false << true;
    QTest::newRow("K2 and B3 named alike throughout") << true << true << 0
        << "USER bob|PASS secret|STAT|UIDL|LIST|TOP 1 0|TOP 2 0|TOP 3 0|TOP 4 0|TOP 5 0|RETR 1|DELE 1|RETR 3|DELE 3|RETR 4|DELE 4|RETR 5|QUIT"
        << QStringList{"B4", "K5"} << QList<QByteArray>{"K2", "K5"} << true << true;
}

// A deletion left for the next session deletes only the message that was read: it is found by its
// UIDL wherever another program's deletions have moved it, and the start moves with it. A server
// without UIDL still has its mailbox walked, and nothing is deleted by a number a later session
// cannot check, nor by a UIDL the server gives another message too.
void TestPop3::deletionsLeftFollowTheirUidl()
{
    QFETCH(bool, uidlFirst);
    QFETCH(bool, uidlNext);
    QFETCH(int, takenAway);
    QFETCH(QString, nextWire);
    QFETCH(QStringList, nextBodies);
    QFETCH(QList<QByteArray>, kept);
    QFETCH(bool, alikeFirst);
    QFETCH(bool, alikeNext);
    ScriptServer server;
    FakePop3 pop(server);
    pop.messages = {"B1", "K2", "B3", "B4", "K5"};
    if (alikeFirst)
        pop.uids = {"uid-1", "uid-3", "uid-3", "uid-4", "uid-5"};
    pop.uidl = uidlFirst;
    cServerSettings s = pop3Settings();
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (connection != 0 || line != "DELE 3")
            return std::nullopt;
        d.sessions.first()->cancel(); // Cancel twice: the second closes at once
        d.sessions.first()->close();
        return Reply::silence();
    };
    const auto bodies = [&d] {
        QStringList out;
        for (const QByteArray &m : std::as_const(d.handler.messages))
            out << QString::fromLatin1(m.mid(m.indexOf("\r\n") + 2, 2));
        return out;
    };
    d.start();
    QTRY_COMPARE_WITH_TIMEOUT(server.wire.value(0).value(server.wire.value(0).size() - 1), QByteArray("DELE 3"), 30000);
    QCOMPARE(server.wire[0], lines("USER bob|PASS secret|STAT|UIDL|LIST|RETR 1|DELE 1|RETR 2|RETR 3|DELE 3"));
    QCOMPARE(bodies(), QStringList({"B1", "K2", "B3"}));
    if (takenAway > 0)
        pop.takeAway(takenAway);
    if (alikeNext)
        pop.uids[1] = pop.uids[2];
    pop.uidl = uidlNext;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[1], lines(nextWire));
    QCOMPARE(pop.messages, kept);
    QCOMPARE(bodies(), QStringList({"B1", "K2", "B3"}) + nextBodies);
    for (const QString &st : d.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
    // Each session without names says once what that costs.
    QCOMPARE(d.handler.logs.filter("does not name its messages").size(), int(!uidlFirst) + int(!uidlNext));
    QCOMPARE(d.handler.logs.filter("names messages alike").size(), int(alikeFirst) + int(alikeNext));
}

QTEST_GUILESS_MAIN(TestPop3)
#include "tst_mailbox_pop3.moc"
