#pragma once
// Where a mailbox session starts, held to a model of the mailbox. A sequence of steps (messages that
// arrive, of sizes that repeat; another client's deletions, flags and, during an IMAP session,
// expunges, copies of a message byte for byte, and a message moved away and put back; the server
// renaming its messages, naming them anew, adding a header line, marking what it served, answering TOP
// with a line RETR lacks or listing sizes other than the octets it sends, refusing LIST for good or
// giving no UIDVALIDITY, giving a message's items in responses of their own; headers from a few bytes
// to past a megabyte; a proxy that adds a header line to what it serves and changes it now and
// then; sessions whose listing is answered, refused or partial, cut at any command or dropped at a
// QUIT, LOGOUT, EXPUNGE or deletion, with a command
// refused once or a stall until the time-out, listings out of order or past the count, and another
// client's removals after a refused one; the server's habits, for a session or for good: a pipeline
// that breaks after some commands or answers only a burst's first, CAPA closed, silent or refused, DELE
// refused always or now and then, TOP refused from some command of each connection on, the messages'
// texts refused, a proxy that cuts every connection at a budget of bytes, a server that hangs up right
// after each message the session had read before; a message of the same header
// and size, its body a byte apart, put in the place of a bounce whose deletion was left) is played
// against a SimulatedMailbox,
// with real sessions driven as the window drives them, each starting from what the last one handed
// on. Then:
// - no message is deleted by our client that it did not read (that message, or a copy of it byte for
//   byte: what it holds is what counts) and judge a bounce, nor one whose text as it stands (but for the
//   lines a proxy or the server's marks add) was never handed over, save one deleted under the trusted
//   name its deletion was left under;
// - a message is read again only after a doubt the connection log said since it was read (a bounce
//   whose deletion may have been left: since the session that read it began), save where the
//   README says it is read again: a POP3 QUIT left unanswered (from the first message marked on);
//   with deletion on, a session whose listing did not name every message by a name of its own (its
//   deletions are not left to the next session, which reads from the first of them again); a message
//   whose header the server changed (another message to the rule); and a message the server moved,
//   where a POP3 session goes by number or compares by sizes;
// - every bounce is read: those in the mailbox at the start of any session that ran to its end, in an
//   error or not (one in an error after three or more of the server's faults leaves them to the next
//   that ends without one), on a server that a client asking one command at a time reads
//   (readableOneAtATime), whatever it names, lists or refuses, and, after two closing sessions, every
//   one left (where nothing places the start, each session reads from message 1 and says so);
// - a session over a mailbox unchanged since a clean one reads nothing again, also where the server
//   no longer names its messages but gives their sizes and headers (POP3), or names them anew (IMAP:
//   a new UIDVALIDITY), save where nothing places the start;
// - every bounce our client marked for deletion (POP3 DELE, IMAP STORE) is gone from the server after
//   the closing sessions (IMAP: flagged), the deletion confirmed or not, save one whose DELE the server
//   refused in each closing session, the refusal said;
// - POP3: after a session said the server is asked one command at a time for some days, no session
//   asks it CAPA or sends it commands in a pipeline;
// - POP3: one session at most reads anything again for each refusal, cut, or change of the server's
//   (names, headers, a proxy's line, marks) or another client's but removals and new mail.
// The suite plays fixed seeds (stepsForSeed); the fuzz target plays its input as the steps.

#include "MailTestSupport.h"
#include "SimulatedMailbox.h"

#include <QEventLoop>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

class MailboxModel
{
public:
    // Steps: one settings byte, then three bytes a step (see play()); more than kMaxSteps are ignored.
    static constexpr int kMaxSteps = 48;
    static constexpr qsizetype kMaxMessages = 60;
    // Ticks of half a second without a command or a line of the log that end a session as hung: its
    // own time-outs are far shorter.
    static constexpr int kIdleTicks = 240;
    // The sizes messages are drawn from: few, so that they repeat.
    static constexpr qsizetype kSizes[] = {512, 600, 1918};

    struct Outcome {
        QByteArray steps;
        QStringList trace;
        QStringList faults;
        bool ok() const { return faults.isEmpty(); }
        QString report() const
        {
            return QStringLiteral("steps %1\n%2\nfaults:\n  %3")
                .arg(QString::fromLatin1(steps.toHex()), trace.join(QLatin1Char('\n')), faults.join(QStringLiteral("\n  ")));
        }
    };

    // The settings byte: bit 0 IMAP, bit 1 deletion on, bit 2 a server that never names its messages
    // (POP3 without UIDL, IMAP without UIDs), bits 3-4 the POP3 deletion budget of a connection,
    // bit 5 IMAP refusals answered BAD rather than NO, bit 6 a POP3 server without TOP, bit 7 POP3 names
    // long and of odd characters.
    enum Op : quint8 {
        Arrive, OtherDeletes, OtherExpunges, Rebuild, Rename, ShareName, Move, Session, Quirks, AddHeaderLine, OtherFlags, Server, Copy,
        Proxy, PutBack, Campaign, Shaped, Drop, Habit, Substitute
    };
    static constexpr int kOps = 20;
    // The header sizes a message of a shape of its own is drawn with: from a few bytes to past the
    // bound of a reply line and of a message's header.
    static constexpr qsizetype kHeaderBytes[] = {40, 2000, 58 * 1024, 70 * 1024, 81259, 200 * 1024, 900 * 1024, 1200 * 1024};
    // The command a Drop step has the server hang up on, unanswered.
    enum DropAt : quint8 { AtEnd, AtCommit, AtHeaders, AtMark };
    enum Cut : quint8 { NoCut, Dropped, Cancel, CancelTwice };
    // The command a session's quirk refuses once (or, Stall, where the server falls silent).
    enum Refused : quint8 { NoRefusal, Fetch, Deletion, TopOrUidStore, ListOrUidFetch, UidlOrFetchUid, StatOrExpunge, Stall };
    // Another client during an IMAP session.
    enum During : quint8 { Nothing, Expunges, Flags, ExpungesTold };
    // A habit of the server's (SimulatedMailbox::Habits), for the next session or for good.
    enum HabitKind : quint8 { PipelineBreaks, FirstOfBurst, CapaClosed, CapaSilent, CapaRefused, DeleRefused, TopRefusedFrom, TextRefused };
    // What a seed draws: the sequence it drew before headers of any shape were drawn, before the
    // server's habits were, before messages were put in the places of those whose deletion was left, or
    // with them.
    // With budgets: with substitutes, and a proxy before a POP3 server that cuts every connection once it
    // has carried a budget of bytes, for good.
    // With cuts after reads again: with budgets, and a proxy's budget of one and a half messages before
    // an IMAP server too, often one that refuses UIDs, deletion on; and a server that hangs up, for a
    // session, right after each message the session had read before.
    enum class Draws { AsFound, WithShapes, WithHabits, WithSubstitutes, WithBudgets, WithCutsAfterRereads };

    // A sequence that leans on the shapes that have lost mail: small mailboxes of few sizes; sessions
    // cut where deletions are left, listings refused or partial, followed by another client's
    // deletions, names given anew and new mail; a server that stops naming its messages, session after
    // session; a command refused once, a stall; and some of everything else.
    // Without shapes, a seed draws the sequence it drew before headers of any shape, items in responses
    // of their own and connections dropped at a deletion's confirmation were drawn: as it was found.
    static QByteArray stepsForSeed(quint32 seed, Draws draws = Draws::WithSubstitutes)
    {
        const bool withShapes = draws != Draws::AsFound;
        QRandomGenerator rng(seed);
        const auto chance = [&rng](int percent) { return int(rng.bounded(100)) < percent; };
        const auto below = [&rng](int n) { return quint32(rng.bounded(n)); };
        // The server's ways and copies come from a stream of their own, so that a seed draws the same
        // sessions and doings of others as before they were drawn.
        QRandomGenerator more(seed ^ 0x5eed5eedu);
        const auto moreChance = [&more](int percent) { return int(more.bounded(100)) < percent; };
        // So do the steps added since: a proxy's header line, and another client's removals after a
        // session that was refused a command.
        QRandomGenerator later(seed ^ 0x1a7e5eedu);
        const auto laterChance = [&later](int percent) { return int(later.bounded(100)) < percent; };
        // And the steps added after those: a message another client moves away and puts back (a copy)
        // after new mail, LIST refused for good, an IMAP server without UIDVALIDITY.
        QRandomGenerator copies(seed ^ 0x0c0b1e5du);
        const auto copiesChance = [&copies](int percent) { return int(copies.bounded(100)) < percent; };
        // And where no name can be trusted, what only a header tells apart: copies put back among new
        // messages of removed ones' sizes, all of one size, and a campaign of more than 256 bounces of
        // one size.
        QRandomGenerator alike(seed ^ 0x0a11ce5du);
        const auto alikeChance = [&alike](int percent) { return int(alike.bounded(100)) < percent; };
        bool refusing = false; // the next session is refused a command
        QByteArray out;
        quint8 settings = 0;
        settings |= chance(50) ? 1 : 0;
        settings |= chance(80) ? 2 : 0;
        settings |= chance(6) ? 4 : 0;
        settings |= quint8(chance(50) ? 0 : 1 + below(3)) << 3;
        settings |= chance(50) ? 32 : 0;
        settings |= chance(12) ? 64 : 0;
        settings |= chance(15) ? 128 : 0;
        out += char(settings);
        int size = 0; // about how many messages the mailbox holds
        const auto step = [&out](Op op, quint32 a, quint32 b) { out += char(op); out += char(a & 0xff); out += char(b & 0xff); };
        const auto arrive = [&](int n) {
            quint32 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= (chance(40) ? 1u : 0u) << i;
            const quint32 sizes = below(32);
            step(Arrive, quint32(qBound(1, n, 8) - 1) | sizes << 3, bits);
            size += qBound(1, n, 8);
        };
        // And what one message or one reply decides for all: headers of any size and shape, an IMAP
        // message's items in responses of their own, a connection dropped where a deletion is confirmed.
        QRandomGenerator shapes(seed ^ 0x5a11ab1eu);
        const bool drawShapes = withShapes;
        const auto shapesChance = [&shapes, drawShapes](int percent) { return drawShapes && int(shapes.bounded(100)) < percent; };
        const auto shaped = [&] {
            // Mostly below a megabyte: the largest cost every session that reads them.
            const quint32 bytes = shapesChance(20) ? 6 + shapes.bounded(2) : shapes.bounded(6);
            const quint32 shape = shapes.bounded(5);
            step(Shaped, shape | bytes << 3, shapes.bounded(2));
            step(Arrive, 0, 1); // a bounce after it
        };
        // Each random draw its own statement: the order of a call's arguments is the compiler's.
        const auto anyBytes = [&](Op op) {
            const quint32 a = below(256);
            const quint32 b = below(256);
            step(op, a, b);
        };
        // Kind 0 the first n kept, 1 the first n, 2 all, 3 n from a position.
        const auto othersDelete = [&](quint32 kind) {
            const quint32 n = below(8);
            const quint32 from = below(256);
            step(OtherDeletes, kind | n << 2, from);
            size = kind == 2 ? 0 : qMax(0, size - int(n) - 1);
        };
        // After a session, from a stream of their own: a message of the same header and size in the place
        // of one whose deletion was left, often with the names given anew, so that only its text tells.
        QRandomGenerator swaps(seed ^ 0x5b571707u);
        const bool withBudgets = draws == Draws::WithBudgets || draws == Draws::WithCutsAfterRereads;
        const bool drawSwaps = draws == Draws::WithSubstitutes || withBudgets;
        const auto swapChance = [&swaps, drawSwaps](int percent) { return drawSwaps && int(swaps.bounded(100)) < percent; };
        const auto session = [&](quint32 listing, Cut cut, int after = 0) {
            // A cut somewhere in the commands the mailbox calls for.
            const quint32 at = qMin<quint32>(63, after + below(3 * size + 8 - after));
            const quint32 partial = below(64);
            step(Session, listing | partial << 2, quint32(cut) | at << 2);
            const bool refused = listing >= 2 || std::exchange(refusing, false);
            if (refused && laterChance(40)) {
                const quint32 kind = laterChance(50) ? 3 : later.bounded(2);
                const quint32 n = later.bounded(4);
                const quint32 from = later.bounded(256);
                step(OtherDeletes, kind | n << 2, from);
                if (laterChance(70)) {
                    const quint32 many = later.bounded(4);
                    const quint32 sizes = later.bounded(32);
                    const quint32 bounces = later.bounded(256);
                    step(Arrive, many | sizes << 3, bounces);
                }
            }
            if (laterChance(4))
                step(Proxy, later.bounded(256), 0);
            if (swapChance(30)) {
                step(Substitute, 0, swaps.bounded(256));
                if (swapChance(40))
                    step(Rebuild, 0, 0);
                else if (swapChance(50))
                    step(Session, 2, 0); // no names to trust
            }
        };
        const auto quirks = [&](quint32 refused, quint32 list) {
            const quint32 where = below(8);
            const quint32 bad = below(2);
            const quint32 order = chance(30) ? 1 : 0;
            const quint32 above = chance(20) ? 2 : 0;
            const quint32 during = chance(50) ? below(4) : 0;
            const quint32 when = below(16);
            step(Quirks, refused | where << 3 | bad << 5 | list << 6, order | above | during << 2 | when << 4);
            refusing = refused != NoRefusal || list >= 2;
        };
        const auto anyCut = [&] { return chance(40) ? NoCut : Cut(1 + below(3)); };
        for (int i = 1 + int(below(2)); i > 0; --i)
            arrive(3 + int(below(6)));
        // POP3 servers that take commands in a pipeline, drawn apart so that the shapes stay as drawn.
        QRandomGenerator pipes(seed ^ 0x919e11edu);
        if (withShapes && !(settings & 1) && pipes.bounded(100) < 40)
            step(Server, 64, 0);
        if (moreChance(30))
            step(Server, 1 + more.bounded(7), 0);
        if (laterChance(8))
            step(Proxy, 1 + later.bounded(255), 0);
        if (copiesChance(5))
            step(Server, 8, 0);
        if (shapesChance(10))
            step(Server, 16 | (shapesChance(50) ? 32 : 0), 0);
        // The server's habits, from a stream of their own: for good, from the start, or for one session.
        // Pipelines and CAPA matter where many headers are asked (no names to trust), DELE's where
        // deletion is on.
        QRandomGenerator habits(seed ^ 0x4ab175edu);
        const bool drawHabits = draws == Draws::WithHabits || draws == Draws::WithSubstitutes || withBudgets;
        const auto habitsChance = [&habits, drawHabits](int percent) { return drawHabits && int(habits.bounded(100)) < percent; };
        const auto habit = [&](bool forGood) {
            quint32 kind = (settings & 1) ? TextRefused : habits.bounded(100) < 3 ? TextRefused : habits.bounded(7);
            if ((settings & 1) && !habitsChance(15))
                return;
            const quint32 parameter = habits.bounded(256);
            step(Habit, kind | (forGood ? 8u : 0u), parameter);
            if (kind <= CapaRefused && habitsChance(50)) // headers asked in numbers: no names to trust
                out[0] = char(quint8(out[0]) | 4);
            if (kind == DeleRefused)
                out[0] = char(quint8(out[0]) | 2);
        };
        if (habitsChance(45))
            habit(true);
        // A connection budget matters most where no name is trusted: every connection proves its start
        // by headers.
        QRandomGenerator budgets(seed ^ 0xb0d9e75du);
        if (withBudgets && !(settings & 1) && budgets.bounded(100) < 50) {
            const quint32 messages = budgets.bounded(256);
            if (budgets.bounded(2))
                out[0] = char(quint8(out[0]) | 4);
            step(Habit, 16 | 8, messages);
        }
        // From a stream of their own: an IMAP server behind a budget that carries more than one message
        // and less than two, so that a connection that proves a deletion left by reading its message
        // whole is cut in the message after it; and sessions cut right after a message read again.
        QRandomGenerator rereads(seed ^ 0x4e4ead5du);
        const bool drawRereads = draws == Draws::WithCutsAfterRereads;
        if (drawRereads && (settings & 1) && rereads.bounded(100) < 60) {
            if (rereads.bounded(100) < 70) // UIDs refused, deleting: deletions left are known by their headers
                out[0] = char(quint8(out[0]) | 4 | 2);
            step(Habit, 16 | 8 | 1, 0);
        }
        for (int round = 2 + int(below(4)); round > 0; --round) {
            if (habitsChance(15))
                habit(false);
            if (drawRereads && rereads.bounded(100) < 25)
                step(Habit, 32, 0);
            if (shapesChance(10))
                shaped();
            if (shapesChance(12)) {
                const quint32 kind = shapes.bounded(4);
                const quint32 occurrence = shapes.bounded(4);
                step(Drop, kind | occurrence << 2, 0);
            }
            if (moreChance(12))
                step(Copy, 0, more.bounded(256));
            if (alikeChance(14)) { // the last ones handled removed, new mail of one size, a handled one put back
                const quint32 n = alike.bounded(4);
                step(OtherDeletes, 3 | n << 2, 255 - alike.bounded(4));
                const quint32 bounces = alike.bounded(256);
                const quint32 many = alike.bounded(4);
                const quint32 sizes = alike.bounded(3);
                step(Arrive, many | sizes << 3, bounces);
                step(PutBack, 0, alike.bounded(256));
            }
            if (alikeChance(2)) {
                const quint32 kind = alike.bounded(256);
                const quint32 count = alike.bounded(256);
                step(Campaign, count, kind);
            }
            if (copiesChance(12)) { // removals, new mail, then a handled message put back
                const quint32 n = copies.bounded(8);
                step(OtherDeletes, 3 | n << 2, copies.bounded(256));
                const quint32 bounces = copies.bounded(256);
                const quint32 many = copies.bounded(4);
                const quint32 sizes = copies.bounded(32);
                step(Arrive, many | sizes << 3, bounces);
                step(PutBack, 0, copies.bounded(256));
            }
            const int pick = int(below(100));
            if (pick < 20) { // cut with deletions left; others delete; names given anew; new mail
                session(0, chance(75) ? CancelTwice : Dropped, 6);
                othersDelete(chance(50) ? 1 : chance(60) ? 0 : below(4));
                if (chance(85))
                    step(chance(90) ? Rebuild : Rename, 0, 0);
                arrive(1 + int(below(8)));
            } else if (pick < 35) { // listing refused or partial; others delete kept mail; new mail
                const quint32 listing = chance(70) ? 2 : 3;
                if (chance(30))
                    quirks(NoRefusal, chance(50) ? 2 : 3);
                session(listing, chance(70) ? NoCut : anyCut());
                othersDelete(chance(70) ? 0 : below(4));
                arrive(1 + int(below(8)));
                if (chance(30))
                    arrive(1 + int(below(8)));
            } else if (pick < 47) { // the server stops naming its messages: session after session
                for (int n = 2 + int(below(3)); n > 0; --n) {
                    session(2, chance(80) ? NoCut : anyCut());
                    const int what = int(below(100));
                    if (what < 20)
                        arrive(1 + int(below(4)));
                    else if (what < 30)
                        othersDelete(below(4));
                    else if (what < 36)
                        step(Rebuild, 0, 0);
                }
            } else if (pick < 60) { // a whole session; others delete kept mail; index rebuilt; new mail
                session(0, NoCut);
                othersDelete(chance(60) ? 0 : 2);
                step(Rebuild, 0, 0);
                arrive(1 + int(below(8)));
            } else if (pick < 70) { // the server renames, reorders, names alike, or adds a header line
                const quint32 listing = chance(80) ? 0 : 2;
                session(listing, anyCut());
                const quint32 what = below(5);
                anyBytes(what == 0 ? Rename : what == 1 ? Move : what == 2 ? AddHeaderLine : ShareName);
                if (chance(50))
                    arrive(1 + int(below(4)));
            } else if (pick < 85) { // a command refused once, a stall, another client during the session
                const quint32 list = chance(80) ? 0 : 2 + below(2);
                quirks(below(8), list);
                const Cut cut = chance(70) ? NoCut : anyCut();
                session(chance(80) ? 0 : below(4), cut);
                if (chance(50))
                    arrive(1 + int(below(8)));
                if (chance(30))
                    step(OtherExpunges, 0, 0);
            } else { // anything
                if (chance(30))
                    anyBytes(Quirks);
                const quint32 listing = below(4);
                session(listing, anyCut());
                for (int more = int(below(4)); more > 0; --more) {
                    const int other = int(below(100));
                    if (other < 40)
                        arrive(1 + int(below(8)));
                    else if (other < 65)
                        othersDelete(below(4));
                    else if (other < 72)
                        anyBytes(OtherFlags);
                    else if (other < 80)
                        step(OtherExpunges, 0, 0);
                    else
                        anyBytes(Op(Rebuild + below(4)));
                }
            }
        }
        return out;
    }

    // Steps after the settings byte, three bytes each (op, a, b), op taken modulo kOps:
    // Arrive: 1 + a % 8 messages, the i-th a bounce where bit i of b is set, of size
    //   kSizes[((a >> 3) % 3 + i * (a >> 5) % 3) % 3].
    // OtherDeletes: n = 1 + (a >> 2) % 8; a % 4: the first n kept messages, the first n, all, or n
    //   from position 1 + b % size.
    // OtherExpunges: IMAP, what is flagged goes. Rebuild: names given anew from 1 (IMAP: a new
    //   UIDVALIDITY, UIDs from 1). Rename: new names never given (IMAP: a new UIDVALIDITY).
    // ShareName, Move (POP3): the message at 1 + b % size gets the name of, or is moved to, 1 + a % size.
    // Session: a % 4: the listing answered (0, 1), refused (2), or leaving out 1 + (a >> 5) % 4
    //   messages from position 1 + (a >> 2) % 8 (3); b % 4 the cut (NoCut, the server drops the
    //   connection, the user's Cancel, Cancel twice) at the run's command 1 + (b >> 2).
    // Quirks, for the next session: a % 8 the command refused once (Refused), its (1 + (a >> 3) % 4)-th
    //   time in the run, BAD rather than NO where (a >> 5) % 2 (IMAP); a Stall silences the run's
    //   command 2 + (a >> 3) % 8. (a >> 6) % 4 POP3's LIST: answered (0, 1), refused, or leaving out
    //   what the session's partial listing does. b % 2: listings last message first; (b >> 1) % 2: a
    //   line past the count; (b >> 2) % 4 another client during an IMAP session (During) at the run's
    //   command 2 + (b >> 4), on the message at 1 + (b >> 4) % size.
    // AddHeaderLine (POP3): the message at 1 + b % size gains a header line (another size and header).
    // OtherFlags (IMAP): 1 + a % 4 messages from 1 + b % size flagged \Deleted and left.
    // Server (POP3), from now on: a message served by RETR marked at the QUIT after it where a % 2; TOP
    //   with a header line RETR lacks where (a >> 1) % 2; sizes listed other than RETR's where (a >> 2) % 2.
    // Copy: another client copies the message at 1 + b % size to the end.
    // PutBack: another client moves the message at 1 + b % size away and back: a copy at the end.
    // Server with a & 8, from now on: POP3 refuses LIST; IMAP gives no UIDVALIDITY.
    // Campaign: 257 + a % 32 messages of size kSizes[b % 3], bounces where (b >> 2) % 2, past the
    //   model's usual bound on the mailbox.
    // Proxy (POP3): from now on a proxy adds "X-Scanned-By: scanner a" to each header RETR and TOP give
    //   (none where a is 0), not to the sizes.
    // Server with a & 64 (POP3), from now on: CAPA offers PIPELINING.
    // Server with a & 16 (IMAP), from now on: a header FETCH gives each message's header, flags and size
    //   in a response each, the size first where a & 32.
    // Habit: the server's habit HabitKind(a % 8), for good where (a >> 3) % 2, else for the next session
    //   only: a pipeline broken after its (1 + b % 12)-th command; only a burst's first command answered;
    //   CAPA closed, silent or refused; every (1 + b % 3)-th DELE refused; each connection's TOP refused
    //   from its (1 + b % 8)-th on (those POP3 only); the messages' texts refused. With a & 16, for
    //   good: a proxy cuts every connection once it has carried the listings, two of the largest
    //   headers and 1 + b % 3 of the largest messages (as the mailbox stands at each session), and half
    //   of one more where a % 2. With a & 32 (and not 16), for the next session: the server hangs up
    //   right after each message the session had read before, at the command that follows it.
    // Substitute: another client puts in the place of a read bounce whose deletion was left (the
    //   (b % n)-th of the n there are) one of the same header and size whose body differs by a byte.
    // Shaped: a message arrives whose header is made as SimulatedMailbox::Header(a % 5) says, of about
    //   kHeaderBytes[(a >> 3) % 8] bytes, a bounce where b % 2.
    // Drop, for the next session: the server hangs up, unanswered, on the (1 + (a >> 2) % 4)-th command
    //   of kind DropAt(a % 4): QUIT or LOGOUT; DELE or EXPUNGE; the header question (TOP, a header
    //   FETCH); RETR or STORE.
    // Two uncut sessions with the listing answered close every sequence.
    // Without budgets, a Habit with a & 16 is the habit a % 8 names: a proxy's budget with deletion on
    // still leaves a session that never reaches QUIT, so the suite and the fuzz target play none yet.
    static Outcome play(const QByteArray &steps, bool withBudgets = false)
    {
        MailboxModel model(steps);
        model.m_withBudgets = withBudgets;
        model.playAll();
        return model.m_outcome;
    }

private:
    struct Shape {
        SimulatedMailbox::Listing listing = SimulatedMailbox::Listing::Answered;
        qsizetype from = 1;
        qsizetype count = 1;
        Cut cut = NoCut;
        int cutAt = 0;
    };

    struct SessionQuirks {
        Refused refused = NoRefusal;
        int occurrence = 1;
        bool bad = false;
        int stallAt = 0;
        SimulatedMailbox::Listing sizes = SimulatedMailbox::Listing::Answered;
        bool lastFirst = false;
        bool aboveCount = false;
        During during = Nothing;
        int duringAt = 0;
        int drop = -1; // a DropAt kind, -1 for none
        int dropOccurrence = 1;
        bool any() const { return refused != NoRefusal || sizes != SimulatedMailbox::Listing::Answered || during != Nothing; }
    };

    // What the model knows of each message that ever arrived.
    struct Known {
        bool bounce = false;
        int reads = 0;
        // The latest reads, one for each message that held it (copies): a read past them repeats the
        // earliest.
        struct Read {
            qint64 log = -1;      // the connection log's length (over all runs) when it was read
            qint64 runStart = -1; // the log's length when the run that read it began
            int moves = 0;        // m_moves then
        };
        QList<Read> latest;
        // Read again without a doubt said, once, by whichever later session first gets that far (one
        // cut before it does not use it up): its deletion may have been left unnamed (a listing that
        // did not name every message by a name of its own: from the first such deletion on, the next
        // session reads again), or marked where QUIT went unanswered.
        // Counted for each copy.
        int mayReadAgain = 0;
        bool byOther = false;   // removed or flagged by another client
        int movedAt = 0;        // the last move that shifted it (m_moves then)
        int copies = 1;         // messages that ever held it
        int unread = 1;         // of them, those not yet read: a read is taken as one of theirs first
    };

    explicit MailboxModel(const QByteArray &steps)
        : m_settingsByte(steps.isEmpty() ? 0 : quint8(steps[0])), m_box(m_settingsByte & 1)
    {
        m_outcome.steps = steps;
        m_settings = scriptedAccount(m_box.imap() ? QStringLiteral("IMAP") : QStringLiteral("POP3"));
        m_settings.IMAP_Mailbox = QStringLiteral("INBOX");
        m_settings.DeleteBounces = m_settingsByte & 2;
        m_neverNames = m_settingsByte & 4;
        static constexpr qint64 budgets[] = {100, 5, 2, 0};
        m_settings.MessagesPerSession = budgets[(m_settingsByte >> 3) & 3];
        m_box.refuseWithBad = m_settingsByte & 32;
        m_box.topRefused = !m_box.imap() && (m_settingsByte & 64);
        m_box.oddNames = !m_box.imap() && (m_settingsByte & 128);
        m_box.onDeleted = [this](const ModelMessage &m) { deletedByUs(m); };
        m_box.onMarked = [this](const ModelMessage &m) { m_marked.insert(m.key, m_runs); };
        m_box.onDeleteRefused = [this](const ModelMessage &m) { m_deleteRefusedNow.insert(m.key); };
        m_box.onQuitUnanswered = [this](const QList<qint64> &ids) {
            for (const qint64 id : ids)
                m_known[id].mayReadAgain = qMin(m_known[id].mayReadAgain + 1, m_known[id].copies);
        };
    }

    void playAll()
    {
        m_outcome.trace << QStringLiteral("%1, deletion %2, POP3 deletion budget %3%4%5%6%7")
                               .arg(m_box.imap() ? QStringLiteral("IMAP") : QStringLiteral("POP3"),
                                    m_settings.DeleteBounces ? QStringLiteral("on") : QStringLiteral("off"))
                               .arg(m_settings.MessagesPerSession)
                               .arg(m_neverNames ? QStringLiteral(", the server never names its messages") : QString(),
                                    m_box.imap() && m_box.refuseWithBad ? QStringLiteral(", refusals BAD") : QString(),
                                    m_box.topRefused ? QStringLiteral(", no TOP") : QString(),
                                    m_box.oddNames ? QStringLiteral(", odd names") : QString());
        const QByteArray steps = m_outcome.steps.mid(1, 3 * kMaxSteps);
        for (qsizetype i = 0; i + 2 < steps.size() && !m_hung; i += 3)
            playStep(quint8(steps[i]) % kOps, quint8(steps[i + 1]), quint8(steps[i + 2]));
        m_quirks = SessionQuirks(); // the closing sessions are clean, whatever the steps left pending
        m_habitsOnce = SimulatedMailbox::Habits(); // but for the server's habits for good
        // A server that refuses one DELE in n, counted over sessions, may refuse a deletion left each time
        // it is tried once a session: to the client, that server refuses it for good. Such a deletion is
        // held to have been tried and said in each closing session, not to be done.
        QSet<qint64> refusedForGood;
        for (int closing = 0; closing < 2 && !m_hung; ++closing) {
            m_step = QStringLiteral("closing %1").arg(closing + 1);
            const qsizetype againBefore = m_readsAgain;
            runSession(Shape{});
            refusedForGood = closing == 0 ? m_deleteRefusedSaid : refusedForGood.intersect(m_deleteRefusedSaid);
            if (closing == 1 && m_readsAgain > againBefore && !m_nothingPlaces)
                fault(QStringLiteral("the second of two uncut sessions over an unchanged mailbox read %1 messages again")
                          .arg(m_readsAgain - againBefore));
        }
        if (m_hung)
            return;
        for (const ModelMessage &m : m_box.messages()) {
            if (m.bounce && m_known[m.id].reads == 0 && readableOneAtATime())
                fault(QStringLiteral("bounce #%1 is still in the mailbox after the closing sessions and was never read").arg(m.id));
            // A deletion whose confirmation never came is done by a later session.
            if (m_marked.contains(m.key) && !m.flagged && !refusedForGood.contains(m.key))
                fault(QStringLiteral("%1, marked for deletion in session %2, is still on the server after the closing sessions")
                          .arg(label(m.id))
                          .arg(m_marked.value(m.key)));
        }
    }

    void playStep(quint8 op, quint8 a, quint8 b)
    {
        m_step = QString::number(m_outcome.trace.size());
        const qsizetype size = m_box.messages().size();
        const qsizetype at = 1 + (size > 0 ? b % size : 0);
        const qsizetype to = 1 + (size > 0 ? a % size : 0);
        if (op != Session && op != Quirks && !(m_box.imap() && (op == Rebuild || op == Rename)))
            m_changed = true;
        // What the server or another client does to what was read may cost one read again.
        if (op != Session && op != Quirks && op != Arrive && op != OtherDeletes)
            ++m_againAllowed;
        if (op == Rebuild || op == Rename || op == ShareName || op == Move)
            m_namesChangedUnseen = true;
        switch (Op(op)) {
        case Arrive: {
            QStringList ids;
            for (int i = 0; i <= a % 8 && m_box.messages().size() < kMaxMessages; ++i) {
                const bool bounce = b >> i & 1;
                const qsizetype bytes = kSizes[((a >> 3) % 3 + i * ((a >> 5) % 3)) % 3];
                const qint64 id = m_box.arrive(bounce, bytes);
                m_known[id].bounce = bounce;
                ids << QStringLiteral("%1(%2)").arg(label(id)).arg(bytes);
            }
            note(QStringLiteral("arrive: %1").arg(ids.join(QLatin1Char(' '))));
            break;
        }
        case OtherDeletes: {
            const qsizetype n = 1 + (a >> 2) % 8;
            QList<qsizetype> positions;
            for (qsizetype p = 1; p <= size; ++p) {
                const bool pick = a % 4 == 0 ? !m_box.messages()[p - 1].bounce && positions.size() < n
                    : a % 4 == 1                ? p <= n
                    : a % 4 == 2                ? true
                                                : p >= at && p < at + n;
                if (pick)
                    positions << p;
            }
            QStringList ids;
            const bool shared = !m_box.namesUnique();
            for (const ModelMessage &m : m_box.removeAt(positions))
                ids << gone(m);
            m_removedFromShared = m_removedFromShared || (shared && !ids.isEmpty());
            note(QStringLiteral("another client deletes %1").arg(ids.isEmpty() ? QStringLiteral("nothing") : ids.join(QLatin1Char(' '))));
            break;
        }
        case OtherExpunges: {
            QStringList ids;
            for (const ModelMessage &m : m_box.expungeFlagged())
                ids << gone(m);
            note(QStringLiteral("another client expunges %1").arg(ids.isEmpty() ? QStringLiteral("nothing") : ids.join(QLatin1Char(' '))));
            break;
        }
        case Rebuild:
            m_box.rebuildIndex();
            note(m_box.imap() ? QStringLiteral("index rebuilt: UIDVALIDITY %1, UIDs from 1").arg(QString::fromLatin1(m_box.uidValidity()))
                              : QStringLiteral("index rebuilt: names given anew from 1"));
            break;
        case Rename:
            m_box.rename();
            note(m_box.imap() ? QStringLiteral("UIDVALIDITY changed to %1").arg(QString::fromLatin1(m_box.uidValidity()))
                              : QStringLiteral("every message renamed"));
            break;
        case ShareName:
            if (m_box.imap() || size < 2 || at == to)
                break;
            m_box.shareName(to, at);
            note(QStringLiteral("the server gives message %1 the name of message %2").arg(at).arg(to));
            break;
        case Move:
            // Where the server never names its messages the number is all there is: a message moved
            // is, to any client, another one.
            if (m_box.imap() || m_neverNames || size < 2 || at == to)
                break;
            ++m_moves;
            for (qsizetype p = qMin(at, to); p <= qMax(at, to); ++p)
                m_known[m_box.messages()[p - 1].id].movedAt = m_moves;
            m_box.move(at, to);
            note(QStringLiteral("the server moves message %1 to %2").arg(at).arg(to));
            break;
        case Session: {
            Shape shape;
            shape.listing = a % 4 == 2 ? SimulatedMailbox::Listing::Refused
                : a % 4 == 3           ? SimulatedMailbox::Listing::Partial
                                       : SimulatedMailbox::Listing::Answered;
            shape.from = 1 + (a >> 2) % 8;
            shape.count = 1 + (a >> 5) % 4;
            shape.cut = Cut(b % 4);
            shape.cutAt = 1 + (b >> 2);
            runSession(shape);
            break;
        }
        case Quirks:
            m_quirks.refused = Refused(a % 8);
            m_quirks.occurrence = 1 + (a >> 3) % 4;
            m_quirks.stallAt = m_quirks.refused == Stall ? 2 + (a >> 3) % 8 : 0;
            m_quirks.bad = (a >> 5) % 2;
            m_quirks.sizes = (a >> 6) % 4 == 2 ? SimulatedMailbox::Listing::Refused
                : (a >> 6) % 4 == 3          ? SimulatedMailbox::Listing::Partial
                                             : SimulatedMailbox::Listing::Answered;
            m_quirks.lastFirst = b % 2;
            m_quirks.aboveCount = (b >> 1) % 2;
            m_quirks.during = m_box.imap() ? During((b >> 2) % 4) : Nothing;
            m_quirks.duringAt = 2 + (b >> 4);
            break;
        case AddHeaderLine:
            if (m_box.imap() || size < 1)
                break;
            m_box.addHeaderLine(at);
            {
                // Another header makes it another message, which a comparison by sizes may read as new.
                Known &k = m_known[m_box.messages()[at - 1].id];
                k.mayReadAgain = qMin(k.mayReadAgain + 1, k.copies);
            }
            note(QStringLiteral("the server adds a header line to message %1 (%2 octets now)").arg(at).arg(m_box.messages()[at - 1].text.size()));
            break;
        case Server:
            if (a & 8) {
                if (m_box.imap())
                    m_box.noUidValidity = true;
                else
                    m_listRefused = true;
                note(m_box.imap() ? QStringLiteral("the server from now on gives no UIDVALIDITY")
                                  : QStringLiteral("the server from now on refuses LIST"));
                break;
            }
            if (m_box.imap()) {
                if (a & 16) {
                    m_box.splitFetch = true;
                    m_box.sizeFirst = a & 32;
                    note(QStringLiteral("the server from now on gives a message's header, flags and size in a response each%1")
                             .arg(m_box.sizeFirst ? QStringLiteral(", the size first") : QString()));
                }
                break;
            }
            if (a & 64) {
                m_box.pipelining = true;
                note(QStringLiteral("the server from now on takes commands in a pipeline (PIPELINING)"));
                break;
            }
            m_box.marksServed = a & 1;
            m_box.topExtraLine = a & 2;
            m_box.listSkewed = a & 4;
            note(QStringLiteral("the server from now on:%1%2%3")
                     .arg(m_box.marksServed ? QStringLiteral(" marks what it served at QUIT") : QString(),
                          m_box.topExtraLine ? QStringLiteral(" TOP gives a line RETR lacks") : QString(),
                          m_box.listSkewed ? QStringLiteral(" lists sizes other than RETR's") : QString()));
            break;
        case Proxy:
            if (m_box.imap())
                break;
            m_box.proxyLine = a == 0 ? QByteArray() : "X-Scanned-By: scanner " + QByteArray::number(a);
            note(a == 0 ? QStringLiteral("the proxy before the server no longer adds a header line")
                        : QStringLiteral("a proxy before the server adds \"%1\" to the header of each message it serves")
                              .arg(QString::fromLatin1(m_box.proxyLine)));
            break;
        case PutBack: {
            if (size < 1)
                break;
            const qint64 id = m_box.copy(at);
            m_box.removeAt({at});
            ++m_known[id].copies;
            if (m_known[id].reads > 0) // else the one unread is the copy now
                ++m_known[id].unread;
            note(QStringLiteral("another client moves message %1 (%2) away and back to the end").arg(at).arg(label(id)));
            break;
        }
        case Campaign: {
            const bool bounce = (b >> 2) % 2;
            const qsizetype bytes = kSizes[b % 3];
            for (int i = 0; i < 257 + a % 32; ++i)
                m_known[m_box.arrive(bounce, bytes)].bounce = bounce;
            note(QStringLiteral("arrive: %1 %2 of %3 octets").arg(257 + a % 32).arg(bounce ? QStringLiteral("bounces") : QStringLiteral("kept"))
                     .arg(bytes));
            break;
        }
        case Copy: {
            if (size < 1)
                break;
            const qint64 id = m_box.copy(at);
            ++m_known[id].copies;
            ++m_known[id].unread;
            note(QStringLiteral("another client copies message %1 (%2)").arg(at).arg(label(id)));
            break;
        }
        case Shaped: {
            const bool bounce = b % 2;
            const auto shape = SimulatedMailbox::Header(a % 5);
            if (m_box.messages().size() >= kMaxMessages)
                break;
            const qint64 id = m_box.arriveShaped(bounce, shape, kHeaderBytes[(a >> 3) % 8]);
            m_known[id].bounce = bounce;
            static const char *const shapes[] = {"a header of a few bytes", "a long To:", "many header lines", "one long header line",
                                                 "no empty line"};
            note(QStringLiteral("arrive: %1(%2) with %3").arg(label(id)).arg(m_box.messages().last().text.size()).arg(QLatin1String(shapes[a % 5])));
            break;
        }
        case Substitute: {
            QList<qsizetype> left;
            for (qsizetype p = 1; p <= size; ++p)
                if (deletionLeft(p))
                    left << p;
            if (left.isEmpty())
                break;
            const qsizetype p = left[b % left.size()];
            const qint64 id = m_box.substitute(p);
            if (id == 0)
                break;
            ++m_known[id].copies;
            ++m_known[id].unread;
            note(QStringLiteral("another client puts in the place of message %1 (%2), whose deletion was left, one whose body differs by a byte")
                     .arg(p)
                     .arg(label(id)));
            break;
        }
        case Drop:
            m_quirks.drop = a % 4;
            m_quirks.dropOccurrence = 1 + (a >> 2) % 4;
            break;
        case Habit: {
            if ((a & 16) && m_withBudgets) {
                m_budgetMessages = 1 + b % 3;
                m_budgetHalf = a % 2;
                note(QStringLiteral("from now on a proxy cuts every connection once it has carried the listings, two headers and %1%2 "
                                    "messages")
                         .arg(m_budgetMessages)
                         .arg(m_budgetHalf ? QStringLiteral(" and a half") : QString()));
                break;
            }
            if ((a & 32) && !(a & 16)) {
                m_cutAfterRereadNext = true;
                note(QStringLiteral("the server in the next session hangs up right after each message the session read before"));
                break;
            }
            const HabitKind kind = HabitKind(a % 8);
            if (m_box.imap() && kind != TextRefused)
                break;
            SimulatedMailbox::Habits &h = (a >> 3) % 2 ? m_habits : m_habitsOnce;
            switch (kind) {
            case PipelineBreaks:
                h.pipelineBreaksAfter = 1 + b % 12;
                break;
            case FirstOfBurst:
                h.firstOfBurst = true;
                break;
            case CapaClosed:
            case CapaSilent:
            case CapaRefused:
                h.capa = kind == CapaClosed ? SimulatedMailbox::Capa::Closed
                    : kind == CapaSilent    ? SimulatedMailbox::Capa::Silent
                                            : SimulatedMailbox::Capa::Refused;
                break;
            case DeleRefused:
                h.deleRefusedEvery = 1 + b % 3;
                break;
            case TopRefusedFrom:
                h.topRefusedFrom = 1 + b % 8;
                break;
            case TextRefused:
                h.textRefused = true;
                break;
            }
            const QString what = kind == PipelineBreaks ? QStringLiteral("closes the connection after answering %1 pipelined commands").arg(h.pipelineBreaksAfter)
                : kind == FirstOfBurst                    ? QStringLiteral("answers only the first command of each burst")
                : kind == CapaClosed                      ? QStringLiteral("closes the connection at CAPA")
                : kind == CapaSilent                      ? QStringLiteral("never answers CAPA")
                : kind == CapaRefused                     ? QStringLiteral("refuses CAPA")
                : kind == DeleRefused                     ? QStringLiteral("refuses one DELE in %1").arg(h.deleRefusedEvery)
                : kind == TopRefusedFrom                  ? QStringLiteral("refuses each connection's TOP from the %1th on").arg(h.topRefusedFrom)
                                                          : QStringLiteral("refuses the messages' texts");
            note(QStringLiteral("the server %1 %2").arg((a >> 3) % 2 ? QStringLiteral("from now on") : QStringLiteral("in the next session"), what));
            break;
        }
        case OtherFlags: {
            if (!m_box.imap() || size < 1)
                break;
            QStringList ids;
            for (qsizetype p = at; p < at + 1 + a % 4 && p <= size; ++p) {
                if (m_box.flag(p)) {
                    m_known[m_box.messages()[p - 1].id].byOther = true;
                    ids << label(m_box.messages()[p - 1].id);
                }
            }
            note(QStringLiteral("another client flags %1 and leaves them").arg(ids.isEmpty() ? QStringLiteral("nothing") : ids.join(QLatin1Char(' '))));
            break;
        }
        }
    }

    // As the window's Connect hands on what it kept: a start at 1 reads all, so the names, their sizes
    // and their doubt go.
    static MailboxPointerState windowStart(MailboxPointerState state)
    {
        state.fruitlessReconnects = 0;
        if (state.pointer <= 1) {
            state.handled.clear();
            state.handledCount = 0;
            state.handledScope.clear();
            state.handledSizes.clear();
            state.handledDigests.clear();
            state.handledInDoubt = false;
        }
        return state;
    }

    // Whether the message at position (from 1) is a bounce read whose deletion was left: marked and not
    // done, or handed on as left (by its name or UID, or where it stands).
    bool deletionLeft(qsizetype position) const
    {
        const ModelMessage &m = m_box.messages()[position - 1];
        if (!m.bounce || m.flagged || m_known.value(m.id).reads == 0)
            return false;
        if (m_marked.contains(m.key))
            return true;
        return std::any_of(m_kept.pendingDeletions.cbegin(), m_kept.pendingDeletions.cend(), [&](const PendingDeletion &p) {
            if (p.knownByHeader() || p.identity.isEmpty())
                return p.number == position;
            return m_box.imap() ? p.identity == QByteArray::number(m.uid) && p.scope == m_box.uidValidity() : p.identity == m.name;
        });
    }

    // Whether the session was handed a deletion left under the name (IMAP: the UID) this message bears:
    // a name trusted, and the header the one read, prove the message (the README's word), however its
    // body changed under the same name.
    bool leftUnderName(const ModelMessage &m) const
    {
        return std::any_of(m_givenPending.cbegin(), m_givenPending.cend(), [&](const PendingDeletion &p) {
            if (p.knownByHeader() || p.identity.isEmpty())
                return false;
            return m_box.imap() ? p.identity == QByteArray::number(m.uid) && p.scope == m_box.uidValidity() : p.identity == m.name;
        });
    }

    // The message a reply handed to the window carries: POP3's RETR reply without its status line, its
    // end and its dot-stuffing; IMAP's literal.
    QByteArray messageOf(const QByteArray &reply) const
    {
        if (m_box.imap()) {
            const qsizetype open = reply.indexOf('{');
            const qsizetype close = reply.indexOf("}\r\n", open);
            return open < 0 || close < 0 ? reply : reply.mid(close + 3, reply.mid(open + 1, close - open - 1).toLongLong());
        }
        QByteArray text = reply.mid(reply.indexOf("\r\n") + 2);
        if (text.endsWith("\r\n.\r\n"))
            text.chop(3);
        if (text.startsWith(".."))
            text.remove(0, 1);
        return text.replace("\r\n..", "\r\n.");
    }

    // A message's text as the model compares what was read with what was deleted: without the lines a
    // proxy adds to what it serves and those a server adds to mark what it served.
    static size_t textKey(QByteArray text)
    {
        static const QRegularExpression added(QStringLiteral("^(X-Scanned-By: scanner \\d+|Status: RO)\r\n"),
                                              QRegularExpression::MultilineOption);
        const qsizetype empty = text.indexOf("\r\n\r\n");
        QString head = QString::fromLatin1(empty < 0 ? text : text.left(empty + 2));
        head.remove(added);
        return qHash(head.toLatin1() + (empty < 0 ? QByteArray() : text.mid(empty + 2)));
    }

    // A line of the connection log that says messages may be read again ("may be read again from
    // message N on", "read, and listed, again"), or that the start went back ("pointer reseted").
    static bool saysDoubt(const QString &line)
    {
        static const QRegularExpression doubt(QStringLiteral("again|reset"), QRegularExpression::CaseInsensitiveOption);
        return line.contains(QLatin1String("~ Status:")) && doubt.match(line).hasMatch();
    }

    // Which kind of command a line is, for a quirk's refusal.
    Refused kindOf(const QByteArray &line) const
    {
        const QByteArray upper = line.toUpper();
        if (!m_box.imap()) {
            const QByteArray cmd = upper.split(' ').value(0);
            return cmd == "RETR" ? Fetch
                : cmd == "DELE"  ? Deletion
                : cmd == "TOP"   ? TopOrUidStore
                : upper == "LIST" ? ListOrUidFetch
                : upper == "UIDL" ? UidlOrFetchUid
                : cmd == "STAT"  ? StatOrExpunge
                                 : NoRefusal;
        }
        const bool byUid = upper.contains(" UID FETCH ") || upper.contains(" UID STORE ");
        if (upper.contains(" UID STORE "))
            return TopOrUidStore;
        if (byUid)
            return ListOrUidFetch;
        if (upper.contains(" FETCH ") && upper.endsWith("(UID)"))
            return UidlOrFetchUid;
        if (upper.contains(" FETCH "))
            return Fetch;
        if (upper.contains(" STORE "))
            return Deletion;
        if (upper.contains(" EXPUNGE"))
            return StatOrExpunge;
        return NoRefusal;
    }

    // A server is read whole by a client asking one command at a time unless it refuses the messages'
    // texts for good: whatever else it refuses, lists or breaks for good (names, sizes, headers,
    // capabilities, deletions, pipelines), such a client reads through it, from message 1 where need be.
    // A session is held to that unless the server refused once a command such a client needs too and
    // whose refusal no rule goes past (the count, a message's text, IMAP's expunge): those stop such a
    // client as well. A connection hung up on, or left without an answer, at any command, is one such a
    // client makes again.
    bool readableOneAtATime() const { return !m_box.habits.textRefused; }

    // The habits of a session: those for good, and those of this session over them.
    static SimulatedMailbox::Habits joined(SimulatedMailbox::Habits forGood, const SimulatedMailbox::Habits &once)
    {
        if (once.pipelineBreaksAfter > 0)
            forGood.pipelineBreaksAfter = once.pipelineBreaksAfter;
        forGood.firstOfBurst = forGood.firstOfBurst || once.firstOfBurst;
        if (once.capa != SimulatedMailbox::Capa::Answered)
            forGood.capa = once.capa;
        if (once.deleRefusedEvery > 0)
            forGood.deleRefusedEvery = once.deleRefusedEvery;
        if (once.topRefusedFrom > 0)
            forGood.topRefusedFrom = once.topRefusedFrom;
        forGood.textRefused = forGood.textRefused || once.textRefused;
        return forGood;
    }

    // A command refused once whose refusal the session's rules go past: POP3 names, sizes, headers and
    // deletions (a refused DELE is a deletion left); IMAP UIDs and flags (a refused STORE is one too).
    bool goesPast(Refused kind) const
    {
        if (m_box.imap())
            return kind == ListOrUidFetch || kind == UidlOrFetchUid || kind == Deletion || kind == TopOrUidStore;
        return kind == TopOrUidStore || kind == ListOrUidFetch || kind == UidlOrFetchUid || kind == Deletion;
    }

    // Whether a command line is of the kind a Drop step names.
    bool ofDropKind(const QByteArray &line, int kind) const
    {
        const QByteArray upper = line.toUpper();
        const QByteArray cmd = m_box.imap() ? upper.split(' ').value(1) : upper.split(' ').value(0);
        switch (DropAt(kind)) {
        case AtEnd:
            return cmd == "QUIT" || cmd == "LOGOUT";
        case AtCommit:
            return cmd == "DELE" || cmd == "EXPUNGE";
        case AtHeaders:
            return cmd == "TOP" || (cmd == "FETCH" && upper.contains("[HEADER]"));
        case AtMark:
            return cmd == "RETR" || cmd == "STORE";
        }
        return false;
    }

    // A proxy's budget of bytes a connection: the greeting, the login and the listings, two of the largest
    // headers and m_budgetMessages of the largest messages, whatever lines the server or a proxy add.
    qint64 connectionBudget() const
    {
        if (m_budgetMessages == 0)
            return 0;
        qint64 listings = 1024;
        qint64 header = 0;
        qint64 message = 0;
        for (const ModelMessage &m : m_box.messages()) {
            listings += 2 * (m.name.size() + 24);
            const qsizetype empty = m.text.indexOf("\r\n\r\n");
            header = qMax<qint64>(header, empty < 0 ? m.text.size() : empty + 4);
            message = qMax<qint64>(message, m.text.size());
        }
        return listings + 2 * (header + 128) + m_budgetMessages * (message + 128) + (m_budgetHalf ? message / 2 : 0);
    }

    void runSession(Shape shape)
    {
        const SessionQuirks quirks = std::exchange(m_quirks, SessionQuirks());
        const bool cutAfterReread = std::exchange(m_cutAfterRereadNext, false);
        m_box.habits = joined(m_habits, std::exchange(m_habitsOnce, SimulatedMailbox::Habits()));
        m_box.habits.connectionBytes = connectionBudget();
        m_box.habitFaults = 0;
        m_box.pipelinedLines = 0;
        // A session before said the server is asked one command at a time for some days: the model's
        // sessions all fall within them.
        const bool offPipelines = m_pipelineOffSaid;
        bool capaAsked = false;
        if (m_neverNames)
            shape.listing = SimulatedMailbox::Listing::Refused;
        ++m_runs;
        m_box.listing = shape.listing;
        m_box.partialFrom = shape.from;
        m_box.partialCount = shape.count;
        m_box.sizes = m_listRefused ? SimulatedMailbox::Listing::Refused : quirks.sizes;
        // Nothing places the start: the session reads from message 1, and says so (a count, not a loss).
        m_nothingPlaces = !m_box.imap() && m_listRefused;
        m_box.lastFirst = quirks.lastFirst;
        m_box.aboveCount = quirks.aboveCount;
        m_box.eagerExpunge = quirks.during == ExpungesTold;
        // A listing refused once may be the one that names the messages.
        m_namedAll = shape.listing == SimulatedMailbox::Listing::Answered && quirks.sizes == SimulatedMailbox::Listing::Answered
            && quirks.refused != ListOrUidFetch && quirks.refused != UidlOrFetchUid && m_box.namesUnique();
        const bool clean = shape.cut == NoCut && quirks.refused == NoRefusal && quirks.sizes == SimulatedMailbox::Listing::Answered
            && quirks.drop < 0 && !cutAfterReread;
        // Messages named alike count as handled only while as many bear the name, each where it stood
        // (the README's limit): another client's removal while names are shared may cost one read again.
        const bool sharedNamesMoved = std::exchange(m_removedFromShared, false);
        // A session by number: nothing named, nothing handed on to go by.
        const MailboxPointerState given = windowStart(m_kept);
        m_givenPending = given.pendingDeletions;
        // Where it cannot go by names, it reads from message 1, unless nothing was named before.
        const bool byNumber = m_neverNames
            || (given.handledCount == 0 && given.pendingDeletions.isEmpty()
                && (shape.listing != SimulatedMailbox::Listing::Answered || quirks.sizes != SimulatedMailbox::Listing::Answered));
        m_byNumber = !m_box.imap() && byNumber;
        // Over a mailbox unchanged since a clean session, nothing is read again where the server names
        // its messages, or gives their sizes and headers; an IMAP mailbox named anew (a new UIDVALIDITY)
        // is known by the headers handed on, so it counts as unchanged.
        // (Not where the server names them again after a session that could not, and changed names
        // before it: those are seen now, and what they leave in doubt is read again once, as said.)
        // A message handed on without its header (read only in part, or placed by its number alone where
        // the server left one out of the UIDs) is read again under a new UIDVALIDITY, as said.
        const bool headersMissing = m_box.imap() && !given.handledScope.isEmpty() && given.handledScope != m_box.uidValidity()
            && (given.handledDigests.size() < given.handled.size()
                || std::find(given.handledDigests.begin(), given.handledDigests.end(), quint64(0)) != given.handledDigests.end());
        const bool unchangedSince = m_lastClean && !m_changed && clean && shape.listing != SimulatedMailbox::Listing::Partial && !given.handledInDoubt
            && !headersMissing
            && !(m_lastListing == SimulatedMailbox::Listing::Refused && shape.listing == SimulatedMailbox::Listing::Answered
                 && m_namesChangedUnseen);
        if (shape.listing == SimulatedMailbox::Listing::Answered)
            m_namesChangedUnseen = false;
        const bool bySizes = !m_box.imap() && given.handledCount > 0
            && (shape.listing != SimulatedMailbox::Listing::Answered || given.handled.size() < given.handledCount);
        m_bySizes = bySizes;
        m_changed = false;
        const qsizetype againBefore = m_readsAgain;
        QList<qint64> bouncesAtStart;
        QStringList shown;
        for (qsizetype i = 0; i < m_box.messages().size(); ++i) {
            const ModelMessage &m = m_box.messages()[i];
            if (m.bounce)
                bouncesAtStart << m.id;
            shown << QStringLiteral("%1:%2%3/%4").arg(i + 1).arg(label(m.id), shortName(m)).arg(m.text.size())
                         + (m.flagged ? QStringLiteral("/flagged") : QString());
        }

        const qint64 runStart = m_logCount;
        SessionDriver d(m_settings, QStringLiteral("127.0.0.1"), m_box.port());
        // A stall is waited out for a fraction of a second: the model need not wait the real time-out,
        // and a reply that a busy machine delays past it is a stall too, which the model allows here.
        // A habit that leaves commands unanswered is waited out for a second and a half, which is enough
        // for the replies that do come.
        const bool silentHabit = m_box.habits.firstOfBurst || m_box.habits.capa == SimulatedMailbox::Capa::Silent;
        d.messageTimeoutMs = d.commandTimeoutMs = quirks.refused == Stall ? 300 : silentHabit ? 1500 : 20000;
        QEventLoop loop;
        bool ended = false;
        qint64 commands = 0;
        bool userCut = false;     // the user's Cancel or the window's close ended it
        bool stoppedOneAtATime = false; // the server refused what stops a client asking one command at a time
        int serverFaults = 0; // connections the server dropped or left unanswered, commands it refused once
        int ofKind = 0;
        int ofDrop = 0;
        QString cutText;
        qsizetype logsSeen = 0;
        QStringList reads;
        QStringList doubts;
        m_deletedNow.clear();
        m_deleteRefusedNow.clear();
        bool deleteRefusedSaid = false;
        static const QRegularExpression pipelineOff(QStringLiteral("one command at a time.* for \\d+ days"));
        const auto scanLogs = [&] {
            for (; logsSeen < d.handler.logs.size(); ++logsSeen) {
                deleteRefusedSaid = deleteRefusedSaid || d.handler.logs[logsSeen].contains(QLatin1String("refuses to delete"));
                m_pipelineOffSaid = m_pipelineOffSaid || pipelineOff.match(d.handler.logs[logsSeen]).hasMatch();
                if (saysDoubt(d.handler.logs[logsSeen])) {
                    m_lastDoubt = runStart + logsSeen;
                    doubts << d.handler.logs[logsSeen].section(QStringLiteral("~ Status: "), 1);
                }
            }
        };
        QSet<size_t> handedNow; // the texts handed over in this session
        bool cutNext = false;   // the server hangs up at the next command
        d.handler.isBounce = [&](const QByteArray &text) {
            scanLogs();
            const size_t handed = textKey(messageOf(text));
            cutNext = cutNext || (cutAfterReread && handedNow.contains(handed));
            handedNow.insert(handed);
            return read(text, runStart + d.handler.logs.size(), runStart, &reads);
        };
        d.handler.onFinish = [&] {
            ended = true;
            loop.quit();
        };
        // The hang guard counts the session's own steps, not the time it takes: commands past any this
        // mailbox calls for, or turns of a tick in which the session did nothing, far more than its own
        // time-outs allow.
        const qint64 n = m_box.messages().size();
        // (A proxy's budget of bytes makes a connection of each few messages.)
        const qint64 perMessages = m_box.habits.connectionBytes > 0 ? m_budgetMessages : n + 1;
        const qint64 perConnection = qMin(perMessages, m_settings.DeleteBounces ? qMax<qint64>(1, m_settings.MessagesPerSession) : n + 1);
        const qint64 commandCap = 2000 + 16 * (n + 8) * (n / perConnection + 8);
        // Every session ends: each connection but two in a row proves something new (a message read
        // for the first time in the session, a deletion committed, a header given), and a pipeline
        // breaks at most twice.
        const qint64 connectionBound = 3 * (3 * n + 2) + 4;
        m_box.onCommand = [&](const QByteArray &line) {
            capaAsked = capaAsked || line.toUpper() == "CAPA";
            if (++commands > commandCap) {
                loop.quit();
                return SimulatedMailbox::Fate::Stall;
            }
            if (std::exchange(cutNext, false)) {
                ++serverFaults;
                cutText += QStringLiteral(", the server hangs up at command %1 \"%2\", right after a message read before")
                               .arg(commands)
                               .arg(QString::fromLatin1(line));
                return SimulatedMailbox::Fate::HangUp;
            }
            if (quirks.during != Nothing && commands == quirks.duringAt && !m_box.messages().isEmpty()) {
                const qsizetype p = 1 + (quirks.duringAt - 2) % m_box.messages().size();
                const qint64 id = m_box.messages()[p - 1].id;
                if (quirks.during == Flags ? m_box.flag(p) : m_box.expungeDuring(p)) {
                    m_known[id].byOther = true;
                    cutText += QStringLiteral(", another client %1 %2 at command %3")
                                   .arg(quirks.during == Flags ? QStringLiteral("flags") : QStringLiteral("expunges"), label(id))
                                   .arg(commands);
                }
            }
            if (quirks.refused == Stall && commands == quirks.stallAt) {
                ++serverFaults;
                cutText += QStringLiteral(", the server stalls at command %1 \"%2\"").arg(commands).arg(QString::fromLatin1(line));
                return SimulatedMailbox::Fate::Stall;
            }
            if (quirks.refused != NoRefusal && quirks.refused != Stall && kindOf(line) == quirks.refused
                && ++ofKind == quirks.occurrence) {
                stoppedOneAtATime = stoppedOneAtATime || !goesPast(quirks.refused);
                ++serverFaults;
                cutText += QStringLiteral(", refused %1 at command %2 \"%3\"")
                               .arg(quirks.bad && m_box.imap() ? QStringLiteral("BAD") : QStringLiteral("once"))
                               .arg(commands)
                               .arg(QString::fromLatin1(line));
                return quirks.bad ? SimulatedMailbox::Fate::RefuseBad : SimulatedMailbox::Fate::RefuseNo;
            }
            if (quirks.drop >= 0 && ofDropKind(line, quirks.drop) && ++ofDrop == quirks.dropOccurrence) {
                ++serverFaults;
                cutText += QStringLiteral(", the server drops the connection at command %1 \"%2\"").arg(commands).arg(QString::fromLatin1(line));
                return SimulatedMailbox::Fate::HangUp;
            }
            if (commands != shape.cutAt || shape.cut == NoCut)
                return SimulatedMailbox::Fate::Answer;
            cutText += QStringLiteral(" at command %1 \"%2\"").arg(commands).arg(QString::fromLatin1(line));
            if (shape.cut == Dropped) {
                ++serverFaults;
                return SimulatedMailbox::Fate::HangUp;
            }
            userCut = true;
            MAIL_Socket *session = d.sessions.last();
            if (shape.cut == Cancel && session->cancel()) {
                cutText += QStringLiteral(", which ends the session");
                return SimulatedMailbox::Fate::Answer;
            }
            if (shape.cut == CancelTwice)
                session->cancel();
            session->close(); // the window's end of the session
            ended = true;
            loop.quit();
            return SimulatedMailbox::Fate::HangUp;
        };
        qint64 lastProgress = -1;
        int idleTicks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const qint64 progress = commands + d.handler.logs.size();
            if (progress != std::exchange(lastProgress, progress))
                idleTicks = 0;
            else if (++idleTicks >= kIdleTicks)
                loop.quit();
        });
        tick.start(500);
        d.start(given);
        if (!ended)
            loop.exec();
        scanLogs();
        m_box.onCommand = nullptr;
        if (!ended) {
            m_hung = true;
            d.sessions.last()->close();
            fault(QStringLiteral("the session did not end within the hang guard (%1 commands); its last lines:\n    %2")
                      .arg(commands)
                      .arg(d.handler.logs.mid(qMax<qsizetype>(0, d.handler.logs.size() - 12)).join(QStringLiteral("\n    "))));
        }
        if (!m_hung && d.sessions.size() > connectionBound)
            fault(QStringLiteral("session %1 made %2 connections over %3 messages, more than the %4 that proving something new in each"
                                 " allows")
                      .arg(m_runs)
                      .arg(d.sessions.size())
                      .arg(n)
                      .arg(connectionBound));
        m_box.hangUpAll();
        m_logCount = runStart + d.handler.logs.size();
        m_deleteRefusedSaid = deleteRefusedSaid ? m_deleteRefusedNow : QSet<qint64>();
        if (d.handler.events.filter(QRegularExpression(QStringLiteral("^pointer:"))).size() > 0) {
            m_kept = d.handler.lastState;
            // A session that handed on what it was given (cut before the start was found) says nothing
            // of the mailbox as it is now.
            const bool handedAsGiven = m_kept.handledCount == given.handledCount && m_kept.handled == given.handled
                && std::equal(m_kept.handledSizes.cbegin(), m_kept.handledSizes.cend(), given.handledSizes.cbegin(), given.handledSizes.cend())
                && std::equal(m_kept.handledDigests.cbegin(), m_kept.handledDigests.cend(), given.handledDigests.cbegin(),
                              given.handledDigests.cend());
            if (!handedAsGiven) {
                m_handledAt.clear();
                for (qsizetype p = 0; p < qMin<qint64>(m_kept.handledCount, m_box.messages().size()); ++p)
                    m_handledAt << std::pair{m_box.messages()[p].key, m_box.messages()[p].id};
            }
        }
        bool failed = false;
        for (const QString &e : d.handler.statuses()) {
            if (e.startsWith(QLatin1String("-1:"))) {
                doubts << QStringLiteral("error: ") + e.mid(3);
                failed = true;
            }
        }
        m_lastClean = clean && !failed && !m_hung && quirks.during == Nothing
            && (m_namedAll || shape.listing == SimulatedMailbox::Listing::Refused);
        m_lastListing = shape.listing;

        const QString listing = shape.listing == SimulatedMailbox::Listing::Refused
            ? (m_box.imap() ? QStringLiteral("UIDs refused") : QStringLiteral("UIDL refused"))
            : shape.listing == SimulatedMailbox::Listing::Partial
            ? QStringLiteral("listing leaves out %1 from message %2").arg(shape.count).arg(shape.from)
            : QStringLiteral("listing answered");
        const QString sizesText = quirks.sizes == SimulatedMailbox::Listing::Refused ? QStringLiteral(", LIST refused")
            : quirks.sizes == SimulatedMailbox::Listing::Partial                       ? QStringLiteral(", LIST partial")
                                                                                       : QString();
        static const char *const cuts[] = {"", ", the server drops the connection", ", Cancel", ", Cancel twice"};
        note(QStringLiteral("session %1 (%2%3%4%5%6%7, %8 connections) over [%9]: read %10; deleted %11; hands on %12%13")
                 .arg(m_runs)
                 .arg(listing, sizesText, QLatin1String(cuts[shape.cut]),
                      quirks.lastFirst ? QStringLiteral(", listed last first") : QString(),
                      quirks.aboveCount ? QStringLiteral(", a line past the count") : QString(), cutText)
                 .arg(d.sessions.size())
                 .arg(shown.join(QLatin1Char(' ')), reads.isEmpty() ? QStringLiteral("nothing") : reads.join(QLatin1Char(' ')),
                      m_deletedNow.isEmpty() ? QStringLiteral("nothing") : m_deletedNow.join(QLatin1Char(' ')), handedOn(m_kept),
                      doubts.isEmpty() ? QString() : QStringLiteral("; log: ") + doubts.join(QStringLiteral(" | "))));
        if (offPipelines && (capaAsked || m_box.pipelinedLines > 0))
            fault(QStringLiteral("session %1 asked %2 of a server that a session before said is asked one command at a time")
                      .arg(m_runs)
                      .arg(capaAsked ? QStringLiteral("CAPA") : QStringLiteral("%1 commands in a pipeline").arg(m_box.pipelinedLines)));
        if (unchangedSince && !m_hung && !m_nothingPlaces && m_readsAgain > againBefore)
            fault(QStringLiteral("session %1, over a mailbox unchanged since a clean session, read %2 messages again")
                      .arg(m_runs)
                      .arg(m_readsAgain - againBefore));
        // One read again at most for each refusal, cut, or change of the server's (or another client's
        // doings but removals): a session that reads again uses one up (a session may be refused, or
        // cut, more than once); one that reads nothing again, refused nothing and was not cut leaves
        // nothing to use.
        // (A server that never names its messages refuses nothing: it is its way.)
        const bool refusedNothing = shape.listing == SimulatedMailbox::Listing::Answered || m_neverNames;
        const bool plain = clean && refusedNothing && !quirks.any() && !quirks.lastFirst && !quirks.aboveCount && !failed && !m_hung;
        // (LIST refused or partial as well: the names given are handed on in doubt, and the first session
        // that can compare reads again what came after the last one named, as the README says.)
        m_againAllowed += (shape.cut != NoCut) + (quirks.drop >= 0) + (quirks.refused != NoRefusal) + 2 * (quirks.sizes != SimulatedMailbox::Listing::Answered)
            + !refusedNothing + (quirks.during != Nothing) + (quirks.lastFirst || quirks.aboveCount) + failed + m_hung
            + sharedNamesMoved + cutAfterReread;
        // (IMAP: reads again are held to the doubts said alone; a server that refused UIDs where no header
        // was handed on is read again from the UID named last.)
        if (m_box.imap() || m_nothingPlaces)
            m_againAllowed = 0;
        else if (m_readsAgain > againBefore && m_againAllowed == 0)
            fault(QStringLiteral("session %1 read %2 messages again, with no refusal, cut or change of the server's since the last "
                                 "session that read any again")
                      .arg(m_runs)
                      .arg(m_readsAgain - againBefore));
        else if (m_readsAgain > againBefore)
            --m_againAllowed;
        else if (plain)
            m_againAllowed = 0;
        // Liveness: a session that ran to its end, in an error or not, has read every bounce that was there
        // at its start, wherever the server is one that a client asking one command at a time reads. Where
        // the server failed it three times or more, its connections may have made no progress and its
        // error is the rule: what it left unread is held to the next session that ends without one.
        const bool errorAfterFaults = failed && serverFaults + m_box.habitFaults >= 3;
        if (userCut || m_hung || stoppedOneAtATime || errorAfterFaults || !readableOneAtATime())
            return;
        for (const qint64 id : std::as_const(bouncesAtStart))
            if (m_known[id].reads == 0 && !m_known[id].byOther)
                fault(QStringLiteral("bounce #%1 was in the mailbox at the start of session %2, which ran to its end%3, and "
                                     "was never read")
                          .arg(id)
                          .arg(m_runs)
                          .arg(failed ? QStringLiteral(" in an error") : QString()));
    }

    // A message handed to the window: true when it is a bounce.
    bool read(const QByteArray &text, qint64 logNow, qint64 runStart, QStringList *reads)
    {
        static const QRegularExpression idField(QStringLiteral("X-Model-Id: (\\d+)"));
        const auto match = idField.match(QString::fromLatin1(text.left(400)));
        const qint64 id = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (!m_known.contains(id)) {
            fault(QStringLiteral("a message the model never put in the mailbox was handed over"));
            return false;
        }
        Known &k = m_known[id];
        m_textsRead.insert(textKey(messageOf(text)));
        bool said = false;
        bool moved = false;
        if (!k.latest.isEmpty()) {
            const Known::Read &repeated = k.latest.first();
            // A bounce whose deletion may have been left to this session is read again after a doubt
            // said in the session that read it; anything else after one said since.
            said = m_lastDoubt > repeated.log || (k.bounce && m_settings.DeleteBounces && m_lastDoubt >= repeated.runStart);
            // Going by number, a message the server moved since is, to the session, another one.
            moved = (m_byNumber || m_bySizes) && k.movedAt > repeated.moves;
        }
        const bool excused = said || k.mayReadAgain > 0 || moved;
        // Copies cannot be told apart: a read is one of an unread copy's unless it may be a read again.
        if (k.unread > 0 && !(excused && !k.latest.isEmpty())) {
            --k.unread;
            *reads << label(id);
        } else {
            ++m_readsAgain;
            if (!excused)
                fault(QStringLiteral("%1 was read again in session %2 without a doubt said in the log").arg(label(id)).arg(m_runs));
            *reads << label(id) + (moved && !said ? QStringLiteral(" (again, moved)") : QStringLiteral(" (again)"));
        }
        ++k.reads;
        k.latest << Known::Read{logNow, runStart, m_moves};
        if (k.latest.size() > k.copies)
            k.latest.removeFirst();
        const bool mayAgain = !m_namedAll && m_settings.DeleteBounces;
        if (k.copies == 1)
            k.mayReadAgain = mayAgain ? 1 : 0;
        else
            k.mayReadAgain = qBound(0, k.mayReadAgain - (excused && !said && !moved ? 1 : 0) + (mayAgain ? 1 : 0), k.copies);
        return k.bounce;
    }

    void deletedByUs(const ModelMessage &m)
    {
        const Known &k = m_known[m.id];
        m_deletedNow << label(m.id);
        if (!m_marked.contains(m.key))
            m_marked.insert(m.key, m_runs);
        if (!m_settings.DeleteBounces)
            fault(QStringLiteral("%1 was deleted with deletion off").arg(label(m.id)));
        else if (k.reads == 0)
            fault(QStringLiteral("%1 was deleted by our client and never read").arg(label(m.id)));
        else if (!k.bounce)
            fault(QStringLiteral("%1, kept mail, was deleted by our client").arg(label(m.id)));
        else if (!m_textsRead.contains(textKey(m.text)) && !leftUnderName(m))
            fault(QStringLiteral("%1 was deleted by our client, but its text, as it stands, was never read (one of a bounce's header "
                                 "and size in its place)")
                      .arg(label(m.id)));
    }

    QString gone(const ModelMessage &m)
    {
        m_known[m.id].byOther = true;
        return label(m.id) + (m.bounce && m_known[m.id].reads == 0 ? QStringLiteral(" (unread)") : QString());
    }

    QString label(qint64 id) const
    {
        return QStringLiteral("#%1%2").arg(id).arg(m_known.value(id).bounce ? QLatin1Char('B') : QLatin1Char('K'));
    }

    // A name as the trace shows it: odd ones by their number alone.
    QString shortName(const ModelMessage &m) const
    {
        if (m_box.imap())
            return QString::number(m.uid);
        const qsizetype lt = m.name.indexOf('<');
        return QString::fromLatin1(lt < 0 ? m.name : m.name.left(lt) + "~" + m.name.mid(lt + 1, 8));
    }

    static QString handedOn(const MailboxPointerState &s)
    {
        QStringList pending;
        for (const PendingDeletion &p : s.pendingDeletions)
            pending << QStringLiteral("%1=%2").arg(p.number).arg(QString::fromLatin1(p.identity.left(12)));
        return QStringLiteral("pointer %1 deleted %2, %3 names (%4 handled)%5%6")
            .arg(s.pointer)
            .arg(s.deleted)
            .arg(s.handled.size())
            .arg(s.handledCount)
            .arg(s.handledInDoubt ? QStringLiteral(" in doubt") : QString(),
                 pending.isEmpty() ? QString() : QStringLiteral(", deletions left ") + pending.join(QLatin1Char(' ')));
    }

    void note(const QString &text) { m_outcome.trace << QStringLiteral("%1. %2").arg(m_outcome.trace.size()).arg(text); }

    void fault(const QString &text) { m_outcome.faults << QStringLiteral("step %1: %2").arg(m_step, text); }

    quint8 m_settingsByte;
    SimulatedMailbox m_box;
    cServerSettings m_settings;
    bool m_neverNames = false;
    bool m_listRefused = false; // POP3: LIST refused for good
    bool m_nothingPlaces = false; // the session had nothing to place its start by: it reads from message 1
    MailboxPointerState m_kept; // what the window keeps between sessions
    QList<std::pair<qint64, qint64>> m_handledAt; // key and identity of each message m_kept counts handled (POP3)
    QHash<qint64, Known> m_known;
    QHash<qint64, int> m_marked; // keys of the messages our client marked for deletion, and the session that did
    QSet<size_t> m_textsRead;    // the texts handed to the window (textKey)
    QSet<qint64> m_deleteRefusedNow;  // keys of the messages whose DELE the session under way was refused
    QSet<qint64> m_deleteRefusedSaid; // those of the last session, where it said the server refuses to delete
    QList<PendingDeletion> m_givenPending; // the deletions left handed to the session under way
    SessionQuirks m_quirks;       // for the next session
    SimulatedMailbox::Habits m_habits;     // the server's for good
    SimulatedMailbox::Habits m_habitsOnce; // the server's for the next session
    bool m_withBudgets = false; // a Habit with a & 16 is a proxy's connection budget
    int m_budgetMessages = 0; // the messages a proxy's connection budget holds (none: no budget)
    bool m_budgetHalf = false; // and half of one more
    bool m_cutAfterRereadNext = false; // the next session is hung up on right after each message it read before
    bool m_pipelineOffSaid = false; // a session said the server is asked one command at a time for some days
    qint64 m_logCount = 0;  // connection-log lines of all runs so far
    qint64 m_lastDoubt = -1; // where the last doubt was said among them
    qsizetype m_readsAgain = 0;
    int m_runs = 0;
    int m_moves = 0;
    bool m_hung = false;
    bool m_namedAll = false; // the session's listing names every message by a name of its own
    bool m_byNumber = false; // the session goes by number
    bool m_bySizes = false;  // the session compares by the sizes handed on (POP3)
    int m_againAllowed = 0;  // reads again not yet used up by sessions (see runSession)
    bool m_namesChangedUnseen = false; // the server changed names since a session last listed them
    bool m_removedFromShared = false; // another client removed messages, while names were shared, since the last session
    bool m_lastClean = false; // the last session was uncut, refused nothing and ended without an error
    bool m_changed = true;   // the mailbox changed since the last session (IMAP: but for a new UIDVALIDITY)
    SimulatedMailbox::Listing m_lastListing = SimulatedMailbox::Listing::Answered;
    QString m_step;
    QStringList m_deletedNow;
    Outcome m_outcome;
};
