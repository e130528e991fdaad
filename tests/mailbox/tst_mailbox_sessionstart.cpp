// Where a session starts, against the names and sizes a listing gives, without a server: a name is the
// same message only with its size, a doubt is said once, and a session that could not compare hands
// the names it was given on.
#include "mailbox/SessionStart.h"

#include <QTest>

namespace {

class RecordingSink : public SessionStart::Sink
{
public:
    explicit RecordingSink(qint64 start) : start(start) {}
    void startLog(const QString &text) override { logs << text; }
    void startPointerLog(const QString &) override {}
    qint64 startNow() const override { return start; }
    void moveStart(qint64 to) override { start = to; }

    qint64 start;
    QStringList logs;
};

// "name:size" entries.
void splitNames(const QStringList &entries, QList<QByteArray> *names, QList<qint64> *sizes)
{
    for (const QString &e : entries) {
        *names << e.section(':', 0, 0).toLatin1();
        *sizes << e.section(':', 1).toLongLong();
    }
}

} // namespace

class TestSessionStart : public QObject
{
    Q_OBJECT

private slots:
    void pop3Start_data();
    void pop3Start();
    void handsOnGivenNamesWhenRefused();
    void provedByHeader_data();
    void provedByHeader();
    void headerDigest_data();
    void headerDigest();
    void imapRefusalReadsFromOne_data();
    void imapRefusalReadsFromOne();
    void imapNewUidValidityReadsFromOne();
    void imapListingLeavingOutReadsFromOne_data();
    void imapListingLeavingOutReadsFromOne();
};

void TestSessionStart::pop3Start_data()
{
    QTest::addColumn<QStringList>("handed"); // the names handed on, with their sizes
    QTest::addColumn<int>("handledCount");
    QTest::addColumn<bool>("inDoubt");
    QTest::addColumn<int>("start");         // the given start
    QTest::addColumn<QStringList>("pending"); // deletions left: "number:name:size"
    QTest::addColumn<QStringList>("listed");  // the listing; an empty name is a line left out
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<QList<qint64>>("deletionsDone"); // the deletions left that may be done, by present number
    QTest::addColumn<QString>("said");                // the one line of doubt; none when empty

    const QStringList abc{"a:10", "b:20", "c:30"};
    QTest::newRow("unchanged, new mail") << abc << 3 << false << 4 << QStringList() << QStringList{"a:10", "b:20", "c:30", "d:40"}
                                         << 4 << QList<qint64>() << QString();
    QTest::newRow("kept ones removed") << abc << 3 << false << 4 << QStringList() << QStringList{"c:30", "d:40"} << 2
                                       << QList<qint64>() << QString();
    // A rebuilt index that numbers from 1 again: the old names land on other messages.
    QTest::newRow("names given anew") << QStringList{"1:10", "2:20", "3:30"} << 3 << false << 4 << QStringList{"2:2:20", "3:3:30"}
                                      << QStringList{"1:11", "2:22", "3:33"} << 1 << QList<qint64>() << "names given anew";
    // One handled name of another size is enough: no name of that listing proves anything.
    QTest::newRow("one name given anew at the end") << abc << 3 << false << 4 << QStringList()
                                                    << QStringList{"b:20", "c:30", "d:40", "a:50"} << 1 << QList<qint64>()
                                                    << "names given anew";
    QTest::newRow("a deletion left where its message is") << abc << 3 << false << 4 << QStringList{"2:b:20"}
                                                           << QStringList{"a:10", "b:20", "c:30"} << 4 << QList<qint64>{2}
                                                           << QString();
    // Another client removed the message of one deletion left, and the other's message took its number.
    QTest::newRow("two deletions left at one number, one gone") << abc << 3 << false << 4 << QStringList{"2:x:15", "2:b:20"}
                                                               << QStringList{"a:10", "b:20", "c:30"} << 4 << QList<qint64>{2}
                                                               << QString();
    QTest::newRow("a deletion left under a name of another size") << abc << 3 << false << 4 << QStringList{"2:b:20"}
                                                                  << QStringList{"a:10", "b:99", "c:30"} << 1
                                                                  << QList<qint64>() << "names given anew";
    QTest::newRow("no names handed on, start past 1") << QStringList() << 0 << false << 3 << QStringList{"1:a:10"}
                                                      << QStringList{"a:10", "b:20", "c:30"} << 1 << QList<qint64>()
                                                      << "No names of the messages handled before";
    QTest::newRow("names carried over a session in doubt") << QStringList{"a:10", "b:20"} << 2 << true << 6 << QStringList()
                                                           << QStringList{"a:10", "b:20", "x:30", "y:40"} << 3
                                                           << QList<qint64>() << "could not name its messages";
    QTest::newRow("a listing that leaves a message out") << abc << 3 << false << 4 << QStringList{"2:b:20"}
                                                         << QStringList{"a:10", ":20", "c:30", "d:40"} << 1
                                                         << QList<qint64>() << "leaves messages out of its listing (UIDL)";
    QTest::newRow("messages reordered") << abc << 3 << false << 4 << QStringList() << QStringList{"b:20", "a:10", "c:30"} << 2
                                        << QList<qint64>() << "renamed";
    // Past the last one known the walk reads anyway; what may have been read before is said.
    QTest::newRow("a handled message moved past the last one known") << abc << 3 << false << 4 << QStringList()
                                                                     << QStringList{"a:10", "c:30", "b:20", "d:40"} << 3
                                                                     << QList<qint64>() << "renamed or reordered";
    QTest::newRow("a handled name given to two messages past the last one known")
        << abc << 3 << false << 4 << QStringList() << QStringList{"a:10", "b:20", "c:99", "c:30"} << 3 << QList<qint64>()
        << "cannot be told apart";
    QTest::newRow("the last one handled renamed") << QStringList{"1:10", "2:20", "9:90"} << 3 << false << 4 << QStringList()
                                                  << QStringList{"1:10", "2:20", "3:90", "4:40"} << 3 << QList<qint64>()
                                                  << "renamed or reordered";
    // One removed before the last one known is no doubt, whatever the size of what came.
    QTest::newRow("a kept one removed, a new one of its size") << abc << 3 << false << 4 << QStringList()
                                                               << QStringList{"b:20", "c:30", "d:10"} << 3 << QList<qint64>()
                                                               << QString();
}

// The comparison goes a few entries a pass here, as it goes a slice a pass over a large listing.
void TestSessionStart::pop3Start()
{
    QFETCH(QStringList, handed);
    QFETCH(int, handledCount);
    QFETCH(bool, inDoubt);
    QFETCH(int, start);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, listed);
    QFETCH(int, expectedStart);
    QFETCH(QList<qint64>, deletionsDone);
    QFETCH(QString, said);
    MailboxPointerState given;
    splitNames(handed, &given.handled, &given.handledSizes);
    given.handledCount = handledCount;
    given.handledInDoubt = inDoubt;
    for (const QString &p : std::as_const(pending))
        given.pendingDeletions << PendingDeletion{p.section(':', 0, 0).toLongLong(), p.section(':', 1, 1).toLatin1(), {},
                                                  p.section(':', 2).toLongLong()};
    RecordingSink sink(start);
    SessionStart rule(sink, given, false, true);
    rule.restore(start);
    rule.beginListing(listed.size());
    QList<QByteArray> names;
    QList<qint64> sizes;
    splitNames(listed, &names, &sizes);
    for (qsizetype n = 1; n <= names.size(); ++n)
        rule.nameListed(n, names[n - 1]);
    for (qsizetype n = 1; n <= sizes.size(); ++n)
        rule.sizeListed(n, sizes[n - 1]);
    int passes = 1;
    while (!rule.compareListing(2))
        QVERIFY(++passes < 100);
    rule.applyLostBeforeStart();
    QCOMPARE(sink.start, expectedStart);
    QList<qint64> done;
    for (const PendingDeletion &p : std::as_const(rule.pending()))
        done << p.number;
    QCOMPARE(done, deletionsDone);
    // Said once, and true: where reading again begins is where the walk starts.
    const QStringList doubts = sink.logs.filter("may be read again");
    QCOMPARE(sink.logs.filter(said.isEmpty() ? QStringLiteral("may be read again") : said).size(), said.isEmpty() ? 0 : 1);
    QVERIFY2(doubts.size() <= 1, qPrintable(sink.logs.join('\n')));
    if (!doubts.isEmpty())
        QVERIFY2(doubts.first().endsWith(QStringLiteral("from message %1 on").arg(expectedStart)), qPrintable(doubts.first()));
    // A message is never named for a deletion, nor handed on, under a name of another size.
    MailboxPointerState next;
    next.pointer = names.size() + 1;
    rule.handOn(next, SessionStart::Progress{true, sink.start, false, nullptr});
    if (said.contains("leaves messages out")) { // compared by sizes alone: those are handed on
        QVERIFY(next.handled.isEmpty());
        QCOMPARE(next.handledSizes, sizes);
        QVERIFY(!next.handledInDoubt);
    } else {
        QCOMPARE(next.handled, names);
        QCOMPARE(next.handledSizes, sizes);
        QCOMPARE(next.handledCount, names.size());
        QVERIFY(!next.handledInDoubt);
    }
}

// A session whose server refuses to name its messages, after one that named them, reads from 1 and
// hands on the names it was given, marked in doubt; one that read nothing new hands them on as given.
void TestSessionStart::handsOnGivenNamesWhenRefused()
{
    MailboxPointerState given;
    given.pointer = 4;
    given.handled = {"a", "b", "c"};
    given.handledSizes = {10, 20, 30};
    given.handledCount = 3;
    given.pendingDeletions = {{2, "b", {}, 20}};
    RecordingSink sink(4);
    SessionStart rule(sink, given, false, true);
    rule.restore(4);
    rule.beginListing(5);
    rule.namesRefused(QStringLiteral("does not name its messages (UIDL)"));
    QCOMPARE(sink.start, 1);
    QVERIFY(rule.pending().isEmpty());
    QCOMPARE(sink.logs.size(), 1); // one line, in one wording
    QVERIFY2(sink.logs.first().contains("1 deletions left are not done: messages may be read again from message 1 on"),
             qPrintable(sink.logs.first()));
    MailboxPointerState next;
    next.pointer = 6;
    rule.handOn(next, SessionStart::Progress{true, 1, true, nullptr});
    QCOMPARE(next.handled, given.handled);
    QCOMPARE(next.handledSizes, given.handledSizes);
    QCOMPARE(next.handledCount, 3);
    QVERIFY(next.handledInDoubt);
    next = MailboxPointerState();
    rule.handOn(next, SessionStart::Progress{true, 1, true, nullptr});
    QVERIFY(!next.handledInDoubt);
}

void TestSessionStart::provedByHeader_data()
{
    QTest::addColumn<bool>("uidlRefused"); // the listing gives sizes alone
    QTest::addColumn<bool>("namesHanded"); // else sizes and headers alone were handed on, and no deletion left
    QTest::addColumn<QStringList>("listed");  // "name:size" (sizes alone: the names are not told)
    QTest::addColumn<QStringList>("answers"); // to each question asked: "same", "other", "refused", or the header of "a".."d"
    QTest::addColumn<QStringList>("asked");   // the questions, in order: "TOP n" or "RETR n"
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<QList<qint64>>("deletionsDone");
    QTest::addColumn<QString>("said");
    // a b c handled and read, d new; b's deletion left.
    const QStringList abcd{"a:10", "b:20", "c:30", "d:40"};
    const QStringList top32{"TOP 3", "TOP 2"};
    const QStringList bySelf{"TOP 3", "RETR 3", "RETR 2"};
    const QString anew = "is not that of the message handled before in its place, so no name and size of the listing proves a message"
                         " (names given anew)";
    QTest::newRow("headers as handed on") << false << true << abcd << QStringList{"same", "same"} << top32 << 4 << QList<qint64>{2}
                                          << QString();
    // No name proves a message then: each of a handled size is known by its header, as without names.
    QTest::newRow("the header the start follows is another's")
        << false << true << abcd << QStringList{"other", "other", "same", "same", "other", "d"}
        << QStringList{"TOP 3", "RETR 3", "TOP 1", "TOP 2", "TOP 3", "TOP 4"} << 3 << QList<qint64>{2} << anew;
    // TOP may give a line RETR lacks: the message itself is the proof, for the rest of the session.
    QTest::newRow("TOP gives another header, the message the one read")
        << false << true << abcd << QStringList{"other", "same", "same"} << bySelf << 4 << QList<qint64>{2}
        << "The header of message 3 (TOP) is not the one read: the messages handled before are proved by the message itself (RETR)";
    QTest::newRow("the deletion left's header is another's")
        << false << true << abcd << QStringList{"same", "other", "other", "same", "other", "same", "d"}
        << QStringList{"TOP 3", "TOP 2", "RETR 2", "TOP 1", "TOP 2", "TOP 3", "TOP 4"} << 2 << QList<qint64>()
        << "Deletions left for messages no longer in the mailbox are dropped: 1";
    QTest::newRow("TOP refused: the message itself proves") << false << true << abcd << QStringList{"refused", "same", "same"}
                                                            << bySelf << 4 << QList<qint64>{2}
                                                            << "does not give the header of message 3 (TOP)";
    // A new message under the name and size of the one the start follows, on a server without TOP.
    QTest::newRow("TOP refused, another message under the name and size")
        << false << true << abcd << QStringList{"refused", "other"} << QStringList{"TOP 3", "RETR 3"} << 1 << QList<qint64>() << anew;
    QTest::newRow("TOP and RETR refused") << false << true << abcd << QStringList{"refused", "refused"} << QStringList{"TOP 3", "RETR 3"}
                                          << 1 << QList<qint64>() << "does not give message 3 (RETR) to prove it by its header";
    // The last one handled is gone: the one before it, known with its header, proves the start.
    QTest::newRow("the last one handled removed") << false << true << QStringList{"a:10", "b:20", "d:40"} << QStringList{"same"}
                                                  << QStringList{"TOP 2"} << 3 << QList<qint64>{2} << QString();
    // A server that marks what it served lists it with another size: its header says whether it is
    // that message.
    QTest::newRow("a handled one of another size, its header the one read")
        << false << true << QStringList{"a:12", "b:20", "c:30", "d:40"} << QStringList{"same", "same", "same"}
        << QStringList{"TOP 3", "TOP 1", "TOP 2"} << 4 << QList<qint64>{2} << QString();
    QTest::newRow("a handled one of another size, another header")
        << false << true << QStringList{"a:12", "b:20", "c:30", "d:40"} << QStringList{"same", "other", "other", "other", "same", "same", "d"}
        << QStringList{"TOP 3", "TOP 1", "RETR 1", "TOP 1", "TOP 2", "TOP 3", "TOP 4"} << 1 << QList<qint64>{2} << anew;
    // Without names each message that could be one handled before (its size, or a little larger) is
    // asked for its header, and is passed over only where that header was handed on; the start is the
    // first message not known so; a deletion left is done where a message known by its header is it.
    const QStringList tops4{"TOP 1", "TOP 2", "TOP 3", "TOP 4"};
    const QString known = "of the 4 messages listed, 3 are known by their headers as handled before";
    QTest::newRow("sizes alone, unchanged but one new") << true << true << abcd << QStringList{"same", "same", "same", "same"} << tops4
                                                        << 4 << QList<qint64>{2} << known;
    QTest::newRow("sizes alone, another size, its header the one read")
        << true << true << QStringList{"a:10", "b:25", "c:30", "d:40"} << QStringList{"same", "same", "same", "same"} << tops4 << 4
        << QList<qint64>{2} << known;
    QTest::newRow("sizes alone, another size and another header")
        << true << true << QStringList{"a:10", "b:25", "c:30", "d:40"} << QStringList{"same", "other", "same", "same"} << tops4 << 2
        << QList<qint64>() << "Deletions left for messages no longer in the mailbox are dropped: 1";
    QTest::newRow("sizes alone, other headers") << true << true << abcd << QStringList{"other", "other", "other", "other"} << tops4
                                                << 1 << QList<qint64>() << "0 are known by their headers";
    // One header refused: that message is read, and looked up by the header it brings; the others
    // are still asked. Two in a row: no header is given, and each message is read so.
    QTest::newRow("sizes alone, one TOP refused") << true << true << abcd << QStringList{"same", "refused", "same", "same"} << tops4
                                                  << 2 << QList<qint64>() << "does not give the header of message 2 (TOP): it is read whole";
    QTest::newRow("sizes alone, TOP refused") << true << true << abcd << QStringList{"refused", "refused"}
                                              << QStringList{"TOP 1", "TOP 2"} << 1 << QList<qint64>()
                                              << "does not give the header of message 1 (TOP)";
    QTest::newRow("sizes alone, the last one handled removed")
        << true << false << QStringList{"a:10", "b:20"} << QStringList{"same", "same"} << QStringList{"TOP 1", "TOP 2"} << 3
        << QList<qint64>() << "of the 2 messages listed, 2 are known";
    QTest::newRow("sizes alone, two removed before the last one, one new")
        << true << false << QStringList{"c:30", "d:40"} << QStringList{"c", "d"} << QStringList{"TOP 1", "TOP 2"} << 2 << QList<qint64>()
        << "of the 2 messages listed, 1 are known";
    QTest::newRow("sizes alone, none of them left")
        << true << false << QStringList{"d:40", "e:50"} << QStringList{"d", "d"} << QStringList{"TOP 1", "TOP 2"} << 1 << QList<qint64>()
        << "of the 2 messages listed, 0 are known";
    QTest::newRow("sizes alone, a deletion left found where it stands now")
        << true << true << QStringList{"b:20", "c:30", "d:40"} << QStringList{"b", "c", "d"} << QStringList{"TOP 1", "TOP 2", "TOP 3"}
        << 3 << QList<qint64>{1} << "of the 3 messages listed, 2 are known";
    // A session that could not name its messages handed on its sizes alone: a named listing is
    // known by its headers too, not read again whole.
    QTest::newRow("named now, sizes alone handed on") << false << false << abcd << QStringList{"same", "same", "same", "same"} << tops4
                                                      << 4 << QList<qint64>() << "3 are known";
    QTest::newRow("named now, sizes alone handed on, another header")
        << false << false << abcd << QStringList{"other", "other", "other", "other"} << tops4 << 1 << QList<qint64>() << "0 are known";
    QTest::newRow("named now, sizes alone handed on, the last one handled removed")
        << false << false << QStringList{"a:10", "b:20", "d:40", "e:50"} << QStringList{"a", "b", "d", "d"} << tops4 << 3
        << QList<qint64>() << "2 are known";
}

// A name with its size is a hint: the message the start follows, each handled message listed with
// another size and each deletion left are proved by their header before either is taken, one question
// each, asked of TOP and of the message itself where TOP proves nothing. Without names, the sizes in
// their places and the same headers prove the start.
void TestSessionStart::provedByHeader()
{
    QFETCH(bool, uidlRefused);
    QFETCH(bool, namesHanded);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(int, expectedStart);
    QFETCH(QList<qint64>, deletionsDone);
    QFETCH(QString, said);
    const QHash<QByteArray, quint64> digestOf{{"a", 0xa1}, {"b", 0xb2}, {"c", 0xc3}, {"d", 0xd4}};
    MailboxPointerState given;
    QList<QByteArray> handedNames;
    splitNames({"a:10", "b:20", "c:30"}, &handedNames, &given.handledSizes);
    given.handledDigests = {0xa1, 0xb2, 0xc3};
    given.handledCount = 3;
    if (namesHanded) {
        given.handled = handedNames;
        given.pendingDeletions = {PendingDeletion{2, "b", {}, 20, 0xb2}};
    }
    RecordingSink sink(4);
    SessionStart rule(sink, given, false, true);
    rule.restore(4);
    rule.beginListing(listed.size());
    QList<QByteArray> names;
    QList<qint64> sizes;
    splitNames(listed, &names, &sizes);
    if (uidlRefused) {
        QVERIFY(rule.comparesSizes());
        rule.sizesOnly();
    } else {
        for (qsizetype n = 1; n <= names.size(); ++n)
            rule.nameListed(n, names[n - 1]);
    }
    for (qsizetype n = 1; n <= sizes.size(); ++n)
        rule.sizeListed(n, sizes[n - 1]);
    int passes = 1;
    QStringList askedFor;
    // As the conversation drives it: where the names prove nothing, the listing is compared again.
    do {
        while (!rule.compareListing(2))
            QVERIFY(++passes < 100);
        while (const qint64 n = rule.toProve()) {
            const QString question = (rule.provesByMessage() ? "RETR " : "TOP ") + QString::number(n);
            QVERIFY2(askedFor.size() < answers.size(), qPrintable(askedFor.join(", ") + ", " + question));
            const QString answer = answers[askedFor.size()];
            askedFor << question;
            if (answer == "refused")
                rule.headerRefused();
            else
                rule.headerGiven(answer == "same" ? digestOf.value(handedNames.value(n - 1)) : digestOf.value(answer.toLatin1(), 0x99));
        }
    } while (rule.comparesAgain());
    rule.applyLostBeforeStart();
    QCOMPARE(askedFor, asked);
    QCOMPARE(sink.start, expectedStart);
    QList<qint64> done;
    for (const PendingDeletion &p : std::as_const(rule.pending()))
        done << p.number;
    QCOMPARE(done, deletionsDone);
    // Proved, or known by their headers, nothing handled is read again.
    QVERIFY2(sink.logs.filter("may be read again").isEmpty(), qPrintable(sink.logs.join('\n')));
    if (!said.isEmpty())
        QVERIFY2(sink.logs.filter(said).size() == 1, qPrintable(sink.logs.join('\n')));
    // What the next session compares with: this listing's sizes, and its names (sizes alone: the names
    // proved in their places).
    MailboxPointerState next;
    next.pointer = listed.size() + 1;
    rule.handOn(next, SessionStart::Progress{true, sink.start, false, nullptr});
    QCOMPARE(next.handledSizes, sizes);
    QCOMPARE(next.handledCount, listed.size());
    QCOMPARE(next.handled, !uidlRefused ? names : QList<QByteArray>());
}

void TestSessionStart::headerDigest_data()
{
    QTest::addColumn<QByteArray>("retr"); // the lines of a RETR answer, dot-stuffed, each with its line end
    QTest::addColumn<QByteArray>("top");  // the lines of a TOP n 0 answer
    QTest::addColumn<bool>("same");
    const QByteArray head = "From: <a@example.org>\r\nSubject: x\r\n";
    QTest::newRow("the body does not count") << head + "\r\nbody\r\n" << head + "\r\n" << true;
    QTest::newRow("LF line ends alike") << head + "\r\nbody\r\n" << QByteArray(head).replace("\r\n", "\n") + "\n" << true;
    QTest::newRow("no empty line: the whole is the header") << head << head << true;
    // CR CR LF ends a line as CR LF does: a line of a CR alone ends the header, cut there by TOP or not.
    QTest::newRow("a lone CR ends the header") << head + "\r\r\nbody\r\n" << head + "\r\r\n" << true;
    QTest::newRow("a lone CR, TOP ends it with CR LF") << head + "\r\r\nbody\r\n" << head + "\r\n" << true;
    // Read as two line ends, the first CR CR LF would end the header after its first line.
    QTest::newRow("CR CR LF lines, the second differs") << QByteArray("From: <a@example.org>\r\r\nSubject: x\r\r\n\r\r\nbody\r\n")
                                                       << QByteArray("From: <a@example.org>\r\r\nSubject: y\r\r\n\r\r\n") << false;
    QTest::newRow("one header field another") << head + "X-Id: 1\r\n\r\nbody\r\n" << head + "X-Id: 2\r\n\r\n" << false;
    // What a server writes to mark what it served is not the message.
    QTest::newRow("the server's marks left out")
        << "Status: RO\r\n" + head + "X-Status: A\r\nx-uid: 7\r\nX-Keywords: $a\r\n $b\r\nContent-Length: 4\r\n\r\nbody\r\n"
        << head + "\r\n" << true;
    QTest::newRow("a field that only begins like a mark counts") << head + "Status-Note: x\r\n\r\n" << head + "\r\n" << false;
    QTest::newRow("the line after a mark's continuation counts") << head + "X-UID: 7\r\n  8\r\nX-Id: 1\r\n\r\n" << head + "\r\n"
                                                                  << false;
}

// What proves a message: its header as the server sends it for RETR and for TOP n 0.
void TestSessionStart::headerDigest()
{
    QFETCH(QByteArray, retr);
    QFETCH(QByteArray, top);
    QFETCH(bool, same);
    const QByteArray status = "+OK\r\n";
    const quint64 a = SessionStart::headerDigest(status + retr, status.size(), status.size() + retr.size());
    const quint64 b = SessionStart::headerDigest(status + top, status.size(), status.size() + top.size());
    QVERIFY(a != 0 && b != 0);
    QCOMPARE(a == b, same);
}

void TestSessionStart::imapRefusalReadsFromOne_data()
{
    QTest::addColumn<bool>("uidHandedOn");
    QTest::addColumn<bool>("deletionsLeft");
    QTest::addColumn<int>("expectedStart");
    QTest::newRow("a UID handed on") << true << false << 1;
    QTest::newRow("deletions left") << false << true << 1;
    // Nothing else places a start past message 1.
    QTest::newRow("neither: nothing places the start") << false << false << 1;
}

void TestSessionStart::imapRefusalReadsFromOne()
{
    QFETCH(bool, uidHandedOn);
    QFETCH(bool, deletionsLeft);
    QFETCH(int, expectedStart);
    MailboxPointerState given;
    given.pointer = 7;
    if (uidHandedOn) {
        given.handled = {"17"};
        given.handledCount = 1;
        given.handledScope = "5";
    }
    if (deletionsLeft)
        given.pendingDeletions = {{3, "12", "5"}, {5, "15", "5"}};
    RecordingSink sink(7);
    SessionStart rule(sink, given, true, true);
    rule.restore(7);
    rule.selected("5");
    rule.uidRefused(QStringLiteral("UID FETCH"));
    QCOMPARE(sink.start, expectedStart);
    QVERIFY(rule.pending().isEmpty());
    const QStringList said = sink.logs.filter("may be read again");
    QCOMPARE(said.size(), expectedStart == 1 ? 1 : 0);
    // Where nothing was named, a deletion it cannot finish is left to none: that is said instead.
    QCOMPARE(sink.logs.filter("has not confirmed is read, and listed, again").size(), expectedStart == 1 ? 0 : 1);
    if (deletionsLeft)
        QVERIFY2(said.value(0).contains("2 deletions left are not done"), qPrintable(said.value(0)));
}

// Deletions left under another UIDVALIDITY: the mailbox was named anew, so the number the start was
// given holds no more than the UIDs do.
void TestSessionStart::imapNewUidValidityReadsFromOne()
{
    MailboxPointerState given;
    given.pointer = 7;
    given.pendingDeletions = {{3, "12", "5"}, {5, "15", "5"}};
    RecordingSink sink(7);
    SessionStart rule(sink, given, true, true);
    rule.restore(7);
    rule.selected("6");
    QCOMPARE(sink.start, 1);
    QVERIFY(rule.pending().isEmpty());
    QCOMPARE(sink.logs.filter("2 deletions left are not done: messages may be read again from message 1 on").size(), 1);
}

void TestSessionStart::imapListingLeavingOutReadsFromOne_data()
{
    QTest::addColumn<QByteArray>("uidBelow"); // the UID of the message before the first one listed; empty: none given
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<QString>("said");
    QTest::newRow("at or below the last one handled") << QByteArray("8") << 4 << QString();
    QTest::newRow("above it: the listing left it out") << QByteArray("17") << 1 << "leaves messages out of its UID listing";
    QTest::newRow("not given") << QByteArray() << 1 << "gives no UID for message 3, before the start";
}

// UID 8 handed on; "UID FETCH 9:*" lists messages 4 to 6. Message 3 must bear a UID of 8 or below,
// or the server left messages out of the listing and the walk reads from 1.
void TestSessionStart::imapListingLeavingOutReadsFromOne()
{
    QFETCH(QByteArray, uidBelow);
    QFETCH(int, expectedStart);
    QFETCH(QString, said);
    MailboxPointerState given;
    given.pointer = 9;
    given.handled = {"8"};
    given.handledCount = 1;
    given.handledScope = "5";
    RecordingSink sink(9);
    SessionStart rule(sink, given, true, true);
    rule.restore(9);
    rule.selected("5");
    rule.prepareUidListing(6);
    for (int n = 4; n <= 6; ++n)
        rule.uidListed(n, QByteArray::number(14 + n));
    rule.uidListingEnded(true);
    QCOMPARE(sink.start, qint64(4));
    QCOMPARE(rule.belowToCheck(), qint64(3));
    if (!uidBelow.isEmpty())
        rule.uidListed(3, uidBelow);
    rule.belowChecked();
    QCOMPARE(rule.belowToCheck(), qint64(0));
    QCOMPARE(sink.start, expectedStart);
    QCOMPARE(sink.logs.filter("may be read again").size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty())
        QCOMPARE(sink.logs.filter(said).size(), 1);
}

QTEST_GUILESS_MAIN(TestSessionStart)
#include "tst_mailbox_sessionstart.moc"
