// Where the next session starts when another program has changed the mailbox meanwhile, through
// either protocol against the scripted servers: removals below the start, an expiry of the oldest
// after a session that left deletions, identities renamed, another client's expunge told during the
// first look-ups, a server that no longer names its messages. The next session reads every message
// that came after the last one handled, once, or reads again where it cannot tell.
#include "MailTestSupport.h"

#include "base/AppFolders.h"
#include "base/Clock.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

namespace {

// The first line of each message handed over ("B1", "K2", ...), whichever protocol brought it.
QStringList bodiesOf(const QList<QByteArray> &messages)
{
    QStringList out;
    for (const QByteArray &m : messages) {
        const qsizetype from = m.indexOf("\r\n") + 2;
        out << QString::fromLatin1(m.mid(from, m.indexOf("\r\n", from) - from));
    }
    return out;
}

QStringList named(const QString &first, int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << first + QString::number(n);
    return out;
}

// Either scripted server, as the table drives it.
struct Mailbox {
    explicit Mailbox(bool imap)
    {
        if (imap)
            this->imap = std::make_unique<FakeImap>(server);
        else
            pop = std::make_unique<FakePop3>(server);
    }
    QList<QByteArray> &messages() { return pop ? pop->messages : imap->messages; }
    void takeAway(qsizetype n) { pop ? pop->takeAway(n) : imap->takeAway(n); }
    void rename() { pop ? pop->rename() : imap->rename(); }
    void refuseNames() { pop ? void(pop->uidl = false) : void(imap->uidCommands = false); }

    ScriptServer server;
    std::unique_ptr<FakePop3> pop;
    std::unique_ptr<FakeImap> imap;
};

} // namespace

class TestNextStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(pinnedMoment());
    }
    void init() { removePointerLog(); }

    void nextSessionReadsWhatCameAfter_data();
    void nextSessionReadsWhatCameAfter();
    void namesAlikeKeepTheirPlace_data();
    void namesAlikeKeepTheirPlace();
    void namesGivenAnew_data();
    void namesGivenAnew();
    void doubtLastsUntilCompared_data();
    void doubtLastsUntilCompared();
    void refusedUidCommandReadsFromOne_data();
    void refusedUidCommandReadsFromOne();
    void expungeWhileTheStartIsChecked_data();
    void expungeWhileTheStartIsChecked();
    void onlyWhatIsShownHandledPlacesTheStart_data();
    void onlyWhatIsShownHandledPlacesTheStart();
    void messagesOfOneSizeKnownByTheirHeaders();
    void headersAskedInAPipeline_data();
    void headersAskedInAPipeline();
    void pipelineThatBreaksFallsBack_data();
    void pipelineThatBreaksFallsBack();
    void swappedRepliesPassNothingOver();
    void imapWithoutTrustedUidsKnowsHeaders_data();
    void imapWithoutTrustedUidsKnowsHeaders();
    void noMessageNorLostReplyDecidesForTheOthers_data();
    void noMessageNorLostReplyDecidesForTheOthers();
    void otherTextUnderABouncesHeaderIsReadOnce_data();
    void otherTextUnderABouncesHeaderIsReadOnce();
    void deletionLeftThroughADoubtIsDoneLater();
    void refusedDeletionsLeaveTheWalkGoing_data();
    void refusedDeletionsLeaveTheWalkGoing();
    void refusedDeletionIsTriedOnceASession_data();
    void refusedDeletionIsTriedOnceASession();
    void costsOfOneSessionAreNotRepeated_data();
    void costsOfOneSessionAreNotRepeated();
    void lostConnectionReconnects_data();
    void lostConnectionReconnects();
    void everyConnectionCutAtABudget_data();
    void everyConnectionCutAtABudget();
    void imapConnectionCutAtABudget_data();
    void imapConnectionCutAtABudget();
    void changedHeaderReadAgainIsSaid_data();
    void changedHeaderReadAgainIsSaid();
    void lineOutsideTheCountFindsNoDeletion();
};

void TestNextStart::nextSessionReadsWhatCameAfter_data()
{
    QTest::addColumn<bool>("imap");
    QTest::addColumn<int>("cutAt");          // the first session is closed as it asks for this message; 0: it runs whole
    QTest::addColumn<QList<int>>("removed"); // what another program removes between the sessions, first to last
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<int>("expunged"); // IMAP: another client's expunge, told while the first look-up is answered
    QTest::addColumn<bool>("refused");  // the server names no message in the next session
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QStringList>("nextBodies");
    QTest::addColumn<bool>("doubtSaid"); // the log says the identities may not be those of before, once
    // B1 K2 K3 B4 K5 .. K14, deletion on unless said; N1 B20 N3 arrive before the next session.
    const QStringList fresh{"N1", "B20", "N3"};
    const QStringList rest = named("K", 6, 14) + fresh;
    for (const bool imap : {false, true}) {
        const char *p = imap ? "IMAP, " : "POP3, ";
        QTest::addRow("%sone kept message removed", p) << imap << 0 << QList<int>{1} << false << 0 << false << true << fresh << false;
        QTest::addRow("%sten removed", p) << imap << 0 << QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1} << false << 0 << false << true
                                          << fresh << false;
        // A POP3 mailbox that lists none of the names known cannot tell this from renamed ones.
        QTest::addRow("%sall removed", p) << imap << 0 << QList<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1} << false << 0 << false
                                          << true << fresh << !imap;
        // B1 and B4 left to delete, K5 read: the five oldest expire, all that was handled.
        QTest::addRow("%sexpiry after a session that left deletions", p)
            << imap << 6 << QList<int>{5, 4, 3, 2, 1} << false << 0 << false << true << rest << !imap;
        // Each known by its header, as the names prove nothing (IMAP: a new UIDVALIDITY says so itself).
        QTest::addRow("%sidentities renamed", p) << imap << 0 << QList<int>{} << true << 0 << false << true << fresh << !imap;
        // POP3 servers hold the mailbox still during a session: there it is a removal before it.
        QTest::addRow("%sK2 expunged during the first look-ups", p)
            << imap << 6 << (imap ? QList<int>{} : QList<int>{2}) << false << (imap ? 2 : 0) << false << true << rest << false;
        if (imap)
            continue;
        // Named before and not now: each message is known by its header, the deletions left among
        // them, wherever they stand now.
        QTest::addRow("%sno names next time, kept ones removed", p)
            << imap << 0 << QList<int>{2, 1} << false << 0 << true << true << fresh << false;
        QTest::addRow("%sno names next time, after a session that left deletions", p)
            << imap << 6 << QList<int>{3, 2} << false << 0 << true << true << rest << false;
        QTest::addRow("%sno names next time, deletion off", p)
            << imap << 0 << QList<int>{3, 2} << false << 0 << true << false << fresh << false;
    }
}

void TestNextStart::nextSessionReadsWhatCameAfter()
{
    QFETCH(bool, imap);
    QFETCH(int, cutAt);
    QFETCH(QList<int>, removed);
    QFETCH(bool, renamed);
    QFETCH(int, expunged);
    QFETCH(bool, refused);
    QFETCH(bool, deleting);
    QFETCH(QStringList, nextBodies);
    QFETCH(bool, doubtSaid);
    Mailbox box(imap);
    for (const QString &m : QStringList{"B1", "K2", "K3", "B4"} + named("K", 5, 14))
        box.messages() << m.toLatin1() + "\r\n";
    cServerSettings s = scriptedAccount(imap ? QStringLiteral("IMAP") : QStringLiteral("POP3"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 100;
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), box.server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    const QByteArray cut = imap ? " FETCH " + QByteArray::number(cutAt) + " RFC822" : "RETR " + QByteArray::number(cutAt);
    const auto closeAtCut = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (connection != 0 || cutAt == 0 || !line.endsWith(cut))
            return std::nullopt;
        d.sessions.first()->cancel(); // Cancel twice: the second closes at once
        d.sessions.first()->close();
        return Reply::silence();
    };
    if (imap)
        box.imap->intercept = [&](int connection, const QByteArray &, const QByteArray &line) { return closeAtCut(connection, line); };
    else
        box.pop->intercept = closeAtCut;

    d.start();
    if (cutAt > 0)
        QTRY_VERIFY_WITH_TIMEOUT(box.server.wire.value(0).value(box.server.wire.value(0).size() - 1).endsWith(cut), 30000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    const QStringList firstBodies = QStringList{"B1", "K2", "K3", "B4"} + named("K", 5, cutAt > 0 ? cutAt - 1 : 14);
    QCOMPARE(bodiesOf(d.handler.messages), firstBodies);

    for (const int n : std::as_const(removed))
        box.takeAway(n);
    if (renamed)
        box.rename();
    if (refused)
        box.refuseNames();
    for (const char *m : {"N1", "B20", "N3"})
        box.messages() << QByteArray(m) + "\r\n";
    QList<QByteArray> left; // every message that lists nothing stays
    for (const QByteArray &m : std::as_const(box.messages()))
        if (!deleting || !m.startsWith('B'))
            left << m;
    if (expunged > 0) {
        left.removeOne(box.messages().at(expunged - 1));
        box.imap->tellFirst = [&box, expunged, told = false](int connection, const QByteArray &line) mutable {
            if (connection != 1 || told || !line.contains(" UID "))
                return QByteArray();
            told = true;
            box.imap->takeAway(expunged);
            return "* " + QByteArray::number(expunged) + " EXPUNGE\r\n";
        };
    }

    d.handler.messages.clear();
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(bodiesOf(d.handler.messages), nextBodies);
    QCOMPARE(box.messages(), left);
    for (const QString &st : d.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
    static const QRegularExpression doubt(QStringLiteral("may be read again|names given anew"));
    QCOMPARE(d.handler.logs.filter(doubt).size(), doubtSaid ? 1 : 0);
    // Deletions left whose messages are gone are counted in one line.
    const QStringList gone = d.handler.logs.filter("no longer in the mailbox");
    QVERIFY2(gone.size() <= 1, qPrintable(gone.join('\n')));
    // The pointer log's next start is where the session after this one starts.
    const QStringList next = pointerLog().filter("Next=");
    QVERIFY2(!next.isEmpty() && next.last().endsWith(QStringLiteral("Next=%1").arg(left.size() + 1)), qPrintable(pointerLog().join('\n')));
}

void TestNextStart::namesAlikeKeepTheirPlace_data()
{
    QTest::addColumn<QStringList>("mailbox"); // each message's text and its name
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("arriving"); // a message that arrives before the third session
    QTest::addColumn<QStringList>("thirdBodies");
    const QStringList two{"K1 same", "K2 same", "K3 k3"};
    QTest::newRow("deletion off") << two << false << QString() << QStringList();
    QTest::newRow("deletion off, new mail") << two << false << "N4 n4" << QStringList{"N4"};
    QTest::newRow("deletion on") << QStringList{"K1 same", "K2 same", "B3 b3", "K4 k4"} << true << QString() << QStringList();
    QTest::newRow("deletion on, a bounce under the name") << QStringList{"B1 same", "K2 same", "K3 k3"} << true << QString()
                                                           << QStringList();
    // Which of them is new cannot be told: all is read again from the first of them.
    QTest::newRow("one more arrives under the name") << two << false << "N4 same" << QStringList{"K1", "K2", "K3", "N4"};
}

// Messages the server names alike, session after session: a mailbox whose listing has not changed
// is read once, and what arrives afterwards is read, without a message missed.
void TestNextStart::namesAlikeKeepTheirPlace()
{
    QFETCH(QStringList, mailbox);
    QFETCH(bool, deleting);
    QFETCH(QString, arriving);
    QFETCH(QStringList, thirdBodies);
    ScriptServer server;
    FakePop3 pop(server);
    QStringList all;
    for (const QString &m : std::as_const(mailbox)) {
        all << m.section(' ', 0, 0);
        pop.messages << all.last().toLatin1() + "\r\n";
        pop.uids << m.section(' ', 1).toLatin1();
    }
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    QList<QStringList> read;
    for (int session = 0; session < 3; ++session) {
        if (session == 2 && !arriving.isEmpty()) {
            pop.messages << arriving.section(' ', 0, 0).toLatin1() + "\r\n";
            pop.uids << arriving.section(' ', 1).toLatin1();
        }
        d.handler.messages.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        read << bodiesOf(d.handler.messages);
    }
    QCOMPARE(read, (QList<QStringList>{all, {}, thirdBodies}));
    for (const QByteArray &m : std::as_const(pop.messages))
        QVERIFY(!deleting || !m.startsWith('B'));
    QCOMPARE(d.handler.logs.filter("renamed").size(), 0);
    QCOMPARE(d.handler.logs.filter("cannot be told apart").size(), thirdBodies.size() > 1 ? 1 : 0);
}

// A message whose size tells it from the others: its first line, then as many x as given.
QByteArray sized(const char *first, int length)
{
    return QByteArray(first) + "\r\n" + QByteArray(length, 'x') + "\r\n";
}

// The messages our sessions removed from the server: all that arrived, less those another program
// removed and those still there.
QStringList deletedByUs(const QStringList &arrived, const QStringList &removedByOthers, const QList<QByteArray> &left)
{
    QStringList out;
    for (const QString &m : arrived) {
        bool there = false;
        for (const QByteArray &l : left)
            there = there || l.startsWith(m.toLatin1() + "\r\n");
        if (!there && !removedByOthers.contains(m))
            out << m;
    }
    return out;
}

// "B1:30" entries: a message whose first line is B1, of that many x after it.
QList<QByteArray> sizedAll(const QStringList &entries)
{
    QList<QByteArray> out;
    for (const QString &e : entries)
        out << sized(e.section(':', 0, 0).toLatin1().constData(), e.section(':', 1).toInt());
    return out;
}

// The first lines of stored messages.
QStringList firstLines(const QList<QByteArray> &stored)
{
    QStringList out;
    for (const QByteArray &m : stored)
        out << QString::fromLatin1(m.left(m.indexOf("\r\n")));
    return out;
}

// Six reports, B11 to K16, the bounces at odd numbers, each of one size; and another text of B11's header
// and size.
QList<QByteArray> sixReports()
{
    QList<QByteArray> out;
    for (int n = 1; n <= 6; ++n)
        out << (n % 2 ? "B" : "K") + QByteArray::number(10 + n) + "\r\nSubject: report\r\n\r\n" + QByteArray(30, 'x');
    return out;
}
const QByteArray kOtherB11 = "B11\r\nSubject: report\r\n\r\n" + QByteArray(30, 'y');

void TestNextStart::namesGivenAnew_data()
{
    QTest::addColumn<QStringList>("first");   // the mailbox of the first session, named 1, 2, ...
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QByteArray>("cutAt");    // the first session is closed as it sends this; empty: it runs whole
    QTest::addColumn<QString>("server");      // from the next session on: "", "no TOP", "TOP refused once",
                                              // "TOP differs" (a line RETR lacks), "marks" (what it served, at QUIT),
                                              // "DELE refused once"
    QTest::addColumn<QStringList>("next");    // the mailbox of the next session, named 1, 2, ... anew
    QTest::addColumn<QStringList>("nextBodies");
    QTest::addColumn<QStringList>("nextDeletions");
    QTest::addColumn<QStringList>("later");   // a session more for each: what arrives before it, which it reads ("": nothing)
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("anew");           // the next session says, once, that the names were given anew
    const QStringList five{"K1:10", "K2:20", "B3:30", "K4:40", "B5:50"};
    // Cut as B5's deletion goes out: B3's and B5's deletions are left to the next session. K1 removed
    // and the rest named 1..4 anew: B3's name is K4's now, and B5's is gone.
    // Each known by its header: none is listed again, and the deletions left are done once their
    // messages are read again and match.
    QTest::newRow("one removed, names given anew") << five << true << QByteArray("DELE 5") << QString()
                                                   << QStringList{"K2:20", "B3:30", "K4:40", "B5:50"}
                                                   << QStringList() << QStringList{"DELE 2", "DELE 4"}
                                                   << QStringList() << QStringList{"K2", "K4"} << true;
    QTest::newRow("all removed, three new named 1..3") << five << true << QByteArray("DELE 5") << QString()
                                                       << QStringList{"N1:15", "N2:25", "N3:35"} << QStringList{"N1", "N2", "N3"}
                                                       << QStringList() << QStringList() << QStringList{"N1", "N2", "N3"} << true;
    // Bounces of one template have one size: the new B6 bears B1's name and size, and only its header
    // tells it from B1.
    QTest::newRow("a deletion left, all removed, a bounce of its size under its name")
        << QStringList{"B1:30", "K2:20"} << true << QByteArray("DELE 1") << QString() << QStringList{"B6:30", "K7:25"}
        << QStringList{"B6", "K7"} << QStringList{"DELE 1"} << QStringList() << QStringList{"K7"} << true;
    // Without TOP the message itself proves it: the user's own mail under B1's name and size is read
    // and kept, never deleted unread.
    QTest::newRow("no TOP, a deletion left, all removed, a kept message of its size under its name")
        << QStringList{"B1:30", "B2:30", "K3:20"} << true << QByteArray("DELE 2") << "no TOP" << QStringList{"K6:30"}
        << QStringList{"K6"} << QStringList() << QStringList() << QStringList{"K6"} << true;
    QTest::newRow("deletion off, all removed, new ones of their sizes under their names")
        << QStringList{"B1:30", "K2:20"} << false << QByteArray() << QString() << QStringList{"B6:30", "K7:20"} << QStringList{"B6", "K7"}
        << QStringList() << QStringList() << QStringList{"B6", "K7"} << true;
    // One refusal proves nothing: a bounce under the name and size of the kept one read before is read.
    QTest::newRow("deletion off, TOP refused once, a bounce of its size under its name")
        << QStringList{"K1:30"} << false << QByteArray() << "TOP refused once" << QStringList{"B2:30", "B3:31", "B4:32"}
        << QStringList{"B2", "B3", "B4"} << QStringList() << QStringList() << QStringList{"B2", "B3", "B4"} << true;
    QTest::newRow("a kept message removed, a later bounce of its size under its name")
        << QStringList{"K1:30"} << true << QByteArray() << QString() << QStringList{"B2:30"} << QStringList{"B2"}
        << QStringList{"DELE 1"} << QStringList() << QStringList() << true;
    // A server that marks what it served lists it with another size: its header shows it is the same.
    QTest::newRow("marks what it served, new mail before each session")
        << QStringList{"K1:10", "B2:20"} << false << QByteArray() << "marks" << QStringList{"K1:10", "B2:20", "N3:30"}
        << QStringList{"N3"} << QStringList() << QStringList{"N4:40", "B5:50"} << QStringList{"K1", "B2", "N3", "N4", "B5"} << false;
    // A refusal proves nothing: the deletion left is tried again by the session after.
    QTest::newRow("a deletion left refused once") << QStringList{"B1:30", "K2:20"} << true << QByteArray("DELE 1") << "DELE refused once"
                                                  << QStringList{"K2:20", "B1:30"} << QStringList{"K2"} << QStringList{"DELE 2"}
                                                  << QStringList{""} << QStringList{"K2"} << true;
    QTest::newRow("a TOP that differs from the message, unchanged") << QStringList{"K1:10", "B2:20"} << false << QByteArray()
                                                                   << "TOP differs" << QStringList{"K1:10", "B2:20"} << QStringList()
                                                                   << QStringList() << QStringList{""} << QStringList{"K1", "B2"}
                                                                   << false;
}

// A server whose index is rebuilt names its messages from 1 again, so old names land on other
// messages, and bounces of one template share a size. A name with its size is a hint: the next
// session deletes only what it read, reads every message it cannot prove handled by its header (TOP,
// or the message itself where TOP is refused or answers otherwise), and says once that the names
// were given anew. A server's marks of what it served are not the message: a mailbox so marked is not
// read again.
void TestNextStart::namesGivenAnew()
{
    QFETCH(QStringList, first);
    QFETCH(bool, deleting);
    QFETCH(QByteArray, cutAt);
    QFETCH(QString, server);
    QFETCH(QStringList, next);
    QFETCH(QStringList, nextBodies);
    QFETCH(QStringList, nextDeletions);
    QFETCH(QStringList, later);
    QFETCH(QStringList, left);
    QFETCH(bool, anew);
    ScriptServer scripted;
    FakePop3 pop(scripted);
    pop.messages = sizedAll(first);
    for (int n = 1; n <= first.size(); ++n)
        pop.uids << QByteArray::number(n);
    pop.marksServed = server == "marks";
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), scripted.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    bool deleRefused = false;
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (server == "DELE refused once" && connection == 1 && line.startsWith("DELE ") && !std::exchange(deleRefused, true))
            return Reply::send("-ERR try again later\r\n");
        if (connection != 0 || cutAt.isEmpty() || line != cutAt)
            return std::nullopt;
        d.sessions.first()->cancel();
        d.sessions.first()->close();
        return Reply::silence();
    };
    d.start();
    if (cutAt.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(scripted.wire.value(0).value(scripted.wire.value(0).size() - 1), cutAt, 30000);
        QVERIFY(!d.handler.lastState.pendingDeletions.isEmpty());
    }

    pop.top = server != "no TOP";
    pop.topRefusals = server == "TOP refused once" ? 1 : 0;
    pop.topExtraLine = server == "TOP differs";
    pop.messages = sizedAll(next);
    pop.uids.clear();
    for (int n = 1; n <= next.size(); ++n)
        pop.uids << QByteArray::number(n);
    QStringList arrivals{QString()};
    arrivals += later;
    QList<QStringList> expectedReads{nextBodies};
    for (const QString &l : std::as_const(later))
        expectedReads << (l.isEmpty() ? QStringList() : QStringList{l.section(':', 0, 0)});
    for (int session = 0; session < arrivals.size(); ++session) {
        if (!arrivals[session].isEmpty()) {
            pop.messages << sizedAll({arrivals[session]});
            pop.uids << QByteArray::number(pop.uids.size() + 1);
        }
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        QCOMPARE(bodiesOf(d.handler.messages), expectedReads[session]);
        const QList<QByteArray> &wire = scripted.wire.value(session + 1);
        QStringList deletions;
        for (const QByteArray &line : wire)
            if (line.startsWith("DELE "))
                deletions << QString::fromLatin1(line);
        if (session == 0) {
            QCOMPARE(deletions, nextDeletions);
            QCOMPARE(d.handler.logs.filter("names given anew").size(), anew ? 1 : 0);
            // Known by their headers instead, nothing handled is read again.
            QVERIFY2(d.handler.logs.filter("may be read again").isEmpty(), qPrintable(d.handler.logs.join('\n')));
        } else {
            QVERIFY2(d.handler.logs.filter("again").isEmpty(), qPrintable(d.handler.logs.join('\n')));
        }
        // Each deletion follows the reading of that message in the same session.
        for (const QString &dele : std::as_const(deletions)) {
            const QByteArray retr = "RETR " + dele.mid(5).toLatin1();
            QVERIFY2(wire.indexOf(retr) >= 0 && wire.indexOf(retr) < wire.indexOf(dele.toLatin1()), qPrintable(dele));
        }
    }
    QCOMPARE(firstLines(pop.messages), left);
}

void TestNextStart::doubtLastsUntilCompared_data()
{
    QTest::addColumn<QStringList>("sessions"); // how the server answers the listing, session by session
    QTest::addColumn<QString>("before");       // before each session: '-' nothing, 'n' two new messages,
                                               // 'c' the two oldest removed by another program and two new,
                                               // 'o' the oldest removed and two new, 'd' the two oldest
                                               // removed and three new
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QList<int>>("reads");     // the messages each session reads; none given: not counted
    QTest::newRow("answered, refused, answered") << QStringList{"answered", "refused", "answered"} << "-cc" << true << QList<int>();
    QTest::newRow("refused twice running") << QStringList{"answered", "refused", "refused", "answered"} << "-ccc" << true << QList<int>();
    QTest::newRow("a listing that leaves messages out") << QStringList{"answered", "partial", "answered"} << "-cc" << true << QList<int>();
    QTest::newRow("sizes refused") << QStringList{"answered", "no sizes", "answered"} << "-cc" << true << QList<int>();
    QTest::newRow("refused on the first session ever") << QStringList{"refused", "answered"} << "-c" << true << QList<int>();
    // Its sizes and the header of the last message handled show the mailbox unchanged: nothing is
    // read again, session after session.
    QTest::newRow("refused three times over an unchanged mailbox")
        << QStringList{"answered", "refused", "refused", "refused"} << "----" << false << QList<int>{5, 0, 0, 0};
    // The refused session finds the last message handled by the sizes and headers handed on, and
    // hands on its own, by which the next, named, session finds where it stopped.
    QTest::newRow("one refusal after removals") << QStringList{"answered", "refused", "answered", "answered"} << "-cn-" << true
                                                << QList<int>{5, 2, 2, 0};
    // Removals before the refused session and after it: each session reads only its new mail.
    QTest::newRow("one refusal, removals before and after it") << QStringList{"answered", "refused", "answered", "answered"}
                                                               << "-con" << false << QList<int>{5, 2, 2, 2};
    // LIST leaving messages out where every message is named: the session reads from message 1 and
    // hands on the names it was given, each proved by its header next time, so that a removal after it
    // costs nothing.
    QTest::newRow("sizes refused once, a removal after it") << QStringList{"answered", "no sizes", "answered", "answered"}
                                                            << "-co-" << true << QList<int>{5, 3, 2, 0};
    // A server that never names its messages refused LIST in the first session: nothing placed the
    // start, so the next session reads from message 1 once, and hands on sizes and headers.
    QTest::newRow("no UIDL, LIST refused in the first session")
        << QStringList{"refused, no sizes", "refused", "refused", "refused"} << "-dn-" << true << QList<int>{5, 4, 2, 0};
}

// A session that could not name its messages hands on the names it was given, so that the next one
// that can compares its listing with them. Another program removes the two oldest messages and two
// new ones arrive, or only new ones: every message that arrives is read, and none is deleted that was
// not read.
void TestNextStart::doubtLastsUntilCompared()
{
    QFETCH(QStringList, sessions);
    QFETCH(QString, before);
    QFETCH(bool, deleting);
    QFETCH(QList<int>, reads);
    ScriptServer server;
    FakePop3 pop(server);
    QStringList arrived{"K1", "K2", "B3", "K4", "B5"};
    for (const QString &m : std::as_const(arrived))
        pop.messages << m.toLatin1() + "\r\n";
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    QStringList removedByOthers;
    QStringList read;
    QList<int> counts;
    for (int session = 0; session < sessions.size(); ++session) {
        const QChar change = before[session];
        if (change != '-') {
            for (int i = change == 'n' ? 2 : change == 'o' ? 1 : 0; i < 2 && !pop.messages.isEmpty(); ++i) {
                removedByOthers << bodiesOf({"+OK\r\n" + pop.messages.first()}).first();
                pop.takeAway(1);
            }
            QStringList fresh{QStringLiteral("N%1").arg(session), QStringLiteral("BN%1").arg(session)};
            if (change == 'd')
                fresh << QStringLiteral("M%1").arg(session);
            for (const QString &m : std::as_const(fresh)) {
                arrived << m;
                pop.messages << m.toLatin1() + "\r\n";
            }
        }
        const QString how = sessions[session];
        pop.uidl = !how.startsWith("refused");
        pop.listAll = !how.endsWith("no sizes");
        pop.leftOut = how == "partial" ? QList<qsizetype>{1, 2} : QList<qsizetype>();
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        read += bodiesOf(d.handler.messages);
        counts << int(d.handler.messages.size());
        QVERIFY2(d.handler.logs.filter("may be read again").size() <= 1, qPrintable(d.handler.logs.join('\n')));
    }
    for (const QString &m : std::as_const(arrived))
        QVERIFY2(read.contains(m) || removedByOthers.contains(m), qPrintable(m + " never read"));
    for (const QString &m : deletedByUs(arrived, removedByOthers, pop.messages))
        QVERIFY2(m.startsWith('B') && read.contains(m), qPrintable(m + " deleted unread"));
    if (!reads.isEmpty())
        QCOMPARE(counts, reads);
}

void TestNextStart::refusedUidCommandReadsFromOne_data()
{
    QTest::addColumn<QByteArray>("refused"); // the end of the command line the server answers NO
    QTest::addColumn<int>("cutAt");          // the first session is closed as it asks for this message; 0: it runs whole
    QTest::addColumn<QString>("said");
    QTest::newRow("UID FETCH n:* refused") << QByteArray(":* (UID)") << 0 << "The server refused UID FETCH: messages";
    QTest::newRow("the look-up of a deletion left refused") << QByteArray("1 (UID)") << 4
                                                            << "The server refused UID FETCH - 2 deletions left are not done";
}

// An IMAP server that named its messages and refuses a UID command now: where a UID was handed on or
// deletions were left, the walk reads from message 1, does none of the deletions left, and says so once.
void TestNextStart::refusedUidCommandReadsFromOne()
{
    QFETCH(QByteArray, refused);
    QFETCH(int, cutAt);
    QFETCH(QString, said);
    ScriptServer server;
    FakeImap imap(server);
    QStringList arrived{"B1", "K2", "B3", "K4", "K5", "K6"};
    for (const QString &m : std::as_const(arrived))
        imap.messages << m.toLatin1() + "\r\n";
    cServerSettings s = scriptedAccount(QStringLiteral("IMAP"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 100;
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    const QByteArray cut = " FETCH " + QByteArray::number(cutAt) + " RFC822";
    imap.intercept = [&](int connection, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
        if (connection == 0 && cutAt > 0 && line.endsWith(cut)) {
            d.sessions.first()->cancel();
            d.sessions.first()->close();
            return Reply::silence();
        }
        if (connection == 1 && line.contains(" UID FETCH ") && line.endsWith(refused))
            return Reply::send(tag + " NO [SERVERBUG] refused\r\n");
        return std::nullopt;
    };
    d.start();
    if (cutAt > 0)
        QTRY_VERIFY_WITH_TIMEOUT(server.wire.value(0).value(server.wire.value(0).size() - 1).endsWith(cut), 30000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QStringList read = bodiesOf(d.handler.messages);
    // Another client removes two kept messages; three new ones arrive.
    const QStringList removedByOthers{"K5", "K2"};
    for (const QString &m : removedByOthers)
        imap.takeAway(imap.messages.indexOf(m.toLatin1() + "\r\n") + 1);
    for (const char *m : {"N7", "B8", "N9"}) {
        arrived << QString::fromLatin1(m);
        imap.messages << QByteArray(m) + "\r\n";
    }
    d.handler.messages.clear();
    d.handler.logs.clear();
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    const QStringList next = bodiesOf(d.handler.messages);
    for (const char *m : {"N7", "B8", "N9"})
        QVERIFY2(next.contains(QString::fromLatin1(m)), qPrintable(next.join(' ')));
    read += next;
    QCOMPARE(d.handler.logs.filter(said).size(), 1);
    QCOMPARE(d.handler.logs.filter("may be read again").size(), 1);
    for (const QString &m : deletedByUs(arrived, removedByOthers, imap.messages))
        QVERIFY2(m.startsWith('B') && read.contains(m), qPrintable(m + " deleted unread"));
}

void TestNextStart::expungeWhileTheStartIsChecked_data()
{
    QTest::addColumn<int>("gone"); // the message another client expunges, told before the answer
    QTest::newRow("the one asked for") << 4;
    QTest::newRow("one below it") << 2;
}

// The next session finds its start by UID (after K4) and asks for the UID of the message before it,
// which must be at or below the last one handled. Another client's expunge told ahead of that answer
// moves the numbers: the answer may be of another message, so the one before the start now is asked
// for, and the log says what happened; nothing is read again.
void TestNextStart::expungeWhileTheStartIsChecked()
{
    QFETCH(int, gone);
    ScriptServer server;
    FakeImap imap(server);
    for (const char *m : {"K1", "K2", "K3", "K4"})
        imap.messages << QByteArray(m) + "\r\n";
    cServerSettings s = scriptedAccount(QStringLiteral("IMAP"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    for (const char *m : {"N5", "N6"})
        imap.messages << QByteArray(m) + "\r\n";
    imap.tellFirst = [&imap, gone, told = false](int connection, const QByteArray &line) mutable {
        if (connection != 1 || told || !line.endsWith(" FETCH 4 (UID)"))
            return QByteArray();
        told = true;
        imap.takeAway(gone);
        return "* " + QByteArray::number(gone) + " EXPUNGE\r\n";
    };
    d.handler.messages.clear();
    d.handler.logs.clear();
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(bodiesOf(d.handler.messages), (QStringList{"N5", "N6"}));
    QCOMPARE(d.handler.logs.filter("may be read again").size(), 0);
    QCOMPARE(d.handler.logs.filter(QStringLiteral("Another client removed message %1 while the UID of message 4").arg(gone)).size(), 1);
    QCOMPARE(d.handler.commandLogs().filter(" FETCH 3 (UID)").size(), 1);
}

void TestNextStart::onlyWhatIsShownHandledPlacesTheStart_data()
{
    QTest::addColumn<QString>("server");   // "no UIDL", "no UIDL nor LIST", "IMAP without UIDVALIDITY", "IMAP without UIDs"
    QTest::addColumn<QStringList>("first"); // "B1:30": a message whose first line is B1, of that many x after it
    QTest::addColumn<QList<int>>("removed"); // what another client removes after the first session, first to last
    QTest::addColumn<QStringList>("arriving"); // then: new mail, or "=5" a byte-identical copy of message 5 put back
    QTest::addColumn<QStringList>("nextBodies");
    const QStringList six{"K1:11", "K2:12", "K3:13", "K4:14", "K5:15", "K6:16"};
    // A copy of a handled message is that message, byte for byte: only what is new is read, wherever a
    // new message stands and whatever its size.
    QTest::newRow("no UIDL, a copy of a handled message put back after a bounce") << "no UIDL" << six << QList<int>{4, 3, 2, 1}
                                                                                << QStringList{"X:40", "=5"} << QStringList{"X"};
    QTest::newRow("no UIDL, a copy put back, the bounce of its size")
        << "no UIDL" << six << QList<int>{4, 3, 2, 1} << QStringList{"X:14", "=5"} << QStringList{"X"};
    QTest::newRow("no UIDL, both removed, a new one of the first's size, a copy of the second")
        << "no UIDL" << QStringList{"A:10", "B:20"} << QList<int>{2, 1} << QStringList{"X:10", "=2"} << QStringList{"X"};
    QTest::newRow("no UIDL, sizes shared, the last two removed, a new one of their size, a copy of the last")
        << "no UIDL" << QStringList{"S1:10", "S2:10", "S3:10", "S4:10", "S5:10", "C6:20"} << QList<int>{6, 5}
        << QStringList{"S7:10", "=6"} << QStringList{"S7"};
    QTest::newRow("no UIDL, the last two removed, a new one of the fifth's size, a copy of the sixth")
        << "no UIDL" << six << QList<int>{6, 5} << QStringList{"X5:15", "=6"} << QStringList{"X5"};
    // Without TOP each message is read, and one whose header is that of a message handled is not
    // handed over again.
    QTest::newRow("no UIDL nor TOP, the last one handled removed, one new of its size")
        << "no UIDL nor TOP" << six << QList<int>{6, 4, 3, 2, 1} << QStringList{"X:17"} << QStringList{"X"};
    QTest::newRow("no UIDL nor TOP, a copy put back below a new one of a removed one's size")
        << "no UIDL nor TOP" << six << QList<int>{6, 5} << QStringList{"X5:15", "=6"} << QStringList{"X5"};
    // Nothing to compare: every session reads from message 1, and says so.
    QTest::newRow("no UIDL nor LIST, two removed, two new") << "no UIDL nor LIST" << six << QList<int>{2, 1}
                                                           << QStringList{"X:40", "Y:41"}
                                                           << QStringList{"K3", "K4", "K5", "K6", "X", "Y"};
    // IMAP without UIDs to trust: the headers of all, asked in one FETCH, know them just the same.
    for (const char *imap : {"IMAP without UIDVALIDITY", "IMAP without UIDs"}) {
        QTest::addRow("%s, two expunged, two new", imap) << imap << six << QList<int>{2, 1} << QStringList{"X:40", "Y:41"}
                                                         << QStringList{"X", "Y"};
        QTest::addRow("%s, both removed, a new one of the first's size, a copy of the second", imap)
            << imap << QStringList{"A:10", "B:20"} << QList<int>{2, 1} << QStringList{"X:10", "=2"} << QStringList{"X"};
        QTest::addRow("%s, the last two removed, a new one of the fifth's size, a copy of the sixth", imap)
            << imap << six << QList<int>{6, 5} << QStringList{"X5:15", "=6"} << QStringList{"X5"};
    }
}

// Where no name can be trusted, each message is known by its header: a new message is read whatever its
// size and place, a copy of a handled one is not; a server that gives nothing to compare (no UIDL nor
// LIST) is read from message 1, said once.
// Deletion off: every message stays.
void TestNextStart::onlyWhatIsShownHandledPlacesTheStart()
{
    QFETCH(QString, server);
    QFETCH(QStringList, first);
    QFETCH(QList<int>, removed);
    QFETCH(QStringList, arriving);
    QFETCH(QStringList, nextBodies);
    const bool imap = server.startsWith("IMAP");
    Mailbox box(imap);
    box.messages() = sizedAll(first);
    if (imap && server.contains("UIDVALIDITY"))
        box.imap->uidValidity.clear();
    else if (imap)
        box.imap->uidCommands = false;
    else
        box.pop->uidl = false;
    if (server == "no UIDL nor LIST")
        box.pop->listAll = false;
    if (server == "no UIDL nor TOP")
        box.pop->top = false;
    cServerSettings s = scriptedAccount(imap ? QStringLiteral("IMAP") : QStringLiteral("POP3"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 100;
    s.DeleteBounces = false;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), box.server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(bodiesOf(d.handler.messages).size(), first.size());
    const QList<QByteArray> handled = box.messages();
    for (const int n : std::as_const(removed))
        box.takeAway(n);
    for (const QString &m : std::as_const(arriving)) {
        if (m.startsWith('='))
            box.messages() << handled.at(m.mid(1).toInt() - 1);
        else
            box.messages() << sizedAll({m});
    }
    for (int session = 0; session < 2; ++session) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        const QStringList read = bodiesOf(d.handler.messages);
        const bool fromOne = server == "no UIDL nor LIST";
        // The session after: nothing new, so nothing read but where nothing places the start.
        QCOMPARE(read, session == 0 || fromOne ? nextBodies : QStringList());
        const qsizetype doubts = d.handler.logs.filter("may be read again").size();
        QVERIFY2(fromOne ? doubts == 1 : doubts == 0, qPrintable(d.handler.logs.join('\n')));
        // A message fetched whole is not fetched again.
        const QList<QByteArray> &wire = box.server.wire.value(session + 1);
        for (const QByteArray &line : wire)
            QVERIFY2(!line.startsWith("RETR ") || wire.count(line) == 1, line.constData());
    }
}

// Bounces of one template have one size, so only their headers tell them apart: a mailbox of 300 such
// messages, the first removed by another client and one new: only the new one is read; then, the
// mailbox unchanged, the one header of the last message is asked and nothing is read.
void TestNextStart::messagesOfOneSizeKnownByTheirHeaders()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.uidl = false;
    for (int n = 1; n <= 300; ++n)
        pop.messages << sized(QByteArray("K" + QByteArray::number(1000 + n)).constData(), 20);
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 400;
    s.DeleteBounces = false;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 300);
    pop.takeAway(1);
    pop.messages << sized("N1001", 20);
    for (int session = 1; session <= 3; ++session) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
        qsizetype tops = 0;
        for (const QByteArray &line : server.wire.value(session))
            tops += line.startsWith("TOP ");
        QCOMPARE(bodiesOf(d.handler.messages), session == 1 ? QStringList{"N1001"} : QStringList());
        QCOMPARE(tops, 300); // every message could be one handled: each is asked
        QCOMPARE(d.handler.logs.filter("may be read again").size(), 0);
    }
}

void TestNextStart::headersAskedInAPipeline_data()
{
    QTest::addColumn<int>("cutAt");  // the TOP (counted from 1) the server fails on, 0 for none
    QTest::addColumn<bool>("drops"); // there it drops the connection, rather than refusing it
    QTest::newRow("every header answered") << 0 << false;
    // The replies after a refusal answer questions no longer asked: dropped, not taken for others; the
    // question refused is asked again alone, and answered, rather than its message read whole.
    QTest::newRow("the 30th refused") << 30 << false;
    // The replies in flight die with the connection: the next connection asks them again, in a
    // pipeline once more, as the sessions after it do (one drop is not a server that breaks pipelines).
    QTest::newRow("the connection dropped at the 40th") << 40 << true;
}

// Where the server offers PIPELINING, the header questions go out without waiting for each reply: this
// server answers none until it has been asked the last one. Its replies are taken in order; a refusal
// or a drop in the middle loses nothing, and the session after reads nothing again. Once it has sent
// the held replies it answers each question as asked.
void TestNextStart::headersAskedInAPipeline()
{
    QFETCH(int, cutAt);
    QFETCH(bool, drops);
    ScriptServer server;
    FakePop3 pop(server);
    pop.uidl = false;
    pop.pipelining = true;
    for (int n = 1; n <= 121; ++n)
        pop.messages << sized(QByteArray("K" + QByteArray::number(n)).constData(), 20);
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 400;
    s.DeleteBounces = false;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 121);
    pop.takeAway(1);
    pop.messages << sized("N1", 20) << sized("N2", 20);
    // Held replies go out together once the header of the last message is asked.
    QByteArray held;
    int tops = 0;
    bool failed = false;
    int dropped = -1; // the connection dropped
    bool released = false; // the held replies went out after the refusal
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (!line.startsWith("TOP ") || (dropped >= 0 && connection > dropped))
            return std::nullopt;
        if (connection == dropped) // the questions that came after it are lost with it
            return Reply::silence();
        ++tops;
        const qsizetype n = line.split(' ').value(1).toLongLong();
        const QByteArray &m = pop.messages[n - 1];
        const QByteArray header = "+OK\r\n" + m + ".\r\n"; // a header without an empty line: the whole message
        if (released)
            return Reply::send(header);
        if (tops == cutAt && !failed) {
            failed = true;
            if (drops) {
                dropped = connection;
                return Reply::dropAfter(std::exchange(held, QByteArray()));
            }
            held += "-ERR Try again later\r\n";
        } else {
            held += header;
        }
        const bool last = n == pop.messages.size();
        released = released || (last && failed);
        return last ? Reply::send(std::exchange(held, QByteArray())) : Reply::silence();
    };
    for (int session = 1; session <= 3; ++session) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        held.clear();
        tops = 0;
        const int first = server.connections();
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
        QCOMPARE(bodiesOf(d.handler.messages), session == 1 ? (QStringList{"N1", "N2"}) : QStringList());
        int retrs = 0;
        for (int c = first; c < server.connections(); ++c)
            retrs += int(std::count_if(server.wire.at(c).cbegin(), server.wire.at(c).cend(),
                                       [](const QByteArray &l) { return l.startsWith("RETR "); }));
        QVERIFY2(retrs == (session == 1 ? 2 : 0), qPrintable(d.handler.logs.join('\n')));
        QVERIFY2(server.wire.last().contains("CAPA"), qPrintable(d.handler.logs.join('\n')));
    }
}

void TestNextStart::pipelineThatBreaksFallsBack_data()
{
    QTest::addColumn<bool>("named");    // UIDL answered, the names given anew before the next session; else UIDL refused
    QTest::addColumn<QString>("relay"); // what a relay in front of the server does from the next session on
    QTest::newRow("UIDL refused, closes after the 10th pipelined command") << false << "closes after the 10th";
    QTest::newRow("names given anew, closes after the 10th pipelined command") << true << "closes after the 10th";
    QTest::newRow("UIDL refused, answers only the first of a burst") << false << "first of a burst";
    QTest::newRow("UIDL refused, closes the connection at CAPA") << false << "closes at CAPA";
    QTest::newRow("UIDL refused, never answers CAPA") << false << "silent at CAPA";
    QTest::newRow("UIDL refused, refuses every command of a burst but the first") << false << "refuses all but the first";
    QTest::newRow("names given anew, refuses every command of a burst but the first") << true << "refuses all but the first";
    QTest::newRow("UIDL refused, answers each of a burst but the first with the one before's reply") << false << "one place late";
    QTest::newRow("names given anew, answers each of a burst but the first with the one before's reply") << true << "one place late";
}

// A relay passes the server's CAPA with PIPELINING but loses a pipeline of commands, or CAPA itself. The
// session that finds it so asks in a pipeline once more on a new connection (one loss may be by
// chance), then, lost again, asks the rest one command at a time on a third, and reads what is new; the
// sessions after it ask that server no pipeline, nor CAPA, until some days have passed. A relay that
// refuses the commands of a burst but the first, or answers each with the reply before it, has the
// one in doubt asked again alone, and the rest of the connection one command at a time: nothing read
// before is read whole again.
void TestNextStart::pipelineThatBreaksFallsBack()
{
    QFETCH(bool, named);
    QFETCH(QString, relay);
    ScriptServer server;
    FakePop3 pop(server);
    pop.uidl = named;
    pop.pipelining = true;
    for (int n = 1; n <= 20; ++n)
        pop.messages << sized(QByteArray("K" + QByteArray::number(n)).constData(), 20);
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = false;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 20);
    if (relay == "first of a burst" || relay == "silent at CAPA")
        d.messageTimeoutMs = d.commandTimeoutMs = 1000; // the silence that breaks the pipeline

    QHash<int, int> pipelined; // by connection: commands that came in one read with others
    QSet<int> closed;
    QByteArray held; // a line of the burst whose reply is sent later
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (closed.contains(connection))
            return Reply::silence();
        const bool inBurst = server.readLines > 1;
        if (line == "CAPA" && relay == "closes at CAPA")
            return Reply::dropAfter();
        if (line == "CAPA" && relay == "silent at CAPA")
            return Reply::silence();
        if (inBurst && server.readLine > 0 && relay == "first of a burst")
            return Reply::silence();
        if (inBurst && server.readLine > 0 && relay == "refuses all but the first")
            return Reply::send("-ERR Unknown command\r\n");
        if (inBurst && relay == "one place late") {
            // The first reply twice, each after it one place late, the last one lost.
            const QByteArray before = server.readLine > 0 ? std::exchange(held, line) : (held = line);
            return pop.plainAnswer(connection, before);
        }

        if (inBurst && ++pipelined[connection] == 10 && relay == "closes after the 10th") {
            closed.insert(connection);
            const QByteArray &m = pop.messages.at(line.split(' ').value(1).toInt() - 1); // a header without its empty line
            return Reply::dropAfter("+OK\r\n" + m + ".\r\n");
        }
        return std::nullopt;
    };
    int first = 0; // the session's first connection
    const auto session = [&](const QStringList &read) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.events.clear();
        d.handler.finishes = 0;
        first = server.connections();
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
        QCOMPARE(bodiesOf(d.handler.messages), read);
        for (const QString &st : d.handler.statuses())
            QVERIFY2(!st.startsWith("-1:"), qPrintable(d.handler.logs.join('\n')));
    };
    const auto tops = [&](int connection) {
        const QList<QByteArray> &wire = server.wire.at(connection);
        return int(std::count_if(wire.cbegin(), wire.cend(), [](const QByteArray &l) { return l.startsWith("TOP "); }));
    };
    for (const char *b : {"B21", "B22", "B23"})
        pop.messages << sized(b, 20);
    if (named)
        pop.rename();
    const auto retrs = [&](int connection) {
        const QList<QByteArray> &wire = server.wire.at(connection);
        return int(std::count_if(wire.cbegin(), wire.cend(), [](const QByteArray &l) { return l.startsWith("RETR "); }));
    };
    // Each of these has a reply in doubt asked again alone, and costs nothing more.
    const bool refuses = relay == "refuses all but the first" || relay == "one place late";
    session({"B21", "B22", "B23"});
    if (QTest::currentTestFailed())
        return;
    if (refuses) {
        QCOMPARE(server.connections(), first + 1);
        QCOMPARE(retrs(first), 3);
    } else {
        // The one that broke, one that pipelined once more and broke again, and one asking a command at a time.
        QCOMPARE(server.connections(), first + 3);
        QVERIFY(server.wire.at(first).contains("CAPA"));
        QVERIFY(server.wire.at(first + 1).contains("CAPA"));
        QVERIFY(!server.wire.at(first + 2).contains("CAPA"));
    }
    QCOMPARE(d.handler.logs.filter("one command at a time").size(), 1);
    QCOMPARE(d.handler.logs.filter("reconnecting in").size(), 0); // not counted as a connection without progress

    session({});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(server.connections(), first + 1);
    QCOMPARE(retrs(first), 0);
    if (refuses) // once in a session is not yet a server that breaks pipelines: each session finds it so once
        return;
    QVERIFY(!server.wire.at(first).contains("CAPA"));
    QCOMPARE(d.handler.logs.filter("one command at a time").size(), 0);
    if (named)
        return; // the names learned, few headers are asked
    QCOMPARE(tops(first), 23);

    // Some days later the server is asked again.
    Clock::setFixed(pinnedMoment().addDays(MAIL_Socket::kNoPipelineDays));
    const auto unpin = qScopeGuard([] { Clock::setFixed(pinnedMoment()); });
    session({});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(server.wire.at(first).contains("CAPA"));
}

// Another text under the header and size of a bounce whose deletion was left (no UIDL, the first QUIT
// unanswered): read whole to tell, it is a message of its own, listed once and deleted only where it is a
// bounce; no later session reads it again.
void TestNextStart::otherTextUnderABouncesHeaderIsReadOnce_data()
{
    QTest::addColumn<bool>("bounce");
    QTest::newRow("a bounce") << true;
    QTest::newRow("kept mail") << false;
}

void TestNextStart::otherTextUnderABouncesHeaderIsReadOnce()
{
    QFETCH(bool, bounce);
    Mailbox box(false);
    box.messages() = sixReports();
    const QByteArray &other = kOtherB11;
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), box.server.port());
    d.handler.isBounce = [&](const QByteArray &m) { return m.contains("\r\nB") && (bounce || !m.contains(other)); };
    d.handler.onReconnect = [&](const MailboxPointerState &state) {
        if (box.server.connections() == 1)
            box.messages()[0] = other;
        d.start(state);
    };
    box.pop->uidl = false;
    box.pop->intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (connection == 0 && line == "QUIT")
            return Reply::dropAfter(); // the marks are forgotten: nothing deleted
        return std::nullopt;
    };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 7);
    QVERIFY(d.handler.messages.last().contains(other));
    const QStringList left = bounce ? QStringList({"K12", "K14", "K16"}) : QStringList({"B11", "K12", "K14", "K16"});
    QCOMPARE(firstLines(box.messages()), left);
    const qsizetype connections = box.server.wire.size();
    for (int session = 2; session <= 3; ++session) {
        d.handler.messages.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        QCOMPARE(d.handler.messages.size(), 0);
        QCOMPARE(firstLines(box.messages()), left);
    }
    for (qsizetype c = connections; c < box.server.wire.size(); ++c)
        for (const QByteArray &line : box.server.wire.at(c))
            QVERIFY2(!line.startsWith("RETR"), line.constData());
}

// A relay swaps the replies to the first two header questions of each pipeline: a new bounce behind a
// kept message handled before, of its size, is given that message's header, which would pass it over
// as handled. The message read whole behind it shows the swap: the bounce is read, by that session or
// the next.
void TestNextStart::swappedRepliesPassNothingOver()
{
    ScriptServer server;
    FakePop3 pop(server);
    pop.uidl = false;
    pop.pipelining = true;
    for (int n = 1; n <= 12; ++n)
        pop.messages << sized(QByteArray("K" + QByteArray::number(n)).constData(), 20);
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = false;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 12);
    for (int n = 1; n <= 11; ++n)
        pop.takeAway(1);
    pop.messages << sized("B13", 20);
    for (int n = 14; n <= 21; ++n)
        pop.messages << sized(QByteArray("K" + QByteArray::number(n)).constData(), 20);
    QHash<int, int> swapped; // by connection: the questions of a pipeline answered so far
    QHash<int, qsizetype> firstAsked;
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (!line.startsWith("TOP ") || server.readLines < 2 || swapped.value(connection) >= 2)
            return std::nullopt;
        const qsizetype n = line.split(' ').value(1).toLongLong();
        if (swapped[connection]++ == 0) {
            firstAsked[connection] = n;
            return pop.plainAnswer(connection, "TOP " + QByteArray::number(n + 1) + " 0");
        }
        return pop.plainAnswer(connection, "TOP " + QByteArray::number(firstAsked.value(connection)) + " 0");
    };
    QStringList read;
    for (int session = 1; session <= 2; ++session) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
        read += bodiesOf(d.handler.messages);
        for (const QString &st : d.handler.statuses())
            QVERIFY2(!st.startsWith("-1:"), qPrintable(d.handler.logs.join('\n')));
    }
    QVERIFY(!swapped.isEmpty());
    read.sort();
    QCOMPARE(read, QStringList{"B13"} + named("K", 14, 21));
}

void TestNextStart::imapWithoutTrustedUidsKnowsHeaders_data()
{
    QTest::addColumn<bool>("noUidValidity"); // else UID commands are refused
    QTest::addColumn<bool>("deleting");
    QTest::newRow("no UIDVALIDITY") << true << false;
    QTest::newRow("UID commands refused") << false << false;
    QTest::newRow("no UIDVALIDITY, bounces deleted") << true << true;
}

// An IMAP server whose UIDs cannot be trusted: each message is known by its header, all asked in one
// FETCH of a range. An unchanged mailbox reads nothing again; then three new messages among those
// handled (a new one of a handled one's size, a copy of a handled one put back): the three are read.
void TestNextStart::imapWithoutTrustedUidsKnowsHeaders()
{
    QFETCH(bool, noUidValidity);
    QFETCH(bool, deleting);
    ScriptServer server;
    FakeImap imap(server);
    if (noUidValidity)
        imap.uidValidity.clear();
    else
        imap.uidCommands = false;
    for (int n = 1; n <= 6; ++n)
        imap.messages << sized(QByteArray((n % 2 ? "B" : "K") + QByteArray::number(10 + n)).constData(), 30);
    cServerSettings s = scriptedAccount(QStringLiteral("IMAP"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 100;
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 6);
    QCOMPARE(imap.messages.size(), deleting ? 3 : 6);
    const QList<QByteArray> kept = imap.messages;
    const auto session = [&](int connection, const QStringList &read) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        qsizetype headerFetches = 0;
        for (const QByteArray &line : server.wire.value(connection))
            headerFetches += line.contains(" (RFC822.SIZE BODY.PEEK[HEADER])");
        QCOMPARE(headerFetches, 1);
        QCOMPARE(bodiesOf(d.handler.messages), read);
    };
    session(1, {});
    // New mail between the handled messages' places: N17 of K12's size, a copy of K12 put back after it.
    imap.messages.insert(1, sized("N17", 30));
    imap.messages << sized("N18", 30) << sized("N19", 31) << kept.at(1);
    session(2, {"N17", "N18", "N19"});
    session(3, {});
    for (const QString &st : d.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
}

namespace {

// A newsletter to 3,000 readers: one header line of some 80 KB.
QByteArray longAddressList()
{
    QByteArray m = "N1\r\nTo: ";
    for (int n = 1; n <= 3000; ++n)
        m += QByteArray(n > 1 ? ", " : "") + "reader" + QByteArray::number(n) + "@lists.example.org";
    return m + "\r\nSubject: news\r\n\r\nHello\r\n";
}

// A header of 1.2 MB in 15,000 lines, with or without the empty line that ends it.
QByteArray manyLines(const char *first, bool endsHeader)
{
    QByteArray m = QByteArray(first) + "\r\n";
    for (int n = 1; n <= 15000; ++n)
        m += "X-Trace: " + QByteArray::number(100000 + n) + ' ' + QByteArray(64, 't') + "\r\n";
    return m + (endsHeader ? "\r\nHello\r\n" : "");
}

} // namespace

void TestNextStart::noMessageNorLostReplyDecidesForTheOthers_data()
{
    QTest::addColumn<QString>("server");  // "no UIDVALIDITY", "one UID command refused", "headers split", or a deletion
                                          // confirmed by no answer ("... unanswered"), its bounce then maybe "replaced"
    QTest::addColumn<QByteArray>("large"); // arrives after the first session, before a bounce
    QTest::newRow("no UIDVALIDITY, a To: of 3,000") << "no UIDVALIDITY" << longAddressList();
    QTest::newRow("no UIDVALIDITY, a header of 1.2 MB") << "no UIDVALIDITY" << manyLines("N2", true);
    QTest::newRow("no UIDVALIDITY, 1.2 MB without an empty line") << "no UIDVALIDITY" << manyLines("N3", false);
    QTest::newRow("one UID command refused, a To: of 3,000") << "one UID command refused" << longAddressList();
    QTest::newRow("no UIDVALIDITY, each header in two replies") << "headers split" << QByteArray();
    QTest::newRow("no UIDL, deleting, QUIT unanswered after marks") << "no UIDL, QUIT unanswered" << QByteArray();
    // Another message of the bounce's header and size stands in its place: it is not deleted unread.
    // POP3 has read it whole to tell: it is a message of its own, listed, then deleted as any bounce.
    QTest::newRow("no UIDL, QUIT unanswered, a bounce replaced") << "no UIDL, QUIT unanswered, replaced" << QByteArray();
    QTest::newRow("no UIDVALIDITY, EXPUNGE unanswered, a bounce replaced") << "no UIDVALIDITY, EXPUNGE unanswered, replaced"
                                                                          << QByteArray();
    // Each connection flags the bounces left again and never sees them expunged: no progress.
    QTest::newRow("EXPUNGE unanswered every time") << "EXPUNGE unanswered always" << QByteArray();
}

// One message with a large header, or a reply the server splits or never sends, decides for no other
// message: a bounce that arrives after a header of any size is read once, an unchanged mailbox whose
// header replies come in pieces reads nothing, and the bounces marked in a session whose QUIT got no
// answer are deleted by the next one (and only counted there), each only where its whole text is
// the one read.
void TestNextStart::noMessageNorLostReplyDecidesForTheOthers()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, large);
    const bool imap = !server.startsWith("no UIDL");
    const bool deleting = server.contains("unanswered");
    const bool replaced = server.endsWith("replaced");
    Mailbox box(imap);
    box.messages() = sixReports();
    cServerSettings s = scriptedAccount(imap ? QStringLiteral("IMAP") : QStringLiteral("POP3"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 100;
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), box.server.port());
    if (server.endsWith("always"))
        d.reconnectWaitMs = MAIL_Socket::kReconnectWaitMs; // the back-off as the program waits it
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    if (server.startsWith("no UIDVALIDITY") || server == "headers split")
        box.imap->uidValidity.clear();
    if (imap && deleting) {
        box.imap->intercept = [&](int connection, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
            if ((connection == 0 || server.endsWith("always")) && line.endsWith(" EXPUNGE"))
                return Reply::dropAfter(); // flagged, never expunged
            return std::nullopt;
        };
    }
    const QByteArray &other = kOtherB11;
    if (replaced) {
        d.handler.onReconnect = [&](const MailboxPointerState &state) {
            if (box.server.connections() == 1) {
                box.messages()[0] = other;
                if (imap)
                    box.imap->flagged[0] = false;
            }
            d.start(state);
        };
    }
    if (server == "headers split") {
        box.imap->intercept = [&](int, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
            if (!line.endsWith(" (RFC822.SIZE BODY.PEEK[HEADER])"))
                return std::nullopt;
            QByteArray out;
            for (qsizetype i = 1; i <= box.messages().size(); ++i) {
                const QByteArray &m = box.messages().at(i - 1);
                const qsizetype blank = m.indexOf("\r\n\r\n");
                const QByteArray n = QByteArray::number(i);
                out += FakeImap::fetchReply(i, blank < 0 ? m : m.left(blank + 4), "BODY[HEADER]") + "* " + n
                    + " FETCH (FLAGS (\\Seen))\r\n* " + n + " FETCH (RFC822.SIZE " + QByteArray::number(m.size()) + ")\r\n";
            }
            return Reply::send(out + tag + " OK Fetch completed.\r\n");
        };
    }
    int refused = 0;
    if (server == "one UID command refused") {
        box.imap->intercept = [&](int connection, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
            if (connection != 1 || !line.contains("UID") || refused++ > 0)
                return std::nullopt;
            return Reply::send(tag + " NO Try again later\r\n");
        };
    }
    if (!imap) {
        box.pop->uidl = false;
        box.pop->intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
            if (connection == 0 && line == "QUIT")
                return Reply::dropAfter(); // the marks are forgotten: nothing deleted
            return std::nullopt;
        };
    }
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    const bool listedAnew = replaced && !imap;
    QCOMPARE(d.handler.messages.size(), listedAnew ? 7 : 6);
    QVERIFY(!listedAnew || d.handler.messages.last().contains(other));
    if (server.endsWith("always")) {
        // Reconnections that do nothing new wait longer each time, then end with an error.
        QCOMPARE(box.server.connections(), 4);
        const QStringList waits = d.handler.logs.filter("reconnecting in");
        QCOMPARE(waits.size(), 2);
        QVERIFY2(waits.at(0).endsWith(" 500 ms") && waits.at(1).endsWith(" 1000 ms"), qPrintable(waits.join('\n')));
        QVERIFY(d.handler.statuses().last().startsWith("-1:"));
        return;
    }
    if (deleting) {
        // The connections after the first deleted the bounces without listing them again, and only they
        // counted them: without UIDL, each read again whole is committed with QUIT before the next is read.
        const bool left = replaced && imap;
        QCOMPARE(firstLines(box.messages()), left ? QStringList({"B11", "K12", "K14", "K16"}) : QStringList({"K12", "K14", "K16"}));
        QVERIFY(!left || box.messages().first() == other);
        if (!imap) {
            QVERIFY2(d.handler.logs.indexOf(QRegularExpression(".*Messages deleted = 1 of.*"))
                         > d.handler.logs.indexOf("+OK Server has quitted successfully!"),
                     qPrintable(d.handler.logs.join('\n')));
            QCOMPARE(d.handler.logs.filter(QRegularExpression("Messages deleted = 1 of")).size(), 3);
            QCOMPARE(d.handler.logs.filter(QRegularExpression("Messages deleted = [2-9]")).size(), 0);
        }
        return;
    }
    const QList<QByteArray> arrivals{large, server == "headers split" ? QByteArray() : sized("B99", 30)};
    for (const QByteArray &m : arrivals)
        if (!m.isEmpty())
            box.messages() << m;
    const QStringList bounce = server == "headers split" ? QStringList() : QStringList{"B99"};
    for (int session = 1; session <= 2; ++session) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
        const QStringList read = bodiesOf(d.handler.messages);
        if (session == 1) {
            for (const QString &b : bounce)
                QVERIFY2(read.contains(b), qPrintable(d.handler.logs.join('\n')));
            if (bounce.isEmpty())
                QCOMPARE(read, QStringList());
        } else {
            QCOMPARE(read, QStringList());
        }
        QVERIFY2(d.handler.logs.filter("longer than").isEmpty(), qPrintable(d.handler.logs.filter("longer than").join('\n')));
        if (server == "headers split")
            QCOMPARE(d.handler.logs.filter("headers asked for: 6;").size(), 1);
    }
}

// A deletion left that a session cannot do by its name (the server names nothing then) and whose
// message that session never reaches again is not lost: a later session finds it by its header and,
// its text the one read, deletes it without listing it again.
void TestNextStart::deletionLeftThroughADoubtIsDoneLater()
{
    ScriptServer scripted;
    FakePop3 pop(scripted);
    pop.messages = sizedAll({"B1:30", "K2:20", "K3:25"});
    for (int n = 1; n <= pop.messages.size(); ++n)
        pop.uids << QByteArray::number(n);
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), scripted.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    QByteArray cutAt = "DELE 1"; // B1 handed over, its deletion left
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (connection != scripted.connections() - 1 || line != cutAt)
            return std::nullopt;
        d.sessions.last()->cancel();
        d.sessions.last()->close();
        return Reply::silence();
    };
    d.start();
    QTRY_COMPARE_WITH_TIMEOUT(scripted.wire.value(0).value(scripted.wire.value(0).size() - 1), cutAt, 30000);
    QCOMPARE(d.handler.lastState.pendingDeletions.size(), 1);

    // No names nor sizes: the walk reads from message 1, and is cut as it asks for B1 again.
    pop.uidl = false;
    pop.listAll = false;
    cutAt = "RETR 1";
    d.handler.messages.clear();
    d.start(d.handler.lastState);
    QTRY_COMPARE_WITH_TIMEOUT(scripted.wire.value(1).value(scripted.wire.value(1).size() - 1), cutAt, 30000);
    QVERIFY(d.handler.messages.isEmpty());

    pop.uidl = true;
    pop.listAll = true;
    cutAt.clear();
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(bodiesOf(d.handler.messages), (QStringList{"K2", "K3"}));
    QCOMPARE(firstLines(pop.messages), (QStringList{"K2", "K3"}));
    const QList<QByteArray> &wire = scripted.wire.value(2);
    QVERIFY2(wire.indexOf("RETR 1") >= 0 && wire.indexOf("RETR 1") < wire.indexOf("DELE 1"), qPrintable(wire.join('|')));
}

void TestNextStart::refusedDeletionsLeaveTheWalkGoing_data()
{
    QTest::addColumn<bool>("imap");
    QTest::addColumn<bool>("every");      // every deletion refused, else only the first one asked
    QTest::addColumn<QByteArray>("dropAt"); // the first session's connection is dropped once at this command
    for (const bool imap : {false, true}) {
        const char *p = imap ? "IMAP" : "POP3";
        const QByteArray fifth = imap ? "FETCH 5 RFC822" : "RETR 5";
        QTest::addRow("%s, every deletion refused", p) << imap << true << QByteArray();
        // The refusals of the connection before are not asked again by the one that reconnects.
        QTest::addRow("%s, every deletion refused, the connection dropped once", p) << imap << true << fifth;
        QTest::addRow("%s, one deletion refused", p) << imap << false << QByteArray();
    }
}

// A server that refuses to delete a bounce decides nothing for the messages after it: the walk goes
// on, every bounce is listed in one session, the deletion is left to the next session (tried once
// in each), the refusal is said once a session, and only what the server confirmed counts as deleted.
void TestNextStart::refusedDeletionsLeaveTheWalkGoing()
{
    QFETCH(bool, imap);
    QFETCH(bool, every);
    QFETCH(QByteArray, dropAt);
    Mailbox box(imap);
    box.messages() = sizedAll({"B1:30", "K2:30", "B3:30", "B4:30", "K5:30", "B6:30"});
    cServerSettings s = scriptedAccount(imap ? QStringLiteral("IMAP") : QStringLiteral("POP3"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 100;
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), box.server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    int refusals = 0;
    bool dropped = false;
    const auto refuses = [&] { return every || refusals++ == 0; };
    const auto drops = [&](const QByteArray &line) { return !dropAt.isEmpty() && line.endsWith(dropAt) && !std::exchange(dropped, true); };
    if (imap) {
        box.imap->intercept = [&](int, const QByteArray &tag, const QByteArray &line) -> std::optional<Reply> {
            if (drops(line))
                return Reply::dropAfter();
            if (line.contains(" STORE ") && refuses())
                return Reply::send(tag + " NO [NOPERM] Permission denied\r\n");
            return std::nullopt;
        };
    } else {
        box.pop->intercept = [&](int, const QByteArray &line) -> std::optional<Reply> {
            if (drops(line))
                return Reply::dropAfter();
            if (line.startsWith("DELE ") && refuses())
                return Reply::send("-ERR Permission denied\r\n");
            return std::nullopt;
        };
    }
    // The deletions a session asked for, by message (numbers and UIDs stay those of the first session
    // while nothing is removed), over all its connections.
    const auto deletionsAsked = [&](int fromConnection) {
        QStringList out;
        for (int c = fromConnection; c < box.server.connections(); ++c)
            for (const QByteArray &line : box.server.wire.at(c)) {
                const qsizetype at = line.startsWith("DELE ") ? 1 : line.contains(" UID STORE ") ? 3 : line.contains(" STORE ") ? 2 : 0;
                if (at > 0)
                    out << QString::fromLatin1(line.split(' ').value(at));
            }
        return out;
    };
    const auto said = [&](int refused) {
        const QStringList lines = d.handler.logs.filter("refuses to delete");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("refuses to delete %1 messages").arg(refused)), qPrintable(lines.first()));
        for (const QString &st : d.handler.statuses())
            QVERIFY2(!st.startsWith("-1:"), qPrintable(st));
        // The window's status says it as the session ends, not only the log.
        QVERIFY2(d.handler.statuses().last().contains(QStringLiteral("refuses to delete %1 messages").arg(refused)),
                 qPrintable(d.handler.statuses().join('\n')));
    };

    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(box.server.connections(), dropAt.isEmpty() ? 1 : 2);
    QCOMPARE(bodiesOf(d.handler.messages), (QStringList{"B1", "K2", "B3", "B4", "K5", "B6"}));
    QCOMPARE(deletionsAsked(0), (QStringList{"1", "3", "4", "6"}));
    said(every ? 4 : 1);
    QCOMPARE(firstLines(box.messages()), every ? QStringList({"B1", "K2", "B3", "B4", "K5", "B6"}) : QStringList({"B1", "K2", "K5"}));
    if (!imap)
        QCOMPARE(d.handler.logs.filter("Messages deleted = ").last().section(" = ", 1), every ? "0 of 6" : "3 of 6");

    // The next session: the deletions left are asked once each, and only the new bounce is listed.
    box.messages() << sized("B7", 30);
    const int next = box.server.connections();
    d.handler.messages.clear();
    d.handler.logs.clear();
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(bodiesOf(d.handler.messages), QStringList{"B7"});
    if (every) {
        QCOMPARE(deletionsAsked(next), (QStringList{"1", "3", "4", "6", "7"}));
        said(5);
        QCOMPARE(box.messages().size(), 7);
    } else {
        QCOMPARE(firstLines(box.messages()), (QStringList{"K2", "K5"}));
        QCOMPARE(d.handler.logs.filter("refuses to delete").size(), 0);
    }
}

void TestNextStart::refusedDeletionIsTriedOnceASession_data()
{
    QTest::addColumn<QList<QByteArray>>("drops");  // the second session's connections drop, one after another, at these
    QTest::addColumn<bool>("namesRefused");         // its second connection is refused UIDL and LIST
    QTest::addColumn<bool>("proofsOnce");           // each deletion left's header (TOP) is asked once at most
    QTest::addColumn<bool>("noNamesNorHeaders");    // the server refuses UIDL and TOP throughout
    QTest::newRow("the connection dropped after the refusals") << QList<QByteArray>{"RETR 10"} << false << true << false;
    // The doubt reads again from message 1 and holds the deletions left, known by their headers, for
    // later; the connection drops before the walk gets there.
    QTest::newRow("a doubt on the reconnection, which drops too") << QList<QByteArray>{"RETR 10", "RETR 1"} << true << false
                                                                  << false;
    // No header to place the deletions left by: each waits for the walk to read its message whole, on
    // the reconnection too, and one that drops before its walk handled a message hands them on. The
    // messages the connection before read whole are known by those headers: the reconnection goes on
    // at message 8.
    QTest::newRow("no names nor headers, the connection dropped after the refusals")
        << QList<QByteArray>{"RETR 8"} << false << false << true;
    QTest::newRow("no names nor headers, the reconnection dropped before its walk handled a message")
        << QList<QByteArray>{"RETR 8", "RETR 8"} << false << false << true;
}

// A deletion left that the server refuses is tried once a session, its proof too, however many
// connections the session makes and whatever doubt one of them has.
void TestNextStart::refusedDeletionIsTriedOnceASession()
{
    QFETCH(QList<QByteArray>, drops);
    QFETCH(bool, namesRefused);
    QFETCH(bool, proofsOnce);
    QFETCH(bool, noNamesNorHeaders);
    ScriptServer scripted;
    FakePop3 pop(scripted);
    pop.messages = sizedAll({"B1:30", "K2:30", "B3:30", "B4:30", "K5:30", "B6:30", "K7:30"});
    pop.uidl = !noNamesNorHeaders;
    pop.top = !noNamesNorHeaders;
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), scripted.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    int firstOfSession = 0;
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        const int within = connection - firstOfSession;
        if (firstOfSession > 0 && within < drops.size() && line == drops.at(within))
            return Reply::dropAfter();
        if (firstOfSession > 0 && within == 1 && namesRefused && (line == "UIDL" || line == "LIST"))
            return Reply::send("-ERR Not now\r\n");
        if (line.startsWith("DELE "))
            return Reply::send("-ERR Permission denied\r\n");
        return std::nullopt;
    };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.lastState.pendingDeletions.size(), 4);

    pop.messages << sizedAll({"B8:30", "K9:30", "B10:30"});
    firstOfSession = scripted.connections();
    d.handler.messages.clear();
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(scripted.connections() - firstOfSession, drops.size() + 1);
    QCOMPARE(bodiesOf(d.handler.messages).value(d.handler.messages.size() - 1), QStringLiteral("B10"));
    QHash<QByteArray, int> asked;
    QByteArrayList connections;
    for (int c = firstOfSession; c < scripted.connections(); ++c) {
        connections << scripted.wire.at(c).join('|');
        for (const QByteArray &line : scripted.wire.at(c))
            ++asked[line];
    }
    for (const int n : {1, 3, 4, 6, 8}) {
        const QByteArray number = QByteArray::number(n);
        QVERIFY2(asked.value("DELE " + number) == 1, connections.join(" || ").constData());
        if (proofsOnce)
            QVERIFY2(asked.value("TOP " + number + " 0") <= 1, connections.join(" || ").constData());
    }
}

void TestNextStart::costsOfOneSessionAreNotRepeated_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QList<int>>("tops");  // header questions (TOP) of the two sessions after the first
    QTest::addColumn<QList<int>>("retrs"); // messages those sessions read whole (RETR)
    // The names proved by their headers are handed on: the session after asks only the last one.
    QTest::newRow("names given anew, then unchanged") << "names given anew" << QList<int>{10, 1} << QList<int>{0, 0};
    // Without UIDL: the refused header costs its message alone, and the answers after it count.
    QTest::newRow("the third TOP refused once") << "TOP refused once" << QList<int>{10, 10} << QList<int>{1, 0};
    // In a pipeline, the refused one is asked again alone, and the rest one at a time after it.
    QTest::newRow("the third TOP refused once, in a pipeline") << "TOP refused once, pipelined" << QList<int>{18, 10}
                                                               << QList<int>{0, 0};
    // A header ended by a line of a CR alone, which the server's TOP ends there.
    QTest::newRow("a header ended by a lone CR") << "lone CR" << QList<int>{10, 10} << QList<int>{0, 0};
}

// What one session of an unchanged mailbox pays is not paid again by every session after it: names
// given anew and proved, a header question refused once, a header whose end TOP gives otherwise.
void TestNextStart::costsOfOneSessionAreNotRepeated()
{
    QFETCH(QString, server);
    QFETCH(QList<int>, tops);
    QFETCH(QList<int>, retrs);
    ScriptServer scripted;
    FakePop3 pop(scripted);
    for (int n = 1; n <= 10; ++n)
        pop.messages << sized(QByteArray("K" + QByteArray::number(n)).constData(), 30);
    if (server == "lone CR")
        pop.messages[1] = "K2\r\nSubject: x\r\n\r\r\n" + QByteArray(26, 'x') + "\r\n";
    pop.uidl = server == "names given anew";
    pop.pipelining = server.endsWith("pipelined");
    int topsAsked = 0;
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (!line.startsWith("TOP "))
            return std::nullopt;
        if (server.startsWith("TOP refused once") && connection == 1 && ++topsAsked == 3)
            return Reply::send("-ERR Try again later\r\n");
        const QByteArray &m = pop.messages.value(line.split(' ').value(1).toLongLong() - 1);
        if (const qsizetype loneCr = m.indexOf("\r\n\r\r\n"); loneCr >= 0)
            return Reply::send("+OK\r\n" + m.left(loneCr + 5) + ".\r\n");
        return std::nullopt;
    };
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), scripted.port());
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 10);
    if (server == "names given anew")
        pop.rename();
    for (int session = 1; session <= 2; ++session) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.finishes = 0;
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
        QCOMPARE(scripted.connections(), session + 1);
        QCOMPARE(d.handler.messages.size(), 0);
        int top = 0;
        int retr = 0;
        for (const QByteArray &line : scripted.wire.at(session)) {
            top += line.startsWith("TOP ");
            retr += line.startsWith("RETR ");
        }
        QCOMPARE(top, tops.at(session - 1));
        QCOMPARE(retr, retrs.at(session - 1));
        QVERIFY2(d.handler.logs.filter(QRegularExpression("read(, and listed,)? again")).isEmpty(), qPrintable(d.handler.logs.join('\n')));
    }
}

void TestNextStart::lostConnectionReconnects_data()
{
    QTest::addColumn<bool>("imap");
    QTest::addColumn<int>("connection"); // the connection lost, from 0
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("drop"); // the connection closed at the command, else left without an answer
    // A POP3 session quits after two deletions, so that the server commits them, and reconnects.
    QTest::newRow("POP3, a reconnection dropped at PASS") << false << 1 << QByteArray("PASS") << true;
    QTest::newRow("POP3, a reconnection unanswered at PASS") << false << 1 << QByteArray("PASS") << false;
    QTest::newRow("IMAP, dropped at LOGIN") << true << 0 << QByteArray("LOGIN") << true;
    QTest::newRow("IMAP, unanswered at SELECT") << true << 0 << QByteArray("SELECT") << false;
}

// A connection lost before the walk began, the login's included, is made again like any other: the
// session reads every bounce, hands on what the connection before it had done, and says no error.
void TestNextStart::lostConnectionReconnects()
{
    QFETCH(bool, imap);
    QFETCH(int, connection);
    QFETCH(QByteArray, command);
    QFETCH(bool, drop);
    Mailbox box(imap);
    box.messages() = sizedAll({"B1:30", "K2:30", "B3:30", "B4:30", "K5:30", "B6:30"});
    cServerSettings s = scriptedAccount(imap ? QStringLiteral("IMAP") : QStringLiteral("POP3"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 1;
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), box.server.port());
    d.messageTimeoutMs = d.commandTimeoutMs = 1000;
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    const auto lost = [&](int c, const QByteArray &word) -> std::optional<Reply> {
        if (c != connection || word != command)
            return std::nullopt;
        return drop ? Reply::dropAfter() : Reply::silence();
    };
    if (imap)
        box.imap->intercept = [&](int c, const QByteArray &, const QByteArray &line) { return lost(c, line.split(' ').value(1)); };
    else
        box.pop->intercept = [&](int c, const QByteArray &line) { return lost(c, line.split(' ').value(0)); };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(box.server.connections(), imap ? 2 : 3);
    QCOMPARE(bodiesOf(d.handler.messages), (QStringList{"B1", "K2", "B3", "B4", "K5", "B6"}));
    QCOMPARE(firstLines(box.messages()), (QStringList{"K2", "K5"}));
    for (const QString &st : d.handler.statuses())
        QVERIFY2(!st.startsWith("-1:"), qPrintable(d.handler.logs.join('\n')));
}

void TestNextStart::everyConnectionCutAtABudget_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<bool>("pipelining");
    QTest::addColumn<QString>("server");
    QTest::newRow("no UIDL") << false << false << QString();
    QTest::newRow("no UIDL, deleting") << true << false << QString();
    QTest::newRow("no UIDL, pipelining") << false << true << QString();
    // Only the message read whole tells it is one handled before: what a connection so read, and the
    // headers handed on that it had not reached, serve the next.
    QTest::newRow("no UIDL, TOP gives a line RETR lacks") << false << false << "TOP gives a line RETR lacks";
    QTest::newRow("no UIDL, TOP gives a line RETR lacks, deleting") << true << false << "TOP gives a line RETR lacks";
    // Nothing places a session's start, so each reads from message 1, as it says; its connections go on
    // from the number the one before reached, as the listing is the same.
    QTest::newRow("no UIDL, LIST leaves a message out") << false << false << "LIST leaves a message out";
    // LIST refused too, so that nothing but STAT's count and bytes places the start.
    QTest::newRow("no UIDL nor LIST") << false << false << "LIST refused";
    QTest::newRow("no UIDL nor LIST, deleting") << true << false << "LIST refused";
    // Every message named alike: no name tells two apart, so what a connection marked and could not
    // commit is known by its header, read again and committed one a connection, rather than each
    // connection reading again from the first of them, for ever.
    QTest::newRow("UIDL naming every message alike, deleting") << true << false << "UIDL alike";
    // A bounce arrives before each reconnection: what the connections before proved of the messages
    // below it stays proved, and the session reads on rather than asking every header again.
    QTest::newRow("no UIDL, mail arriving before each reconnection") << false << false << "mail arrives";
}

// A proxy closes every connection once it has passed some bytes: more than a header and a message,
// fewer than the headers of the mailbox. Each connection goes on where the one before stopped, as the
// listing is unchanged, so that the session reads every new bounce and, deleting, commits their
// deletions.
void TestNextStart::everyConnectionCutAtABudget()
{
    QFETCH(bool, deleting);
    QFETCH(bool, pipelining);
    QFETCH(QString, server);
    ScriptServer scripted;
    FakePop3 pop(scripted);
    const bool listed = server != "LIST refused";
    const bool alike = server == "UIDL alike";
    pop.uidl = alike;
    pop.listAll = listed;
    pop.pipelining = pipelining;
    pop.topExtraLine = server == "TOP gives a line RETR lacks";
    const bool partial = server == "LIST leaves a message out";
    if (partial)
        pop.intercept = [&pop](int, const QByteArray &line) -> std::optional<Reply> {
            if (line != "LIST")
                return std::nullopt;
            QByteArray listing = "+OK\r\n";
            for (qsizetype n = 1; n <= pop.messages.size(); ++n)
                if (n != 3)
                    listing += QByteArray::number(n) + ' ' + QByteArray::number(pop.messages[n - 1].size()) + "\r\n";
            return Reply::send(listing + ".\r\n");
        };
    for (int n = 1; n <= 40; ++n)
        pop.messages << sized(QByteArray("K" + QByteArray::number(n)).constData(), 60);
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), scripted.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    const auto nameAlike = [&pop, alike] {
        if (alike)
            pop.uids = QList<QByteArray>(pop.messages.size(), "0000000A");
    };
    nameAlike();
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 40);
    QStringList arrived{"B41", "B42", "B43"};
    for (const QString &b : std::as_const(arrived))
        pop.messages << sized(b.toLatin1().constData(), 60);
    nameAlike();
    if (server == "mail arrives") {
        const auto reconnect = d.handler.onReconnect;
        d.handler.onReconnect = [&, reconnect](const MailboxPointerState &state) {
            if (arrived.size() < 12) {
                arrived << QStringLiteral("B%1").arg(41 + arrived.size());
                pop.messages << sized(arrived.last().toLatin1().constData(), 60);
            }
            reconnect(state);
        };
    }
    scripted.byteBudget = alike ? 1700 : 1000; // the headers alone take about 3,000, the names 700
    for (int session = 1; session <= 2; ++session) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.events.clear();
        d.handler.finishes = 0;
        const int first = scripted.connections();
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
        const QStringList fresh = session == 1 ? arrived : QStringList();
        if (alike) {
            // (Named alike, the kept messages are read again once, as said: none of them can be told apart.)
            QCOMPARE(bodiesOf(d.handler.messages).filter(QRegularExpression(QStringLiteral("^B"))), fresh);
        } else if (partial) {
            QCOMPARE(bodiesOf(d.handler.messages), named("K", 1, 40) + (QStringList{"B41", "B42", "B43"}));
        } else {
            // (Nothing places a session's start where LIST is refused: each reads from message 1, as said.)
            const QStringList bounces = bodiesOf(d.handler.messages).filter(QRegularExpression(QStringLiteral("^B")));
            QCOMPARE(bounces, session == 1 || (!listed && !deleting) ? arrived : QStringList());
            if (listed)
                QCOMPARE(bodiesOf(d.handler.messages), fresh);
        }
        QVERIFY(scripted.connections() - first > (alike && session == 2 ? 0 : 1)); // (named alike, nothing is new)
        for (const QString &st : d.handler.statuses())
            QVERIFY2(!st.startsWith("-1:"), qPrintable(d.handler.logs.join('\n')));
        if (deleting)
            QCOMPARE(firstLines(pop.messages), named("K", 1, 40));
    }
}

void TestNextStart::imapConnectionCutAtABudget_data()
{
    QTest::addColumn<bool>("uidValidity"); // SELECT gives one (and UID commands are refused), or none
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<bool>("closeCut"); // the first CLOSE is not answered, the connection closed
    QTest::addColumn<int>("bounceBytes"); // each bounce's body, below a header of a line
    QTest::newRow("UID commands refused") << true << false << false << 60;
    QTest::newRow("UID commands refused, deleting") << true << true << false << 60;
    QTest::newRow("no UIDVALIDITY, deleting, CLOSE cut") << false << true << true << 60;
    // Bounces so large that a connection reads one whole beside the listing, no more: the deletions a
    // connection leaves together exceed what the next can read again, so each proved again is
    // expunged before the next is read.
    QTest::newRow("UID commands refused, deleting, deletions left past the budget") << true << true << false << 600;
}

// The same for IMAP without UIDs to trust: a reconnection asks the sizes, and, given those the
// connection before found (less what its EXPUNGE removed), only the headers it was not handed.
void TestNextStart::imapConnectionCutAtABudget()
{
    QFETCH(bool, uidValidity);
    QFETCH(bool, deleting);
    QFETCH(bool, closeCut);
    QFETCH(int, bounceBytes);
    ScriptServer server;
    FakeImap imap(server);
    if (uidValidity)
        imap.uidCommands = false;
    else
        imap.uidValidity.clear();
    for (int n = 1; n <= 40; ++n)
        imap.messages << sized(QByteArray("K" + QByteArray::number(n)).constData(), 60);
    cServerSettings s = scriptedAccount(QStringLiteral("IMAP"));
    s.IMAP_Mailbox = QStringLiteral("INBOX");
    s.MessagesPerSession = 100;
    s.DeleteBounces = deleting;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), server.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 40);
    for (const char *b : {"B41", "B42", "B43"})
        imap.messages << (bounceBytes == 60 ? sized(b, 60) : QByteArray(b) + "\r\n\r\n" + QByteArray(bounceBytes, 'x') + "\r\n");
    server.byteBudget = 2500; // the headers alone take about 4,900, the sizes 1,300
    int closedAt = -1; // the connection whose CLOSE was cut
    if (closeCut)
        imap.intercept = [&closedAt](int connection, const QByteArray &, const QByteArray &line) -> std::optional<Reply> {
            if (!line.endsWith(" CLOSE") || closedAt >= 0)
                return std::nullopt;
            closedAt = connection;
            return Reply::dropAfter();
        };
    for (int session = 1; session <= 2; ++session) {
        d.handler.messages.clear();
        d.handler.logs.clear();
        d.handler.events.clear();
        d.handler.finishes = 0;
        const int first = server.connections();
        d.start(d.handler.lastState);
        QTRY_VERIFY_WITH_TIMEOUT(d.done(), 60000);
        QCOMPARE(bodiesOf(d.handler.messages), session == 1 ? (QStringList{"B41", "B42", "B43"}) : QStringList());
        QVERIFY(server.connections() - first > 1);
        for (const QString &st : d.handler.statuses())
            QVERIFY2(!st.startsWith("-1:"), qPrintable(d.handler.logs.join('\n')));
        if (deleting)
            QCOMPARE(firstLines(imap.messages), named("K", 1, 40));
    }
    if (!closeCut)
        return;
    // The connection after the one whose EXPUNGE removed the bounces finds the listing it left.
    QVERIFY(closedAt > 0 && closedAt + 1 < server.connections());
    for (const QByteArray &line : server.wire.at(closedAt + 1))
        QVERIFY2(!line.contains("[HEADER]"), line.constData());
}

// A server without names whose proxy adds a line to every header it serves: the message handled
// before is not known by its header and is read again, which the log says, TOP given or not.
void TestNextStart::changedHeaderReadAgainIsSaid_data()
{
    QTest::addColumn<bool>("top");
    QTest::newRow("TOP given") << true;
    QTest::newRow("no TOP") << false;
}

void TestNextStart::changedHeaderReadAgainIsSaid()
{
    QFETCH(bool, top);
    ScriptServer scripted;
    FakePop3 pop(scripted);
    pop.uidl = false;
    pop.top = top;
    pop.messages = sizedAll({"K1:30"});
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = false;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), scripted.port());
    d.handler.isBounce = [](const QByteArray &) { return false; };
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 1);

    pop.messages[0] += "X-Scanned-By: scanner 1\r\n";
    d.handler.messages.clear();
    d.handler.logs.clear();
    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QCOMPARE(d.handler.messages.size(), 1);
    QVERIFY(d.handler.messages.first().contains("K1\r\n"));
    bool said = false;
    for (const QString &line : std::as_const(d.handler.logs))
        said = said || (line.contains(QLatin1String("~ Status:")) && line.contains(QLatin1String("again")));
    QVERIFY2(said, qPrintable(d.handler.logs.join('\n')));
}

// A UIDL listing whose first line, past STAT's count, bears the name of a deletion left: that line
// names no message, and the deletion is done where the name stands within the count.
void TestNextStart::lineOutsideTheCountFindsNoDeletion()
{
    ScriptServer scripted;
    FakePop3 pop(scripted);
    pop.messages = sizedAll({"B1:30", "K2:20"});
    pop.uids = {"1", "2"};
    cServerSettings s = scriptedAccount(QStringLiteral("POP3"));
    s.MessagesPerSession = 100;
    s.DeleteBounces = true;
    SessionDriver d(s, QStringLiteral("127.0.0.1"), scripted.port());
    d.handler.isBounce = [](const QByteArray &m) { return m.contains("\r\nB"); };
    pop.intercept = [&](int connection, const QByteArray &line) -> std::optional<Reply> {
        if (connection == 0 && line == "RETR 2") {
            d.sessions.first()->cancel();
            d.sessions.first()->close();
            return Reply::silence();
        }
        if (connection == 1 && line == "UIDL")
            return Reply::send("+OK\r\n3 1\r\n1 1\r\n2 2\r\n.\r\n");
        return std::nullopt;
    };
    d.start();
    QTRY_COMPARE_WITH_TIMEOUT(scripted.wire.value(0).value(scripted.wire.value(0).size() - 1), QByteArray("RETR 2"), 30000);
    QCOMPARE(d.handler.lastState.pendingDeletions.size(), 1);

    d.handler.finishes = 0;
    d.start(d.handler.lastState);
    QTRY_VERIFY_WITH_TIMEOUT(d.done(), 30000);
    QVERIFY2(scripted.wire.value(1).contains("DELE 1"), qPrintable(d.handler.logs.join('\n')));
    QCOMPARE(firstLines(pop.messages), QStringList{"K2"});
}

QTEST_GUILESS_MAIN(TestNextStart)
#include "tst_mailbox_nextstart.moc"
