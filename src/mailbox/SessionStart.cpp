#include "SessionStart.h"

#include <QCryptographicHash>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

QString str(qint64 n)
{
    return QString::number(n);
}

const QString kReadAgain = QStringLiteral(": messages may be read again from message ");

} // namespace

// The comparison of a POP3 listing with the names handed on, in passes, so that a listing of a million
// names does not hold the window.
struct SessionStart::Comparison {
    struct Name { // small: there is one for every name, handed on or listed (a listing holds at most 2^22)
        qint32 before = 0;  // messages that bore it in the earlier listing
        qint32 handled = 0; // of them, those handled
        qint32 at = 0;      // where the last of them stood
        qint32 now = 0;     // messages that bear it now
    };
    // The names handed on, then those listed, are counted; the listing is walked; the counts are
    // dropped, a slice at a time too.
    // Then the sizes of what the walk reads are gathered, and the handled names no longer listed that
    // stood after the last one known looked for among them (a handled message renamed keeps its place);
    // the headers of those no longer listed are kept, to know one among what the walk reads (a server
    // that marks what it served lists it with another size, and one may move it and name it anew).
    // Without names, each message listed that could be one handled before is gathered, to be known by
    // its header.
    enum class Phase { Handed, Listed, Walk, Fresh, Gone, Drop, Sizes, Candidates, Done };
    Phase phase = Phase::Handed;
    qint64 next = 0; // the entry the phase goes on with
    QHash<QByteArray, Name> names;
    QHash<QByteArray, QList<qint64>> places; // where each message under a name borne by several stood
    QHash<QByteArray, qint64> met;           // messages met so far under each name borne by several
    bool whole = true;                       // the earlier listing named every message
    qint64 handledNamed = 0;
    qint64 unnamedHandled = 0; // handled messages handed on without a name (read while none was given)
    qint64 handledListed = 0; // handled messages whose names are listed now
    qint64 alikeMessages = 0;
    qint64 lastKnown = 0;
    qint64 lastKnownAt = 0; // where the last message known stood before
    qint64 firstUnknown = 0;
    bool firstUnknownAlike = false;
    qint64 anew = 0; // listed under the name of a message handled, with another size
    bool alikeHandled = false; // a handled message is listed under a name borne by several
    // The last message not taken as known that may still be a handled one: listed under a handled
    // message's name out of order, or under a name borne by several.
    qint64 lastStray = 0;
    bool lastStrayAlike = false;
    QSet<qint64> freshSizes; // of the messages past the last one known
    QHash<QByteArray, Name>::const_iterator gone;
    bool renamed = false; // a handled message no longer listed by its name has a size the walk reads
    // The last message known whose header was handed on (its digest), and the last one before the
    // first message not known: where the start follows, its header proves it.
    qint64 proveAt = 0;
    quint64 proveDigest = 0;
    qint64 proveBeforeUnknownAt = 0;
    quint64 proveBeforeUnknownDigest = 0;
    // Handled messages listed with another size: each is that message only where its header proves it
    // (a server that marks what it served changes the size, not the message).
    QList<Proof> resized;
};

SessionStart::SessionStart(Sink &sink, const MailboxPointerState &given, bool imap, bool deleting)
    : m_sink(sink),
      m_imap(imap),
      m_deleting(deleting),
      m_pending(given.pendingDeletions),
      m_handled(given.handled),
      m_handledSizes(given.handledSizes),
      m_handledDigests(given.handledDigests),
      // A session that compared sizes alone hands on more handled messages than names.
      m_handledCount(qBound<qint64>(0, given.handledCount, qMax(given.handled.size(), given.handledSizes.size()))),
      m_handledScope(given.handledScope),
      m_handedInDoubt(given.handledInDoubt),
      m_carriedSizes(given.provedSizes),
      m_carriedHeaders(given.provedHeaders),
      m_carriedOctets(given.provedOctets)
{
    const auto byNumber = [](const PendingDeletion &a, const PendingDeletion &b) { return a.number < b.number; };
    std::sort(m_pending.begin(), m_pending.end(), byNumber);
    // Two that name different messages at one number are both kept: the number may be stale (another
    // client removed the message below it), and each is found by its name or header.
    // Two known by one header are two messages where their texts differ.
    m_pending.erase(std::unique(m_pending.begin(), m_pending.end(),
                                [](const PendingDeletion &a, const PendingDeletion &b) {
                                    return a.number == b.number
                                        && ((a.identity == b.identity && (!a.knownByHeader() || a.text == b.text))
                                            || a.identity.isEmpty() || b.identity.isEmpty());
                                }),
                    m_pending.end());
}

SessionStart::~SessionStart() = default;

bool SessionStart::restore(qint64 start)
{
    m_lostBeforeStart = 0;
    // One known by its header alone is found by it wherever it stands.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [start](const PendingDeletion &p) {
                                       return p.number < 1 || (p.number >= start && !p.knownByHeader());
                                   }),
                    m_pending.end());
    m_identityStart = m_handledCount > 0;
    m_unnamedStart = !m_identityStart && start > 1;
    m_startCheckDue = !m_pending.isEmpty() || m_identityStart;
    return m_startCheckDue;
}

void SessionStart::forget()
{
    m_pending.clear();
}

// A deletion left by an earlier session has been looked up by its identity: now is the number its
// message bears at present, 0 when it is gone. Taken in ascending order, the last one tells how many
// messages below the start another program removed (those between it and the start stay unseen).
void SessionStart::notePendingLookup(qint64 given, qint64 now, const QByteArray &uid)
{
    if (now == 0 && !uid.isEmpty())
        m_goneUids.insert(uid);
    m_lostBeforeStart = now > 0 ? qMax<qint64>(0, given - now) : m_lostBeforeStart + 1;
}

bool SessionStart::applyLostBeforeStart()
{
    if (m_identityStart)
        return false; // the identities will tell
    const qint64 start = m_sink.startNow();
    const qint64 lost = qMin(m_lostBeforeStart, start - 1);
    m_lostBeforeStart = 0;
    if (lost > 0) {
        m_sink.moveStart(start - lost);
        m_sink.startLog(str(lost) + QStringLiteral(" earlier messages are gone from the mailbox - Mailbox pointer = ")
                        + str(start - lost));
        m_sink.startPointerLog(QStringLiteral("Pointer=") + str(start - lost) + QStringLiteral(" (") + str(lost)
                               + QStringLiteral(" gone before it)"));
    }
    const bool due = m_startCheckDue;
    m_startCheckDue = false;
    return due;
}

void SessionStart::mailboxEmpty()
{
    if (!m_imap) { // named whole: there is nothing to name
        m_namesListed = true;
        m_listed = m_named = m_sized = 0;
        m_identities.clear();
        m_sizes.clear();
    }
    if (m_identityStart)
        startAt(1);
}

// One line for all the deletions left whose messages were found gone: a renamed mailbox drops many.
void SessionStart::logDeletionsGone(qint64 gone)
{
    if (gone > 0)
        m_sink.startLog(QStringLiteral("Deletions left for messages no longer in the mailbox are dropped: ") + str(gone));
}

void SessionStart::readAgainFrom(qint64 given, const QString &why)
{
    const qint64 from = qMax<qint64>(1, given - m_lostBeforeStart);
    m_lostBeforeStart = 0;
    const qsizetype dropped = std::count_if(m_pending.begin(), m_pending.end(),
                                            [given](const PendingDeletion &p) { return p.number >= given; });
    // Not done by name now; but one whose header and text were kept is left to a later session, known
    // by them, should the walk not reach its message again before the session ends.
    for (const PendingDeletion &p : std::as_const(m_pending)) {
        if (p.number >= given && !m_imap && p.digest != 0 && p.text != 0)
            m_held << PendingDeletion{p.number, PendingDeletion::headerIdentity(p.digest), QByteArray(), p.size, p.digest, p.text, p.refused};
        else if (p.number >= given && m_imap && p.digest != 0 && p.size >= 0)
            m_notDone[p.digest] << p.size;
    }
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [given](const PendingDeletion &p) { return p.number >= given; }),
                    m_pending.end());
    const qint64 start = qMin(from, m_sink.startNow());
    m_sink.startLog(why + (dropped > 0 ? QStringLiteral(" - ") + str(dropped) + QStringLiteral(" deletions left are not done") : QString())
                    + kReadAgain + str(start) + QStringLiteral(" on"));
    m_readAgainAt = m_readAgainAt > 0 ? qMin(m_readAgainAt, from) : from;
    if (from >= m_sink.startNow())
        return;
    m_sink.moveStart(from);
    m_sink.startPointerLog(QStringLiteral("Pointer=") + str(from) + QStringLiteral(" (read again)"));
}

// The start found by identity, right after the last message handled wherever it stands now; doubt
// says, once, why the walk reads messages again.
void SessionStart::startAt(qint64 start, const QString &doubt)
{
    m_identityStart = false;
    m_unnamedStart = false;
    m_startCheckDue = false;
    m_lostBeforeStart = 0;
    if (!doubt.isEmpty())
        m_sink.startLog(doubt);
    const bool again = !doubt.isEmpty() || (m_readAgainAt > 0 && m_readAgainAt < start);
    if (m_readAgainAt > 0)
        start = qMin(start, m_readAgainAt);
    // A deletion left at or past the start is of a message the walk reads again.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [start](const PendingDeletion &p) { return p.number >= start; }),
                    m_pending.end());
    if (start == m_sink.startNow())
        return;
    m_sink.moveStart(start);
    const QString why = again ? QStringLiteral(" (read again)") : QStringLiteral(" (after the last message handled)");
    m_sink.startLog(QStringLiteral("Mailbox pointer = ") + str(start) + why);
    m_sink.startPointerLog(QStringLiteral("Pointer=") + str(start) + why);
}

// The names handed on are an earlier session's: what stands after them may have been read since.
QString SessionStart::carriedDoubt(qint64 start) const
{
    return QStringLiteral("The names handed on are those of a session before one that could not name its messages, so what it"
                          " read after them")
        + kReadAgain + str(start) + QStringLiteral(" on");
}

// ---------------------------------------------------------------------------------------------
// POP3

// The lists grow as the lines come (in order, as servers send them), so that a large listing costs
// its memory a pass at a time.
void SessionStart::beginListing(qint64 total, qint64 octets)
{
    m_listed = qBound<qint64>(0, total, qint64(1) << 22);
    m_octets = octets;
    m_identities.clear();
    m_sizes.clear();
    m_identities.reserve(m_listed);
    m_sizes.reserve(m_listed);
    m_named = m_sized = 0;
    m_lookup.clear();
    m_foundAt = QList<qint64>(m_pending.size(), 0);
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i)
        m_lookup.insert(m_pending[i].identity, i);
}

void SessionStart::nameListed(qint64 number, const QByteArray &name)
{
    if (number < 1 || name.isEmpty())
        return;
    // A line past the count names no message of this listing, and finds no deletion left.
    if (number > m_listed)
        return;
    if (number > m_identities.size())
        m_identities.resize(number);
    m_named += m_identities[number - 1].isEmpty();
    m_identities[number - 1] = name;
    const qsizetype at = m_lookup.value(name, -1);
    if (at >= 0 && m_foundAt[at] == 0)
        m_foundAt[at] = number;
}

void SessionStart::sizeListed(qint64 number, qint64 size)
{
    if (number < 1 || number > m_listed || size < 0)
        return;
    if (number > m_sizes.size())
        m_sizes.resize(number, -1);
    m_sized += m_sizes[number - 1] < 0;
    m_sizes[number - 1] = size;
}

// A server that names no message, sizes none, or leaves some out (what says which): the walk goes on
// from the number, and where names were handed on (any message may have gone and as many come since),
// from message 1, doing none of the deletions left.
void SessionStart::namesRefused(const QString &what)
{
    if (!m_imap && !m_sizesOnly && m_listed > 0 && m_named == m_listed) {
        m_unsizedNames = m_identities;
        m_unsizedSizes = QList<qint64>(m_listed, -1);
        m_unsizedDigests = QList<quint64>(m_listed, 0);
    }
    m_identities.clear();
    m_sizes.clear();
    m_digests.clear();
    m_proofs.clear();
    m_lookup.clear();
    m_foundAt.clear();
    m_identityRefused = true;
    m_unsizedStart = true;
    if (goesOnFromConnectionBefore())
        return;
    const bool unnamed = m_unnamedStart && m_sink.startNow() > 1;
    m_unnamedStart = false;
    if (m_handledCount > 0 || !m_pending.isEmpty())
        readAgainFrom(1, QStringLiteral("The server ") + what + QStringLiteral(", where names were handed on"));
    else if (unnamed) // nothing places the start: what stands below it may be anything now
        readAgainFrom(1, QStringLiteral("The server ") + what + QStringLiteral(", and nothing handed on places the start"));
    else if (m_deleting)
        m_sink.startLog(QStringLiteral("The server ") + what
                        + QStringLiteral(": a bounce whose deletion the server has not confirmed is read, and listed, again"));
    m_identityStart = false;
}

bool SessionStart::namesComplete() const
{
    if (m_identityRefused)
        return false;
    if (m_imap)
        return true;
    return m_namesListed && m_named == m_listed && m_sized == m_listed;
}

bool SessionStart::compareListing(qint64 budget)
{
    if (!m_comparison) {
        m_namesListed = true;
        // A listing that leaves messages out names none for sure: where every size is given, they are
        // compared, as where the server names none.
        if (!m_sizesOnly && m_named < m_listed && m_sized == m_listed && comparesSizes()) {
            m_namesLeftOut = true;
            sizesOnly();
        }
        if (m_sizesOnly) {
            if (m_sized < m_listed) {
                namesRefused(QStringLiteral("does not name its messages (UIDL), nor size them all (LIST)"));
                return true;
            }
            m_comparison = std::make_unique<Comparison>();
            m_comparison->phase = Comparison::Phase::Sizes;
            m_bySizes = true;
            m_digests.clear();
        } else {
            if (m_named < m_listed || m_sized < m_listed) {
                // A listing that leaves messages out names none for sure.
                namesRefused(QStringLiteral("leaves messages out of its listing (") + (m_named < m_listed ? "UIDL" : "LIST")
                                 + QLatin1Char(')'));
                return true;
            }
            m_comparison = std::make_unique<Comparison>();
            m_comparison->names.reserve((m_identityStart ? m_handled.size() : 0) + m_identities.size());
            m_digests.clear();
            m_digests.reserve(m_identities.size());
            // A session that could not name its messages handed on their sizes, with names for none or
            // only the first of them: they are compared in their places, as that session compared them,
            // rather than read again; where they are not in place, by the names there are.
            // Deletions left that are known by their headers alone are found so too.
            m_bySizes = (m_identityStart && m_handled.size() < m_handledCount && m_handledSizes.size() >= m_handledCount)
                || std::any_of(m_pending.cbegin(), m_pending.cend(), [](const PendingDeletion &p) { return p.knownByHeader(); });
        }
    }
    Comparison &c = *m_comparison;
    for (qint64 done = 0; done < budget;) {
        switch (c.phase) {
        case Comparison::Phase::Handed: {
            const qint64 end = m_identityStart ? qMin<qint64>(m_handled.size(), c.next + budget - done) : 0;
            for (; c.next < end; ++c.next, ++done) {
                const QByteArray &id = m_handled.at(c.next); // read only: the list stays shared
                if (id.isEmpty()) {
                    c.whole = false;
                    c.unnamedHandled += c.next < m_handledCount;
                    continue;
                }
                Comparison::Name &name = c.names[id];
                if (name.before == 1)
                    c.places[id] << name.at;
                if (name.before >= 1)
                    c.places[id] << c.next + 1;
                ++name.before;
                name.at = qint32(c.next + 1);
                if (c.next < m_handledCount) {
                    ++name.handled;
                    ++c.handledNamed;
                }
            }
            if (c.next >= (m_identityStart ? m_handled.size() : 0)) {
                if (m_identityStart && m_handledCount > m_handled.size()) { // handled past the names handed on
                    c.whole = false;
                    c.unnamedHandled += m_handledCount - m_handled.size();
                }
                c.phase = Comparison::Phase::Listed;
                c.next = 0;
            }
            break;
        }
        case Comparison::Phase::Listed: {
            const qint64 end = qMin<qint64>(m_identities.size(), c.next + budget - done);
            for (; c.next < end; ++c.next, ++done) {
                m_digests << 0;
                Comparison::Name &name = c.names[m_identities.at(c.next)];
                if (++name.now == 2) {
                    m_alike.insert(m_identities.at(c.next));
                    c.alikeMessages += 2;
                } else if (name.now > 2) {
                    ++c.alikeMessages;
                }
                if (name.now == 1)
                    c.handledListed += name.handled;
            }
            if (c.next >= m_identities.size()) {
                c.phase = m_bySizes ? Comparison::Phase::Sizes : m_identityStart ? Comparison::Phase::Walk : Comparison::Phase::Drop;
                c.next = 0;
            }
            break;
        }
        case Comparison::Phase::Walk: {
            const qint64 end = qMin<qint64>(m_identities.size(), c.next + budget - done);
            for (; c.next < end; ++c.next, ++done) {
                const qint64 n = c.next + 1;
                const QByteArray &id = m_identities.at(c.next);
                const qint64 size = m_sizes.at(c.next);
                const auto it = c.names.constFind(id);
                bool known = false;
                bool alike = false;
                bool resized = false;
                qint64 at = 0;
                if (it == c.names.cend() || it->before == 0) {
                    // new
                } else if (it->before == 1 && it->now == 1) {
                    at = it->at;
                    known = at <= m_handledCount;
                    resized = known && m_handledSizes.value(at - 1, -1) != size;
                    if (resized && m_handledDigests.value(at - 1) == 0) { // nothing can prove it
                        known = resized = false;
                        ++c.anew;
                    }
                } else {
                    alike = true;
                    c.alikeHandled = c.alikeHandled || it->handled > 0;
                    at = it->before == it->now ? c.places.value(id).value(c.met[id]++) : 0;
                    known = c.whole && at > 0 && at <= m_handledCount && n <= at;
                    resized = known && m_handledSizes.value(at - 1, -1) != size;
                    if (resized && m_handledDigests.value(at - 1) == 0)
                        known = resized = false;
                }
                // Messages keep their order: one found before the last one known is not that message,
                // though it may have been read as it.
                bool stray = alike && !known && it->handled > 0;
                if (known && at < c.lastKnownAt) {
                    known = false;
                    stray = true;
                }
                if (known) {
                    c.lastKnown = n;
                    c.lastKnownAt = at;
                    const quint64 digest = m_handledDigests.value(at - 1);
                    m_digests[c.next] = digest;
                    if (resized)
                        c.resized << Proof{n, digest};
                    if (digest != 0) {
                        c.proveAt = n;
                        c.proveDigest = digest;
                        if (c.firstUnknown == 0) {
                            c.proveBeforeUnknownAt = n;
                            c.proveBeforeUnknownDigest = digest;
                        }
                    }
                } else {
                    if (c.firstUnknown == 0) {
                        c.firstUnknown = n;
                        c.firstUnknownAlike = alike;
                    }
                    if (stray) {
                        c.lastStray = n;
                        c.lastStrayAlike = alike;
                    }
                }
            }
            if (c.next >= m_identities.size()) {
                // Only where nothing else says the doubt, and a handled name is missing.
                const bool said = c.anew > 0 || c.lastKnown == 0 || (c.firstUnknown > 0 && c.firstUnknown < c.lastKnown)
                    || c.lastStray > c.lastKnown;
                c.phase = !said && c.handledListed < c.handledNamed ? Comparison::Phase::Fresh : Comparison::Phase::Drop;
                c.next = c.lastKnown;
            }
            break;
        }
        case Comparison::Phase::Fresh: {
            const qint64 end = qMin<qint64>(m_sizes.size(), c.next + budget - done);
            for (; c.next < end; ++c.next, ++done)
                c.freshSizes.insert(m_sizes.at(c.next));
            if (c.next >= m_sizes.size()) {
                c.phase = c.freshSizes.isEmpty() ? Comparison::Phase::Drop : Comparison::Phase::Gone;
                c.gone = c.names.cbegin();
            }
            break;
        }
        case Comparison::Phase::Gone:
            for (; c.gone != c.names.cend() && done < budget && !c.renamed; ++c.gone, ++done) {
                if (c.gone->handled == 0 || c.gone->now > 0)
                    continue;
                c.renamed = c.gone->at > c.lastKnownAt && c.freshSizes.contains(m_handledSizes.value(c.gone->at - 1, -1));
                if (const quint64 digest = m_handledDigests.value(c.gone->at - 1))
                    m_goneDigests.insert(digest);
            }
            if (c.renamed)
                m_goneDigests.clear();
            if (c.gone == c.names.cend() || c.renamed) {
                c.freshSizes.clear();
                c.phase = Comparison::Phase::Drop;
            }
            break;
        case Comparison::Phase::Drop:
            for (auto it = c.names.begin(); it != c.names.end() && done < budget; ++done)
                it = c.names.erase(it);
            if (c.names.isEmpty()) {
                c.places.clear();
                c.met.clear();
                c.phase = Comparison::Phase::Done;
            }
            break;
        case Comparison::Phase::Sizes: {
            // The headers handed on, with their sizes: the set a message listed is looked up in.
            const qint64 handed = qMin<qint64>(m_handledCount, qMin(m_handledSizes.size(), m_handledDigests.size()));
            const qint64 end = qMin<qint64>(handed, c.next + budget - done);
            if (c.next < end || end >= handed)
                gatherHanded(c.next, end);
            done += end - c.next;
            c.next = end;
            if (c.next >= handed) {
                m_digests = QList<quint64>(m_listed, 0);
                m_known = QList<bool>(m_listed, false);
                m_lastKnown = 0;
                c.phase = Comparison::Phase::Candidates;
                c.next = 0;
            }
            break;
        }
        case Comparison::Phase::Candidates: {
            // Each message listed that could be one handled before, by its size.
            const qint64 end = qMin<qint64>(m_listed, c.next + budget - done);
            for (; c.next < end; ++c.next, ++done) {
                const qint64 size = m_sizes.at(c.next);
                if (mayBeHandled(size))
                    m_candidates << c.next + 1;
            }
            if (c.next >= m_listed)
                c.phase = c.names.isEmpty() ? Comparison::Phase::Done : Comparison::Phase::Drop;
            break;
        }
        case Comparison::Phase::Done:
            if (m_bySizes)
                decideBySizes(c);
            else
                proveStart(c);
            if (c.phase != Comparison::Phase::Done)
                break; // begun again, to know the messages by their headers
            m_comparison.reset();
            return true;
        }
    }
    return false;
}

// POP3, the listing compared: a handled name (a deletion left's too) listed with another size that no
// header can prove shows that the server gave its names anew, and then no name proves anything. Else
// the start is decided, and the message it follows, each handled message listed with another size and
// each deletion left to be done before the start are proved by their header first, where the digest
// of that header was handed on.
void SessionStart::proveStart(const Comparison &c)
{
    qint64 anew = c.anew;
    for (qsizetype i = 0; i < m_pending.size() && !m_alike.contains(m_pending[i].identity); ++i) {
        const PendingDeletion &p = m_pending[i];
        const qint64 at = m_foundAt.value(i);
        anew += at > 0 && at <= p.number && p.size >= 0 && m_sizes.value(at - 1, -1) != p.size && p.digest == 0;
    }
    if (anew > 0) {
        const QString why = QStringLiteral("The server gives ") + str(anew)
            + QStringLiteral(" names of messages handled before to messages of other sizes (names given anew)");
        if (!lookUpByHeaders(why))
            namesGivenAnew(why);
        return;
    }
    m_alikeMessages = c.alikeMessages;
    // Not one name handed on is listed: the messages were removed, or named anew (a rebuilt index);
    // their headers tell which, rather than the whole mailbox read again.
    if (c.lastKnown == 0 && m_listed > 0 && c.handledNamed > 0 && !c.alikeHandled && m_identityStart
        && lookUpByHeaders(QStringLiteral("None of the ") + str(c.handledNamed)
                           + QStringLiteral(" messages handled before is listed under its name (removed, or names given anew)")))
        return;
    m_decision = decide(c);
    m_proofs.clear();
    m_proofAt = 0;
    QSet<qint64> asked;
    const qint64 start = m_decision.kind == Decision::StartAt ? m_decision.start : 0;
    if (c.proveAt > 0 && c.proveAt < start)
        askOnce(asked, {c.proveAt, c.proveDigest});
    else if (c.proveBeforeUnknownAt > 0 && c.proveBeforeUnknownAt < start)
        askOnce(asked, {c.proveBeforeUnknownAt, c.proveBeforeUnknownDigest});
    for (const Proof &p : c.resized)
        askOnce(asked, p);
    for (qsizetype i = 0; i < m_pending.size() && !m_alike.contains(m_pending[i].identity); ++i) {
        const PendingDeletion &p = m_pending[i];
        const qint64 at = m_foundAt.value(i);
        const bool done = at > 0 && at <= p.number && p.size >= 0 && (m_decision.kind != Decision::StartAt || at < m_decision.start);
        // One the server refused in this session is not tried again before the next: nor is its proof.
        if (done && p.digest != 0 && !p.refused)
            askOnce(asked, {at, p.digest});
    }
    if (m_proofs.isEmpty())
        settle();
}

// Each deletion left by an earlier session is done where its message is now, or dropped where no
// message bears its name and size; the start moves down by the messages gone below it. A name the
// server gives more than one message identifies none of them for a deletion: from the first deletion
// left under such a name on, deletions are not done and their messages are read again.
void SessionStart::endListing(qint64 alikeMessages)
{
    QList<PendingDeletion> found;
    qsizetype gone = 0;
    qsizetype unnamed = 0; // the first deletion left under a name given twice, or past the last
    for (; unnamed < m_pending.size(); ++unnamed) {
        PendingDeletion p = m_pending[unnamed];
        if (m_alike.contains(p.identity))
            break;
        // Numbers only ever move down: one that moved up is not the message that was read.
        const qint64 at = m_foundAt.value(unnamed);
        // Of another size, it was proved by its header.
        const qint64 now = at > 0 && at <= p.number && p.size >= 0 && (m_sizes.value(at - 1, -1) == p.size || p.digest != 0) ? at : 0;
        notePendingLookup(p.number, now);
        if (now == 0) {
            ++gone;
            continue;
        }
        p.number = now;
        found << p;
    }
    logDeletionsGone(gone);
    const QString alikeText = QStringLiteral("The server names messages alike (UIDL): ") + str(alikeMessages)
        + (unnamed < m_pending.size()
               ? QStringLiteral(" messages share their names with others, so a deletion left under one of those names is not done")
               : QStringLiteral(" messages share their names with others, so a deletion of one of them left to a later session is known"
                                " by its header and text"));
    if (unnamed < m_pending.size()) {
        // Its message is one of those so named at its number or below: the walk reads from the first.
        const PendingDeletion p = m_pending[unnamed];
        notePendingLookup(p.number, qMin(m_foundAt.value(unnamed), p.number));
        m_pending = found + m_pending.mid(unnamed);
        readAgainFrom(p.number, alikeText);
    } else {
        m_pending = found;
        if (!m_alike.isEmpty() && m_deleting) // only a deletion needs a name of its own
            m_sink.startLog(alikeText);
    }
    m_lookup.clear();
    m_foundAt.clear();
}

// POP3, once the listing has named and sized every message: the start is after the last one the
// earlier sessions handled. A message they did not know standing before it means the server renamed
// or reordered its messages: the walk then starts there, reading some again rather than missing any.
// A name the server gives several messages places them only while it gives it to as many as before,
// each at or below where it stood (messages are only removed and added at the end).
SessionStart::Decision SessionStart::decide(const Comparison &c) const
{
    const qint64 total = m_listed;
    const QString noNames = QStringLiteral("No names of the messages handled before were handed on to compare the listing with");
    if (!m_identityStart) // the number is all there is, moved down by what the look-ups found gone
        return m_unnamedStart && total > 0 ? Decision{Decision::FromOne, 1, noNames} : Decision{};
    if (c.handledNamed == 0)
        return total > 0 ? Decision{Decision::FromOne, 1, noNames} : Decision{};
    const auto at = [](qint64 start, const QString &doubt = QString()) { return Decision{Decision::StartAt, start, doubt}; };
    const QString from = kReadAgain + str(c.lastKnown + 1) + QStringLiteral(" on");
    const QString alikeText = QStringLiteral("The server gives, or gave, a name to several messages among those handled (UIDL),"
                                             " and not as before, so they cannot be told apart");
    const QString reorderedText = QStringLiteral("The server lists messages among those handled that it did not name there before"
                                                 " (renamed or reordered)");
    if (c.lastKnown == 0 && total > 0 && c.alikeHandled)
        return at(1, str(c.handledListed) + QStringLiteral(" of the ") + str(c.handledNamed)
                         + QStringLiteral(" messages handled before are listed under names the server gives, or gave, several"
                                          " messages (UIDL), and not as before, so they cannot be told apart")
                         + kReadAgain + QStringLiteral("1 on"));
    if (c.lastKnown == 0 && total > 0)
        return at(1, QStringLiteral("None of the ") + str(c.handledNamed) + QStringLiteral(" messages handled before is listed any more (removed)")
                         + kReadAgain + QStringLiteral("1 on"));
    if (c.firstUnknown > 0 && c.firstUnknown < c.lastKnown)
        return at(c.firstUnknown, (c.firstUnknownAlike ? alikeText : reorderedText) + kReadAgain + str(c.firstUnknown) + QStringLiteral(" on"));
    if (c.lastStray > c.lastKnown || c.renamed) // past the last known: read anyway, but maybe not for the first time
        return at(c.lastKnown + 1, (c.lastStray > c.lastKnown && c.lastStrayAlike ? alikeText : reorderedText) + from);
    if (m_handedInDoubt && c.lastKnown < total)
        return at(c.lastKnown + 1, carriedDoubt(c.lastKnown + 1));
    // Where headers were handed on, only a header proves: the last messages known by their names and
    // sizes alone are read again (a header not handed on: one found below where another client removed
    // messages, when the names were not given).
    const auto read = [](quint64 digest) { return digest != 0; };
    if (c.proveAt < c.lastKnown && std::any_of(m_handledDigests.cbegin(), m_handledDigests.cend(), read))
        return at(c.proveAt + 1, QStringLiteral("No header of the last messages handled before that are listed was read to prove them"
                                                " (known by their names and sizes alone)")
                                     + kReadAgain + str(c.proveAt + 1) + QStringLiteral(" on"));
    if (c.unnamedHandled > 0 && c.lastKnown < total)
        return at(c.lastKnown + 1, QStringLiteral("Messages handled before were read while the server did not name them, so what"
                                                  " stands after the last one named")
                                       + from);
    return at(c.lastKnown + 1);
}

// The start as decided, and the deletions left done where their messages are now.
void SessionStart::settle()
{
    endListing(m_alikeMessages);
    switch (m_decision.kind) {
    case Decision::ByNumber:
        break;
    case Decision::FromOne:
        m_identityStart = false;
        if (m_sink.startNow() > 1)
            readAgainFrom(1, m_decision.doubt);
        break;
    case Decision::StartAt:
        startAt(m_decision.start, m_decision.doubt);
        break;
    }
}

// No name proves a message, but the headers handed on may: the listing is compared again by sizes,
// in slices, and each message of a handled size is known by its header, as where the server names
// none. False where no header was handed on to know one by.
bool SessionStart::lookUpByHeaders(const QString &why)
{
    if (m_sizesOnly || m_bySizes || m_imap || m_sizes.size() != m_listed
        || std::none_of(m_handledDigests.cbegin(), m_handledDigests.cend(), [](quint64 d) { return d != 0; }))
        return false;
    m_proofs.clear();
    m_proofAt = 0;
    m_lookup.clear();
    m_foundAt.clear();
    m_headersWhy = why;
    m_bySizes = true;
    m_namesAnew = true;
    if (m_comparison) {
        *m_comparison = Comparison();
        m_comparison->phase = Comparison::Phase::Sizes;
    } else {
        m_compareAgain = true; // once the replies to the questions already asked are in
    }
    return true;
}

bool SessionStart::comparesAgain()
{
    if (!m_compareAgain)
        return false;
    m_compareAgain = false;
    m_comparison = std::make_unique<Comparison>();
    m_comparison->phase = Comparison::Phase::Sizes;
    return true;
}

// The names were given anew, or the messages handled before cannot be proved: none of them proves a
// message, so the walk reads from message 1 and none of the deletions left is done.
void SessionStart::namesGivenAnew(const QString &why)
{
    m_proofs.clear();
    m_proofAt = 0;
    m_known.clear();
    m_lastKnown = 0;
    m_byHeaders = false;
    m_candidates.clear();
    m_lookup.clear();
    m_foundAt.clear();
    m_digests.fill(0);
    m_identityStart = false;
    m_unnamedStart = false;
    m_startCheckDue = false;
    m_lostBeforeStart = 0;
    readAgainFrom(1, why);
}

// The one question of a proof, "is this the message?", answered: the header given is the one read.
// A TOP that is refused or gives another header proves nothing either way: the message itself (RETR)
// is asked for then, and for the rest of the session. Only a header that matches proves.
void SessionStart::headerGiven(quint64 digest, bool pipelined)
{
    if (m_proofAt >= m_proofs.size())
        return;
    if (m_byHeaders) {
        headerAnswered(digest, pipelined);
        return;
    }
    const Proof p = m_proofs.at(m_proofAt);
    noteHeader(p.number, digest);
    if (digest == p.digest) {
        if (++m_proofAt == m_proofs.size())
            proved();
        return;
    }
    if (!m_provesByMessage) {
        asksWholeMessages(QStringLiteral("The header of message ") + str(p.number)
                          + QStringLiteral(" (TOP) is not the one read"));
        return;
    }
    const QString what = QStringLiteral("the header of message ") + str(p.number)
        + QStringLiteral(" is not that of the message handled before in its place");
    notProved(what);
}

void SessionStart::headerRefused()
{
    if (m_proofAt >= m_proofs.size())
        return;
    const qint64 number = m_proofs.at(m_proofAt).number;
    if (m_byHeaders && ++m_headersRefusedInRow < 2) {
        // One refusal costs that message, read whole and looked up by the header it brings; the others
        // are still asked. A second in a row shows a server that gives none: the rest are read so too.
        if (!m_headerRefusalSaid)
            m_sink.startLog(QStringLiteral("The server does not give the header of message ") + str(number)
                            + QStringLiteral(" (TOP): it is read whole, and looked up by its header"));
        m_headerRefusalSaid = true;
        m_headerNotGiven << number;
        if (++m_proofAt >= m_proofs.size())
            settleByHeaders();
        return;
    }
    if (m_byHeaders) {
        headersEnd(QStringLiteral("The server does not give the header of message ") + str(number) + QStringLiteral(" (TOP)"));
        return;
    }
    if (!m_provesByMessage) {
        m_topRefused = true;
        asksWholeMessages(QStringLiteral("The server does not give the header of message ") + str(number) + QStringLiteral(" (TOP)"));
        return;
    }
    notProved(QStringLiteral("the server does not give message ") + str(number) + QStringLiteral(" (RETR) to prove it by its header"));
}

// Why a comparison goes by sizes, as a log line begins it.
QString SessionStart::withoutNames() const
{
    if (!m_headersWhy.isEmpty())
        return m_headersWhy;
    return m_namesLeftOut ? QStringLiteral("The server leaves messages out of its listing (UIDL)")
        : m_sizesOnly     ? QStringLiteral("The server does not name its messages (UIDL)")
        : !m_alike.isEmpty() ? QStringLiteral("The server names messages alike (UIDL)")
                          : QStringLiteral("No names of the messages handled before were handed on");
}

// Nothing proves the message asked about (what says why), so no name or size proves one.
void SessionStart::notProved(const QString &what)
{
    if (m_sizesOnly || m_bySizes)
        namesGivenAnew(withoutNames() + QStringLiteral(", and ") + what);
    else if (const QString why = what.left(1).toUpper() + what.mid(1)
                 + QStringLiteral(", so no name and size of the listing proves a message (names given anew)");
             !lookUpByHeaders(why))
        namesGivenAnew(why);
}

void SessionStart::asksWholeMessages(const QString &why)
{
    m_provesByMessage = true;
    m_sink.startLog(why + QStringLiteral(": the messages handled before are proved by the message itself (RETR)"));
}

// Every message asked for is the one handled before.
void SessionStart::proved()
{
    m_proofs.clear();
    m_proofAt = 0;
    settle();
}

namespace {

// A field a server writes to mark a message's state (what was read, its flags, its own numbering):
// not the message. Only a name of at most 14 characters, before a colon, is looked at.
bool isMarkField(QByteArrayView line)
{
    static constexpr QByteArrayView kMarks[] = {"Status", "X-Status", "X-UID", "X-Keywords", "X-IMAP", "X-IMAPbase", "X-UIDL",
                                                "Content-Length"};
    const qsizetype colon = line.first(qMin<qsizetype>(line.size(), 15)).indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArrayView name = line.first(colon);
    for (const QByteArrayView mark : kMarks)
        if (name.compare(mark, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

quint64 SessionStart::headerDigest(const QByteArray &text, qsizetype from, qsizetype end)
{
    return digestOf(text, from, end, false);
}

quint64 SessionStart::textDigest(const QByteArray &text, qsizetype from, qsizetype end)
{
    return digestOf(text, from, end, true);
}

quint64 SessionStart::digestOf(const QByteArray &text, qsizetype from, qsizetype end, bool whole)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const qsizetype cap = whole ? std::numeric_limits<qsizetype>::max() : kDigested;
    qsizetype taken = 0;
    bool inMark = false; // a mark field's continuation lines are left out with it
    bool inHeader = true;
    for (qsizetype at = from; at < end && taken < cap;) {
        qsizetype eol = text.indexOf('\n', at);
        if (eol < 0 || eol > end)
            eol = end;
        // CR CR LF ends a line as CR LF does, so a line of a CR alone ends the header wherever the
        // server cut its answer to TOP.
        qsizetype lineEnd = eol;
        while (lineEnd > at && text[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd == at && inHeader && !whole)
            break; // the empty line that ends the header
        if (lineEnd == at && inHeader) {
            inHeader = false;
            inMark = false;
        }
        const qsizetype first = text[at] == '.' ? at + 1 : at;
        const QByteArrayView line(text.constData() + first, lineEnd - first);
        at = eol + 1;
        if (inHeader && !line.startsWith(' ') && !line.startsWith('\t'))
            inMark = isMarkField(line);
        if (inMark)
            continue;
        const qsizetype length = qMin(line.size(), cap - taken);
        hash.addData(line.first(length));
        hash.addData(QByteArrayView("\n", 1));
        taken += length + 1;
    }
    const QByteArray sum = hash.result();
    quint64 digest = 0;
    for (int i = 0; i < 8; ++i)
        digest = digest << 8 | quint8(sum[i]);
    return digest != 0 ? digest : 1;
}

void SessionStart::messageRead(qint64 number, quint64 digest, qint64 size)
{
    if (size >= 0 && number >= 1 && number <= m_sizes.size() && m_sizes[number - 1] < 0)
        m_sizes[number - 1] = size; // IMAP: the header not given, the size is the message's

    if (number >= 1 && number <= m_unsizedDigests.size())
        m_unsizedDigests[number - 1] = digest;
    if (number >= 1 && number <= m_digests.size())
        m_digests[number - 1] = digest;
    if (!m_imap && digest != 0)
        noteHeader(number, digest, false); // a message read is progress only once it is done with
    // A message that could be one handled before, its header not given, read and not known by its
    // header: new, or one whose header the server changed, said before it is handed over.
    if (m_headerNotGiven.remove(number) && digest != 0 && !m_notGivenReadSaid && handedMissing() > 0) {
        m_notGivenReadSaid = true;
        m_sink.startLog(QStringLiteral("Message ") + str(number) + QStringLiteral(", whose header was not given, is not known by its"
                                                                                 " header as handled before, and ")
                        + str(handedMissing())
                        + QStringLiteral(" headers handed on are not listed (removed, or changed by the server): it is read as new (one"
                                         " whose header the server changed is read again)"));
    }
    // A message handled before that is no longer listed under its name, read under another.
    if (!m_goneDigests.isEmpty() && m_goneDigests.contains(digest)) {
        m_goneDigests.clear();
        m_sink.startLog(QStringLiteral("Message ") + str(number)
                        + QStringLiteral(" has the header of a message handled before that the server no longer lists under its name"
                                         " (renamed): it is read, and listed, again"));
    }
}

// ---------------------------------------------------------------------------------------------
// Within a session: what the connections before this one were given

bool SessionStart::sameListing() const
{
    if (m_sameListing < 0) {
        const bool whole = m_imap ? m_imapSizes == ImapSizes::Listed
                                  : m_namesListed && m_listed > 0 && m_sized == m_listed && m_sizes.size() == m_listed;
        if (!whole)
            return false; // not wholly listed yet: compared once it is
        // IMAP: a connection cut inside its headers' answer knew the sizes of the messages it reached alone.
        // New mail comes at the end: the messages the connection before listed keep their places where
        // the listing grew, and what it proved of them stays proved.
        m_sameListing = m_carriedSizes.size() <= m_listed
            && std::equal(m_carriedSizes.cbegin(), m_carriedSizes.cend(), m_sizes.cbegin(), m_sizes.cbegin() + m_carriedSizes.size(),
                          [this](qint64 carried, qint64 now) { return carried == now || (m_imap && carried < 0); });
    }
    return m_sameListing > 0;
}

void SessionStart::recounted(qint64 count, qint64 octets)
{
    m_recountedCount = count;
    m_recountedOctets = octets;
}

// Where no listing places the start: the connection before this one in the session left a mailbox of
// as many messages, of as many bytes, as this one is given, so this one goes on where it stopped, rather
// than read every message it passed again. Another program's removal below the start, with new mail
// since, would show in the bytes but where the new mail is as large as what it removed.
bool SessionStart::goesOnFromConnectionBefore()
{
    if (m_imap || m_carriedOctets < 0 || m_octets != m_carriedOctets || m_carriedSizes.size() != m_listed || m_listed <= 0)
        return false;
    m_goesOn = true;
    m_identityStart = false;
    m_unnamedStart = false;
    m_digests = QList<quint64>(m_listed, 0);
    if (m_sink.startNow() > 1)
        m_sink.startLog(QStringLiteral("The mailbox holds as many messages, of as many bytes, as the connection before left: reading goes on"
                                       " from message ")
                        + str(m_sink.startNow()));
    return true;
}

void SessionStart::noteHeader(qint64 number, quint64 digest, bool progress)
{
    if (number < 1 || number > m_listed || digest == 0)
        return;
    if (m_provedHeaders.size() < m_listed)
        m_provedHeaders.resize(m_listed, 0);
    // A message read whole to be known by its header counts as its header given, once.
    if (progress && m_provedHeaders[number - 1] != digest && provedHeader(number) != digest)
        ++m_provedNow;
    m_provedHeaders[number - 1] = digest;
}

// IMAP: the sizes of this listing (less what this session's EXPUNGE removed) with the headers in their
// places, once its headers are asked for or its sizes answered; till then, what was given as it came.
void SessionStart::handOnImapProved(MailboxPointerState &next) const
{
    if (!m_imap)
        return;
    if ((m_imapHeaders != ImapHeaders::Asked && m_imapHeaders != ImapHeaders::Done) || m_imapSizes == ImapSizes::Asked
        || m_sizes.size() != m_listed) {
        next.provedSizes = m_carriedSizes;
        next.provedHeaders = m_carriedHeaders;
        return;
    }
    next.provedSizes = m_listingExpunged ? m_expungedSizes : m_sizes;
    next.provedHeaders = m_provedHeaders;
    next.provedHeaders.resize(next.provedSizes.size(), 0);
}

void SessionStart::handOnProved(MailboxPointerState &next, const Progress &progress) const
{
    handOnImapProved(next);
    if (m_imap)
        return;
    if (unsized() && !m_unsizedStart) {
        // Ended before its start was placed: the start it hands back is the one it was given.
        next.provedSizes = m_carriedSizes;
        next.provedHeaders = m_carriedHeaders;
        next.provedOctets = m_carriedOctets;
        return;
    }
    if (unsized()) {
        // No listing to compare: the count and bytes of the mailbox this connection leaves.
        qint64 gone = 0;
        if (progress.quitDone && progress.marked)
            gone = std::count_if(progress.marked->cbegin(), progress.marked->cend(),
                                 [this](const PendingDeletion &m) { return m.number >= 1 && m.number <= m_listed; });
        next.provedSizes = QList<qint64>(m_listed - gone, -1);
        next.provedHeaders.clear();
        next.provedOctets = gone == 0 ? m_octets : m_recountedCount == m_listed - gone ? m_recountedOctets : -1;
        return;
    }
    QList<qint64> gone; // removed by this connection's QUIT
    if (progress.quitDone && progress.marked)
        for (const PendingDeletion &m : *progress.marked)
            gone << m.number;
    std::sort(gone.begin(), gone.end());
    if (!m_namesListed || m_listed <= 0 || m_sized != m_listed || m_sizes.size() != m_listed) {
        // No listing of its own to place them in: what was given goes on as it came.
        next.provedSizes = m_carriedSizes;
        next.provedHeaders = m_carriedHeaders;
        return;
    }
    const bool same = sameListing();
    next.provedSizes.clear();
    next.provedHeaders.clear();
    next.provedSizes.reserve(m_listed);
    next.provedHeaders.reserve(m_listed);
    for (qint64 n = 1; n <= m_listed; ++n) {
        if (std::binary_search(gone.cbegin(), gone.cend(), n))
            continue;
        const quint64 header = m_provedHeaders.value(n - 1);
        next.provedSizes << m_sizes.at(n - 1);
        next.provedHeaders << (header != 0 ? header : same ? m_carriedHeaders.value(n - 1) : 0);
    }
    handOnUnmet(next, progress, gone);
}

// POP3, known by their headers, the walk cut short: the headers handed on that no message is known by
// yet may be those of the messages it has not read (TOP gave another header, or none, so that only the
// message read whole tells). They go to the reconnection beside this listing's, so that it knows those
// messages as this connection would have, rather than reading them as new.
void SessionStart::handOnUnmet(MailboxPointerState &next, const Progress &progress, const QList<qint64> &gone) const
{
    const qint64 below = next.pointer - 1;
    if (!m_byHeaders || !m_sizesProven || below >= m_listed || m_known.size() != m_listed || m_digests.size() != m_listed)
        return;
    if (next.handled.isEmpty() && next.handledSizes.isEmpty())
        return; // the start state, after a reset: nothing handled goes on
    const QList<std::pair<qint64, quint64>> unmet = handedUnmet();
    if (unmet.isEmpty())
        return;
    // As the listing is handed on, each message below the start handled, but a deletion not confirmed
    // that has no name to be found by; past it, those known by their headers.
    QSet<qint64> unnamed;
    if (!progress.quitDone) {
        if (progress.marked)
            for (const PendingDeletion &m : *progress.marked)
                if (m.identity.isEmpty())
                    unnamed.insert(m.number);
        if (progress.inFlight && progress.inFlight->identity.isEmpty())
            unnamed.insert(progress.inFlight->number);
    }
    QList<qint64> sizes;
    QList<quint64> digests;
    sizes.reserve(m_listed + unmet.size());
    digests.reserve(m_listed + unmet.size());
    for (qint64 n = 1; n <= m_listed; ++n) {
        if (std::binary_search(gone.cbegin(), gone.cend(), n))
            continue;
        sizes << m_sizes.at(n - 1);
        digests << ((n <= below || m_known.at(n - 1)) && !unnamed.contains(n) ? m_digests.at(n - 1) : 0);
    }
    for (const auto &[size, digest] : unmet) {
        sizes << size;
        digests << digest;
    }
    next.handled.clear();
    next.handledSizes = sizes;
    next.handledDigests = digests;
    next.handledCount = sizes.size();
}

// ---------------------------------------------------------------------------------------------
// POP3 without names: each message known by its header

// Where nothing was handed on, the sizes are still asked for: handed on with the headers read, they
// let the next session know what this one handled rather than read it all again.
bool SessionStart::comparesSizes() const
{
    return !m_imap && (m_identityStart ? m_handledSizes.size() >= m_handledCount : m_handledCount == 0);
}

void SessionStart::sizesOnly()
{
    m_sizesOnly = true;
    m_identityRefused = true;
    m_identities.clear();
    m_lookup.clear();
    m_foundAt.clear();
}

// The headers handed on from from to end, with their sizes, into the set a message is looked up in;
// the last ones gathered: those of the deletions left too, and the sizes sorted.
void SessionStart::gatherHanded(qint64 from, qint64 end)
{
    const auto add = [this](quint64 digest, qint64 size) {
        if (const auto it = m_notDone.find(digest); it != m_notDone.end() && it->removeOne(size))
            return;
        if (digest != 0 && size >= 0) {
            m_handedSet.insert(digest, size);
            m_handedSizes << size;
        }
    };
    for (qint64 i = from; i < end; ++i)
        add(m_handledDigests.at(i), m_handledSizes.at(i));
    if (end < qMin<qint64>(m_handledCount, qMin(m_handledSizes.size(), m_handledDigests.size())))
        return;
    for (const PendingDeletion &p : std::as_const(m_pending))
        add(p.digest, p.size);
    std::sort(m_handedSizes.begin(), m_handedSizes.end());
}

// A message listed at size could be one handled before: one of that size, or a little smaller (a
// server that marks what it served lists it larger).
bool SessionStart::mayBeHandled(qint64 size) const
{
    const auto it = std::lower_bound(m_handedSizes.cbegin(), m_handedSizes.cend(), size - kMarkGrowth);
    return it != m_handedSizes.cend() && *it <= size;
}

// A header of that digest, listed at size, is that of a message handled before (or a copy of it, byte
// for byte).
bool SessionStart::inHandedSet(quint64 digest, qint64 size) const
{
    for (auto it = m_handedSet.constFind(digest); it != m_handedSet.cend() && it.key() == digest; ++it)
        if (*it <= size && size - *it <= kMarkGrowth)
            return true;
    return false;
}

// The sizes compared: where nothing was handed on, the start past message 1 is not proved, and the
// walk reads from message 1 once, so that this session hands on sizes and headers to know them by.
// Else each message listed that could be one handled before is asked for its header, which is looked
// up among those handed on.
void SessionStart::decideBySizes(const Comparison &c)
{
    const QString server = withoutNames();
    // Handed on with no header known and the start at message 1 (a reconnection after a QUIT that
    // removed every message known), nothing handled is known: as where nothing was handed on, what is
    // read is known by its header, so that a deletion the connection leaves goes on by it.
    if ((m_handledCount == 0 || (m_handedSet.isEmpty() && m_sink.startNow() <= 1)) && m_pending.isEmpty()) {
        m_sizesProven = true; // what is read is known by its header, a deletion left too
        m_decision = decide(c);
        if (m_decision.kind == Decision::ByNumber && m_deleting)
            m_sink.startLog(server + QStringLiteral(": a bounce whose deletion the server has not confirmed is known by its header"));
        settle();
        return;
    }
    if (m_handedSet.isEmpty()) {
        namesGivenAnew(server + QStringLiteral(", and no header of a message handled before was handed on to know it by"));
        return;
    }
    m_proofs.clear();
    m_proofAt = 0;
    m_byHeaders = true;
    if (m_topRefused) {
        // TOP was refused already: each message is read whole and looked up by the header it brings.
        m_sink.startLog(QStringLiteral("The server does not give headers (TOP): the messages are read, each looked up by its header"
                                       " (one whose header the server changed is read again)"));
        m_candidates.clear();
        settleByHeaders();
        return;
    }
    // Even a listing equal to the one handed on, its last message that one, is asked whole: a new
    // message of a removed one's size below a copy put back would list the same.
    askCandidates();
    if (m_proofs.isEmpty())
        settleByHeaders();
}

// Every message that could be one handled before is asked for its header, but the one answered already.
void SessionStart::askCandidates()
{
    m_proofs.clear();
    m_proofAt = 0;
    m_proofs.reserve(m_candidates.size());
    for (const qint64 n : std::as_const(m_candidates)) {
        // Given to a connection before this one in the session, over the same listing: not asked again.
        if (const quint64 carried = provedHeader(n); carried != 0) {
            noteHeader(n, carried);
            headerKnown(n, carried);
            continue;
        }
        m_proofs << Proof{n, 0};
    }
    m_candidates.clear();
    m_candidates.squeeze();
}

bool SessionStart::headerKnown(qint64 number, quint64 digest)
{
    if (number < 1 || number > m_known.size() || !inHandedSet(digest, m_sizes.value(number - 1, -1)))
        return false;
    m_known[number - 1] = true;
    m_digests[number - 1] = digest;
    m_lastKnown = qMax(m_lastKnown, number);
    return true;
}

void SessionStart::pipelineInDoubt()
{
    for (const qint64 n : std::as_const(m_pipelinedGiven)) {
        if (n >= 1 && n <= m_provedHeaders.size())
            m_provedHeaders[n - 1] = 0;
        if (n >= 1 && n <= m_known.size() && m_known[n - 1]) {
            m_known[n - 1] = false;
            m_digests[n - 1] = 0;
        }
    }
    m_pipelinedGiven.clear();
    m_pipelinedKnown.clear();
}

void SessionStart::headerAnswered(quint64 digest, bool pipelined)
{
    m_headersRefusedInRow = 0;
    const qint64 number = m_proofs.at(m_proofAt++).number;
    noteHeader(number, digest);
    if (pipelined && !m_imap)
        m_pipelinedGiven << number;
    if (headerKnown(number, digest) && pipelined && !m_imap)
        m_pipelinedKnown[digest] << number;
    ++m_headersAsked;
    if (m_proofAt >= m_proofs.size())
        settleByHeaders();
}

// The headers are all answered (or no more are given): the messages known are passed over, every
// other one is read, and each deletion left is done where a message known by its header is it.
void SessionStart::settleByHeaders()
{
    m_proofs.clear();
    m_proofAt = 0;
    m_candidates.clear();
    // Headers not asked for (TOP refused) but given to a connection before this one in the session,
    // over the same listing, whole or by TOP: known by them rather than read whole again.
    for (qint64 n = 1; n <= m_listed && n <= m_known.size(); ++n)
        if (const quint64 carried = provedHeader(n); carried != 0 && !m_known[n - 1]) {
            noteHeader(n, carried);
            headerKnown(n, carried);
        }
    QList<PendingDeletion> found;
    qint64 gone = 0;
    if (!m_pending.isEmpty()) {
        QHash<quint64, QList<qint64>> at; // the messages known under each header a deletion left has
        for (const PendingDeletion &p : std::as_const(m_pending))
            at.insert(p.digest, {});
        for (qint64 n = 1; n <= m_listed; ++n)
            if (m_known[n - 1])
                if (auto it = at.find(m_digests[n - 1]); it != at.end())
                    *it << n;
        for (PendingDeletion p : std::as_const(m_pending)) {
            QList<qint64> &numbers = at[p.digest];
            const auto it = std::find_if(numbers.begin(), numbers.end(), [&](qint64 n) {
                const qint64 size = m_sizes.value(n - 1, -1);
                return p.digest != 0 && (p.size < 0 || (size >= p.size && size - p.size <= kMarkGrowth));
            });
            if (it == numbers.end()) {
                // Its header not answered (TOP refused): the walk may still read it whole, and matched
                // by its text there it is deleted.
                // (Its size not given, LIST refused when it was left: its text proves it all the same.)
                if (!m_imap && p.digest != 0 && p.text != 0)
                    m_unplaced << p;
                else
                    ++gone;
                continue;
            }
            p.number = *it;
            numbers.erase(it);
            // Known by its header, which another message may share: read again, and matched by its
            // text, before it is deleted (an old name proves nothing here).
            p.identity = PendingDeletion::headerIdentity(p.digest);
            found << p;
        }
        std::sort(found.begin(), found.end(), [](const PendingDeletion &a, const PendingDeletion &b) { return a.number < b.number; });
    }
    m_pending = found;
    logDeletionsGone(gone);
    m_handedSizes.clear(); // the set stays: a message read is looked up in it too
    m_sizesProven = true;
    m_identityStart = false;
    m_unnamedStart = false;
    m_startCheckDue = false;
    m_lostBeforeStart = 0;
    qint64 known = 0;
    qint64 start = 0;
    const qint64 unknownAsked = m_headersAsked - std::count(m_known.cbegin(), m_known.cend(), true);
    for (qint64 n = m_listed; n >= 1; --n) {
        known += m_known[n - 1];
        if (!m_known[n - 1])
            start = n;
    }
    if (start == 0)
        start = m_listed + 1;
    m_sink.startLog(withoutNames() + QStringLiteral(": headers asked for: ") + str(m_headersAsked) + QStringLiteral("; of the ")
                    + str(m_listed) + QStringLiteral(" messages listed, ") + str(known)
                    + QStringLiteral(" are known by their headers as handled before, ") + str(m_listed - known)
                    + QStringLiteral(" are read"));
    // A header not handed on is of a new message, or of one handled whose header the server changed:
    // only where a header handed on is missing can it be the latter.
    if (unknownAsked > 0) {
        const qint64 missing = handedMissing();
        if (missing > 0)
            m_sink.startLog(str(unknownAsked) + QStringLiteral(" messages of the sizes of messages handled before have headers not handed"
                                                               " on, and ")
                            + str(missing)
                            + QStringLiteral(" headers handed on are not listed (removed, or changed by the server): each is read as new"
                                             " (one whose header the server changed is read again)"));
    }
    if (m_handedInDoubt && start <= m_listed) // what was read since those headers is not among them
        m_sink.startLog(carriedDoubt(start));
    if (start == m_sink.startNow())
        return;
    m_sink.moveStart(start);
    m_sink.startPointerLog(QStringLiteral("Pointer=") + str(start) + QStringLiteral(" (the first message not known by its header)"));
}

// The headers handed on that no message listed is known by: removed, changed by the server, or of
// messages the walk has not yet read whole (TOP gave another header, or none).
qint64 SessionStart::handedMissing() const
{
    return handedUnmet().size();
}

// Those headers, each with its size as handed on.
QList<std::pair<qint64, quint64>> SessionStart::handedUnmet() const
{
    // Counted message by message: two handled messages may share a header.
    QHash<quint64, qint64> known;
    for (qint64 n = 1; n <= m_listed && n <= m_known.size(); ++n)
        if (m_known[n - 1])
            ++known[m_digests.value(n - 1)];
    QList<std::pair<qint64, quint64>> left;
    const qint64 handed = qMin<qint64>(m_handledCount, qMin(m_handledSizes.size(), m_handledDigests.size()));
    for (qint64 i = 0; i < handed; ++i) {
        const quint64 digest = m_handledDigests.at(i);
        if (digest == 0 || m_handledSizes.at(i) < 0)
            continue;
        if (auto it = known.find(digest); it != known.end() && *it > 0)
            --*it;
        else
            left << std::pair{m_handledSizes.at(i), digest};
    }
    return left;
}

// The header refused (TOP): the messages not yet known are read, each looked up by its own header.
void SessionStart::headersEnd(const QString &why)
{
    m_sink.startLog(why + QStringLiteral(": the messages not known by their headers are read, each looked up by its header (one whose"
                                         " header the server changed is read again)"));
    settleByHeaders();
}

qint64 SessionStart::nextToRead(qint64 number) const
{
    while (number >= 1 && number <= m_known.size() && m_known[number - 1])
        ++number;
    return number;
}

bool SessionStart::handledBefore(qint64 number, quint64 digest)
{
    if (!m_byHeaders || !headerKnown(number, digest))
        return false;
    noteHeader(number, digest); // a reconnection knows it by this header, whatever TOP gave
    // Its header is this message's: a message after it known by that header from a pipelined reply,
    // beyond the messages handed on with it, may have been given this one's reply (a relay that swaps
    // them), and is read whole rather than passed over.
    if (const auto it = m_pipelinedKnown.find(digest); it != m_pipelinedKnown.end() && !it->contains(number)) {
        qsizetype excess = 1 + it->size() - m_handedSet.count(digest);
        for (qsizetype i = it->size() - 1; i >= 0 && excess > 0; --i) {
            const qint64 other = it->at(i);
            if (other <= number || other > m_known.size() || !m_known[other - 1])
                continue;
            m_known[other - 1] = false;
            m_digests[other - 1] = 0;
            if (other <= m_provedHeaders.size())
                m_provedHeaders[other - 1] = 0;
            --excess;
        }
    }
    return true;
}

qint64 SessionStart::nextWithHeader(quint64 digest, qint64 size, qint64 number) const
{
    if (digest == 0 || size < 0)
        return 0;
    for (qint64 n = qMax<qint64>(number, 0) + 1; n <= m_known.size() && n <= m_digests.size(); ++n) {
        const qint64 listed = m_sizes.value(n - 1, -1);
        if (m_known[n - 1] && m_digests[n - 1] == digest && listed >= size && listed - size <= kMarkGrowth)
            return n;
    }
    return 0;
}

QList<PendingDeletion> SessionStart::unplaced() const
{
    QList<PendingDeletion> out;
    for (const PendingDeletion &p : m_unplaced)
        out << PendingDeletion{p.number, PendingDeletion::headerIdentity(p.digest), QByteArray(), p.size, p.digest, p.text, p.refused};
    return out;
}

bool SessionStart::takeUnplaced(qint64 number, quint64 digest, quint64 text, bool *refused)
{
    const qint64 size = m_sizes.value(number - 1, -1);
    const auto it = std::find_if(m_unplaced.cbegin(), m_unplaced.cend(), [&](const PendingDeletion &p) {
        return p.digest == digest && p.text == text && (p.size < 0 || (size >= p.size && size - p.size <= kMarkGrowth));
    });
    if (it == m_unplaced.cend())
        return false;
    *refused = it->refused;
    m_unplaced.erase(it);
    return true;
}

// A message is asked about once, however many reasons there are to ask.
void SessionStart::askOnce(QSet<qint64> &asked, const Proof &proof)
{
    if (!asked.contains(proof.number)) {
        asked.insert(proof.number);
        m_proofs << proof;
    }
}

// ---------------------------------------------------------------------------------------------
// IMAP

void SessionStart::selected(const QByteArray &uidValidity)
{
    m_uidValidity = uidValidity;
    if (digestsHanded()) {
        // The earlier session knew the messages by their headers: so does this one, UIDs or not.
        m_identityStart = false;
        m_unnamedStart = false;
        m_imapHeaders = ImapHeaders::Due;
        m_headersWhy = uidValidity.isEmpty() ? QStringLiteral("The server gives no UIDVALIDITY, so no UID names its messages")
                                             : QStringLiteral("The messages handled before were handed on by their headers");
        if (uidValidity.isEmpty()) {
            m_identityRefused = true;
            m_identities.clear();
        }
        return;
    }
    if (m_uidValidity.isEmpty()) {
        m_imapHeaders = ImapHeaders::Due;
        m_headersWhy = QStringLiteral("The server gives no UIDVALIDITY, so no UID names its messages");
        // No UID names a message for sure: nothing places the start, so the walk reads from message 1.
        m_identityRefused = true;
        m_identities.clear();
        m_identityStart = false;
        m_unnamedStart = false;
        if (m_sink.startNow() > 1 || !m_pending.isEmpty())
            readAgainFrom(1, QStringLiteral("The server gives no UIDVALIDITY, so no UID names its messages"));
        else if (m_deleting)
            m_sink.startLog(QStringLiteral("The server gives no UIDVALIDITY: a bounce whose deletion the server has not confirmed is known"
                                           " by its header"));
        return;
    }
    if (m_identityStart && m_handledScope != m_uidValidity && headersHandedCount() > 0) {
        // Named anew: the messages handled before are known by the headers handed on with their UIDs,
        // as where no UID names them, and so are the deletions left.
        m_identityStart = false;
        m_unnamedStart = false;
        m_imapHeaders = ImapHeaders::Due;
        m_headersWhy = QStringLiteral("The mailbox's UIDVALIDITY has changed, so its messages are known by their headers");
        if (const qint64 unknown = m_handledCount - headersHandedCount(); unknown > 0)
            m_sink.startLog(str(unknown) + QStringLiteral(" messages handled before were handed on without their headers: those still"
                                                          " in the mailbox are read, and listed, again"));
        return;
    }
    if (m_identityStart) {
        bool isNumber = false;
        lastHandledUid().toULongLong(&isNumber);
        if (m_uidValidity.isEmpty() || !isNumber) {
            m_identityStart = false;
            m_unnamedStart = m_sink.startNow() > 1;
        } else if (m_handledScope != m_uidValidity) {
            m_identityStart = false;
            readAgainFrom(1, QStringLiteral("The mailbox's UIDVALIDITY has changed, so its messages have new names"));
        }
    }
    // UIDs name the same messages only under the same UIDVALIDITY.
    const auto unnamed = std::find_if(m_pending.cbegin(), m_pending.cend(), [this](const PendingDeletion &p) {
        return m_uidValidity.isEmpty() || p.scope != m_uidValidity || p.identity.isEmpty();
    });
    // Under another UIDVALIDITY the mailbox was named anew: no number of the earlier session holds either.
    const bool namedAnew = unnamed != m_pending.cend() && !m_uidValidity.isEmpty() && !unnamed->scope.isEmpty()
        && unnamed->scope != m_uidValidity;
    if (unnamed != m_pending.cend())
        readAgainFrom(namedAnew ? 1 : unnamed->number, QStringLiteral("The mailbox's UIDs are not those of the earlier session"));
}

// A UID command refused where a UID was handed on or deletions were left: their messages may stand
// anywhere now, so the walk reads from message 1 and none of the deletions left is done.
void SessionStart::uidRefused(const QString &command, bool listingStillAsked)
{
    if (m_imapHeaders == ImapHeaders::Done) {
        // The messages are known by their headers already; a deletion left is not done.
        m_identityRefused = true;
        m_identities.clear();
        if (!m_pending.isEmpty())
            m_sink.startLog(QStringLiteral("The server refused ") + command + QStringLiteral(" - ") + str(m_pending.size())
                            + QStringLiteral(" deletions left are not done"));
        m_pending.clear();
        return;
    }
    if (!listingStillAsked && m_imapHeaders == ImapHeaders::None) {
        m_imapHeaders = ImapHeaders::Due;
        m_headersWhy = QStringLiteral("The server refused ") + command;
    }
    // Past message 1, whatever was handed on: nothing else places the start.
    const bool named = m_identityStart || !m_pending.isEmpty() || m_sink.startNow() > 1;
    m_identityRefused = !listingStillAsked;
    m_identities.clear();
    m_checkBelow = 0;
    m_belowAsked = 0;
    m_identityStart = false;
    m_unnamedStart = false;
    if (named)
        readAgainFrom(1, QStringLiteral("The server refused ") + command);
    else if (m_deleting)
        m_sink.startLog(QStringLiteral("The server refused ") + command
                        + QStringLiteral(": a bounce whose deletion the server has not confirmed is read, and listed, again"));
}

bool SessionStart::asksHeaders() const
{
    return m_imapHeaders == ImapHeaders::Due;
}

void SessionStart::beginHeaders(qint64 total)
{
    m_imapHeaders = ImapHeaders::Asked;
    m_listed = qBound<qint64>(0, total, qint64(1) << 22);
    m_sizes = QList<qint64>(m_listed, -1);
    m_digests = QList<quint64>(m_listed, 0);
    m_known = QList<bool>(m_listed, false);
    m_lastKnown = 0;
    m_givenHeaders = QList<quint64>(m_listed, 0);
    m_handedSet.clear();
    m_handedSizes.clear();
    gatherHanded(0, qMin<qint64>(m_handledCount, qMin(m_handledSizes.size(), m_handledDigests.size())));
    m_byHeaders = true;
    m_headersAsked = 0;
}

// A server may give a message's size and header in replies of their own, other items between them:
// each is kept by the message's number until both have come.
void SessionStart::headerListed(qint64 number, qint64 size, quint64 digest)
{
    if (m_imapHeaders != ImapHeaders::Asked || number < 1 || number > m_listed || number > m_givenHeaders.size())
        return;
    if (size >= 0)
        m_sizes[number - 1] = size;
    if (digest != 0)
        m_givenHeaders[number - 1] = digest;
    if (m_sizes[number - 1] < 0 || m_givenHeaders[number - 1] == 0)
        return;
    ++m_headersAsked;
    noteHeader(number, m_givenHeaders[number - 1]);
    headerKnown(number, std::exchange(m_givenHeaders[number - 1], 0));
}

// The sizes a reconnection asked first have come (or were refused): where they are those handed on,
// each header handed on is taken as given.
void SessionStart::sizesListed(bool answered)
{
    m_imapSizes = ImapSizes::Listed;
    const bool whole = answered && m_sizes.size() == m_listed
        && std::none_of(m_sizes.cbegin(), m_sizes.cend(), [](qint64 size) { return size < 0; });
    m_sameListing = whole ? -1 : 0;
    if (!sameListing()) {
        m_sink.startLog(QStringLiteral("The mailbox is not listed as the connection before found it: every header is asked for"));
        return;
    }
    qint64 taken = 0;
    for (qint64 n = 1; n <= m_listed; ++n) {
        if (const quint64 carried = m_carriedHeaders.value(n - 1); carried != 0) {
            noteHeader(n, carried);
            headerKnown(n, carried);
            ++taken;
        }
    }
    m_sink.startLog(QStringLiteral("The mailbox is listed as the connection before found it: ") + str(taken) + QStringLiteral(" of ")
                    + str(m_listed) + QStringLiteral(" headers are known from the connections before"));
}

qint64 SessionStart::headersFrom() const
{
    qint64 n = 1;
    while (n <= m_listed && m_provedHeaders.value(n - 1) != 0)
        ++n;
    return n;
}

void SessionStart::listingExpunged(qint64 gone)
{
    if (!m_imap || m_imapHeaders == ImapHeaders::None)
        return;
    if (!m_listingExpunged) {
        m_listingExpunged = true;
        m_expungedSizes = m_sizes;
    }
    if (gone >= 1 && gone <= m_expungedSizes.size())
        m_expungedSizes.removeAt(gone - 1);
    if (gone >= 1 && gone <= m_provedHeaders.size())
        m_provedHeaders.removeAt(gone - 1);
}

// Every header given (or the question refused): the messages known are passed over, every other one
// is read.
void SessionStart::headersListed(bool refused)
{
    if (refused && !m_handedSet.isEmpty())
        m_sink.startLog(withoutNames() + QStringLiteral(", and the server does not give the headers of its messages (FETCH)")
                        + kReadAgain + QStringLiteral("1 on"));
    m_imapHeaders = ImapHeaders::Done;
    m_givenHeaders.clear();
    m_givenHeaders.squeeze();
    settleByHeaders();
}

void SessionStart::prepareUidListing(qint64 total)
{
    m_identities = QList<QByteArray>(qBound<qint64>(0, total, qint64(1) << 22));
    m_uidsWhole = 0;
    if (m_imapHeaders == ImapHeaders::None) {
        // The sizes and headers of what the walk reads go on beside the UIDs.
        m_sizes = QList<qint64>(m_identities.size(), -1);
        m_digests = QList<quint64>(m_identities.size(), 0);
    }
}

void SessionStart::uidListed(qint64 number, const QByteArray &uid)
{
    if (number >= 1 && number <= m_identities.size()) {
        m_identities[number - 1] = uid;
        m_uidsWhole = qMin(m_uidsWhole, number - 1);
    }
}

qint64 SessionStart::headersHandedCount() const
{
    const qint64 handed = qMin<qint64>(m_handledCount, qMin(m_handledSizes.size(), m_handledDigests.size()));
    qint64 known = 0;
    for (qint64 i = 0; i < handed; ++i)
        known += m_handledDigests.at(i) != 0 && m_handledSizes.at(i) >= 0;
    return known;
}

bool SessionStart::placesHanded()
{
    if (m_placing != Placing::None)
        return false;
    m_placing = Placing::Done;
    const qint64 below = m_sink.startNow() - 1;
    if (!m_imap || m_imapHeaders != ImapHeaders::None || m_identityRefused || below < 1 || below > m_identities.size()
        || m_sizes.size() != m_identities.size() || m_handledScope != m_uidValidity || m_handledCount < 1)
        return false;
    const qint64 handed = qMin<qint64>(m_handledCount, m_handled.size());
    qint64 present = handed;
    if (!m_goneUids.isEmpty())
        for (qint64 i = 0; i < handed; ++i)
            present -= m_goneUids.contains(m_handled.at(i));
    if (below != present) {
        m_placing = Placing::Asked;
        return true;
    }
    // UIDs only grow: as many messages up to the last one handled as were handed on, and not found
    // gone, are those.
    for (qint64 i = 0, n = 0; i < handed; ++i) {
        if (m_goneUids.contains(m_handled.at(i)))
            continue;
        m_identities[n] = m_handled.at(i);
        m_sizes[n] = m_handledSizes.value(i, -1);
        m_digests[n] = m_handledDigests.value(i, 0);
        ++n;
    }
    return false;
}

// The UIDs from message 1 have come: each message below the start takes the size and header handed on
// under its UID (none where none was).
void SessionStart::handedListed(bool answered)
{
    m_placing = Placing::Done;
    const qint64 below = m_sink.startNow() - 1;
    if (!answered || below > m_identities.size() || m_sizes.size() != m_identities.size())
        return;
    QHash<QByteArray, qint64> at;
    const qint64 handed = qMin<qint64>(m_handledCount, m_handled.size());
    at.reserve(handed);
    for (qint64 i = 0; i < handed; ++i)
        at.insert(m_handled.at(i), i);
    for (qint64 n = 1; n <= below; ++n) {
        const qint64 i = at.value(m_identities.at(n - 1), -1);
        if (i >= 0) {
            m_sizes[n - 1] = m_handledSizes.value(i, -1);
            m_digests[n - 1] = m_handledDigests.value(i, 0);
        }
    }
}

void SessionStart::expungedByUs(const QByteArray &uid)
{
    if (!uid.isEmpty() && !uid.startsWith('#'))
        m_expungedByUs.insert(uid);
}

// No UID was handed on to start after, though the start is past message 1: the UIDs are asked for from
// the first message, and the walk reads from there once.
bool SessionStart::asksUidsFromOne() const
{
    // Known by their headers, the messages below the start are named too, to be handed on by UID.
    if (m_imapHeaders == ImapHeaders::Done && !m_uidValidity.isEmpty() && !m_identityRefused)
        return true;
    return m_unnamedStart && !m_uidValidity.isEmpty() && m_sink.startNow() > 1;
}

void SessionStart::uidListingEnded(bool startListing)
{
    if (m_unnamedStart && m_sink.startNow() > 1) {
        readAgainFrom(1, QStringLiteral("No UID of the messages handled before was handed on to compare the mailbox with"));
        m_unnamedStart = false;
        return;
    }
    if (!startListing)
        return;
    // A range up to "*" always names the last message, even one below the range.
    const qulonglong last = lastHandledUid().toULongLong();
    qint64 start = m_identities.size() + 1;
    for (qsizetype i = 0; i < m_identities.size(); ++i) {
        if (!m_identities.at(i).isEmpty() && m_identities.at(i).toULongLong() > last) {
            start = i + 1;
            break;
        }
    }
    startAt(start, m_handedInDoubt && start <= m_identities.size() ? carriedDoubt(start) : QString());
    // UIDs grow with the numbers: the message before the first one listed above the last UID handled
    // must bear one at or below it, or the server left messages out.
    m_checkBelow = start > 1 ? start - 1 : 0;
}

void SessionStart::belowChecked()
{
    const qint64 below = std::exchange(m_checkBelow, 0);
    const qint64 asked = std::exchange(m_belowAsked, 0);
    const qint64 movedBy = std::exchange(m_belowMovedBy, 0);
    if (below < 1 || m_identityRefused)
        return;
    if (movedBy > 0) {
        // Which message the answer is of cannot be told: the one before the start now is asked.
        m_sink.startLog(QStringLiteral("Another client removed message ") + str(movedBy) + QStringLiteral(" while the UID of message ")
                        + str(asked) + QStringLiteral(", before the start, was asked for; the UID of message ") + str(below)
                        + QStringLiteral(" is asked for"));
        m_checkBelow = below;
        return;
    }
    const QByteArray uid = m_identities.value(below - 1);
    if (uid.isEmpty())
        readAgainFrom(1, QStringLiteral("The server gives no UID for message ") + str(below)
                             + QStringLiteral(", before the start, where a UID was handed on (left out of its UID listing, or removed"
                                              " meanwhile)"));
    else if (uid.toULongLong() > lastHandledUid().toULongLong())
        readAgainFrom(1, QStringLiteral("The server leaves messages out of its UID listing, where a UID was handed on"));
}

void SessionStart::expunged(qint64 gone)
{
    if (m_imapHeaders != ImapHeaders::None && gone >= 1 && gone <= m_listed && gone <= m_sizes.size()) {
        m_sizes.removeAt(gone - 1);
        m_digests.removeAt(gone - 1);
        m_known.removeAt(gone - 1);
        if (gone <= m_givenHeaders.size())
            m_givenHeaders.removeAt(gone - 1);
        if (gone <= m_provedHeaders.size())
            m_provedHeaders.removeAt(gone - 1);
        --m_listed;
    } else if (m_imapHeaders == ImapHeaders::None && gone >= 1 && gone <= m_sizes.size() && gone <= m_digests.size()) {
        m_sizes.removeAt(gone - 1);
        m_digests.removeAt(gone - 1);
    }
    if (gone >= 1 && gone <= m_identities.size()) {
        m_identities.removeAt(gone - 1);
        m_uidsWhole = qMin(m_uidsWhole, gone - 1);
    }
    if (m_belowAsked > 0 && m_belowMovedBy == 0 && gone <= m_belowAsked)
        m_belowMovedBy = gone;
    if (gone <= m_checkBelow)
        --m_checkBelow;
    // A deletion left whose message went is found gone when looked up.
    for (PendingDeletion &p : m_pending)
        if (p.number > gone)
            --p.number;
}

// ---------------------------------------------------------------------------------------------
// What is handed on

QByteArray SessionStart::identityOf(qint64 number) const
{
    if ((m_sizesProven || m_goesOn) && m_identities.isEmpty()) {
        // Known by its header alone: a deletion left is done where a message has that header and size.
        const quint64 digest = m_digests.value(number - 1);
        return digest != 0 ? PendingDeletion::headerIdentity(digest) : QByteArray();
    }
    const QByteArray id = m_identities.value(number - 1);
    if (m_alike.isEmpty() || !m_alike.contains(id))
        return id;
    // A name the server gives another message too names neither: known by its header, a deletion
    // left is done where a message has that header, size and text, rather than read again from it.
    const quint64 digest = m_imap ? 0 : m_digests.value(number - 1);
    return digest != 0 ? PendingDeletion::headerIdentity(digest) : QByteArray();
}

// The identities of the messages below the start the state gives the next session, in this session's
// numbers; the given ones while this session has named none of its own, marked in doubt once this
// session has read past them.
void SessionStart::handOn(MailboxPointerState &state, const Progress &progress) const
{
    const auto given = [this, &state] {
        state.handled = m_handled;
        state.handledSizes = m_handledSizes;
        state.handledDigests = m_handledDigests;
        state.handledCount = m_handledCount;
        state.handledScope = m_handledScope;
        state.handledInDoubt = m_handedInDoubt;
    };
    // Until the start is found, what was given is all that is known.
    if (!progress.restored || m_identityStart || m_comparison || toProve() > 0 || m_imapHeaders == ImapHeaders::Due
        || m_imapHeaders == ImapHeaders::Asked) {
        given();
        return;
    }
    const qint64 below = state.pointer - 1;
    if (m_imapHeaders == ImapHeaders::Done) {
        // Known by their headers: the headers of what is known and read go on, unless the server now
        // names the last message handled by its UID.
        const QByteArray uid = namesComplete() && below >= 1 ? identityOf(below) : QByteArray();
        if (uid.isEmpty() || uid.startsWith('#')) {
            handOnListing(state, progress, QList<QByteArray>(), m_sizes, m_digests, m_sizes.size());
            return;
        }
    }
    const bool nothingNewHandled = below < progress.start;
    // Named, but known by their headers (the names proved nothing): until a message is known, what was
    // given is all that is known; then the messages known that the walk has not reached stay known by
    // their headers, not by names that would count what lies between them as handled. Where every
    // message below the start is known, their new names are handed on, read something or not, so
    // that the next session need not ask every header again.
    if (m_namesAnew && nothingNewHandled && m_lastKnown == 0) {
        given();
        return;
    }
    if (m_namesAnew && m_sizes.size() == m_listed && m_lastKnown > below) {
        handOnListing(state, progress, QList<QByteArray>(), m_sizes, m_digests, m_sizes.size());
        return;
    }
    if (sizesKnown()) {
        // The sizes of this listing, with the names of the messages proved in their places; where
        // nothing was handed on, only once the walk read from message 1: what lies below a start
        // taken by number was never seen. Deletions left alone, their messages known by their
        // headers, place the start as handed messages do.
        if (m_handledCount == 0 && progress.start > 1 && !m_byHeaders)
            given();
        else
            handOnListing(state, progress, QList<QByteArray>(), m_sizes, m_digests, m_sizes.size());
        return;
    }
    if (!m_unsizedNames.isEmpty() && progress.start <= 1 && below <= kUnsizedProved) {
        // The walk read every message below the start in this session; each is asked for its header
        // next time, so only so many.
        handOnListing(state, progress, m_unsizedNames, m_unsizedSizes, m_unsizedDigests);
        return;
    }
    if (!namesComplete()) {
        given();
        state.handledInDoubt = m_handedInDoubt || (!nothingNewHandled && m_handledCount > 0);
        return;
    }
    if (m_imap) {
        // UIDs only grow: the last message handled is all the next session needs to start, and the
        // sizes and headers of those below it, where each is named, to know them under a new UIDVALIDITY.
        const QByteArray uid = below >= 1 ? identityOf(below) : QByteArray();
        if (!uid.isEmpty() && !uid.startsWith('#') && uidsWhole(below) && handOnUids(state, below))
            return;
        if (!uid.isEmpty()) {
            state.handled = {uid};
            state.handledCount = 1;
            state.handledScope = m_uidValidity;
        } else if (nothingNewHandled && m_handledScope == m_uidValidity) {
            given();
        }
        return;
    }
    // The whole listing, so that the next session knows how many messages bore each name.
    handOnListing(state, progress, m_identities, m_sizes, m_digests);
}

// POP3: names (in the first places, where not every one is known), sizes and digests of this session's
// listing, and how many of its messages are handled.
void SessionStart::handOnListing(MailboxPointerState &state, const Progress &progress, const QList<QByteArray> &names,
                                 const QList<qint64> &sizes, const QList<quint64> &digests, qint64 handledCount) const
{
    const qint64 below = handledCount >= 0 ? handledCount : state.pointer - 1;
    if (!progress.quitDone) {
        state.handled = names; // shared, not copied
        state.handledSizes = sizes;
        state.handledDigests = digests;
        state.handledCount = below;
        // A deletion not confirmed that has no name to be found by is read again from its message on:
        // its header, handed on as handled, would have the next session pass over it for good.
        const auto unknown = [&state](const PendingDeletion &m) {
            if (m.identity.isEmpty() && m.number >= 1 && m.number <= state.handledDigests.size())
                state.handledDigests[m.number - 1] = 0;
        };
        if (progress.marked)
            for (const PendingDeletion &m : *progress.marked)
                unknown(m);
        if (progress.inFlight)
            unknown(*progress.inFlight);
        return;
    }
    // QUIT removed this session's deletions: what stays, once.
    if (!m_afterQuitKnown) {
        m_afterQuitKnown = true;
        QList<qint64> gone;
        if (progress.marked)
            for (const PendingDeletion &m : *progress.marked)
                if (m.number >= 1 && m.number <= sizes.size())
                    gone << m.number;
        std::sort(gone.begin(), gone.end());
        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
        const qint64 total = sizes.size();
        m_afterQuit.reserve(qMin<qint64>(names.size(), total));
        m_afterQuitSizes.reserve(total);
        m_afterQuitDigests.reserve(total);
        qsizetype next = 0; // in gone
        for (qint64 n = 1; n <= total; ++n) {
            if (next < gone.size() && gone.at(next) == n) {
                ++next;
                continue;
            }
            if (n <= names.size())
                m_afterQuit << names.at(n - 1);
            m_afterQuitSizes << sizes.at(n - 1);
            m_afterQuitDigests << digests.value(n - 1);
        }
        const qint64 handled = qMin(below, total); // the start may lie past the last message
        m_afterQuitCount = handled - (std::upper_bound(gone.cbegin(), gone.cend(), handled) - gone.cbegin());
        // A start moved back to a deletion that has no name, below some of those QUIT did: nothing from
        // it on is handled.
        if (progress.movedBack && handledCount < 0)
            m_afterQuitCount = qMin(m_afterQuitCount, qMax<qint64>(0, state.pointer - state.deleted - 1));
    }
    state.handled = m_afterQuit;
    state.handledSizes = m_afterQuitSizes;
    state.handledDigests = m_afterQuitDigests;
    state.handledCount = m_afterQuitCount;
}

// IMAP: every message below the start named by its UID, with its size and header beside it.
bool SessionStart::uidsWhole(qint64 below) const
{
    if (below > m_identities.size() || m_sizes.size() != m_identities.size() || m_digests.size() != m_identities.size())
        return false;
    while (m_uidsWhole < below && !m_identities.at(m_uidsWhole).isEmpty())
        ++m_uidsWhole;
    return m_uidsWhole >= below;
}

// The UIDs, sizes and headers of this session's messages, the first below of them handled, but for
// those this session's EXPUNGE removed; false where it removed every one handled (the last UID
// handled is all there is to hand on).
bool SessionStart::handOnUids(MailboxPointerState &state, qint64 below) const
{
    if (m_expungedByUs.isEmpty()) {
        state.handled = m_identities; // shared, not copied
        state.handledSizes = m_sizes;
        state.handledDigests = m_digests;
        state.handledCount = below;
        state.handledScope = m_uidValidity;
        return true;
    }
    if (m_keptFor != m_expungedByUs.size() || m_keptBelow != below) {
        m_keptFor = m_expungedByUs.size();
        m_keptBelow = below;
        m_keptUids.clear();
        m_keptSizes.clear();
        m_keptDigests.clear();
        m_keptCount = 0;
        for (qsizetype i = 0; i < m_identities.size(); ++i) {
            if (m_expungedByUs.contains(m_identities.at(i)))
                continue;
            m_keptUids << m_identities.at(i);
            m_keptSizes << m_sizes.at(i);
            m_keptDigests << m_digests.at(i);
            m_keptCount += i < below;
        }
    }
    if (m_keptCount == 0)
        return false;
    state.handled = m_keptUids;
    state.handledSizes = m_keptSizes;
    state.handledDigests = m_keptDigests;
    state.handledCount = m_keptCount;
    state.handledScope = m_uidValidity;
    return true;
}
