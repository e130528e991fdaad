#include "SessionStart.h"

#include <algorithm>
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
    // stood after the last one known looked for among them (a handled message renamed keeps its place).
    enum class Phase { Handed, Listed, Walk, Fresh, Gone, Drop, Done };
    Phase phase = Phase::Handed;
    qint64 next = 0; // the entry the phase goes on with
    QHash<QByteArray, Name> names;
    QHash<QByteArray, QList<qint64>> places; // where each message under a name borne by several stood
    QHash<QByteArray, qint64> met;           // messages met so far under each name borne by several
    bool whole = true;                       // the earlier listing named every message
    qint64 handledNamed = 0;
    qint64 handledListed = 0; // handled messages whose names are listed now
    qint64 alikeMessages = 0;
    qint64 lastKnown = 0;
    qint64 lastKnownAt = 0; // where the last message known stood before
    qint64 firstUnknown = 0;
    bool firstUnknownAlike = false;
    qint64 anew = 0; // listed under a name handed on, with another size
    bool alikeHandled = false; // a handled message is listed under a name borne by several
    // The last message not taken as known that may still be a handled one: listed under a handled
    // message's name out of order, or under a name borne by several.
    qint64 lastStray = 0;
    bool lastStrayAlike = false;
    QSet<qint64> freshSizes; // of the messages past the last one known
    QHash<QByteArray, Name>::const_iterator gone;
    bool renamed = false; // a handled message no longer listed by its name has a size the walk reads
};

SessionStart::SessionStart(Sink &sink, const MailboxPointerState &given, bool imap, bool deleting)
    : m_sink(sink),
      m_imap(imap),
      m_deleting(deleting),
      m_pending(given.pendingDeletions),
      m_handled(given.handled),
      m_handledSizes(given.handledSizes),
      m_handledCount(qBound<qint64>(0, given.handledCount, given.handled.size())),
      m_handledScope(given.handledScope),
      m_handedInDoubt(given.handledInDoubt)
{
    const auto byNumber = [](const PendingDeletion &a, const PendingDeletion &b) { return a.number < b.number; };
    std::sort(m_pending.begin(), m_pending.end(), byNumber);
    m_pending.erase(std::unique(m_pending.begin(), m_pending.end(),
                                [](const PendingDeletion &a, const PendingDeletion &b) { return a.number == b.number; }),
                    m_pending.end());
}

SessionStart::~SessionStart() = default;

bool SessionStart::restore(qint64 start)
{
    m_lostBeforeStart = 0;
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [start](const PendingDeletion &p) { return p.number < 1 || p.number >= start; }),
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
void SessionStart::notePendingLookup(qint64 given, qint64 now)
{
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
void SessionStart::beginListing(qint64 total)
{
    m_listed = qBound<qint64>(0, total, qint64(1) << 22);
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
    if (number <= m_listed) {
        if (number > m_identities.size())
            m_identities.resize(number);
        m_named += m_identities[number - 1].isEmpty();
        m_identities[number - 1] = name;
    }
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
    m_identities.clear();
    m_sizes.clear();
    m_lookup.clear();
    m_foundAt.clear();
    m_identityRefused = true;
    m_unnamedStart = false;
    if (m_handledCount > 0 || !m_pending.isEmpty())
        readAgainFrom(1, QStringLiteral("The server ") + what + QStringLiteral(", where names were handed on"));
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
        if (m_named < m_listed || m_sized < m_listed) {
            // A listing that leaves messages out names none for sure.
            namesRefused(QStringLiteral("leaves messages out of its listing (") + (m_named < m_listed ? "UIDL" : "LIST")
                             + QLatin1Char(')'));
            return true;
        }
        m_comparison = std::make_unique<Comparison>();
        m_comparison->names.reserve((m_identityStart ? m_handled.size() : 0) + m_identities.size());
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
                c.phase = Comparison::Phase::Listed;
                c.next = 0;
            }
            break;
        }
        case Comparison::Phase::Listed: {
            const qint64 end = qMin<qint64>(m_identities.size(), c.next + budget - done);
            for (; c.next < end; ++c.next, ++done) {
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
                c.phase = m_identityStart ? Comparison::Phase::Walk : Comparison::Phase::Drop;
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
                qint64 at = 0;
                if (it == c.names.cend() || it->before == 0) {
                    // new
                } else if (it->before == 1 && it->now == 1) {
                    at = it->at;
                    if (m_handledSizes.value(at - 1, -1) != size)
                        ++c.anew;
                    else
                        known = at <= m_handledCount;
                } else {
                    alike = true;
                    c.alikeHandled = c.alikeHandled || it->handled > 0;
                    at = it->before == it->now ? c.places.value(id).value(c.met[id]++) : 0;
                    known = c.whole && at > 0 && at <= m_handledCount && n <= at && m_handledSizes.value(at - 1, -1) == size;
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
                const bool said = c.lastKnown == 0 || (c.firstUnknown > 0 && c.firstUnknown < c.lastKnown)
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
            for (; c.gone != c.names.cend() && done < budget && !c.renamed; ++c.gone, ++done)
                c.renamed = c.gone->handled > 0 && c.gone->now == 0 && c.gone->at > c.lastKnownAt
                    && c.freshSizes.contains(m_handledSizes.value(c.gone->at - 1, -1));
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
        case Comparison::Phase::Done:
            endListing(c.alikeMessages);
            decide(c);
            m_comparison.reset();
            return true;
        }
    }
    return false;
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
        // Numbers only ever move down: one that moved up is not the message that was read; nor is one
        // of another size.
        const qint64 at = m_foundAt.value(unnamed);
        const qint64 now = at > 0 && at <= p.number && p.size >= 0 && m_sizes.value(at - 1, -1) == p.size ? at : 0;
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
        + QStringLiteral(" messages share their names with others, so no deletion of one of them is left to a later session");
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
void SessionStart::decide(const Comparison &c)
{
    const qint64 total = m_identities.size();
    if (!m_identityStart) {
        if (m_unnamedStart && total > 0 && m_sink.startNow() > 1)
            readAgainFrom(1, QStringLiteral("No names of the messages handled before were handed on to compare the listing with"));
        return; // the number is all there is, moved down by what the look-ups found gone
    }
    if (c.handledNamed == 0) {
        m_identityStart = false;
        if (total > 0 && m_sink.startNow() > 1)
            readAgainFrom(1, QStringLiteral("No names of the messages handled before were handed on to compare the listing with"));
        return;
    }
    const QString anew = c.anew > 0 ? QStringLiteral("The server gives ") + str(c.anew)
            + QStringLiteral(" names of messages handled before to messages of other sizes (names given anew)")
                                    : QString();
    const QString alikeText = QStringLiteral("The server gives, or gave, a name to several messages among those handled (UIDL),"
                                             " and not as before, so they cannot be told apart");
    const QString reorderedText = QStringLiteral("The server lists messages among those handled that it did not name there before"
                                                 " (renamed or reordered)");
    if (c.lastKnown == 0 && total > 0 && c.alikeHandled)
        startAt(1, str(c.handledListed) + QStringLiteral(" of the ") + str(c.handledNamed)
                       + QStringLiteral(" messages handled before are listed under names the server gives, or gave, several"
                                        " messages (UIDL), and not as before, so they cannot be told apart")
                       + kReadAgain + QStringLiteral("1 on"));
    else if (c.lastKnown == 0 && total > 0)
        startAt(1, (anew.isEmpty() ? QStringLiteral("None of the ") + str(c.handledNamed)
                                         + QStringLiteral(" messages handled before is listed any more (removed)")
                                   : anew)
                       + kReadAgain + QStringLiteral("1 on"));
    else if (c.firstUnknown > 0 && c.firstUnknown < c.lastKnown && !anew.isEmpty())
        startAt(c.firstUnknown, anew + kReadAgain + str(c.firstUnknown) + QStringLiteral(" on"));
    else if (c.firstUnknown > 0 && c.firstUnknown < c.lastKnown && c.firstUnknownAlike)
        startAt(c.firstUnknown, alikeText + kReadAgain + str(c.firstUnknown) + QStringLiteral(" on"));
    else if (c.firstUnknown > 0 && c.firstUnknown < c.lastKnown)
        startAt(c.firstUnknown, reorderedText + kReadAgain + str(c.firstUnknown) + QStringLiteral(" on"));
    else if (c.lastStray > c.lastKnown || c.renamed) // past the last known: read anyway, but maybe not for the first time
        startAt(c.lastKnown + 1, (anew.isEmpty() ? QString() : anew + QStringLiteral("; "))
                                     + (c.lastStray > c.lastKnown && c.lastStrayAlike ? alikeText : reorderedText) + kReadAgain
                                     + str(c.lastKnown + 1) + QStringLiteral(" on"));
    else if (m_handedInDoubt && c.lastKnown < total)
        startAt(c.lastKnown + 1, (anew.isEmpty() ? QString() : anew + QStringLiteral("; ")) + carriedDoubt(c.lastKnown + 1));
    else if (!anew.isEmpty())
        startAt(c.lastKnown + 1, anew + QStringLiteral(": they are read as new messages"));
    else
        startAt(c.lastKnown + 1);
}

// ---------------------------------------------------------------------------------------------
// IMAP

void SessionStart::selected(const QByteArray &uidValidity)
{
    m_uidValidity = uidValidity;
    if (m_identityStart) {
        bool isNumber = false;
        m_handled.first().toULongLong(&isNumber);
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
    if (unnamed != m_pending.cend())
        readAgainFrom(unnamed->number, QStringLiteral("The mailbox's UIDs are not those of the earlier session"));
}

// A UID command refused where a UID was handed on or deletions were left: their messages may stand
// anywhere now, so the walk reads from message 1 and none of the deletions left is done.
void SessionStart::uidRefused(const QString &command)
{
    const bool named = m_identityStart || !m_pending.isEmpty() || (m_handledCount > 0 && m_sink.startNow() > 1);
    m_identityRefused = true;
    m_identities.clear();
    m_checkBelow = 0;
    m_identityStart = false;
    m_unnamedStart = false;
    if (named)
        readAgainFrom(1, QStringLiteral("The server refused ") + command);
    else if (m_deleting)
        m_sink.startLog(QStringLiteral("The server refused ") + command
                        + QStringLiteral(": a bounce whose deletion the server has not confirmed is read, and listed, again"));
}

void SessionStart::prepareUidListing(qint64 total)
{
    m_identities = QList<QByteArray>(qBound<qint64>(0, total, qint64(1) << 22));
}

void SessionStart::uidListed(qint64 number, const QByteArray &uid)
{
    if (number >= 1 && number <= m_identities.size())
        m_identities[number - 1] = uid;
}

// No UID was handed on to start after, though the start is past message 1: the UIDs are asked for from
// the first message, and the walk reads from there once.
bool SessionStart::asksUidsFromOne() const
{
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
    const qulonglong last = m_handled.first().toULongLong();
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
    if (below < 1 || m_identityRefused)
        return;
    const QByteArray uid = m_identities.value(below - 1);
    if (uid.isEmpty() || uid.toULongLong() > m_handled.first().toULongLong())
        readAgainFrom(1, QStringLiteral("The server leaves messages out of its UID listing, where a UID was handed on"));
}

void SessionStart::expunged(qint64 gone)
{
    if (gone <= m_identities.size())
        m_identities.removeAt(gone - 1);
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
    const QByteArray id = m_identities.value(number - 1);
    return m_alike.isEmpty() || !m_alike.contains(id) ? id : QByteArray();
}

// The identities of the messages below the start the state gives the next session, in this session's
// numbers; the given ones while this session has named none of its own, marked in doubt once this
// session has read past them.
void SessionStart::handOn(MailboxPointerState &state, const Progress &progress) const
{
    const auto given = [this, &state] {
        state.handled = m_handled;
        state.handledSizes = m_handledSizes;
        state.handledCount = m_handledCount;
        state.handledScope = m_handledScope;
        state.handledInDoubt = m_handedInDoubt;
    };
    // Until the start is found, what was given is all that is known.
    if (!progress.restored || m_identityStart || m_comparison) {
        given();
        return;
    }
    const qint64 below = state.pointer - 1;
    const bool nothingNewHandled = below < progress.start;
    if (!namesComplete()) {
        given();
        state.handledInDoubt = m_handedInDoubt || (!nothingNewHandled && m_handledCount > 0);
        return;
    }
    if (m_imap) {
        // UIDs only grow: the last message handled is all the next session needs.
        const QByteArray uid = below >= 1 ? identityOf(below) : QByteArray();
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
    if (!progress.quitDone) {
        state.handled = m_identities; // shared, not copied
        state.handledSizes = m_sizes;
        state.handledCount = below;
        return;
    }
    // QUIT removed this session's deletions: what stays, once.
    if (!m_afterQuitKnown) {
        m_afterQuitKnown = true;
        QSet<qint64> deleted;
        if (progress.marked)
            for (const PendingDeletion &m : *progress.marked)
                deleted.insert(m.number);
        m_afterQuit.reserve(m_identities.size());
        m_afterQuitSizes.reserve(m_sizes.size());
        for (qint64 n = 1; n <= m_identities.size(); ++n) {
            if (deleted.contains(n))
                continue;
            m_afterQuit << m_identities[n - 1];
            m_afterQuitSizes << m_sizes[n - 1];
            if (n <= below)
                ++m_afterQuitCount;
        }
    }
    state.handled = m_afterQuit;
    state.handledSizes = m_afterQuitSizes;
    state.handledCount = m_afterQuitCount;
}
