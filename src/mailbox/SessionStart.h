#pragma once

#include "mailbox/MailboxPointerState.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

// Where a mailbox session starts, which deletions left by an earlier session it may do, what it hands
// on to the next session and what it says about it: the whole rule, for POP3 and IMAP alike, with no
// socket. The conversation tells it what the server named, sized and refused; the session asks it for
// the names of what it reads and for the state it hands on.
// A POP3 name with its size from LIST is a hint: a server may give a gone message's name to another of
// the same size (a rebuilt index). A listing that gives a handled name another size proves no name, so
// the walk reads from message 1 and does none of the deletions left; where nothing contradicts, the
// message the start follows, each handled message listed with another size and each deletion left
// are proved by their header before the start or the deletion is taken: one question, asked of TOP
// n 0, and of the message itself (RETR) where TOP is refused or gives another header. Only a header
// that matches proves; anything else reads from message 1. A server that no longer names its
// messages (or leaves some out of its listing), or a session given their sizes alone, knows each
// message by its header: the headers of the messages handled and still listed are handed on with their
// sizes; each message listed that could be one of them (of a size one had, or a little larger) is
// asked for its header (TOP n 0), and is passed over only where that header is among them (a copy,
// byte for byte, is handled too); every other message is read, and one read whose header is among
// them is not handed over. A deletion left is done only at a message known by its header as the one
// read; so is an IMAP message where no UID can be trusted (no UIDVALIDITY, UIDs refused). A POP3
// server that gives nothing to compare (no names, no sizes) is read from message 1.
// A session that could not compare hands on the names it was given, so that the doubt lasts until a
// listing can be compared; a listing where no names or sizes were handed on, the start past 1, reads
// from message 1 once. Each doubt is said once, in the log, with where reading again begins.
class SessionStart
{
public:
    // What the rule needs of its session: the logs, and the start it may move.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void startLog(const QString &text) = 0;        // a connection log line
        virtual void startPointerLog(const QString &text) = 0; // a pointer log line, without stage or line end
        virtual qint64 startNow() const = 0;                   // the message the walk starts at
        virtual void moveStart(qint64 start) = 0;
    };

    // What the session did, for the state it hands on.
    struct Progress {
        bool restored = false;  // the given start has been applied
        qint64 start = 1;       // where this session's walk started
        bool quitDone = false;  // POP3: QUIT answered, so this session's deletions are done
        const QList<PendingDeletion> *marked = nullptr; // this session's deletions, by present number
        const PendingDeletion *inFlight = nullptr;       // handed over, its deletion under way
        // The pointer was moved back to a deletion that has no name (its bounce is read again): after
        // QUIT it counts in the numbers that QUIT left.
        bool movedBack = false;
    };

    // Entries of the POP3 listing compared in one pass of the event loop.
    static constexpr qint64 kSlice = 8000;

    // deleting: bounces are deleted on the server, so a deletion needs a name of its own.
    SessionStart(Sink &sink, const MailboxPointerState &given, bool imap, bool deleting);
    ~SessionStart();

    // The deletions left by earlier sessions not yet done or dropped, ascending by number.
    QList<PendingDeletion> &pending() { return m_pending; }
    const QList<PendingDeletion> &pending() const { return m_pending; }
    // POP3: deletions left that a doubt kept from being done by name, each known by its header and
    // text: handed on for a later session to do where it finds them.
    const QList<PendingDeletion> &held() const { return m_held; }
    // POP3: deletions left whose headers were not answered, not yet matched by the walk, each known by
    // its header and text.
    QList<PendingDeletion> unplaced() const;

    // The given start has been applied (start: its number): deletions at or past it are of messages
    // read anyway. True while the start still waits for the listing (or the look-ups) to be judged.
    bool restore(qint64 start);
    // Before the walk, where no listing decides: moves the start down by the messages the look-ups
    // of deletions left found gone below it; true when the start is then to be checked against the
    // mailbox's size.
    bool applyLostBeforeStart();
    bool decidesByName() const { return m_identityStart; }
    // The mailbox holds no message: every message handled before is gone, and the walk starts at 1.
    void mailboxEmpty();

    // POP3: the UIDL and LIST listings, line by line, then their end; false until the comparison of
    // the listing with the names handed on, taken in slices, is done. The messages to prove by their
    // header may then be due (toProve).
    void beginListing(qint64 total, qint64 octets = -1);
    void nameListed(qint64 number, const QByteArray &name);
    void sizeListed(qint64 number, qint64 size);
    bool compareListing(qint64 budget = kSlice);
    bool comparing() const { return m_comparison != nullptr; }
    // The names proved nothing and the listing is to be compared again, to know the messages by
    // their headers: the comparison is begun (compareListing goes on with it).
    bool comparesAgain();
    // The server named no message (UIDL), sized none (LIST) or left some out; what says which, as in
    // "does not name its messages (UIDL)".
    void namesRefused(const QString &what);
    // POP3, UIDL refused: true where a LIST listing is to be asked for, to compare with the sizes handed
    // on, or, where nothing was handed on, to hand its sizes on; sizesOnly() then says that the listing
    // to come is of sizes alone.
    bool comparesSizes() const;
    void sizesOnly();

    // POP3, after the comparison: the message whose header is to be asked for next, 0 when none is;
    // asked of TOP n 0, or of the message itself (RETR n) where provesByMessage(). The answer is the
    // digest of the header given, or a refusal. The start and the deletions left are decided once no
    // header is due.
    qint64 toProve() const { return m_proofAt < m_proofs.size() ? m_proofs.at(m_proofAt).number : 0; }
    // The message to prove after ahead more headers are given, 0 when none is: asked ahead in a pipeline.
    qint64 toProveAhead(qsizetype ahead) const
    {
        return ahead >= 0 && m_proofAt + ahead < m_proofs.size() ? m_proofs.at(m_proofAt + ahead).number : 0;
    }
    bool provesByMessage() const { return m_provesByMessage && !m_byHeaders; }
    // The headers asked for so far and in all, to show progress.
    qint64 proofsDone() const { return m_proofAt; }
    qint64 proofsDue() const { return m_proofs.size(); }
    // pipelined: given in a pipeline, where a relay may have swapped it with another reply.
    void headerGiven(quint64 digest, bool pipelined = false);
    // A pipeline broke with commands unanswered: a reply lost in the middle puts those after it in the
    // wrong places, so no header a pipelined reply gave goes on to the next connection.
    void pipelineInDoubt();
    void headerRefused();
    // The header due is known, and digest is not it: the message changed, or the answer is another's.
    bool headerDueIsNot(quint64 digest) const
    {
        return !m_byHeaders && !m_provesByMessage && m_proofAt < m_proofs.size() && m_proofs.at(m_proofAt).digest != 0
            && m_proofs.at(m_proofAt).digest != digest;
    }
    // What proves a message: a digest of its header as the server sends it for RETR and for TOP n 0,
    // text from..end being the message's lines, dot-stuffed, each with its line end. The header's
    // lines up to the first empty one count, each without its line end (CR LF, CR CR LF or LF alike)
    // and its stuffed dot, at most kDigested bytes of them, but for the fields a server writes to mark
    // what it served (Status, X-Status, X-UID, X-Keywords, X-IMAP, X-IMAPbase, X-UIDL, Content-Length):
    // the first eight bytes of their SHA-256, never 0.
    static constexpr qsizetype kDigested = 64 * 1024;
    static quint64 headerDigest(const QByteArray &text, qsizetype from, qsizetype end);
    // The same of the whole text, every line of it (the marks left out of the header alone), uncut.
    static quint64 textDigest(const QByteArray &text, qsizetype from, qsizetype end);
    // POP3: message number was read in this session, its header of that digest.
    // IMAP: size, where not -1, is that of the message read whole.
    void messageRead(qint64 number, quint64 digest, qint64 size = -1);
    // POP3, where each message is known by its header: the first message from number on that is not
    // known as handled, which the walk reads next (past the last: none is left).
    qint64 nextToRead(qint64 number) const;
    // Message number, just read, has the header of a message handled before (or is a copy of one, byte
    // for byte): it is not handed over, and is handed on as handled. Messages after it known by that
    // header as given in a pipeline, more than were handed on, are read.
    bool handledBefore(qint64 number, quint64 digest);
    // POP3: message number, read whole and handled before, is the one of a deletion left whose header
    // could not be asked for (its header, size and whole text match): it is to be deleted, once, unless
    // refused says the server refused it in this session already.
    bool takeUnplaced(qint64 number, quint64 digest, quint64 text, bool *refused);
    quint64 digestOf(qint64 number) const { return m_digests.value(number - 1); }
    // Known by their headers: the first message after number known by that header, of that size (or a
    // little larger), 0 for none: where another text bears a deletion left's header, a copy of the
    // message read may stand further on.
    qint64 nextWithHeader(quint64 digest, qint64 size, qint64 number) const;

    // IMAP: SELECT's UIDVALIDITY, the refusal of a UID command, a deletion left looked up (now: its
    // present number, 0 when gone), the UIDs listed from where the walk would start, another client's
    // expunge. A refused UID command about a deletion left says nothing of the UIDs the server lists:
    // they are still asked for, so that a cut session hands on what it handled.
    void selected(const QByteArray &uidValidity);
    void uidRefused(const QString &command, bool listingStillAsked = false);
    void notePendingLookup(qint64 given, qint64 now, const QByteArray &uid = QByteArray());
    void logDeletionsGone(qint64 gone);
    void prepareUidListing(qint64 total);
    void uidListed(qint64 number, const QByteArray &uid);
    bool asksUidsFromOne() const;
    void uidListingEnded(bool startListing);
    // The message before the start found by UID (0: none to check): its UID is asked for, since a
    // server that left messages out of the listing would have it above the last one handled. An
    // expunge told meanwhile moves the message asked for: its UID is asked for again.
    qint64 belowToCheck() const { return m_checkBelow; }
    void belowAsked() { m_belowMovedBy = 0; m_belowAsked = m_checkBelow; }
    bool checkingBelow() const { return m_belowAsked > 0; }
    void belowChecked();
    void expunged(qint64 gone);
    // IMAP where no UID can be trusted (no UIDVALIDITY, UIDs refused, a new UIDVALIDITY), or where an
    // earlier session handed on headers in their place: every message is known by its header, asked of all at once
    // (sizes and headers, in one reply a message or several); then the start and the deletions left are decided as
    // for POP3 without names, and a deletion left is done by its present number.
    bool asksHeaders() const;
    bool byHeaders() const { return m_imapHeaders == ImapHeaders::Done; }
    void beginHeaders(qint64 total);
    void headerListed(qint64 number, qint64 size, quint64 digest);
    void headersListed(bool refused = false);
    // A reconnection handed the headers of a listing of as many messages as this one, or fewer (new
    // mail since): its sizes are asked first (sizes alone); answered, and those handed on, the headers
    // handed on are taken as given, and only those from headersFrom() on are asked (past the last
    // message: none).
    bool asksSizesFirst() const { return m_imapHeaders == ImapHeaders::Asked && m_imapSizes == ImapSizes::None && reconnection()
                                         && m_carriedSizes.size() <= m_listed && m_listed > 0; }
    void sizesAsked() { m_imapSizes = ImapSizes::Asked; }
    bool sizesAwaited() const { return m_imapSizes == ImapSizes::Asked; }
    void sizesListed(bool answered);
    qint64 headersFrom() const;
    // This session's EXPUNGE removed message gone: the listing handed on within the session is without it.
    void listingExpunged(qint64 gone);
    QByteArray lastHandledUid() const { return m_handled.value(m_handledCount - 1); }
    // Before the walk, under the UIDVALIDITY handed on: the messages below the start are placed among
    // the UIDs handed on, so that their sizes and headers go on to the next session, which knows them
    // by them should the UIDVALIDITY change. True where the UIDs from message 1 are to be asked for
    // first (fewer messages stand below the start than were handed on: another client removed some);
    // handedListed says they came (or were refused).
    bool placesHanded();
    bool placingHanded() const { return m_placing == Placing::Asked; }
    void handedListed(bool answered);
    // This session's EXPUNGE removed the message of that UID.
    void expungedByUs(const QByteArray &uid);
    bool namesRefusedNow() const { return m_identityRefused; }
    // Messages handled before are read again (a deletion left could not be checked).
    bool readsAgain() const { return m_readAgainAt > 0; }
    const QByteArray &uidValidity() const { return m_uidValidity; }

    // What names message number for a deletion: none where the server gives its name to another
    // message too; and its size (POP3; -1 unknown).
    QByteArray identityOf(qint64 number) const;
    qint64 sizeOf(qint64 number) const { return m_sizes.value(number - 1, -1); }

    // The names the state hands on (pointer set already: what lies below it is handled).
    void handOn(MailboxPointerState &state, const Progress &progress) const;
    // Within a session: the headers this connection and those before it were given of the messages of
    // this listing, for a reconnection (after QUIT or EXPUNGE, without the messages it removed). A
    // connection given the same listing as the one before takes each as given again: the headers the
    // connections before it passed serve it, and it goes on where they stopped. Known by their headers,
    // it is handed the headers handed on that no message was yet known by too.
    void handOnProved(MailboxPointerState &next, const Progress &progress) const;
    quint64 provedHeader(qint64 number) const { return sameListing() ? m_carriedHeaders.value(number - 1) : 0; }
    // Headers this connection was given that the connections before it in the session were not; none
    // where the listing changed since the last one (a listing that changes every time proves nothing
    // for good, so that it cannot keep a session reconnecting).
    qint64 provedNow() const { return reconnection() && !sameListing() ? 0 : m_provedNow; }
    // A reconnection within the session: the connection before it had a listing.
    bool reconnection() const { return !m_carriedSizes.isEmpty(); }
    // POP3, a reconnection where no listing sizes every message: STAT is asked again before QUIT, so
    // that the next connection knows the mailbox QUIT leaves by its count and bytes (STAT counts no
    // message marked for deletion).
    bool recountsBeforeQuit() const { return unsized() && reconnection(); }
    void recounted(qint64 count, qint64 octets);
    // The deletions left from the one numbered given on cannot be checked: none of them is done, and
    // the walk reads their messages again.
    void readAgainFrom(qint64 given, const QString &why);
    // Reading starts over at message 1: a start that belongs to another mailbox.
    void forget();

private:
    struct Comparison;
    // Where the comparison puts the start: read from 1 where no names were handed on (and the start is
    // past 1), go by number, or start at a message.
    struct Decision {
        enum Kind { ByNumber, FromOne, StartAt } kind = ByNumber;
        qint64 start = 1;
        QString doubt;
    };
    struct Proof {
        qint64 number = 0;
        quint64 digest = 0;
    };
    void endListing(qint64 alikeMessages);
    Decision decide(const Comparison &c) const;
    void proveStart(const Comparison &c);
    void decideBySizes(const Comparison &c);
    bool beginSeek(const QString &why);
    void alignFrom(qint64 number);
    bool askHeader(qint64 number, bool top);
    void alignAnswered(qint64 number, quint64 digest);
    void alignNotShown(qint64 number);
    bool recheckBelow(qint64 number);
    void alignEnded(const QString &why);
    bool digestsHanded() const { return m_imap && m_handled.isEmpty() && m_handledCount > 0; }
    qint64 headersHandedCount() const;
    bool uidsWhole(qint64 below) const;
    bool handOnUids(MailboxPointerState &state, qint64 below) const;
    void gatherHanded(qint64 from, qint64 end);
    bool mayBeHandled(qint64 size) const;
    bool inHandedSet(quint64 digest, qint64 size) const;
    void askCandidates();
    bool headerKnown(qint64 number, quint64 digest);
    void headerAnswered(quint64 digest, bool pipelined);
    void headersEnd(const QString &why);
    qint64 handedMissing() const;
    QList<std::pair<qint64, quint64>> handedUnmet() const;
    void handOnUnmet(MailboxPointerState &next, const Progress &progress, const QList<qint64> &gone) const;
    void settleByHeaders();
    void askOnce(QSet<qint64> &asked, const Proof &proof);
    QString withoutNames() const;
    void asksWholeMessages(const QString &why);
    void notProved(const QString &what);
    void proved();
    void settle();
    void namesGivenAnew(const QString &why);
    bool lookUpByHeaders(const QString &why);
    void startAt(qint64 start, const QString &doubt = QString());
    bool namesComplete() const;
    bool sizesKnown() const { return m_sizesOnly && m_namesListed && m_sized == m_listed && m_sizes.size() == m_listed; }
    QString carriedDoubt(qint64 start) const;
    // handledCount: how many of the first are handled (-1: those below the pointer).
    void handOnListing(MailboxPointerState &state, const Progress &progress, const QList<QByteArray> &names,
                       const QList<qint64> &sizes, const QList<quint64> &digests, qint64 handledCount = -1) const;

    static quint64 digestOf(const QByteArray &text, qsizetype from, qsizetype end, bool whole);
    bool sameListing() const;
    bool goesOnFromConnectionBefore();
    // POP3: no listing names or sizes every message, but STAT gave the bytes.
    bool unsized() const { return !m_imap && m_identityRefused && m_listed > 0 && m_sizes.size() != m_listed && m_octets >= 0; }
    void handOnImapProved(MailboxPointerState &next) const;
    void noteHeader(qint64 number, quint64 digest, bool progress = true);

    Sink &m_sink;
    bool m_imap;
    bool m_deleting;
    // Given by the earlier session.
    QList<PendingDeletion> m_pending;
    QList<QByteArray> m_handled;
    QList<qint64> m_handledSizes;
    QList<quint64> m_handledDigests;
    qint64 m_handledCount = 0;
    QByteArray m_handledScope;
    bool m_handedInDoubt = false;
    // What the server calls each message (index: number less 1), and its size (POP3), as listed at the
    // session's start; none when the server did not say.
    QList<QByteArray> m_identities;
    QList<qint64> m_sizes;
    QList<quint64> m_digests; // POP3: of the headers known (handled before, or read now); 0: unknown
    // POP3: every message named but LIST refused: the names, and the headers of those read since, handed
    // on with no sizes (-1), so that the next session proves each handled name by its header.
    QList<QByteArray> m_unsizedNames;
    QList<qint64> m_unsizedSizes;
    QList<quint64> m_unsizedDigests;
    qint64 m_listed = 0; // POP3: the messages the listing is to name (STAT's count, within bounds)
    qint64 m_named = 0;
    qint64 m_sized = 0;
    QSet<QByteArray> m_alike; // POP3: the names the listing gives more than one message
    bool m_identityRefused = false;
    bool m_namesListed = false;
    QByteArray m_uidValidity;
    bool m_identityStart = false; // the start waits for the names handed on to be found
    bool m_unnamedStart = false;  // a start past 1 with no names to find it by
    qint64 m_readAgainAt = 0;     // a deletion left could not be checked: the start goes no further
    qint64 m_checkBelow = 0;      // IMAP: the message before the start found by UID, still to be checked
    qint64 m_belowAsked = 0;      // the one whose UID is asked for now
    qint64 m_belowMovedBy = 0;    // an expunge told while it is asked for: the message it removed
    qint64 m_lostBeforeStart = 0; // messages below the start that the look-ups found gone
    bool m_startCheckDue = false;
    // POP3: the deletions left, by name, while the listing comes, and where each was first found.
    QHash<QByteArray, qsizetype> m_lookup;
    QList<qint64> m_foundAt;
    std::unique_ptr<Comparison> m_comparison;
    bool m_compareAgain = false;
    // POP3: what the comparison decided, and the headers that prove it, asked for one at a time.
    Decision m_decision;
    qint64 m_alikeMessages = 0;
    QList<Proof> m_proofs;
    qsizetype m_proofAt = 0;
    bool m_provesByMessage = false; // TOP was refused or gave another header: RETR proves
    bool m_topRefused = false;
    bool m_namesAnew = false; // named, but the names proved nothing: known by their headers
    qint64 m_lastKnown = 0;   // the last message known by its header
    // POP3, UIDL refused: the listing is of sizes alone. m_bySizes: no names place what was handled
    // (UIDL refused, or no names handed on with the sizes), so each message is known by its header:
    // the headers handed on, with their sizes (m_handedSet), the sizes alone sorted to find the messages
    // that could be one of them (m_candidates), and, the headers answered, the messages known as handled
    // (m_known), which the walk passes over.
    bool m_sizesOnly = false;
    bool m_namesLeftOut = false; // the listing of names left messages out, so sizes alone are compared
    bool m_bySizes = false;
    bool m_byHeaders = false;   // the headers are asked for, and a message read is looked up too
    bool m_sizesProven = false; // the messages known are settled: the listing's sizes and headers are handed on
    qint64 m_headersAsked = 0;
    qint64 m_headersRefusedInRow = 0; // header questions refused since the last one answered
    bool m_headerRefusalSaid = false;
    QSet<qint64> m_headerNotGiven; // a single refusal: read whole, looked up by the header it brings
    bool m_notGivenReadSaid = false;
    static constexpr qint64 kMarkGrowth = 256; // the most a server's marks of what it served add to a message
    // A session refused LIST hands on the names it read below, each proved by its header next time:
    // at most so many.
    static constexpr qint64 kUnsizedProved = 256;
    // IMAP: the headers are not asked for, to be asked for, or answered; why no UID serves.
    enum class ImapHeaders { None, Due, Asked, Done };
    ImapHeaders m_imapHeaders = ImapHeaders::None;
    QString m_headersWhy;
    QMultiHash<quint64, qint64> m_handedSet;
    QList<qint64> m_handedSizes;
    QList<qint64> m_candidates;
    QList<bool> m_known;
    // POP3: the messages known as handled by a header given in a pipeline, by that header: where a
    // message read whole has it, more messages claim it than were handed on, and those not yet read
    // are read (their replies may have been swapped).
    QHash<quint64, QList<qint64>> m_pipelinedKnown;
    QList<qint64> m_pipelinedGiven; // POP3: the messages whose header a pipelined reply gave
    QList<quint64> m_givenHeaders; // IMAP: a header given before its message's size, by number
    // IMAP: the messages below the start not yet placed among the UIDs handed on, their UIDs asked for,
    // or placed (or not to be).
    enum class Placing { None, Asked, Done };
    Placing m_placing = Placing::None;
    QSet<QByteArray> m_expungedByUs;
    QSet<QByteArray> m_goneUids; // of deletions left, found gone by their look-ups
    // IMAP: the sizes, by header, of deletions left that are not done: their messages, handed on as
    // handled, are not known by those headers, so that the walk reads them again.
    QHash<quint64, QList<qint64>> m_notDone;
    mutable qint64 m_uidsWhole = 0; // the first messages whose UIDs are known, as far as looked
    // The lists handed on without the messages this session's EXPUNGE removed, made once for each
    // count of them and start.
    mutable QList<QByteArray> m_keptUids;
    mutable QList<qint64> m_keptSizes;
    mutable QList<quint64> m_keptDigests;
    mutable qint64 m_keptCount = 0;
    mutable qsizetype m_keptFor = -1;
    mutable qint64 m_keptBelow = -1;
    // POP3: the headers of handled messages no longer listed under their names, to know one the walk
    // reads under another name.
    QSet<quint64> m_goneDigests;
    // POP3: deletions left not found among the headers answered, to be matched where the walk reads them.
    QList<PendingDeletion> m_unplaced;
    QList<PendingDeletion> m_held;
    // POP3: the listing once QUIT has removed this session's deletions, and how many stand below the start.
    mutable QList<QByteArray> m_afterQuit;
    mutable QList<qint64> m_afterQuitSizes;
    mutable QList<quint64> m_afterQuitDigests;
    mutable qint64 m_afterQuitCount = 0;
    mutable bool m_afterQuitKnown = false;
    // Within a session: the listing of the connection before, the headers it and those before it were
    // given (m_carried*), and those this connection was given, in its listing's places. IMAP: a size
    // not given is -1, as is that of a message the listing handed on has no size for; the headers
    // handed on are merged into this connection's once its sizes prove the listing the same, and the
    // sizes handed on are those of this listing, less what this session's EXPUNGE removed.
    QList<qint64> m_carriedSizes;
    QList<quint64> m_carriedHeaders;
    QList<quint64> m_provedHeaders;
    qint64 m_provedNow = 0;
    mutable int m_sameListing = -1; // not yet compared
    // POP3: STAT's bytes for this connection and for the connection before, and, asked again before
    // QUIT, the count and bytes QUIT leaves (-1: not asked). Where no listing sizes every message, a
    // connection given the same count and bytes goes on where the one before stopped (m_goesOn), and
    // knows what it reads by its header, so that a deletion it leaves goes on by it and its text.
    qint64 m_octets = -1;
    qint64 m_carriedOctets = -1;
    qint64 m_recountedCount = -1;
    qint64 m_recountedOctets = -1;
    bool m_goesOn = false;
    bool m_unsizedStart = false; // the start placed where no listing sizes every message
    enum class ImapSizes { None, Asked, Listed };
    ImapSizes m_imapSizes = ImapSizes::None;
    QList<qint64> m_expungedSizes; // IMAP: the listing's sizes, once this session's EXPUNGE removed some
    bool m_listingExpunged = false;
};
