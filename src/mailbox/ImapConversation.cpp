#include "ImapConversation.h"

#include "mailbox/MAIL_Socket.h"
#include "mailbox/Utils.h"
#include "mailbox/cInterfaceHandler.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"

#include <algorithm>
#include <limits>
#include <utility>

using Utils::fieldOf;
using Utils::leadingNumber;
using Utils::logForm;
using Utils::sameWord;

namespace {

QString str(qint64 n)
{
    return QString::number(n);
}

QString commandFailed(const char *command)
{
    return TextCatalog::fill(kErrors::kError_CommandFailedCustom(), QString::fromLatin1(command));
}

// The size of the literal {n} (or {n+}) that ends the line from lineStart to eol; -1 when none does.
qint64 literalAtEnd(const QByteArray &buffer, qsizetype lineStart, qsizetype eol)
{
    if (eol <= lineStart || buffer[eol - 1] != '}')
        return -1;
    qsizetype i = eol - 2;
    if (i >= lineStart && buffer[i] == '+')
        --i;
    const qsizetype digitsEnd = i + 1;
    while (i >= lineStart && buffer[i] >= '0' && buffer[i] <= '9')
        --i;
    if (i >= lineStart && buffer[i] == '{' && digitsEnd > i + 1)
        return leadingNumber(buffer.mid(i + 1, digitsEnd - i - 1));
    return -1;
}

// The digits that follow word (as "UID " or "[UIDVALIDITY ") in a reply line; empty when none do.
QByteArray numberAfter(const QByteArray &line, const char *word)
{
    const QByteArray upper = line.toUpper();
    const qsizetype length = qstrlen(word);
    for (qsizetype at = upper.indexOf(word); at >= 0; at = upper.indexOf(word, at + 1)) {
        if (at > 0 && upper[at - 1] != '(' && upper[at - 1] != ' ' && word[0] != '[')
            continue;
        qsizetype end = at + length;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9')
            ++end;
        if (end > at + length)
            return line.mid(at + length, end - at - length);
    }
    return QByteArray();
}

// What a message's header usually brings at most, for the budget of the replies to the headers' FETCH.
constexpr qsizetype kHeaderBound = 64 * 1024;

// IMAP_ResponseEnd's answer for a message literal over its bound.
constexpr qsizetype kMessageTooLong = -3;

} // namespace

QString ImapConversation::IMAP_CreateTag()
{
    ++IMAP_TagNumber;
    return QStringLiteral("A%1").arg(IMAP_TagNumber, 4, 10, QLatin1Char('0'));
}

void ImapConversation::IMAP_SendTagged(const QString &command, const QString &logText)
{
    IMAP_CurrentTag = IMAP_CreateTag();
    const QString prefix = IMAP_CurrentTag + QLatin1Char(' ');
    Session.sendCommand(prefix + command, logText.isNull() ? QString() : prefix + logText);
}

void ImapConversation::IMAP_SendCommand_LOGIN()
{
    Session.log(QStringLiteral(" ~ Status: Connected to IMAP server"));
    Session.POP3_stage = SessionStage::ImapLogin;
    const QString head = QStringLiteral("LOGIN ") + Utils::imapArgument(Session.ServerSettings.User_ID) + QLatin1Char(' ');
    IMAP_SendTagged(head + Utils::imapArgument(Session.ServerSettings.User_Password),
                    head + Utils::MasqueradePassword(Session.ServerSettings.User_Password, QStringLiteral("*")));
    Session.status(kStatus::kStatusAuthenticatingWithServer(), 0);
}

void ImapConversation::IMAP_SendCommand_CLOSE(const QString &statusText)
{
    Session.status(statusText, 0);
    Session.POP3_stage = SessionStage::ImapClose;
    IMAP_SendTagged(QStringLiteral("CLOSE"));
}

// Removes the flagged messages before CLOSE so that the server's EXPUNGE replies tell what really
// went, including messages flagged by an earlier session that ended before its own CLOSE.
void ImapConversation::IMAP_SendCommand_EXPUNGE(const QString &statusText)
{
    Session.status(statusText, 0);
    Session.POP3_stage = SessionStage::ImapExpunge;
    m_closeStatus = statusText;
    IMAP_SendTagged(QStringLiteral("EXPUNGE"));
}

void ImapConversation::IMAP_FetchStep()
{
    Session.status(TextCatalog::fill(kStatus::kStatusGettingMessageNumFromTotal(), TextUtil::groupedNumber(Session.POP3_MsgPointer),
                                     TextUtil::groupedNumber(Session.POP3_TotalMsg)),
                   0);
    Session.progress();
    if (Session.ServerSettings.SkipMessages)
        IMAP_SendTagged(QStringLiteral("FETCH ") + str(Session.POP3_MsgPointer) + QStringLiteral(" BODY[]<0.")
                        + str(qMax<qint64>(Session.ServerSettings.MaximumSize, 0)) + QLatin1Char('>'));
    else
        IMAP_SendTagged(QStringLiteral("FETCH ") + str(Session.POP3_MsgPointer) + QStringLiteral(" RFC822"));
}

// After SELECT, and after each deletion left by an earlier session: looks the next such message up
// by its UID and flags it, without fetching it again (a second flag is harmless), then walks from the
// start.
void ImapConversation::IMAP_Continue()
{
    if (m_pendingGone > 0 && (Session.m_start.pending().isEmpty() || Session.m_cancelling)) {
        Session.m_start.logDeletionsGone(m_pendingGone);
        m_pendingGone = 0;
    }
    if (Session.m_cancelling) {
        IMAP_EndCancelled();
        return;
    }
    if (Session.m_start.asksHeaders()) {
        // Where no UID can be trusted, each message is known by its header: all asked at once, but
        // for those a connection before this one in the session was given over the same listing.
        Session.m_start.beginHeaders(Session.POP3_TotalMsg);
        if (Session.m_start.asksSizesFirst()) {
            Session.m_start.sizesAsked();
            Session.POP3_stage = SessionStage::ImapHeaders;
            IMAP_SendTagged(QStringLiteral("FETCH 1:") + str(Session.POP3_TotalMsg) + QStringLiteral(" (RFC822.SIZE)"));
            return;
        }
        if (IMAP_AskHeaders())
            return;
    }
    while (!Session.m_start.pending().isEmpty() && Session.m_start.byHeaders()) {
        if (Session.passOverRefused())
            continue;
        // Known by its header in this session, which another message may share: read again whole, and
        // flagged by its present number only where its text is the one handed over.
        const PendingDeletion &p = Session.m_start.pending().first();
        if (p.text == 0) {
            Session.log(QStringLiteral(" ~ Status: Message ") + str(p.number)
                        + QStringLiteral(" has the header of a bounce whose deletion was left, but its text cannot be matched: it is"
                                         " not deleted"));
            Session.m_start.pending().removeFirst();
            continue;
        }
        if (IMAP_CommitsProved())
            return;
        m_pendingStep = PendingStep::Check;
        m_pendingFoundAt = p.number;
        Session.status(kStatus::kStatusDeletingMessageFromIMAPServer(), 0);
        Session.POP3_stage = SessionStage::ImapFetch;
        if (Session.ServerSettings.SkipMessages)
            IMAP_SendTagged(QStringLiteral("FETCH ") + str(p.number) + QStringLiteral(" BODY.PEEK[]<0.")
                            + str(qMax<qint64>(Session.ServerSettings.MaximumSize, 0)) + QLatin1Char('>'));
        else
            IMAP_SendTagged(QStringLiteral("FETCH ") + str(p.number) + QStringLiteral(" BODY.PEEK[]"));
        return;
    }
    if (Session.m_start.byHeaders() && Session.m_start.nextToRead(Session.POP3_MsgPointer) <= Session.POP3_TotalMsg
        && IMAP_CommitsProved())
        return;
    while (Session.passOverRefused()) { // refused earlier in this session: the next one asks again
    }
    if (!Session.m_start.pending().isEmpty()) {
        // A server answers a STORE that changes no flag with no FETCH: where the message is now is
        // asked for first.
        m_pendingStep = PendingStep::LookUp;
        m_pendingFoundAt = 0;
        Session.status(kStatus::kStatusDeletingMessageFromIMAPServer(), 0);
        Session.POP3_stage = SessionStage::ImapStore;
        IMAP_SendTagged(QStringLiteral("UID FETCH ") + QString::fromLatin1(Session.m_start.pending().first().identity) + QStringLiteral(" (UID)"));
        return;
    }
    SessionStart &start = Session.m_start;
    if (start.decidesByName() && Session.POP3_TotalMsg <= 0)
        start.mailboxEmpty();
    Session.applyLostBeforeStart();
    Session.POP3_MsgPointer = start.nextToRead(Session.POP3_MsgPointer);
    const bool walk = Session.POP3_TotalMsg > 0 && Session.POP3_MsgPointer <= Session.POP3_TotalMsg;
    const bool fromOne = Session.POP3_TotalMsg > 0 && start.asksUidsFromOne();
    if ((walk || start.decidesByName() || fromOne) && !m_identitiesAsked && !start.namesRefusedNow() && !start.uidValidity().isEmpty()) {
        // The UIDs of the messages to be read: under them a deletion can be left to a later session,
        // and the next session starts after the last one handled. Where the earlier sessions named
        // their last message, the walk starts at the first one above it.
        m_identitiesAsked = true;
        m_startListing = start.decidesByName();
        start.prepareUidListing(Session.POP3_TotalMsg);
        Session.POP3_stage = SessionStage::ImapUid;
        // Where messages handled before are to be read again, they are named too, so that a deletion
        // among them is left under its UID rather than moving the next session's start back to it.
        if (m_startListing && !start.readsAgain())
            IMAP_SendTagged(QStringLiteral("UID FETCH ") + QString::number(start.lastHandledUid().toULongLong() + 1)
                            + QStringLiteral(":* (UID)"));
        else
            IMAP_SendTagged(QStringLiteral("FETCH ") + str(fromOne || m_startListing ? 1 : Session.POP3_MsgPointer)
                            + QStringLiteral(":* (UID)"));
        return;
    }
    if (start.belowToCheck() > 0) {
        Session.POP3_stage = SessionStage::ImapUid;
        start.belowAsked();
        IMAP_SendTagged(QStringLiteral("FETCH ") + str(start.belowToCheck()) + QStringLiteral(" (UID)"));
        return;
    }
    if (start.placesHanded()) {
        Session.POP3_stage = SessionStage::ImapUid;
        IMAP_SendTagged(QStringLiteral("FETCH 1:* (UID)"));
        return;
    }
    if (walk) {
        Session.POP3_stage = SessionStage::ImapFetch;
        IMAP_FetchStep();
    } else if (m_flagged > 0) {
        IMAP_SendCommand_EXPUNGE(kStatus::kStatusNoNewMessagesAvailableOnServer());
    } else {
        Session.status(kStatus::kStatusNoNewMessagesAvailableOnServer(), 0);
        Session.POP3_stage = SessionStage::Quit;
        IMAP_SendTagged(QStringLiteral("LOGOUT"));
    }
}

// Each deletion left costs a whole message read again: a reconnection expunges those it proved before it
// reads the next message, so that a connection cut at a budget of bytes above one message still commits
// one. True where it does so (this connection then ends, and the next goes on).
bool ImapConversation::IMAP_CommitsProved()
{
    if (!m_provedLeft || !Session.m_start.reconnection() || Session.m_marked.isEmpty())
        return false;
    m_provedLeft = false;
    m_leftAfterClose = true;
    IMAP_SendCommand_EXPUNGE(kStatus::kStatusUpdatingServerStatus());
    return true;
}

// The headers not yet known, from the first of them to the last message; false, the headers listed,
// where none is left to ask.
bool ImapConversation::IMAP_AskHeaders()
{
    const qint64 from = Session.m_start.headersFrom();
    const qint64 total = Session.POP3_TotalMsg;
    if (from > total) {
        Session.m_start.headersListed();
        return false;
    }
    Session.status(QStringLiteral("Headers asked for: ") + TextUtil::groupedNumber(total - from + 1), 0);
    Session.POP3_stage = SessionStage::ImapHeaders;
    IMAP_SendTagged(QStringLiteral("FETCH ") + str(from) + QLatin1Char(':') + str(total) + QStringLiteral(" (RFC822.SIZE BODY.PEEK[HEADER])"));
    return true;
}

// Deletions this connection flagged, or was refused, before the UIDs were listed, known by their
// header and text alone: each goes on under the UID now listed for its message, so that a reconnection
// or the next session finds it by that rather than reading again from where no UID named it.
void ImapConversation::IMAP_NameFlagged()
{
    const SessionStart &start = Session.m_start;
    if (start.uidValidity().isEmpty())
        return;
    const auto name = [&start](PendingDeletion &p) {
        if (!p.identity.isEmpty() && !p.knownByHeader())
            return;
        const QByteArray uid = start.identityOf(p.number);
        if (uid.isEmpty() || uid.startsWith('#'))
            return;
        p.identity = uid;
        p.scope = start.uidValidity();
    };
    std::for_each(Session.m_marked.begin(), Session.m_marked.end(), name);
    std::for_each(Session.m_leftAgain.begin(), Session.m_leftAgain.end(), name);
}

// The user's Cancel, once the command in hand is answered: what this session flagged is expunged,
// so that the server and the list stay in step, and the session logs out.
void ImapConversation::IMAP_EndCancelled()
{
    if (!Session.m_marked.isEmpty()) {
        IMAP_SendCommand_EXPUNGE(kStatus::kStatusUpdatingServerStatus());
        return;
    }
    Session.POP3_stage = SessionStage::Quit;
    IMAP_SendTagged(QStringLiteral("LOGOUT"));
}

void ImapConversation::IMAP_SendCommand_STORE()
{
    Session.status(kStatus::kStatusDeletingMessageFromIMAPServer(), 0);
    Session.POP3_stage = SessionStage::ImapStore;
    IMAP_SendTagged(QStringLiteral("STORE ") + str(Session.POP3_MsgPointer) + QStringLiteral(" +FLAGS (\\Deleted)"));
}

// The largest literal the FETCH of a message may bring: no more than was asked for with the size
// limit on, the ceiling without it.
qint64 ImapConversation::IMAP_MessageBound() const
{
    const qint64 ceiling = Session.m_messageCeiling;
    if (Session.ServerSettings.SkipMessages)
        return qBound<qint64>(0, Session.ServerSettings.MaximumSize, ceiling);
    return ceiling;
}

// The largest header literal: a message's, whatever the size limit (a header is never skipped for it).
qint64 ImapConversation::IMAP_HeaderBound() const
{
    return Session.m_messageCeiling;
}

// Counts a reply against the budget of the command in hand; false, with the session ended, past it.
bool ImapConversation::IMAP_WithinBudget(qsizetype replyBytes)
{
    const SessionStage stage = Session.POP3_stage;
    if (stage != SessionStage::ImapExpunge && stage != SessionStage::ImapUid && stage != SessionStage::ImapHeaders)
        return Session.withinReplyBudget(replyBytes);
    // EXPUNGE, and the UIDs, sizes or headers of the messages, may answer once for every message of the mailbox.
    const qint64 messages = qBound<qint64>(0, Session.POP3_TotalMsg, qint64(1) << 22);
    if (stage != SessionStage::ImapHeaders || Session.m_start.sizesAwaited())
        return Session.withinReplyBudget(replyBytes, messages, 48 * messages);
    // Headers of the usual size for every message, and room for one as large as a message.
    return Session.withinReplyBudget(replyBytes, 2 * messages, kHeaderBound * messages + IMAP_HeaderBound());
}

// End (past its CR LF) of the complete response that begins at the scan's reply, reading every
// literal {n} by its byte count and only the bytes not read before; -1 while it is incomplete,
// kReplyTooLong when it is too long, kMessageTooLong when a message literal is over its bound. While
// a message is awaited, only the lines count against the line limit: the literal is the message.
qsizetype ImapConversation::IMAP_ResponseEnd()
{
    MAIL_Socket::ReplyScan &scan = Session.m_scan;
    const QByteArray &buffer = Session.POP3_ReadBuffer;
    const bool messageAwaited = Session.POP3_stage == SessionStage::ImapFetch;
    // A header is a message's first part: its literal is bounded as a message is, each line of the
    // reply around it by the line bound.
    const bool headersAwaited = Session.POP3_stage == SessionStage::ImapHeaders;
    for (;;) {
        if (scan.next > buffer.size()) { // a literal is still arriving
            if (!messageAwaited && !headersAwaited && buffer.size() - scan.reply > MAIL_Socket::kMaxReplyLine)
                return MAIL_Socket::kReplyTooLong;
            return -1;
        }
        const qsizetype eol = Session.lineEnd(messageAwaited || headersAwaited ? scan.line : scan.reply);
        if (eol < 0)
            return eol;
        const qint64 literal = literalAtEnd(buffer, scan.line, eol);
        if (literal < 0)
            return eol + 2;
        // Refused on its announcement, before any of it is read.
        if (messageAwaited && literal > IMAP_MessageBound())
            return kMessageTooLong;
        if (headersAwaited && literal > IMAP_HeaderBound())
            return kMessageTooLong;
        const qsizetype after = eol + 2;
        scan.line = scan.next = after + qMin<qint64>(literal, std::numeric_limits<qsizetype>::max() - after);
    }
}

// The handled replies leave the buffer once per read, not once per reply.
void ImapConversation::IMAP_DropHandled()
{
    MAIL_Socket::ReplyScan &scan = Session.m_scan;
    Session.POP3_ReadBuffer.remove(0, scan.reply);
    scan.line -= scan.reply;
    scan.next -= scan.reply;
    scan.reply = 0;
}

bool ImapConversation::IMAP_ReadParse()
{
    MAIL_Socket::ReplyScan &scan = Session.m_scan;
    int handled = 0;
    bool more = false;
    while (!Session.m_ended) {
        if (handled == MAIL_Socket::kRepliesPerPass) {
            more = true; // the rest waits for the next pass, after the window's events
            break;
        }
        if (Session.POP3_stage == SessionStage::ImapFetch) {
            if (!IMAP_FetchReply())
                break;
            ++handled;
            continue;
        }
        const qsizetype end = IMAP_ResponseEnd();
        if (end == MAIL_Socket::kReplyTooLong) {
            Session.endWithLongReply(scan.reply);
            return false;
        }
        if (end == kMessageTooLong) { // a header larger than any message may be
            Session.endWithOverrun(QStringLiteral("Header longer than ") + str(IMAP_HeaderBound()) + QStringLiteral(" bytes - ")
                                   + logForm(Session.POP3_ReadBuffer.mid(scan.line, qMin(scan.next - scan.line, MAIL_Socket::kMaxLogChars))));
            return false;
        }
        if (end < 0)
            break;
        if (!IMAP_WithinBudget(end - scan.reply))
            return false;
        const QByteArray response = Session.POP3_ReadBuffer.mid(scan.reply, end - scan.reply);
        scan = MAIL_Socket::ReplyScan{end, end, end};
        ++handled;
        IMAP_HandleLine(response);
        if (Session.POP3_stage == SessionStage::ImapFetch)
            IMAP_DropHandled(); // the message's text begins with the next reply
    }
    if (Session.m_ended)
        return false;
    if (Session.POP3_stage != SessionStage::ImapFetch)
        IMAP_DropHandled();
    if (handled > 0)
        Session.SendPointerUpdate();
    return more;
}

// Stage 3: waits for the tagged reply of the FETCH, reading literals by their size so that a message
// line that looks like a tagged reply cannot end the message. False while it has not arrived.
bool ImapConversation::IMAP_FetchReply()
{
    QByteArray &buffer = Session.POP3_ReadBuffer;
    MAIL_Socket::ReplyScan &scan = Session.m_scan;
    qsizetype end = -1;
    const QByteArray tagPrefix = IMAP_CurrentTag.toLatin1() + ' ';
    // Replies before the tagged one become part of the message text: together with the message they
    // may take the untagged budget beyond it.
    const qint64 bound = IMAP_MessageBound();
    if (buffer.size() > bound + MAIL_Socket::kUntaggedBytes) {
        Session.endWithOverrun(QStringLiteral("Message longer than ") + str(bound) + QStringLiteral(" bytes"));
        return true;
    }
    for (;;) {
        end = IMAP_ResponseEnd();
        if (end == MAIL_Socket::kReplyTooLong) {
            Session.endWithLongReply(scan.line);
            return true;
        }
        if (end == kMessageTooLong) {
            Session.endWithOverrun(QStringLiteral("Message longer than ") + str(bound) + QStringLiteral(" bytes - ")
                                   + logForm(buffer.mid(scan.line, qMin(scan.next - scan.line, MAIL_Socket::kMaxLogChars))));
            return true;
        }
        if (end < 0)
            return false;
        if (buffer.mid(scan.reply, tagPrefix.size()).compare(tagPrefix, Qt::CaseInsensitive) == 0)
            break;
        scan = MAIL_Socket::ReplyScan{end, end, end};
    }
    const qsizetype start = scan.reply;
    const QByteArray tagged = buffer.mid(start, end - start - 2);
    const QByteArray word2 = fieldOf(tagged, 2);
    const qsizetype firstEol = buffer.indexOf("\r\n");
    Session.log(logForm(buffer.left(firstEol)));
    if (m_pendingStep == PendingStep::Check) {
        quint64 text = 0;
        if (start > 0) {
            const qsizetype eol = buffer.indexOf("}\r\n") + 1;
            const qsizetype lineStart = eol > 0 ? buffer.lastIndexOf('\n', eol) + 1 : 0;
            const qint64 literal = eol > 0 && eol < start ? literalAtEnd(buffer, lineStart, eol) : -1;
            if (literal >= 0 && eol + 2 + literal <= start)
                text = SessionStart::textDigest(buffer, eol + 2, eol + 2 + literal);
        }
        Session.clearReadBuffer();
        return IMAP_CheckPending(sameWord(word2, "OK"), text);
    }
    if (!sameWord(word2, "OK")) {
        Session.clearReadBuffer();
        if (sameWord(word2, "BAD"))
            Session.status(kErrors::kError_BadCommandSyntaxError(), -1);
        else
            Session.status(commandFailed("FETCH"), -1);
        if (start > 0)
            Session.log(logForm(tagged));
        Session.Finish();
        return true;
    }
    if (Session.m_cancelling) { // not handed over: the next session asks for it again
        Session.clearReadBuffer();
        IMAP_EndCancelled();
        return true;
    }
    if (start == 0) {
        // An OK without data: the message is gone from the mailbox; it is given up.
        Session.clearReadBuffer();
        ++Session.POP3_MsgPointer;
    } else {
        // The reply up to and including the CR in front of the tagged line.
        QByteArray message = std::move(buffer); // not copied: it may be large
        message.truncate(start - 1);
        Session.clearReadBuffer();
        SessionStart &known = Session.m_start;
        const qint64 n = Session.POP3_MsgPointer;
        // The literal alone: past the FETCH line that announces it, up to its byte count.
        const qsizetype eol = message.indexOf("}\r\n") + 1;
        const qsizetype lineStart = eol > 0 ? message.lastIndexOf('\n', eol) + 1 : 0;
        const qint64 literal = eol > 0 ? literalAtEnd(message, lineStart, eol) : -1;
        const qsizetype textAt = eol + 2;
        const qsizetype textEnd = literal >= 0 ? qMin<qint64>(message.size(), textAt + literal) : message.size();
        const quint64 digest = SessionStart::headerDigest(message, textAt, textEnd);
        if (known.handledBefore(n, digest)) {
            Session.log(QStringLiteral(" ~ Status: Message ") + str(n)
                        + QStringLiteral(" has the header of a message handled before: it is not handed over"));
            ++Session.POP3_MsgPointer;
            IMAP_NextMessage();
            return true;
        }
        // With the size limit on, a message shorter than the limit came whole.
        const bool whole = !Session.ServerSettings.SkipMessages || literal < Session.ServerSettings.MaximumSize;
        known.messageRead(n, digest, literal >= 0 && whole ? literal : -1);
        bool bounce = false;
        if (!Session.handOver(message, &bounce)) {
            known.messageRead(n, 0); // not handed over: not handled
            return true;
        }
        if (bounce && Session.ServerSettings.DeleteBounces) {
            // Handed over: from now on its deletion is under way, named by its UID (or its header) if
            // a later session has to finish it.
            const QByteArray uid = known.identityOf(n);
            Session.m_inFlight = PendingDeletion{n, uid, uid.isEmpty() ? QByteArray() : known.uidValidity(), known.sizeOf(n), known.digestOf(n),
                                                 SessionStart::textDigest(message, textAt, textEnd)};
            IMAP_SendCommand_STORE();
            return true;
        }
        ++Session.m_messagesDone;
        ++Session.POP3_MsgPointer;
        ++Session.POP3_MsgSkipped;
    }
    IMAP_NextMessage();
    return true;
}

// The first deletion left, known by its header alone, read again (ok: the FETCH answered, text: the
// digest of the text it gave, 0 for none): flagged where its text is the one handed over, else left.
bool ImapConversation::IMAP_CheckPending(bool ok, quint64 text)
{
    m_pendingStep = PendingStep::None;
    if (Session.m_cancelling) {
        IMAP_EndCancelled();
        return true;
    }
    if (!ok) { // not read again: left to the next session
        Session.leaveRefused(Session.m_start.pending().takeFirst());
        IMAP_Continue();
        return true;
    }
    const PendingDeletion &p = Session.m_start.pending().first();
    if (text != p.text) {
        Session.log(QStringLiteral(" ~ Status: Message ") + str(m_pendingFoundAt)
                    + QStringLiteral(" has the header and size of a bounce whose deletion was left, but not its text: it is not deleted"));
        Session.m_start.pending().removeFirst();
        IMAP_Continue();
        return true;
    }
    m_pendingStep = PendingStep::Flag;
    m_provedLeft = true;
    Session.POP3_stage = SessionStage::ImapStore;
    IMAP_SendTagged(QStringLiteral("STORE ") + str(m_pendingFoundAt) + QStringLiteral(" +FLAGS (\\Deleted)"));
    return true;
}

// The next message to read, past those known by their headers as handled; none left: the flagged
// ones are expunged.
void ImapConversation::IMAP_NextMessage()
{
    Session.POP3_MsgPointer = Session.m_start.nextToRead(Session.POP3_MsgPointer);
    Session.POP3_stage = SessionStage::ImapFetch;
    if (Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
        IMAP_FetchStep();
    else
        IMAP_SendCommand_EXPUNGE(kStatus::kStatusNoNewMessagesAvailableOnServer());
}

// A reply about the first deletion left by an earlier session. The FETCH reply to its look-up tells
// where that message is now; without one it is gone. Found, it is flagged by its UID. A refused
// look-up leaves it and those after it to be read again, a refused flag leaves it to the next
// session; either way the walk goes on.
void ImapConversation::IMAP_TakeReplyOfPending(const QByteArray &word1, const QByteArray &word2, const QByteArray &word3,
                                               const QByteArray &line, bool tagged, bool refused)
{
    const PendingDeletion &p = Session.m_start.pending().first();
    if (!tagged) {
        if (m_pendingStep == PendingStep::LookUp && word1 == "*" && sameWord(word3, "FETCH") && numberAfter(line, "UID ") == p.identity)
            m_pendingFoundAt = leadingNumber(word2);
        return;
    }
    const PendingStep step = m_pendingStep;
    m_pendingStep = PendingStep::None;
    if (refused && step == PendingStep::Flag) {
        // Found, but its flag refused: left to the next session, as a refused deletion of this one's.
        Session.leaveRefused(Session.m_start.pending().takeFirst());
        IMAP_Continue();
        return;
    }
    if (refused) {
        Session.m_start.uidRefused(QStringLiteral("UID FETCH"), true);
        IMAP_Continue();
        return;
    }
    if (step == PendingStep::LookUp) {
        // Numbers only ever move down: one that moved up is not the message that was read.
        const qint64 now = m_pendingFoundAt <= p.number ? m_pendingFoundAt : 0;
        Session.m_start.notePendingLookup(p.number, now, p.identity);
        if (now == 0) {
            ++m_pendingGone;
            Session.m_start.pending().removeFirst();
            IMAP_Continue();
            return;
        }
        m_pendingStep = PendingStep::Flag;
        IMAP_SendTagged(QStringLiteral("UID STORE ") + QString::fromLatin1(p.identity) + QStringLiteral(" +FLAGS (\\Deleted)"));
        return;
    }
    PendingDeletion done = Session.m_start.pending().takeFirst();
    done.number = m_pendingFoundAt;
    Session.m_marked << done; // progress only once expunged: a server may drop every EXPUNGE
    ++m_flagged;
    Session.log(QStringLiteral(" ~ Status: Messages flagged for deletion = ") + str(m_flagged) + QStringLiteral(" of ")
                + str(Session.POP3_TotalMsg));
    IMAP_Continue();
}

// A tagged NO or BAD ends the session; BAD says the command was malformed, NO gives the stage's error.
void ImapConversation::IMAP_EndRefused(bool bad, const QString &refusalText)
{
    Session.status(bad ? kErrors::kError_BadCommandSyntaxError() : refusalText, -1);
    Session.Finish();
}

void ImapConversation::IMAP_HandleLine(const QByteArray &response)
{
    const qsizetype eol = response.indexOf("\r\n");
    const QByteArray line = response.left(eol);
    const QByteArray word1 = fieldOf(line, 1);
    const QByteArray word2 = fieldOf(line, 2);
    const QByteArray word3 = fieldOf(line, 3);
    const bool tagged = sameWord(word1, IMAP_CurrentTag);
    const bool refused = tagged && (sameWord(word2, "NO") || sameWord(word2, "BAD"));
    const bool bad = sameWord(word2, "BAD");

    const SessionStage stage = Session.POP3_stage;
    if (word1 == "*" && sameWord(word3, "EXPUNGE") && Session.m_restored && stage != SessionStage::ImapExpunge
        && stage != SessionStage::ImapClose && stage != SessionStage::Quit) {
        // Another client's expunge, told while a command of ours is answered: our numbers move with
        // the server's.
        Session.log(logForm(line));
        const qint64 gone = leadingNumber(word2);
        if (m_pendingFoundAt == gone)
            m_pendingFoundAt = 0;
        else if (m_pendingFoundAt > gone)
            --m_pendingFoundAt;
        Session.messageExpunged(gone);
        return;
    }

    switch (stage) {
    case SessionStage::Greeting:
        Session.status(kStatus::kStatusConnectedToIMAPServer(), 0);
        Session.log(logForm(line));
        if (word1 == "*" && sameWord(word2, "OK"))
            IMAP_SendCommand_LOGIN();
        break;
    case SessionStage::ImapLogin:
        Session.status(kStatus::kStatusSelectingIMAPMailbox(), 0);
        Session.log(logForm(line));
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            Session.POP3_stage = SessionStage::ImapSelect;
            IMAP_SendTagged(QStringLiteral("SELECT ") + Utils::imapArgument(Session.ServerSettings.IMAP_Mailbox));
        } else if (refused) {
            IMAP_EndRefused(bad, kErrors::kError_AuthenticationFailed());
        }
        break;
    case SessionStage::ImapSelect:
        Session.log(logForm(line));
        if (word1 == "*" && sameWord(word3, "EXISTS"))
            Session.POP3_TotalMsg = leadingNumber(word2);
        if (word1 == "*" && sameWord(word2, "OK") && !numberAfter(line, "[UIDVALIDITY ").isEmpty())
            m_uidValidity = numberAfter(line, "[UIDVALIDITY ");
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            Session.IMAP_Pointer_Restore();
            Session.m_start.selected(m_uidValidity);
            Session.log(QStringLiteral(" ~ Status: Total messages in Mailbox = ") + str(Session.POP3_TotalMsg));
            IMAP_Continue();
        } else if (refused) {
            IMAP_EndRefused(bad, kErrors::kError_MailboxSelectionFailed());
        }
        break;
    case SessionStage::ImapUid:
        if (word1 == "*" && sameWord(word3, "FETCH")) {
            const qint64 n = leadingNumber(word2);
            Session.m_start.uidListed(n, numberAfter(line, "UID "));
            break; // one a message: not logged
        }
        Session.log(logForm(line));
        if (!tagged)
            break;
        // A server that names no message by UID: the walk goes on from the number, or from message 1
        // where a UID was handed on; a deletion this session cannot finish is left to none, and its
        // message is read again.
        if (!refused)
            IMAP_NameFlagged();
        if (Session.m_start.placingHanded()) // without them, the headers of what lies below the start are not handed on
            Session.m_start.handedListed(!refused);
        else if (refused)
            Session.m_start.uidRefused(m_startListing ? QStringLiteral("UID FETCH") : QStringLiteral("FETCH (UID)"));
        else if (Session.m_start.checkingBelow())
            Session.m_start.belowChecked();
        else
            Session.m_start.uidListingEnded(m_startListing);
        m_startListing = false;
        IMAP_Continue();
        break;
    case SessionStage::ImapHeaders:
        if (word1 == "*" && sameWord(word3, "FETCH")) {
            // The size and the header may come in replies of their own, merged by the message's number.
            const qint64 n = leadingNumber(word2);
            const qint64 literal = literalAtEnd(response, 0, eol);
            QByteArray size = numberAfter(line, "RFC822.SIZE ");
            quint64 digest = 0;
            if (literal >= 0 && eol + 2 + literal <= response.size()) {
                const qsizetype from = eol + 2;
                if (size.isEmpty()) // after the header
                    size = numberAfter(response.mid(from + literal), "RFC822.SIZE ");
                digest = SessionStart::headerDigest(response, from, from + literal);
            }
            Session.m_start.headerListed(n, size.isEmpty() ? -1 : leadingNumber(size), digest);
            if (n % 1000 == 0 && Session.POP3_TotalMsg > 0) {
                Session.status(QStringLiteral("Headers asked for: ") + TextUtil::groupedNumber(n) + QStringLiteral(" of ")
                                   + TextUtil::groupedNumber(Session.POP3_TotalMsg),
                               0);
                if (cInterfaceHandler *h = Session.handler())
                    h->Send_SetProgressBar(n * 100 / Session.POP3_TotalMsg, 100);
            }
            break; // one a message: not logged
        }
        Session.log(logForm(line));
        if (!tagged)
            break;
        if (Session.m_start.sizesAwaited()) {
            Session.m_start.sizesListed(!refused);
            if (IMAP_AskHeaders())
                break;
        } else {
            Session.m_start.headersListed(refused);
        }
        IMAP_Continue();
        break;
    case SessionStage::ImapStore:
        Session.log(logForm(line));
        if (m_pendingStep != PendingStep::None) {
            IMAP_TakeReplyOfPending(word1, word2, word3, line, tagged, refused);
            break;
        }
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            Session.m_marked << Session.m_inFlight;
            Session.m_inFlight = PendingDeletion();
            Session.POP3_stage = SessionStage::ImapFetch;
            ++Session.m_messagesDone;
            ++Session.POP3_MsgPointer;
            ++m_flagged;
            Session.log(QStringLiteral(" ~ Status: Messages flagged for deletion = ") + str(m_flagged) + QStringLiteral(" of ")
                        + str(Session.POP3_TotalMsg));
            if (Session.m_cancelling)
                IMAP_EndCancelled();
            else
                IMAP_NextMessage();
        } else if (refused) {
            // The bounce is listed already: its deletion is left to the next session, and it decides
            // nothing for the messages after it.
            Session.leaveRefused(std::exchange(Session.m_inFlight, PendingDeletion()));
            Session.POP3_stage = SessionStage::ImapFetch;
            ++Session.m_messagesDone;
            ++Session.POP3_MsgPointer;
            if (Session.m_cancelling)
                IMAP_EndCancelled();
            else
                IMAP_NextMessage();
        }
        break;
    case SessionStage::ImapExpunge:
        Session.log(logForm(line));
        if (word1 == "*" && sameWord(word3, "EXPUNGE")) {
            // Only a message before the one to handle next moves the next session's start; the
            // pointer keeps this session's numbers and the deleted count carries the difference.
            const qint64 gone = leadingNumber(word2);
            if (gone < Session.POP3_MsgPointer - Session.POP3_DeletedMsgs)
                ++Session.POP3_DeletedMsgs;
            // The flagged messages not yet removed keep their present numbers.
            Session.leftAgainExpunged(gone);
            Session.m_start.listingExpunged(gone);
            for (qsizetype i = Session.m_marked.size() - 1; i >= 0; --i) {
                if (Session.m_marked[i].number == gone) {
                    Session.m_start.expungedByUs(Session.m_marked[i].identity);
                    Session.m_marked.removeAt(i);
                    ++Session.m_messagesDone; // a deletion confirmed
                    ++Session.m_committed;
                    ++m_expunged;
                }
                else if (Session.m_marked[i].number > gone)
                    --Session.m_marked[i].number;
            }
            break;
        }
        if (!tagged)
            break;
        if (sameWord(word2, "OK"))
            Session.log(QStringLiteral(" ~ Status: Messages deleted = ") + str(m_expunged) + QStringLiteral(" of ")
                        + str(Session.POP3_TotalMsg));
        if (sameWord(word2, "OK") && Session.m_cancelling) {
            Session.POP3_stage = SessionStage::Quit;
            IMAP_SendTagged(QStringLiteral("LOGOUT"));
        } else if (sameWord(word2, "OK")) {
            IMAP_SendCommand_CLOSE(m_closeStatus);
        }
        else if (refused)
            IMAP_EndRefused(bad, commandFailed("EXPUNGE"));
        break;
    case SessionStage::ImapClose:
        Session.log(logForm(line));
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            Session.status(kStatus::kStatusMessagesRemovedFromIMAPServer(), 0);
            Session.log(QStringLiteral(" ~ Status: Messages removed from IMAP server"));
            Session.POP3_stage = SessionStage::Quit;
            IMAP_SendTagged(QStringLiteral("LOGOUT"));
        } else if (refused) {
            IMAP_EndRefused(bad, commandFailed("CLOSE"));
        }
        break;
    case SessionStage::Quit:
        Session.log(logForm(line));
        if (refused) {
            IMAP_EndRefused(bad, commandFailed("LOGOUT"));
            break;
        }
        Session.Status_QuitSuccessfull = true;
        Session.log(QStringLiteral(" ~ Status: Mailbox pointer = ") + str(Session.POP3_MailBoxPointer));
        Session.log(QStringLiteral(" ~ Status: Disconnected from IMAP server"));
        Session.status(kStatus::kStatusDisconnectedFromIMAPServer(), 0);
        if (word1 == "*" && sameWord(word2, "BYE"))
            Session.POP3_isFinished();
        break;
    default:
        break;
    }
}
