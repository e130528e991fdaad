// IMAP sessions against a scripted in-process server: tags and commands on the wire, literals read
// by their size, deletion with STORE and CLOSE, refusals, split replies, drops and silence.
#include "MailTestSupport.h"

#include "base/AppFolders.h"
#include "base/Clock.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

cServerSettings imapSettings()
{
    cServerSettings s = scriptedAccount(QStringLiteral("IMAP"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    return s;
}

// The pointer log's lines without their "3/5 07:08:09 " time.
QStringList pointerLogEntries()
{
    QStringList out;
    for (const QString &l : pointerLog())
        out << l.mid(13);
    return out;
}

// The bodies ("B1", "K2", ...) of the messages handed over, in order.
QStringList bodiesOf(const QList<QByteArray> &messages)
{
    QStringList out;
    for (const QByteArray &m : messages)
        out << QString::fromLatin1(m.mid(m.indexOf("}\r\n") + 3, 2));
    return out;
}

// The text handed over for a FETCH answer: everything before the tagged line, without its LF.
QByteArray handed(qsizetype n, const QByteArray &body)
{
    return FakeImap::fetchReply(n, body).chopped(1);
}

} // namespace

class TestImap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(pinnedMoment());
    }
    void init() { removePointerLog(); }

    void walkFetchesEveryMessage();
    void literalIsReadByItsSize();
    void deletionStoresAndCloses();
    void truncatedFetch();
    void emptyMailboxLogsOutWithoutClose();
    void refusalEndsSession_data();
    void refusalEndsSession();
    void argumentsAreQuoted();
    void lineBreakInMailboxRefused();
    void splitReplies();
    void vanishedMessageIsGivenUp();
    void droppedOrSilent_data();
    void droppedOrSilent();
    void flagsOfAnInterruptedSession_data();
    void flagsOfAnInterruptedSession();
    void cancelExpungesWhatItFlagged_data();
    void cancelExpungesWhatItFlagged();
    void deletionsLeftFollowTheirUid_data();
    void deletionsLeftFollowTheirUid();
    void nextLineIsTheNextStart_data();
    void nextLineIsTheNextStart();
    void newUidValidityKnownByHeaders_data();
    void newUidValidityKnownByHeaders();
    void provedDeletionsGoOnByUid_data();
    void provedDeletionsGoOnByUid();
};

void TestImap::walkFetchesEveryMessage()
{
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"Subject: a\r\n\r\none\r\n", "Subject: b\r\n\r\ntwo\r\n"};
    SessionDriver d(imapSettings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[0], lines("A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:* (UID)|A0004 FETCH 1 RFC822|"
                                   "A0005 FETCH 2 RFC822|A0006 EXPUNGE|A0007 CLOSE|A0008 LOGOUT"));
    QCOMPARE(d.handler.commandLogs(), QStringList({"A0001 LOGIN bob ******", "A0002 SELECT INBOX", "A0003 FETCH 1:* (UID)",
                                                  "A0004 FETCH 1 RFC822", "A0005 FETCH 2 RFC822", "A0006 EXPUNGE", "A0007 CLOSE",
                                                  "A0008 LOGOUT"}));
    QCOMPARE(d.handler.messages, QList<QByteArray>({handed(1, imap.messages[0]), handed(2, imap.messages[1])}));
    QVERIFY(d.handler.statuses().contains("0:Getting message 1 of  2..."));
    QVERIFY(d.handler.events.contains("progress:50/100"));
    QVERIFY(d.handler.logs.contains(" ~ Status: Total messages in Mailbox = 2"));
    QVERIFY(d.handler.logs.contains(" ~ Status: Messages removed from IMAP server"));
    QCOMPARE(d.handler.pointerReports().mid(d.handler.pointerReports().size() - 3),
             QStringList({"pointer:3,2,2,0", "pointer:3,2,2,0", "finish"}));
    QCOMPARE(pointerLogEntries(), QStringList({"[Stage 02] Pointer=1 (IMAP_Pointer_Restore)", "[Stage 10] #Total Deleted=0",
                                        "[Stage 10] #Total Skipped=2", "[Stage 10] -> Old Pointer=1",
                                        "[Stage 10]      + Current=3", "[Stage 10]      *    Next=3", ""}));
}

void TestImap::literalIsReadByItsSize()
{
    ScriptServer server;
    FakeImap imap(server);
    // Lines inside the message that look like the end of the reply, or like the server leaving.
    const QByteArray body = "Subject: tricky\r\n\r\nA0003 OK Fetch completed\r\n* BYE going\r\n)\r\nA0003 NO x\r\n";
    imap.messages = {body};
    imap.intercept = [&](int, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
        if (!line.contains(" FETCH "))
            return std::nullopt;
        const QByteArray all = FakeImap::fetchReply(1, body) + tag + " OK Fetch completed.\r\n";
        return Reply::split({all.left(30), all.mid(30, 25), all.mid(55, 40), all.mid(95)});
    };
    SessionDriver d(imapSettings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages, QList<QByteArray>({handed(1, body)}));
    QCOMPARE(server.wire[0].mid(4), lines("A0005 EXPUNGE|A0006 CLOSE|A0007 LOGOUT"));
}

void TestImap::deletionStoresAndCloses()
{
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n", "K2\r\n", "B3\r\n"};
    cServerSettings s = imapSettings();
    s.DeleteBounces = true;
    s.MessagesPerSession = 0; // IMAP has no deletion budget
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[0], lines("A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:* (UID)|A0004 FETCH 1 RFC822|"
                                   "A0005 STORE 1 +FLAGS (\\Deleted)|A0006 FETCH 2 RFC822|A0007 FETCH 3 RFC822|"
                                   "A0008 STORE 3 +FLAGS (\\Deleted)|A0009 EXPUNGE|A0010 CLOSE|A0011 LOGOUT"));
    QCOMPARE(imap.messages, QList<QByteArray>({"K2\r\n"}));
    QVERIFY(d.handler.logs.contains(" ~ Status: Messages flagged for deletion = 1 of 3"));
    QVERIFY(!d.handler.logs.contains(" ~ Status: Messages deleted = 1 of 3")); // counted once expunged
    QVERIFY(d.handler.logs.contains(" ~ Status: Messages deleted = 2 of 3"));
    QVERIFY(d.handler.statuses().contains("0:Deleting message from IMAP server..."));
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{4, 1, 3, 2}));
    QVERIFY(pointerLogEntries().contains("[Stage 10] #Total Deleted=2"));
    QVERIFY(pointerLogEntries().contains("[Stage 10]      *    Next=2"));
}

void TestImap::truncatedFetch()
{
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"0123456789ABCDEF"};
    cServerSettings s = imapSettings();
    s.SkipMessages = true;
    s.MaximumSize = 25000;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[0].value(3), QByteArray("A0004 FETCH 1 BODY[]<0.25000>"));
}

void TestImap::emptyMailboxLogsOutWithoutClose()
{
    ScriptServer server;
    FakeImap imap(server);
    SessionDriver d(imapSettings(), QStringLiteral("127.0.0.1"), server.port());
    d.start(MailboxPointerState{9, 0, 0, 0});
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[0], lines("A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 LOGOUT"));
    QVERIFY(d.handler.statuses().contains("0:No new messages available on server."));
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{9, 0, 0, 0}));
    QCOMPARE(pointerLogEntries().mid(0, 2), QStringList({"[Stage 02] Pointer reseted to 9 (9>1)", "[Stage 02] Pointer=9 (IMAP_Pointer_Restore)"}));
}

void TestImap::refusalEndsSession_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("wire");
    const QString upToStore = "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:* (UID)|A0004 FETCH 1 RFC822|A0005 STORE 1 +FLAGS (\\Deleted)";
    QTest::newRow("LOGIN NO") << "LOGIN" << "NO [AUTHENTICATIONFAILED] no" << "Authentication failed." << "A0001 LOGIN bob secret";
    QTest::newRow("LOGIN BAD") << "LOGIN" << "BAD what" << "Bad command - Syntax error" << "A0001 LOGIN bob secret";
    QTest::newRow("SELECT NO") << "SELECT" << "NO Mailbox doesn't exist" << "Mailbox selection failed." << "A0001 LOGIN bob secret|A0002 SELECT INBOX";
    QTest::newRow("FETCH NO") << "FETCH" << "NO gone" << "Command 'FETCH' failed." << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:* (UID)|A0004 FETCH 1 RFC822";
    QTest::newRow("FETCH BAD") << "FETCH" << "BAD Error in IMAP command" << "Bad command - Syntax error" << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:* (UID)|A0004 FETCH 1 RFC822";
    QTest::newRow("EXPUNGE NO") << "EXPUNGE" << "NO busy" << "Command 'EXPUNGE' failed." << upToStore + "|A0006 EXPUNGE";
    QTest::newRow("CLOSE NO") << "CLOSE" << "NO busy" << "Command 'CLOSE' failed." << upToStore + "|A0006 EXPUNGE|A0007 CLOSE";
    QTest::newRow("LOGOUT BAD") << "LOGOUT" << "BAD no" << "Bad command - Syntax error"
                                << upToStore + "|A0006 EXPUNGE|A0007 CLOSE|A0008 LOGOUT";
}

void TestImap::refusalEndsSession()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QString, status);
    QFETCH(QString, wire);
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n"};
    imap.intercept = [&](int, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
        if (line.split(' ').value(1) == command.toLatin1() && !line.endsWith("(UID)"))
            return Reply::send(tag + ' ' + answer.toLatin1() + "\r\n");
        return std::nullopt;
    };
    cServerSettings s = imapSettings();
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &) { return true; };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QTest::qWait(50);
    QCOMPARE(server.wire[0], lines(wire));
    QCOMPARE(d.handler.statuses().last(), "-1:" + status);
    QCOMPARE(d.handler.events.last(), QString("finish"));
    // Nothing is removed before EXPUNGE succeeded; what it removed is counted whatever follows.
    const bool expunged = command == "CLOSE" || command == "LOGOUT";
    QCOMPARE(imap.messages.size(), expunged ? 0 : 1);
    QCOMPARE(d.handler.lastPointer.deleted, expunged ? 1 : 0);
}

void TestImap::argumentsAreQuoted()
{
    ScriptServer server;
    FakeImap imap(server);
    cServerSettings s = imapSettings();
    s.User_ID = QStringLiteral("a b");
    s.User_Password = QStringLiteral("p\"w\\");
    s.IMAP_Mailbox = QStringLiteral("My \"Box\"");
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[0].mid(0, 2), QList<QByteArray>({"A0001 LOGIN \"a b\" \"p\\\"w\\\\\"", "A0002 SELECT \"My \\\"Box\\\"\""}));
    QCOMPARE(d.handler.commandLogs().value(0), QString("A0001 LOGIN \"a b\" ****"));
}

void TestImap::lineBreakInMailboxRefused()
{
    ScriptServer server;
    FakeImap imap(server);
    cServerSettings s = imapSettings();
    s.IMAP_Mailbox = QStringLiteral("INBOX\r\nA0003 DELETE INBOX");
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.connections(), 0);
    QCOMPARE(d.handler.statuses(), QStringList({"-1:Error - Invalid argument."}));
}

void TestImap::splitReplies()
{
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"M1\r\n", "M2\r\n"};
    server.greeting = [] { return Reply::split({"* OK [CAPA", "BILITY IMAP4rev1] ready\r\n"}); };
    imap.intercept = [&](int, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
        if (line.contains(" LOGIN ")) // an untagged line first, then the answer
            return Reply::split({"* CAPABILITY IMAP4rev1\r\n", tag + " OK Logged in\r\n"});
        if (line.contains(" SELECT "))
            return Reply::split({"* 2 EXI", "STS\r\n* 0 RECENT\r\n" + tag + " O", "K [READ-WRITE] done\r\n"});
        return std::nullopt;
    };
    SessionDriver d(imapSettings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    // No UIDVALIDITY: the messages are known by their headers.
    QCOMPARE(server.wire[0], lines("A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:2 (RFC822.SIZE BODY.PEEK[HEADER])|"
                                   "A0004 FETCH 1 RFC822|A0005 FETCH 2 RFC822|A0006 EXPUNGE|A0007 CLOSE|A0008 LOGOUT"));
    QCOMPARE(d.handler.messages.size(), 2);
    QVERIFY(d.handler.logs.contains("* 2 EXISTS"));
    QVERIFY(d.handler.logs.contains("* CAPABILITY IMAP4rev1"));
}

void TestImap::vanishedMessageIsGivenUp()
{
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"M1\r\n", "M2\r\n"};
    imap.intercept = [&](int, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
        if (line.endsWith("FETCH 1 RFC822"))
            return Reply::send(tag + " OK Fetch completed.\r\n");
        return std::nullopt;
    };
    SessionDriver d(imapSettings(), QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages, QList<QByteArray>({handed(2, "M2\r\n")}));
    QCOMPARE(d.handler.lastPointer, (MailboxPointerState{3, 1, 1, 0}));
}

void TestImap::droppedOrSilent_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("ending");
    QTest::newRow("drop at LOGIN") << "LOGIN" << true << "[Error #102] Connection dropped. - Stage: 01" << "reconnect:1,0,0,0";
    QTest::newRow("drop at SELECT") << "SELECT" << true << " ~ Status: 102 Connection dropped. - Stage: 02" << "reconnect:1,0,0,0";
    QTest::newRow("drop at FETCH keeps the message") << "FETCH" << true << " ~ Status: 102 Connection dropped. - Stage: 03" << "reconnect:1,0,0,0";
    // The message was handed over: the next session flags it again rather than fetching it.
    QTest::newRow("drop at STORE: flagged next time") << "STORE" << true << " ~ Status: 102 Connection dropped. - Stage: 08" << "reconnect:2,0,1,0";
    QTest::newRow("silent at SELECT") << "SELECT" << false
        << "[Error] Socket #0 time out - The server is not responding to command <<A0002 SELECT INBOX>> - Stage: 02" << "reconnect:1,0,0,0";
    QTest::newRow("silent at FETCH") << "FETCH" << false
        << "[Error] Socket #0 time out - The server is not responding to command <<A0004 FETCH 1 RFC822>> - Stage: 03" << "reconnect:1,0,0,0";
    // EXPUNGE removed the bounce before the silence: it counts.
    QTest::newRow("silent at CLOSE") << "CLOSE" << false
        << "[Error] Socket #0 time out - The server is not responding to command <<A0008 CLOSE>> - Stage: 09" << "reconnect:3,1,2,1";
}

void TestImap::droppedOrSilent()
{
    QFETCH(QString, command);
    QFETCH(bool, drop);
    QFETCH(QString, logLine);
    QFETCH(QString, ending);
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n", "K2\r\n"};
    imap.intercept = [&](int, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
        if (line.split(' ').value(1) == command.toLatin1() && !line.endsWith("(UID)"))
            return drop ? Reply::dropAfter() : Reply::silence();
        return std::nullopt;
    };
    cServerSettings s = imapSettings();
    s.DeleteBounces = true;
    RecordingHandler h;
    h.isBounce = [](const QByteArray &m) { return m.contains("B1"); };
    MAIL_Socket session(&h, s, 0, MailboxPointerState());
    session.setTimeouts(1000, 1000);
    session.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY_WITH_TIMEOUT(h.finishes > 0 || !h.reconnects.isEmpty(), 30000);
    QTest::qWait(50);
    QVERIFY2(h.logs.contains(logLine), qPrintable(h.logs.join('\n')));
    QCOMPARE(h.pointerReports().last(), ending);
}

void TestImap::flagsOfAnInterruptedSession_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::newRow("dropped") << "drop";
    QTest::newRow("silent") << "silence";
    QTest::newRow("cancelled by the window") << "cancel";
    QTest::newRow("refused: Finish") << "refuse";
}

// Bounces flagged by a session that ends before its EXPUNGE stay flagged on the server. Across that
// session, the next one, and a third after new mail, every message is handed over exactly once and
// every bounce ends up removed.
void TestImap::flagsOfAnInterruptedSession()
{
    QFETCH(QString, interruption);
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n", "K2\r\n", "B3\r\n", "K4\r\n", "B5\r\n"};
    cServerSettings s = imapSettings();
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.messageTimeoutMs = d.commandTimeoutMs = 1000;
    d.handler.onReconnect = nullptr; // the first session's end is looked at before the next starts
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    imap.intercept = [&](int connection, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
        if (connection != 0 || !line.endsWith("FETCH 4 RFC822"))
            return std::nullopt;
        if (interruption == "drop")
            return Reply::dropAfter();
        if (interruption == "refuse")
            return Reply::send(tag + " NO [SERVERBUG] try later\r\n");
        if (interruption == "cancel")
            d.sessions.first()->close(); // the window's Cancel while the message is on its way
        return Reply::silence();
    };
    d.start();
    // A session closed by the window reports nothing more; any other ends with Finish or Reconnect.
    QTRY_VERIFY_WITH_TIMEOUT(d.done() || !d.handler.reconnects.isEmpty()
                                 || (interruption == "cancel" && server.wire.value(0).size() == 9),
                             60000);
    QTest::qWait(300); // whatever the first session still does comes now
    QCOMPARE(imap.flagged, QList<bool>({true, false, true, false, false}));
    QCOMPARE(d.handler.messages.size(), 3);

    // The window starts the next session from the state it holds, and reconnects from then on.
    const MailboxPointerState held = d.handler.reconnects.isEmpty() ? d.handler.lastState : d.handler.reconnects.last();
    d.handler.finishes = 0;
    d.handler.onReconnect = [&](const MailboxPointerState &state) { d.start(state); };
    d.start(held);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(imap.messages, QList<QByteArray>({"K2\r\n", "K4\r\n"}));
    const QList<QByteArray> bodies = {"B1", "K2", "B3", "K4", "B5"};
    QCOMPARE(d.handler.messages.size(), bodies.size());
    for (int i = 0; i < bodies.size(); ++i)
        QVERIFY2(d.handler.messages[i].contains("}\r\n" + bodies[i] + "\r\n"), d.handler.messages[i].constData());
    // The next start is one past the two messages kept.
    QCOMPARE(d.handler.lastPointer.pointer - d.handler.lastPointer.deleted, qint64(3));

    imap.messages << "B6\r\n";
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 6);
    QVERIFY(d.handler.messages.last().contains("B6"));
    QCOMPARE(imap.messages, QList<QByteArray>({"K2\r\n", "K4\r\n"}));
}

void TestImap::cancelExpungesWhatItFlagged_data()
{
    QTest::addColumn<int>("presses"); // a second Cancel closes at once
    QTest::addColumn<bool>("othersExpunge"); // another client expunges before the next session
    QTest::addColumn<QString>("firstEnd");
    QTest::addColumn<QString>("nextWire");
    // B1 B2 B3 K4 B5: the user cancels as the third STORE goes out.
    QTest::newRow("Cancel: EXPUNGE, LOGOUT") << 1 << true << "|A0010 EXPUNGE|A0011 LOGOUT"
        << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 UID FETCH 4:* (UID)|A0004 FETCH 1 RFC822|A0005 FETCH 2 RFC822|"
           "A0006 STORE 2 +FLAGS (\\Deleted)|A0007 EXPUNGE|A0008 CLOSE|A0009 LOGOUT";
    // The flags stay; the next session finds by UID that another client removed them.
    QTest::newRow("Cancel twice, another client expunges") << 2 << true << ""
        << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 UID FETCH 1 (UID)|A0004 UID FETCH 2 (UID)|A0005 UID FETCH 3 (UID)|"
           "A0006 UID FETCH 4:* (UID)|A0007 FETCH 1 RFC822|A0008 FETCH 2 RFC822|A0009 STORE 2 +FLAGS (\\Deleted)|A0010 EXPUNGE|"
           "A0011 CLOSE|A0012 LOGOUT";
    QTest::newRow("Cancel twice, nobody expunges") << 2 << false << ""
        << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 UID FETCH 1 (UID)|A0004 UID STORE 1 +FLAGS (\\Deleted)|"
           "A0005 UID FETCH 2 (UID)|A0006 UID STORE 2 +FLAGS (\\Deleted)|A0007 UID FETCH 3 (UID)|A0008 UID STORE 3 +FLAGS (\\Deleted)|"
           "A0009 UID FETCH 4:* (UID)|A0010 FETCH 3 (UID)|A0011 FETCH 4 RFC822|A0012 FETCH 5 RFC822|A0013 STORE 5 +FLAGS (\\Deleted)|"
           "A0014 EXPUNGE|A0015 CLOSE|A0016 LOGOUT";
}

// Cancel with messages flagged waits for the command in hand, then expunges them and logs out: the
// next start is the pointer less what was expunged. A second Cancel leaves the flags, and the next
// session finds its start by their UIDs, whatever another client expunged meanwhile. Either way every
// message is handed over once and every bounce goes.
void TestImap::cancelExpungesWhatItFlagged()
{
    QFETCH(int, presses);
    QFETCH(bool, othersExpunge);
    QFETCH(QString, firstEnd);
    QFETCH(QString, nextWire);
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n", "B2\r\n", "B3\r\n", "K4\r\n", "B5\r\n"};
    cServerSettings s = imapSettings();
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    bool endsItself = false;
    imap.intercept = [&](int connection, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
        if (connection == 0 && line.endsWith("STORE 3 +FLAGS (\\Deleted)")) {
            endsItself = d.sessions.first()->cancel(); // the window's Cancel, between two events
            if (presses == 2)
                d.sessions.first()->close();
        }
        return std::nullopt;
    };
    d.start();
    const QString walk = "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:* (UID)|A0004 FETCH 1 RFC822|"
                         "A0005 STORE 1 +FLAGS (\\Deleted)|A0006 FETCH 2 RFC822|A0007 STORE 2 +FLAGS (\\Deleted)|"
                         "A0008 FETCH 3 RFC822|A0009 STORE 3 +FLAGS (\\Deleted)";
    if (presses == 1)
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(server.wire.value(0).size(), 9, 30000);
    QVERIFY(endsItself);
    QCOMPARE(server.wire[0], lines(walk + firstEnd));
    MailboxPointerState held{4, 0, 3, presses == 1 ? 3 : 0};
    if (presses == 2)
        held.pendingDeletions = {{1, "1", "1700000001", 4}, {2, "2", "1700000001", 4}, {3, "3", "1700000001", 4}};
    QCOMPARE(d.handler.lastPointer, held);
    if (presses == 1)
        QCOMPARE(d.handler.statuses().last(), QString("0:Operation cancelled by user!"));

    if (othersExpunge)
        imap.expungeFlagged();
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[1], lines(nextWire));
    QCOMPARE(imap.messages, QList<QByteArray>({"K4\r\n"}));
    QCOMPARE(bodiesOf(d.handler.messages), QStringList({"B1", "B2", "B3", "K4", "B5"}));
}

void TestImap::deletionsLeftFollowTheirUid_data()
{
    QTest::addColumn<bool>("refuseFirst"); // UID commands refused, in the first session or from the next
    QTest::addColumn<bool>("refuseNext");
    QTest::addColumn<QString>("nextWire");
    QTest::addColumn<QStringList>("nextBodies");
    // B1 K2 B3 B4 K5; the first session closes with STORE 3 unanswered, then another client moves
    // message 1 away.
    QTest::newRow("by UID") << false << false
        << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 UID FETCH 1 (UID)|A0004 UID FETCH 3 (UID)|"
           "A0005 UID STORE 3 +FLAGS (\\Deleted)|A0006 UID FETCH 4:* (UID)|A0007 FETCH 2 (UID)|A0008 FETCH 3 RFC822|"
           "A0009 STORE 3 +FLAGS (\\Deleted)|A0010 FETCH 4 RFC822|A0011 EXPUNGE|A0012 CLOSE|A0013 LOGOUT"
        << QStringList{"B4", "K5"};
    // Known by their headers: the deletion left is done at the message whose header is B3's now, by
    // its number in this session, once its whole text is read again and matched; only what is new is read.
    QTest::newRow("no UID") << true << true
        << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:4 (RFC822.SIZE BODY.PEEK[HEADER])|A0004 FETCH 2 BODY.PEEK[]|"
           "A0005 STORE 2 +FLAGS (\\Deleted)|A0006 FETCH 1:* (UID)|A0007 FETCH 3 RFC822|A0008 STORE 3 +FLAGS (\\Deleted)|"
           "A0009 FETCH 4 RFC822|A0010 EXPUNGE|A0011 CLOSE|A0012 LOGOUT"
        << QStringList{"B4", "K5"};
    // The refused look-up says nothing of the UIDs: they are still asked for, to hand on. The messages
    // are known by the headers handed on with the UIDs, but for B3, whose deletion is not done: it is
    // read, and listed, again.
    QTest::newRow("UID commands refused next time") << false << true
        << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 UID FETCH 1 (UID)|A0004 FETCH 1:* (UID)|"
           "A0005 FETCH 1:4 (RFC822.SIZE BODY.PEEK[HEADER])|A0006 FETCH 2 RFC822|A0007 STORE 2 +FLAGS (\\Deleted)|"
           "A0008 FETCH 3 RFC822|A0009 STORE 3 +FLAGS (\\Deleted)|A0010 FETCH 4 RFC822|A0011 EXPUNGE|A0012 CLOSE|A0013 LOGOUT"
        << QStringList{"B3", "B4", "K5"};
}

// A deletion left for the next session flags only the message that was read: by its UID under the
// same UIDVALIDITY, wherever another client's moves have put it. A server that refuses UIDs still has
// its mailbox walked, and nothing is flagged by a number a later session cannot check.
void TestImap::deletionsLeftFollowTheirUid()
{
    QFETCH(bool, refuseFirst);
    QFETCH(bool, refuseNext);
    QFETCH(QString, nextWire);
    QFETCH(QStringList, nextBodies);
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n", "K2\r\n", "B3\r\n", "B4\r\n", "K5\r\n"};
    imap.uidCommands = !refuseFirst;
    cServerSettings s = imapSettings();
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    imap.intercept = [&](int connection, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
        if (connection != 0 || !line.endsWith(" STORE 3 +FLAGS (\\Deleted)"))
            return std::nullopt;
        d.sessions.first()->cancel(); // Cancel twice: the second closes at once
        d.sessions.first()->close();
        return Reply::silence();
    };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(server.wire.value(0).value(server.wire.value(0).size() - 1).endsWith(" STORE 3 +FLAGS (\\Deleted)"), 30000);
    QCOMPARE(bodiesOf(d.handler.messages), QStringList({"B1", "K2", "B3"}));
    imap.takeAway(1);
    imap.uidCommands = !refuseNext;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire[1].join('|'), lines(nextWire).join('|'));
    QCOMPARE(imap.messages, QList<QByteArray>({"K2\r\n", "K5\r\n"}));
    QCOMPARE(bodiesOf(d.handler.messages), QStringList({"B1", "K2", "B3"}) + nextBodies);
    for (const QString &st : d.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
}

void TestImap::nextLineIsTheNextStart_data()
{
    QTest::addColumn<QList<bool>>("flagsLeft"); // by an earlier session that ended before its EXPUNGE
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QString>("next");
    // B1 K2 B3 K4 K5 with 1 and 3 flagged: this session reads 4 and 5 and removes 1 and 3.
    QTest::newRow("flags of an earlier session removed") << QList<bool>{true, false, true, false, false} << qint64(4)
                                                        << "[Stage 10]      *    Next=4";
    QTest::newRow("this session's own deletions") << QList<bool>{} << qint64(1) << "[Stage 10]      *    Next=4";
}

void TestImap::nextLineIsTheNextStart()
{
    QFETCH(QList<bool>, flagsLeft);
    QFETCH(qint64, start);
    QFETCH(QString, next);
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n", "K2\r\n", "B3\r\n", "K4\r\n", "K5\r\n"};
    imap.flagged = flagsLeft;
    cServerSettings s = imapSettings();
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    d.start(MailboxPointerState{start, 0, 0, 0});
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(imap.messages, QList<QByteArray>({"K2\r\n", "K4\r\n", "K5\r\n"}));
    QVERIFY2(pointerLogEntries().contains(next), qPrintable(pointerLogEntries().join('\n')));
    // The start the window's state gives the next session.
    QCOMPARE(QString("[Stage 10]      *    Next=%1").arg(d.handler.lastPointer.pointer - d.handler.lastPointer.deleted), next);
}

void TestImap::newUidValidityKnownByHeaders_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<bool>("sizeLimit");       // messages over 1,000 bytes are read only in part
    QTest::addColumn<qsizetype>("takenAway"); // another client removes that message, then a session runs under the same UIDVALIDITY
    QTest::addColumn<bool>("newBounce");       // B5 arrives with the new UIDVALIDITY
    QTest::addColumn<QStringList>("read");     // by the session under the new UIDVALIDITY
    QTest::addColumn<QString>("wire");
    // B1 K2 B3 K4 read by the first session.
    const QString unchanged = "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:4 (RFC822.SIZE BODY.PEEK[HEADER])|"
                              "A0004 FETCH 1:* (UID)|A0005 LOGOUT";
    QTest::newRow("unchanged") << false << false << qsizetype(0) << false << QStringList() << unchanged;
    QTest::newRow("unchanged, under the size limit") << false << true << qsizetype(0) << false << QStringList() << unchanged;
    QTest::newRow("a new bounce with it") << false << false << qsizetype(0) << true << QStringList{"B5"}
                                          << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:5 (RFC822.SIZE BODY.PEEK[HEADER])|"
                                             "A0004 FETCH 1:* (UID)|A0005 FETCH 5 RFC822|A0006 EXPUNGE|A0007 CLOSE|A0008 LOGOUT";
    QTest::newRow("bounces deleted before") << true << false << qsizetype(0) << false << QStringList()
                                            << "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 FETCH 1:2 (RFC822.SIZE BODY.PEEK[HEADER])|"
                                               "A0004 FETCH 1:* (UID)|A0005 LOGOUT";
    QTest::newRow("another client removed one before") << false << false << qsizetype(2) << false << QStringList()
                                                       << "A0001 LOGIN bob secret|A0002 SELECT INBOX|"
                                                          "A0003 FETCH 1:3 (RFC822.SIZE BODY.PEEK[HEADER])|A0004 FETCH 1:* (UID)|A0005 LOGOUT";
}

// A mailbox named anew (a new UIDVALIDITY) is known by the sizes and headers handed on with the UIDs:
// what was read before is not read again, what is new is, and the session after it goes by UID again.
void TestImap::newUidValidityKnownByHeaders()
{
    QFETCH(bool, deleting);
    QFETCH(bool, sizeLimit);
    QFETCH(qsizetype, takenAway);
    QFETCH(bool, newBounce);
    QFETCH(QStringList, read);
    QFETCH(QString, wire);
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n", "K2\r\n", "B3\r\n", "K4\r\n"};
    cServerSettings s = imapSettings();
    s.DeleteBounces = deleting;
    s.SkipMessages = sizeLimit;
    s.MaximumSize = 1000;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    const auto session = [&] {
        const int finishes = d.handler.finishes;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.handler.finishes > finishes, 30000);
        for (const QString &st : d.handler.statuses())
            QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
    };
    session();
    QCOMPARE(bodiesOf(d.handler.messages), QStringList({"B1", "K2", "B3", "K4"}));
    if (takenAway > 0) {
        imap.takeAway(takenAway);
        session();
    }
    if (newBounce)
        imap.messages << "B5\r\n";
    imap.rename();
    session();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(server.wire.last().join('|'), lines(wire).join('|'));
    QCOMPARE(bodiesOf(d.handler.messages.mid(4)), read);
    // Known by their UIDs again: no header is asked for.
    session();
    QVERIFY2(!server.wire.last().join(' ').contains("HEADER"), server.wire.last().join('|').constData());
    QCOMPARE(bodiesOf(d.handler.messages.mid(4)), read);
}

void TestImap::provedDeletionsGoOnByUid_data()
{
    QTest::addColumn<QString>("before"); // what the session cut at FETCH 4 starts from
    QTest::addColumn<bool>("dropped");   // the cut: the server drops the connection, else the window closes the session
    QTest::addColumn<QString>("wire");   // of the connection after the cut
    // B1 K2 B3 K4 B5. A first session reads B1 K2 B3 and is closed with B1 flagged and B3's STORE
    // unanswered; then the mailbox is named anew, and the next session reads B1 and B3 again whole to
    // match them with what it handed over, flags them, and lists the UIDs before it is cut.
    const QString byUid = "A0001 LOGIN bob secret|A0002 SELECT INBOX|A0003 UID FETCH 1 (UID)|A0004 UID STORE 1 +FLAGS (\\Deleted)|"
                          "A0005 UID FETCH 3 (UID)|A0006 UID STORE 3 +FLAGS (\\Deleted)|A0007 UID FETCH 4:* (UID)|A0008 FETCH 3 (UID)|"
                          "A0009 FETCH 4 RFC822|A0010 FETCH 5 RFC822|A0011 STORE 5 +FLAGS (\\Deleted)|A0012 EXPUNGE|A0013 CLOSE|"
                          "A0014 LOGOUT";
    QTest::newRow("named anew, the connection dropped") << "renamed" << true << byUid;
    QTest::newRow("named anew, the session closed") << "renamed" << false << byUid;
    // A deletion left under an earlier UIDVALIDITY beside the UIDs of this one: the session reads from
    // message 1 again, as it says, and lists the UIDs of what it reads.
    QTest::newRow("a deletion left under an earlier UIDVALIDITY, the session closed") << "stale" << false << byUid;
}

// Deletions a session flagged by what it read again, or made while it read again from message 1, go
// on under the UIDs it listed: the connection or session after it finds them by those and reads
// nothing again.
void TestImap::provedDeletionsGoOnByUid()
{
    QFETCH(QString, before);
    QFETCH(bool, dropped);
    QFETCH(QString, wire);
    ScriptServer server;
    FakeImap imap(server);
    imap.messages = {"B1\r\n", "K2\r\n", "B3\r\n", "K4\r\n"};
    cServerSettings s = imapSettings();
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    int cutConnection = 0;
    imap.intercept = [&](int connection, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
        const bool first = before == "renamed" && connection == 0 && line.endsWith(" STORE 3 +FLAGS (\\Deleted)");
        if (!first && (connection != cutConnection || !line.endsWith(" FETCH 4 RFC822")))
            return std::nullopt;
        if (dropped && !first)
            return Reply::dropAfter();
        d.sessions.last()->cancel(); // Cancel twice: the second closes at once
        d.sessions.last()->close();
        return Reply::silence();
    };
    const auto lastLine = [&server](int connection) { return server.wire.value(connection).value(server.wire.value(connection).size() - 1); };
    MailboxPointerState held;
    if (before == "renamed") {
        d.start();
        QTRY_VERIFY_WITH_TIMEOUT(lastLine(0).endsWith(" STORE 3 +FLAGS (\\Deleted)"), 30000);
        QCOMPARE(bodiesOf(d.handler.messages), QStringList({"B1", "K2", "B3"}));
        held = d.handler.lastState;
        imap.rename();
        cutConnection = 1;
    } else {
        imap.rename();
        held.pointer = 4;
        held.handled = {"1", "2", "3", "4"};
        held.handledCount = 3;
        held.handledScope = imap.uidValidity;
        held.pendingDeletions = {{1, "1", "1700000001", 4}};
    }
    imap.messages << "B5\r\n";
    d.start(held);
    QTRY_VERIFY_WITH_TIMEOUT(lastLine(cutConnection).endsWith(" FETCH 4 RFC822"), 30000);
    if (!dropped) {
        // The window's next start is past B3, not message 1 again.
        QCOMPARE(d.handler.lastPointer.pointer - d.handler.lastPointer.deleted, qint64(4));
        d.start(d.handler.lastState);
    }
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(server.wire.last().join('|'), lines(wire).join('|'));
    QCOMPARE(imap.messages, QList<QByteArray>({"K2\r\n", "K4\r\n"}));
    QCOMPARE(bodiesOf(d.handler.messages), QStringList({"B1", "K2", "B3", "K4", "B5"}));
    for (const QString &st : d.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
}

QTEST_GUILESS_MAIN(TestImap)
#include "tst_mailbox_imap.moc"
