// Where a session starts, held to the model of the mailbox for a fixed set of seeds: each plays a
// sequence of sessions (cut, refused, partial listings) and another client's doings, and the model's
// invariants hold after it. The fuzz target fuzz_mailboxmodel plays its inputs through the same model.
#include "MailboxModel.h"
#include "support/Sweep.h"

#include <QCryptographicHash>
#include <QTest>

#include <cstdio>

class TestMailboxModel : public QObject
{
    Q_OBJECT

private slots:
    // A seed plays the same mailbox in every build: a draw whose order a compiler chooses (two in one
    // expression) plays another one, and the seeds below, found in one build, would test nothing in
    // another.
    void stepsArePinned_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<MailboxModel::Draws>("draws");
        QTest::addColumn<QByteArray>("sha1");
        QTest::addRow("seed 1 with shapes") << 1u << MailboxModel::Draws::WithShapes << QByteArray("e429d20fedd47ba2c629d6af2f891e93675b2a43");
        QTest::addRow("seed 3247 as found") << 3247u << MailboxModel::Draws::AsFound << QByteArray("7dc4f423fe54b53217eca74570658a871b3b5647");
        QTest::addRow("seed 3247 with habits") << 3247u << MailboxModel::Draws::WithHabits
                                               << QByteArray("a24112b96ed730e73fc6449284a81e71a23d49e3");
        QTest::addRow("seed 521 with substitutes") << 521u << MailboxModel::Draws::WithSubstitutes
                                                   << QByteArray("eb1bcecc0914fae69feb3af749de39006f66ad95");
        // A campaign, its count and kind drawn in one step.
        QTest::addRow("seed 25 with substitutes") << 25u << MailboxModel::Draws::WithSubstitutes
                                                  << QByteArray("c7340cdb1f98200307374c1062d95d2d37906f3b");
        // An IMAP budget and a session cut after each message read again.
        QTest::addRow("seed 740 with cuts after reads again") << 740u << MailboxModel::Draws::WithCutsAfterRereads
                                                              << QByteArray("4eb2c6444f1ee81805a0120146270b9291c80911");
    }

    void stepsArePinned()
    {
        QFETCH(quint32, seed);
        QFETCH(MailboxModel::Draws, draws);
        QFETCH(QByteArray, sha1);
        const QByteArray steps = MailboxModel::stepsForSeed(seed, draws);
        QCOMPARE(QCryptographicHash::hash(steps, QCryptographicHash::Sha1).toHex(), sha1);
    }

    void invariantsHold_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<MailboxModel::Draws>("draws");
        // QUORVANE_MODEL_SEEDS="8001-40000,51" plays those seeds instead, for a longer search, with the
        // draws QUORVANE_MODEL_DRAWS names: shapes, habits, substitutes (when unset), budgets, rereads (cuts
        // after reads again) or found.
        const QString chosen = qEnvironmentVariable("QUORVANE_MODEL_SEEDS");
        if (!chosen.isEmpty()) {
            const QString drawsName = qEnvironmentVariable("QUORVANE_MODEL_DRAWS", QStringLiteral("substitutes"));
            MailboxModel::Draws draws = MailboxModel::Draws::WithSubstitutes;
            if (drawsName == QLatin1String("shapes"))
                draws = MailboxModel::Draws::WithShapes;
            else if (drawsName == QLatin1String("habits"))
                draws = MailboxModel::Draws::WithHabits;
            else if (drawsName == QLatin1String("found"))
                draws = MailboxModel::Draws::AsFound;
            else if (drawsName == QLatin1String("budgets"))
                draws = MailboxModel::Draws::WithBudgets;
            else if (drawsName == QLatin1String("rereads"))
                draws = MailboxModel::Draws::WithCutsAfterRereads;
            else if (drawsName != QLatin1String("substitutes"))
                qFatal("QUORVANE_MODEL_DRAWS is one of shapes, habits, substitutes, budgets, rereads, found");
            for (const QString &range : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const quint32 from = range.section(QLatin1Char('-'), 0, 0).toUInt();
                const quint32 to = range.contains(QLatin1Char('-')) ? range.section(QLatin1Char('-'), 1, 1).toUInt() : from;
                for (quint32 seed = from; seed <= to && seed > 0; ++seed)
                    QTest::addRow("seed %u", seed) << seed << draws;
            }
            return;
        }
        // Among them, one message or one reply that decided for all: a header past the bound of a reply
        // line stopped every session that asked headers, the bounces after it never read (1: 200 KB of
        // one line after a refused UID command; 102: many lines, no UIDVALIDITY; 177: 71 KB, a server
        // that never names); marks whose QUIT never came were never done (174: QUIT dropped, UIDL
        // refused next; 49: the session refused a RETR after a DELE); a header FETCH answered in a
        // response an item read every message again (101: no UIDVALIDITY, the size first; 131: a
        // server that never names); a connection lost before the walk began ended the session with
        // bounces unread: a reconnection dropped at PASS ended it with no error said (68), an IMAP
        // server silent at SELECT ended it in an error, never reconnecting (86). An IMAP STORE refused
        // once is a deletion left, and the walk goes on (31).
        const quint32 searched = Sweep::width(200);
        for (quint32 seed = 1; seed <= searched; ++seed)
            QTest::addRow("seed %u", seed) << seed << MailboxModel::Draws::WithShapes;
        for (const quint32 seed : {31u, 49u, 68u, 86u, 101u, 102u, 131u, 174u, 177u})
            if (seed > searched) // a narrowed search still plays those named above
                QTest::addRow("seed %u", seed) << seed << MailboxModel::Draws::WithShapes;
        if (!Sweep::foundSeeds())
            return;
        // A deletion left whose header could not be asked for was dropped, though the walk read its
        // message whole and passed over it as handled: TOP refused (702), or giving a line RETR lacks
        // (366: deletions left by a cancelled QUIT; 694: after a cancelled DELE).
        for (const quint32 seed : {366u, 694u, 702u})
            QTest::addRow("seed %u", seed) << seed << MailboxModel::Draws::WithShapes;
        // Deletions left that TOP could not place, to be matched where the walk reads them, were lost when
        // the connection stalled before the walk got there: the reconnection passed over their messages as
        // handled and never deleted them (312116: names given anew, no TOP).
        QTest::addRow("seed %u", 312116u) << 312116u << MailboxModel::Draws::WithShapes;
        // A refused deletion that no name or size could find, its bounce to be read again, was lost where
        // QUIT removed deletions below it: the start moved back to it was counted in the numbers before
        // QUIT, and the names handed on took it as handled (1239: a listing that left messages out).
        QTest::addRow("seed %u", 1239u) << 1239u << MailboxModel::Draws::WithShapes;
        // A new UIDVALIDITY after a session that placed messages below its start by number alone, their
        // headers never read: those are read again, as said (8709, 11455).
        for (const quint32 seed : {8709u, 11455u})
            QTest::addRow("seed %u", seed) << seed << MailboxModel::Draws::WithShapes;
        // The server's habits, for a session or for good: sessions that ran to their end and read no bounce
        // again and again. A relay that offers PIPELINING but closes the connection after some commands
        // of a pipeline (118: after 3, UIDL refused; 279: after 10, names given anew, closed right after
        // the 10th answer with no question out), or answers only the first command of each burst (165,
        // 21: for one session), leaves every reconnection without progress; so does CAPA closed (124: for
        // good; 80: for one session) or never answered (139).
        // A refused DELE ended the session, the bounces after it never read: every DELE (99), one in
        // three (122), one in two (132), one in two for one session (190).
        // Every DELE refused for good, no name to trust: the kept messages were read again each session, as
        // a session whose deletions left alone, known by their headers, placed its start handed on no
        // headers of what it had passed (184, 317: a server that never names), and a refused deletion under
        // a name the server gives two messages had the next session read again from its message (604).
        // One DELE in two refused, counted over sessions: a deletion left that lands on a refused turn in
        // each closing session is, to a client that tries it once a session, refused for good; it is held
        // to be tried and said, not done (2876, 3823, 7484, 8678). Two deletions left handed on at one
        // number, one of a message another client removed since, dropped the other, its bounce never
        // deleted (9851: a server that never names its messages).
        for (const quint32 seed : {118u, 279u, 165u, 21u, 124u, 80u, 139u, 99u, 122u, 132u, 190u, 184u, 317u, 604u, 2876u, 3823u,
                                   7484u, 8678u, 9851u})
            QTest::addRow("seed %u with habits", seed) << seed << MailboxModel::Draws::WithHabits;
        // Messages known by their headers alone, TOP giving a line the message lacks, so that only the
        // message read whole tells: a reconnection within the session (one deletion a connection; 765: a
        // dropped connection) was handed the headers of those the connection before had passed, not those
        // it had not reached, and read them as new (521), with no doubt said (765).
        QTest::addRow("seed %u with habits", 521u) << 521u << MailboxModel::Draws::WithHabits;
        QTest::addRow("seed %u with shapes", 765u) << 765u << MailboxModel::Draws::WithShapes;
        // A session that the server failed three times (a stall and two drops) ends in an error, as the
        // rule says, with bounces unread; the next session reads them (410107, 438970).
        for (const quint32 seed : {410107u, 438970u})
            QTest::addRow("seed %u with habits", seed) << seed << MailboxModel::Draws::WithHabits;
        // A message of the same header and size put in the place of a bounce whose deletion was left,
        // its body a byte apart: a deletion left without a name to trust is done only once the message,
        // read again, is the text handed over. These turn red where it is done without reading the text
        // again: POP3 without names (203), without TOP (354, 471), names given anew (424); IMAP that
        // refuses UIDs (625).
        for (const quint32 seed : {203u, 354u, 424u, 471u, 625u})
            QTest::addRow("seed %u with substitutes", seed) << seed << MailboxModel::Draws::WithSubstitutes;
        // An IMAP mailbox under a new UIDVALIDITY, unchanged since a clean session, was read again from
        // message 1: the session after it refused UIDs (508), bounces among it deleted (647), kept mail alone (1112).
        for (const quint32 seed : {508u, 647u, 1112u})
            QTest::addRow("seed %u with substitutes", seed) << seed << MailboxModel::Draws::WithSubstitutes;
        // Under a new UIDVALIDITY, bounces whose deletion was left, read again whole and flagged by the
        // headers and texts they matched, went on under no UID though the session listed the UIDs after
        // them: the connection or session after it read from message 1 again, as it said, but listed only
        // the UIDs above the last one handled, so that its own deletions went on unnamed and the session
        // after it read from message 1 once more with nothing said (422888, 452059: a reconnection;
        // 425588: the next session).
        QTest::addRow("seed %u with shapes", 422888u) << 422888u << MailboxModel::Draws::WithShapes;
        for (const quint32 seed : {425588u, 452059u})
            QTest::addRow("seed %u as found", seed) << seed << MailboxModel::Draws::AsFound;
        // A proxy that cuts every connection at a budget of bytes, a server that never names its
        // messages: each reconnection read whole again those the connection before had known by their
        // text, and as new those it had not reached (212: TOP giving a line the message lacks).
        // Neither named nor wholly sized (UIDL refused, LIST leaving messages out), every reconnection
        // read from message 1 again, never past what one connection's budget carries (109).
        for (const quint32 seed : {109u, 212u})
            QTest::addRow("seed %u with budgets", seed) << seed << MailboxModel::Draws::WithBudgets;
        // A proxy that cuts every connection at a budget of bytes, no names to trust: each connection read
        // again from message 1, or what the last one left known by headers no reconnection could prove, and
        // marked the same bounces, never reaching QUIT; the session never ended (41: a QUIT that removed
        // every message known; 68: LIST partial; 44, 77, 93, 99, 196, 203: LIST refused). Deletions left
        // that each connection read again whole, all before its QUIT, were never committed (232).
        for (const quint32 seed : {41u, 44u, 68u, 77u, 93u, 99u, 196u, 203u, 232u})
            QTest::addRow("seed %u with budgets", seed) << seed << MailboxModel::Draws::WithBudgets;
        // A message read again counted as progress: a session whose connections each read the same
        // messages again before the budget cut them never ended (563939: UIDL naming messages alike,
        // deletion on). A relay answering only the first command of each burst put the replies after a
        // lost one in the wrong places, and the headers so given went on to the next connection and
        // session, which read 34 kept messages again over an unchanged mailbox (523628). A reconnection
        // read again kept messages a connection before had handed over, with nothing said (500004,
        // 565563). A deletion left done on one of two copies, byte for byte, of a bounce left the other,
        // marked before, on the server (561979); one first placed at a message of its header and size
        // but another text was dropped, though a copy of the bounce stood further on (561364).
        // A campaign behind a budget of one message a connection, TOP refused in a pipeline: the session
        // makes a connection a message, as it should, past a hang guard that counted too few (600512).
        // A deletion left known by its header whose size the session that left it was not given (LIST
        // refused) was dropped by the next session that could compare, its bounce never deleted (528415,
        // 1362, 607076); kept since, beside the deletion left at the same place of a message of that
        // header put in its place since, it had the two taken for one (773). A bounce put in the place of
        // one whose deletion was left, marked under the name it took over but never committed, was read
        // again whole in every later session for the old text and neither listed nor deleted (561613).
        for (const quint32 seed : {563939u, 523628u, 500004u, 565563u, 561979u, 561364u, 600512u, 528415u, 1362u, 607076u, 773u, 561613u})
            QTest::addRow("seed %u with budgets", seed) << seed << MailboxModel::Draws::WithBudgets;
        // More that catch a rule where a mistake once went unseen, each as it was found: an IMAP session whose UID command is
        // refused where a UID was handed on reads from 1 (244, 367), the message before a start found by
        // UID is checked for one left out of the listing (889, 1357), after QUIT no more messages are
        // handed on as handled than the mailbox holds (1789), a handled name listed with another size is
        // not taken at its name (418, 603), a listing of sizes alone that begins with only some of those
        // handed on proves nothing (1803), and a server without TOP, or one that refuses it once, proves a
        // message by the message itself: no kept mail deleted (12842, 18873), nothing deleted unread
        // (36294), no bounce passed over (21851); deletions left under another UIDVALIDITY not done by their
        // old UIDs (104180); a server that never names its messages, whose earlier session handed on no sizes,
        // is read from 1 once after another client removed kept mail (68 above; 1588, 1687, 4383); a message
        // handled before that the server moves and names as another, or that a server marking what it
        // served lists with another size, is not read again without a doubt said (125349, 170567,
        // 181823, 201809); a header handed on only where it was shown to be that message's (282330);
        // nothing read again after removals alone (72867, 87223); a new message of a removed one's
        // size below a copy put back is read (70598, 83953); a session cut after a refused UID STORE hands
        // on the UIDs of what it handled (258956); a POP3 session refused LIST hands on the names it was
        // given, each proved by its header next time, so that removals alone cost nothing (67428); a
        // session without names hands on the headers of what it handled, so that a kept message whose
        // deleted original's copy stands in its place is not read once more (147065); headers handed on
        // by a session before one refused LIST say the doubt when their messages are read again (14571);
        // an IMAP session refused the headers once hands on the sizes of what it read whole, so that its
        // reconnection knows them (2278).
        for (const quint32 seed : {244u, 367u, 418u, 603u, 889u, 1357u, 1789u, 1803u, 12842u, 18873u, 21851u, 36294u, 104180u,
                                   1588u, 1687u, 4383u, 125349u, 170567u, 181823u, 201809u, 282330u, 72867u, 87223u, 70598u,
                                   83953u, 258956u, 67428u, 147065u, 14571u, 2278u})
            QTest::addRow("seed %u as found", seed) << seed << MailboxModel::Draws::AsFound;
        // An IMAP server that refuses UIDs behind a proxy's budget of one and a half messages, deleting: a
        // reconnection proves each deletion left by reading its message whole, and must expunge it before
        // it reads the next, or no connection ever commits one and the bounces after them are never read
        // (4; 6: refusals BAD). A message read again proves nothing new: counted as progress, a session
        // whose connections are cut right after one never ends (367: cut by the budget; 740: by the server,
        // right after each message the session had read before).
        for (const quint32 seed : {4u, 6u, 367u, 740u})
            QTest::addRow("seed %u with cuts after reads again", seed) << seed << MailboxModel::Draws::WithCutsAfterRereads;
    }

    void invariantsHold()
    {
        QFETCH(quint32, seed);
        QFETCH(MailboxModel::Draws, draws);
        const MailboxModel::Outcome outcome
            = MailboxModel::play(MailboxModel::stepsForSeed(seed, draws),
                                 draws == MailboxModel::Draws::WithBudgets || draws == MailboxModel::Draws::WithCutsAfterRereads);
        if (!outcome.ok()) // the test log cuts long messages: the whole trace goes to stderr
            fprintf(stderr, "%s\n", qPrintable(outcome.report()));
        QVERIFY2(outcome.ok(), qPrintable(outcome.faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestMailboxModel)
#include "tst_mailbox_model.moc"
