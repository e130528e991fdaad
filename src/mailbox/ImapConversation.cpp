#include "ImapConversation.h"

#include "mailbox/MAIL_Socket.h"
#include "mailbox/Utils.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"

#include <limits>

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
    m_replies = 0;
    m_replyBytes = 0;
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

// After SELECT, and after each deletion left by an earlier session: flags the next such message
// without fetching it again (a second flag is harmless), then walks from the start.
void ImapConversation::IMAP_Continue()
{
    while (!Session.m_pending.isEmpty()) {
        const qint64 n = Session.m_pending.first();
        if (n > Session.POP3_TotalMsg) { // no longer in the mailbox
            Session.m_pending.removeFirst();
            continue;
        }
        m_pendingStore = n;
        Session.status(kStatus::kStatusDeletingMessageFromIMAPServer(), 0);
        Session.POP3_stage = SessionStage::ImapStore;
        IMAP_SendTagged(QStringLiteral("STORE ") + str(n) + QStringLiteral(" +FLAGS (\\Deleted)"));
        return;
    }
    if (Session.POP3_TotalMsg > 0 && Session.POP3_MsgPointer <= Session.POP3_TotalMsg) {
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

// The largest literal the FETCH of a message may bring: no more than was asked for with the size
// limit on, the ceiling without it.
qint64 ImapConversation::IMAP_MessageBound() const
{
    const qint64 ceiling = Session.m_messageCeiling;
    if (Session.ServerSettings.SkipMessages)
        return qBound<qint64>(0, Session.ServerSettings.MaximumSize, ceiling);
    return ceiling;
}

// Counts a reply against the budget of the command in hand; false, with the session ended, past it.
bool ImapConversation::IMAP_WithinBudget(qsizetype replyBytes)
{
    qint64 replies = MAIL_Socket::kUntaggedReplies;
    qint64 bytes = MAIL_Socket::kUntaggedBytes;
    if (Session.POP3_stage == SessionStage::ImapExpunge) {
        // EXPUNGE may answer once for every message of the mailbox.
        const qint64 messages = qBound<qint64>(0, Session.POP3_TotalMsg, qint64(1) << 22);
        replies += messages;
        bytes += 32 * messages;
    }
    ++m_replies;
    m_replyBytes += replyBytes;
    if (m_replies <= replies && m_replyBytes <= bytes)
        return true;
    Session.endWithOverrun(QStringLiteral("Replies to one command past ") + str(replies) + QStringLiteral(" lines or ")
                           + str(bytes) + QStringLiteral(" bytes"));
    return false;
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
    for (;;) {
        if (scan.next > buffer.size()) { // a literal is still arriving
            if (!messageAwaited && buffer.size() - scan.reply > MAIL_Socket::kMaxReplyLine)
                return MAIL_Socket::kReplyTooLong;
            return -1;
        }
        const qsizetype eol = Session.lineEnd(messageAwaited ? scan.line : scan.reply);
        if (eol < 0)
            return eol;
        const qint64 literal = literalAtEnd(buffer, scan.line, eol);
        if (literal < 0)
            return eol + 2;
        // Refused on its announcement, before any of it is read.
        if (messageAwaited && literal > IMAP_MessageBound())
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
    if (start == 0) {
        // An OK without data: the message is gone from the mailbox; it is given up.
        Session.clearReadBuffer();
        ++Session.POP3_MsgPointer;
    } else {
        // The reply up to and including the CR in front of the tagged line.
        QByteArray message = std::move(buffer); // not copied: it may be large
        message.truncate(start - 1);
        Session.clearReadBuffer();
        bool bounce = false;
        if (!Session.handOver(message, &bounce))
            return true;
        if (bounce && Session.ServerSettings.DeleteBounces) {
            Session.m_inFlightDeletion = Session.POP3_MsgPointer;
            Session.status(kStatus::kStatusDeletingMessageFromIMAPServer(), 0);
            Session.POP3_stage = SessionStage::ImapStore;
            IMAP_SendTagged(QStringLiteral("STORE ") + str(Session.POP3_MsgPointer) + QStringLiteral(" +FLAGS (\\Deleted)"));
            return true;
        }
        ++Session.m_messagesDone;
        ++Session.POP3_MsgPointer;
        ++Session.POP3_MsgSkipped;
    }
    if (Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
        IMAP_FetchStep();
    else
        IMAP_SendCommand_EXPUNGE(kStatus::kStatusNoNewMessagesAvailableOnServer());
    return true;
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

    switch (Session.POP3_stage) {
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
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            Session.IMAP_Pointer_Restore();
            Session.log(QStringLiteral(" ~ Status: Total messages in Mailbox = ") + str(Session.POP3_TotalMsg));
            IMAP_Continue();
        } else if (refused) {
            IMAP_EndRefused(bad, kErrors::kError_MailboxSelectionFailed());
        }
        break;
    case SessionStage::ImapStore:
        Session.log(logForm(line));
        if (!tagged)
            break;
        if (m_pendingStore > 0) {
            // A refusal leaves that message alone; either way the walk goes on.
            Session.m_pending.removeOne(m_pendingStore);
            m_pendingStore = 0;
            if (sameWord(word2, "OK")) {
                ++Session.m_messagesDone;
                ++m_flagged;
                Session.log(QStringLiteral(" ~ Status: Messages deleted = ") + str(m_flagged) + QStringLiteral(" of ")
                            + str(Session.POP3_TotalMsg));
            }
            IMAP_Continue();
            break;
        }
        if (sameWord(word2, "OK")) {
            Session.m_inFlightDeletion = 0;
            Session.POP3_stage = SessionStage::ImapFetch;
            ++Session.m_messagesDone;
            ++Session.POP3_MsgPointer;
            ++m_flagged;
            Session.log(QStringLiteral(" ~ Status: Messages deleted = ") + str(m_flagged) + QStringLiteral(" of ")
                        + str(Session.POP3_TotalMsg));
            if (Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
                IMAP_FetchStep();
            else
                IMAP_SendCommand_EXPUNGE(kStatus::kStatusNoNewMessagesAvailableOnServer());
        } else if (refused) {
            IMAP_EndRefused(bad, commandFailed("STORE"));
        }
        break;
    case SessionStage::ImapExpunge:
        Session.log(logForm(line));
        if (word1 == "*" && sameWord(word3, "EXPUNGE")) {
            // Only a message before the one to handle next moves the next session's start; the
            // pointer keeps this session's numbers and the deleted count carries the difference.
            if (leadingNumber(word2) < Session.POP3_MsgPointer - Session.POP3_DeletedMsgs)
                ++Session.POP3_DeletedMsgs;
            break;
        }
        if (!tagged)
            break;
        if (sameWord(word2, "OK"))
            IMAP_SendCommand_CLOSE(m_closeStatus);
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
