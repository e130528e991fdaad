#include "Pop3Conversation.h"

#include "mailbox/APOP_library.h"
#include "mailbox/MAIL_Socket.h"
#include "mailbox/Utils.h"
#include "mailbox/cInterfaceHandler.h"
#include "mailbox/cServerCommandTimeout.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"

#include <QSet>

#include <algorithm>
#include <utility>

using Utils::fieldOf;
using Utils::leadingNumber;
using Utils::logForm;
using Utils::sameWord;

namespace {

const QString kEol = QString::fromLatin1(Utils::kLineEnd);

QString str(qint64 n)
{
    return QString::number(n);
}

} // namespace

void Pop3Conversation::POP3_SendCommand_USER(const QByteArray &greeting)
{
    Session.status(kStatus::kStatusConnectedToPOP3Server(), 0);
    if (Session.m_protocol == MAIL_Socket::Protocol::Pop3) {
        Session.POP3_stage = SessionStage::Pop3User;
        Session.sendCommand(QStringLiteral("USER ") + Session.ServerSettings.User_ID);
    } else if (Session.m_protocol == MAIL_Socket::Protocol::Apop) {
        const QByteArray timestamp = APOP_library::timestampOf(greeting);
        const QString digest = APOP_library::CreateMD5Digest(timestamp, Session.ServerSettings.User_Password);
        Session.POP3_stage = SessionStage::Pop3Pass;
        const QString head = QStringLiteral("APOP ") + Session.ServerSettings.User_ID + QLatin1Char(' ');
        Session.sendCommand(head + digest, head + Utils::MasqueradePassword(digest, QStringLiteral("*")));
    }
}

void Pop3Conversation::POP3_SendCommand_STAT()
{
    Session.status(kStatus::kStatusGettingAvailableMessagesList(), 0);
    Session.POP3_stage = SessionStage::Pop3Stat;
    Session.sendCommand(QStringLiteral("STAT"));
}

void Pop3Conversation::POP3_SendCommand_QUIT(const QString &statusText)
{
    if (!m_recounted && Session.POP3_MsgMarkedForDeletion > 0 && !Session.m_cancelling && Session.m_start.recountsBeforeQuit()) {
        m_recounted = true;
        m_quitText = statusText;
        Session.POP3_stage = SessionStage::Pop3Stat;
        Session.sendCommand(QStringLiteral("STAT"));
        return;
    }
    Session.status(statusText, 0);
    Session.POP3_stage = SessionStage::Quit;
    Session.m_quitSent = true;
    Session.sendCommand(QStringLiteral("QUIT"));
}

void Pop3Conversation::POP3_SendCommand_LIST()
{
    Session.POP3_stage = SessionStage::Pop3List;
    Session.progress();
    Session.sendCommand(QStringLiteral("LIST ") + str(Session.POP3_MsgPointer));
}

void Pop3Conversation::POP3_SendCommand_RETR()
{
    Session.POP3_stage = SessionStage::Pop3Retr;
    Session.sendCommand(QStringLiteral("RETR ") + str(Session.POP3_MsgPointer));
}

void Pop3Conversation::POP3_SendCommand_DELE()
{
    Session.POP3_stage = SessionStage::Pop3Dele;
    Session.sendCommand(QStringLiteral("DELE ") + str(Session.POP3_MsgPointer));
}

void Pop3Conversation::POP3_StatusGettingMessage()
{
    Session.status(TextCatalog::fill(kStatus::kStatusGettingMessageNumFromTotal(),
                                     TextUtil::groupedNumber(Session.POP3_MsgPointer),
                                     TextUtil::groupedNumber(Session.POP3_TotalMsg)),
                   0);
}

// The size is asked for only when it decides whether the message is retrieved: without the size
// limit a message costs one round trip (two with DELE), not two.
void Pop3Conversation::POP3_RequestMessage()
{
    if (Session.m_cancelling) {
        POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
        return;
    }
    // Messages known by their headers as handled before are passed over.
    Session.POP3_MsgPointer = Session.m_start.nextToRead(Session.POP3_MsgPointer);
    if (Session.POP3_MsgPointer > Session.POP3_TotalMsg) {
        POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
        return;
    }
    if (Session.ServerSettings.SkipMessages) {
        POP3_SendCommand_LIST();
        return;
    }
    POP3_StatusGettingMessage();
    Session.progress();
    m_listedSize = -1;
    if (m_keptNumber > 0 && m_keptNumber == Session.POP3_MsgPointer && !m_kept.isEmpty()) {
        // Fetched whole to prove it, and not the message handled before: handed over as it came.
        m_keptNumber = 0;
        Session.clearReadBuffer();
        Session.POP3_ReadBuffer = std::exchange(m_kept, QByteArray());
        Session.POP3_stage = SessionStage::Pop3Retr;
        POP3_ReceiveMessage(Session.POP3_ReadBuffer.indexOf("\r\n"));
        return;
    }
    m_keptNumber = 0;
    m_kept.clear();
    POP3_SendCommand_RETR();
}

// Deletes the next message an earlier session handed over but could not have deleted, without
// fetching it again; false when none is left.
bool Pop3Conversation::POP3_DeletePending()
{
    while (!Session.m_start.pending().isEmpty() && !Session.m_cancelling
           && Session.POP3_MsgMarkedForDeletion <= Session.ServerSettings.MessagesPerSession) {
        const qint64 n = Session.m_start.pending().first().number;
        if (n > Session.POP3_TotalMsg) { // no longer in the mailbox
            Session.m_start.pending().removeFirst();
            continue;
        }
        if (Session.passOverRefused())
            continue;
        const PendingDeletion &p = Session.m_start.pending().first();
        if (p.knownByHeader() || Session.m_start.namesRefusedNow()) {
            // Known by its header alone, which another message may share: read again whole first.
            if (p.text == 0 || (Session.ServerSettings.SkipMessages && p.size > Session.ServerSettings.MaximumSize)) {
                Session.log(QStringLiteral(" ~ Status: Message ") + str(n)
                            + QStringLiteral(" has the header of a bounce whose deletion was left, but its text cannot be matched: it is"
                                             " not deleted"));
                Session.m_start.pending().removeFirst();
                continue;
            }
            // Each costs a whole message: what is proved is committed before the next is read, so
            // that a connection cut at a budget of bytes above one message still commits one.
            if (m_commitFirst && Session.POP3_MsgMarkedForDeletion > 0) {
                m_leftAfterQuit = true;
                return false;
            }
            m_pendingCheck = n;
            m_listedSize = p.size;
            Session.POP3_stage = SessionStage::Pop3Retr;
            Session.sendCommand(QStringLiteral("RETR ") + str(n));
            return true;
        }
        m_pendingDele = n;
        Session.POP3_stage = SessionStage::Pop3Dele;
        Session.sendCommand(QStringLiteral("DELE ") + str(n));
        return true;
    }
    return false;
}

void Pop3Conversation::POP3_Prove()
{
    SessionStart &start = Session.m_start;
    if (start.comparesAgain()) {
        Session.compareListing();
        return;
    }
    for (qint64 n; (n = start.toProve()) > 0 && !Session.m_cancelling;) {
        if (const quint64 carried = start.provedHeader(n); carried != 0 && m_topsOut.isEmpty() && !start.provesByMessage()) {
            // Given to a connection before this one in the session, over the same listing (where the
            // message itself proves, what TOP gave proves nothing).
            start.headerGiven(carried);
            continue;
        }
        m_listedSize = start.sizeOf(n);
        if (start.proofsDue() > 1) {
            Session.status(QStringLiteral("Headers asked for: ") + TextUtil::groupedNumber(start.proofsDone()) + QStringLiteral(" of ")
                               + TextUtil::groupedNumber(start.proofsDue()),
                           0);
            if (cInterfaceHandler *h = Session.handler())
                h->Send_SetProgressBar(start.proofsDone() * 100 / start.proofsDue(), 100);
        }
        if (!start.provesByMessage()) {
            if (m_capa == Capa::Unasked && Session.takesNoPipeline())
                m_capa = Capa::None;
            if (m_capa == Capa::Unasked && start.proofsDue() - start.proofsDone() >= kPipelineFrom) {
                // Many headers to ask: one round trip each unless the server takes them in a pipeline.
                m_capa = Capa::Asked;
                Session.POP3_stage = SessionStage::Pop3Capa;
                Session.sendCommand(QStringLiteral("CAPA"));
                return;
            }
            Session.POP3_stage = SessionStage::Pop3Top;
            if (m_capa == Capa::Pipelining && m_askedAlone == 0 && POP3_SendTops())
                return;
            Session.sendCommand(QStringLiteral("TOP ") + str(n) + QStringLiteral(" 0"));
            return;
        }
        if (Session.ServerSettings.SkipMessages && m_listedSize > Session.ServerSettings.MaximumSize) {
            // Nothing past the size limit is read, not even to prove a message.
            Session.log(QStringLiteral(" ~ Status: Message ") + str(n) + QStringLiteral(" is not read to prove it (Size > ")
                        + TextUtil::groupedNumber(Session.ServerSettings.MaximumSize) + QLatin1Char(')'));
            start.headerRefused();
            continue;
        }
        // The whole message, of which its header proves it.
        Session.POP3_stage = SessionStage::Pop3Top;
        m_provingNumber = n;
        Session.sendCommand(QStringLiteral("RETR ") + str(n));
        return;
    }
    Session.applyLostBeforeStart();
    POP3_Continue();
}

bool Pop3Conversation::POP3_SendTops()
{
    const SessionStart &start = Session.m_start;
    if (Session.m_cancelling || std::any_of(m_topsOut.cbegin(), m_topsOut.cend(), [](const TopOut &t) { return t.stale; }))
        return !m_topsOut.isEmpty();
    // A header is reckoned as large as those given so far, and never past its message's listed size.
    const qint64 usual = m_headersSeen > 0 ? m_headerBytesSeen / m_headersSeen : 2048;
    for (qint64 n; m_topsOut.size() < kPipelineDepth && (n = start.toProveAhead(m_topsOut.size())) > 0;) {
        const qint64 listed = start.sizeOf(n);
        const qint64 reckoned = 64 + (listed >= 0 ? qMin(listed, 2 * usual) : 2 * usual);
        if (!m_topsOut.isEmpty() && m_bytesOut + reckoned > kPipelineBytes)
            break;
        m_topsOut << TopOut{n, reckoned, false};
        m_bytesOut += reckoned;
        Session.sendCommand(QStringLiteral("TOP ") + str(n) + QStringLiteral(" 0"));
    }
    m_pipelined = m_pipelined || m_topsOut.size() > 1;
    return !m_topsOut.isEmpty();
}

void Pop3Conversation::POP3_TopAnswered()
{
    SessionStart &start = Session.m_start;
    // What the answers changed (the message itself asked for now, the questions ended, Cancel): the
    // replies to the questions asked before it are read and dropped.
    for (qsizetype i = 0; i < m_topsOut.size(); ++i)
        if (Session.m_cancelling || start.provesByMessage() || start.toProveAhead(i) != m_topsOut[i].number)
            m_topsOut[i].stale = true;
    if (!m_topsOut.isEmpty()) {
        m_listedSize = start.sizeOf(m_topsOut.first().number);
        Session.ServerCommandTimeout->Start(QStringLiteral("TOP ") + str(m_topsOut.first().number) + QStringLiteral(" 0"),
                                            Session.m_commandTimeoutMs);
        if (start.proofsDone() % 1000 == 0 && start.proofsDue() > 1) {
            Session.status(QStringLiteral("Headers asked for: ") + TextUtil::groupedNumber(start.proofsDone()) + QStringLiteral(" of ")
                               + TextUtil::groupedNumber(start.proofsDue()),
                           0);
            if (cInterfaceHandler *h = Session.handler())
                h->Send_SetProgressBar(start.proofsDone() * 100 / start.proofsDue(), 100);
        }
        POP3_SendTops();
        return;
    }
    POP3_Prove();
}

void Pop3Conversation::POP3_TakeCapability(const QByteArray &line)
{
    if (line != ".") {
        if (sameWord(fieldOf(line, 1), "PIPELINING"))
            m_offersPipelining = true;
        return;
    }
    m_capa = m_offersPipelining ? Capa::Pipelining : Capa::None;
    Session.clearReadBuffer();
    Session.ServerCommandTimeout->Stop();
    POP3_Prove();
}

// After the deletions left by an earlier session: the walk from the start.
void Pop3Conversation::POP3_Continue()
{
    if (POP3_DeletePending())
        return;
    if (m_commitFirst && Session.POP3_MsgMarkedForDeletion > 0) {
        POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
        return;
    }
    if (Session.POP3_MsgMarkedForDeletion <= Session.ServerSettings.MessagesPerSession && Session.POP3_TotalMsg > 0
        && Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
        POP3_RequestMessage();
    else if (Session.POP3_MsgMarkedForDeletion > 0)
        POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
    else
        POP3_SendCommand_QUIT(kStatus::kStatusNoNewMessagesAvailableOnServer());
}

// The most a RETR answer may bring after its status line. Sent with CR LF line ends and dot-stuffed, a
// message is at most twice the size a server stores and lists; the fixed part is room for the rest.
qint64 Pop3Conversation::POP3_MessageBound() const
{
    const qint64 ceiling = Session.m_messageCeiling;
    if (m_listedSize < 0)
        return ceiling;
    return qMin(ceiling, 2 * qMin(m_listedSize, ceiling) + 64 * 1024);
}

bool Pop3Conversation::POP3_ReadParse()
{
    MAIL_Socket::ReplyScan &scan = Session.m_scan;
    int handled = 0;
    bool more = false;
    bool taken = false;
    while (POP3_TakeLine(&taken)) {
        if (++handled == MAIL_Socket::kRepliesPerPass) {
            more = true; // the rest waits for the next pass, after the window's events
            break;
        }
    }
    if (Session.m_ended)
        return false;
    if (scan.reply > 0) { // the lines taken leave the buffer once per pass, not once per line
        Session.POP3_ReadBuffer.remove(0, scan.reply);
        scan = MAIL_Socket::ReplyScan{0, scan.line - scan.reply, scan.next - scan.reply};
    }
    if (taken)
        Session.SendPointerUpdate();
    return more;
}

// Takes the line at the front of what is not yet handled (taken says so); false when none is complete,
// when it waits for a message to arrive, when the buffer was emptied, or when the session ended.
bool Pop3Conversation::POP3_TakeLine(bool *taken)
{
    MAIL_Socket::ReplyScan &scan = Session.m_scan;
    if (Session.m_ended)
        return false;
    const qsizetype start = scan.reply;
    qsizetype eol = Session.lineEnd(start);
    if (eol == MAIL_Socket::kReplyTooLong) {
        Session.endWithLongReply(start);
        return false;
    }
    if (eol < 0)
        return false;
    const QByteArray line = Session.POP3_ReadBuffer.mid(start, eol - start);
    if (m_listing) {
        // UIDL answers once for every message of the mailbox.
        const qint64 messages = qBound<qint64>(0, Session.POP3_TotalMsg, qint64(1) << 22);
        if (!Session.withinReplyBudget(eol + 2 - start, messages, 96 * messages))
            return false;
        scan = MAIL_Socket::ReplyScan{eol + 2, eol + 2, eol + 2};
        *taken = true;
        POP3_TakeListing(line);
        return true;
    }
    if (m_capa == Capa::Listing) {
        if (!Session.withinReplyBudget(eol + 2 - start, 64, 64 * 1024))
            return false;
        scan = MAIL_Socket::ReplyScan{eol + 2, eol + 2, eol + 2};
        *taken = true;
        POP3_TakeCapability(line);
        return true;
    }
    const QByteArray code = fieldOf(line, 1);
    if ((!sameWord(code, "+OK") && !sameWord(code, "-ERR")) || Session.m_start.comparing()) {
        // A line that answers nothing (no command is out while the listing is compared): skipped,
        // within the command's budget.
        if (!Session.withinReplyBudget(eol + 2 - start))
            return false;
        scan = MAIL_Socket::ReplyScan{eol + 2, eol + 2, eol + 2};
        *taken = true;
        Session.log(QStringLiteral(" ~ Status: Unhandled response - ") + logForm(line));
        Session.status(logForm(line), -1);
        return true;
    }
    if (start > 0) { // the status line and what follows it (a message) from the buffer's start
        Session.POP3_ReadBuffer.remove(0, start);
        eol -= start;
        scan = MAIL_Socket::ReplyScan{0, 0, eol};
    }
    if (!POP3_TakeStatus(line, eol))
        return false;
    *taken = true;
    // The listing's lines, or the replies of the pipeline, may follow in the buffer.
    return m_listing || m_capa == Capa::Listing || !m_topsOut.isEmpty();
}

// A status line, at the front of the buffer; false while the message it begins has not fully arrived.
bool Pop3Conversation::POP3_TakeStatus(const QByteArray &line, qsizetype eol)
{
    const QByteArray code = fieldOf(line, 1);
    if (sameWord(code, "+OK")) {
        if (Session.POP3_stage == SessionStage::Pop3Retr) {
            if (!POP3_ReceiveMessage(eol))
                return false;
        } else if (Session.POP3_stage == SessionStage::Pop3Top) {
            if (!m_topsOut.isEmpty())
                m_listedSize = Session.m_start.sizeOf(m_topsOut.first().number);
            if (!POP3_ReceiveHeader(eol))
                return false;
        } else if (Session.POP3_stage == SessionStage::Pop3Capa) {
            Session.log(logForm(line));
            m_capa = Capa::Listing;
            Session.m_scan = MAIL_Socket::ReplyScan{eol + 2, eol + 2, eol + 2};
        } else if (Session.POP3_stage == SessionStage::Pop3Uidl) {
            Session.log(logForm(line));
            m_listing = true;
            Session.m_scan = MAIL_Socket::ReplyScan{eol + 2, eol + 2, eol + 2};
        } else {
            Session.log(logForm(line));
            if (Session.POP3_stage == SessionStage::Pop3List)
                POP3_StatusGettingMessage();
            Session.clearReadBuffer();
            switch (Session.POP3_stage) {
            case SessionStage::Greeting:
                POP3_SendCommand_USER(line);
                break;
            case SessionStage::Pop3User:
                Session.status(kStatus::kStatusAuthenticatingWithServer(), 0);
                Session.POP3_stage = SessionStage::Pop3Pass;
                Session.sendCommand(QStringLiteral("PASS ") + Session.ServerSettings.User_Password,
                              QStringLiteral("PASS ") + Utils::MasqueradePassword(Session.ServerSettings.User_Password, QStringLiteral("*")));
                break;
            case SessionStage::Pop3Pass:
                POP3_SendCommand_STAT();
                break;
            case SessionStage::Pop3Stat:
                if (m_recounted) { // what QUIT will leave
                    const QByteArray octets = fieldOf(line, 3);
                    Session.m_start.recounted(leadingNumber(fieldOf(line, 2)), octets.isEmpty() ? -1 : leadingNumber(octets));
                    POP3_SendCommand_QUIT(m_quitText);
                    break;
                }
                m_kept.clear(); // numbers hold within a connection only
                m_keptNumber = m_provingNumber = 0;
                Session.POP3_TotalMsg = leadingNumber(fieldOf(line, 2));
                Session.POP3_Pointer_Restore();
                if (Session.POP3_TotalMsg <= 0) {
                    Session.m_start.mailboxEmpty(); // every message handled before is gone
                    Session.applyLostBeforeStart();
                }
                if (Session.POP3_TotalMsg <= 0 || Session.m_cancelling) {
                    POP3_Continue();
                    break;
                }
                // What the server calls each message, and its size: where the messages handled and the
                // deletions left by earlier sessions are now, and the names under which this session
                // hands its own on.
                Session.m_start.beginListing(Session.POP3_TotalMsg,
                                             fieldOf(line, 3).isEmpty() ? -1 : leadingNumber(fieldOf(line, 3)));
                m_sizesAsked = false;
                Session.POP3_stage = SessionStage::Pop3Uidl;
                Session.sendCommand(QStringLiteral("UIDL"));
                break;
            case SessionStage::Pop3List: {
                const qint64 size = leadingNumber(fieldOf(line, 3));
                if (Session.m_cancelling) {
                    POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
                } else if (size <= Session.ServerSettings.MaximumSize || !Session.ServerSettings.SkipMessages) {
                    m_listedSize = qMax<qint64>(size, 0);
                    POP3_SendCommand_RETR();
                } else {
                    ++Session.POP3_MsgSkipped;
                    ++Session.POP3_MsgPointer;
                    ++Session.POP3_MsgDownloaded;
                    Session.log(QStringLiteral(" ~ Status: Message skipped. (Size > ")
                          + TextUtil::groupedNumber(Session.ServerSettings.MaximumSize) + QLatin1Char(')'));
                    Session.POP3_Pointer_Log(QStringLiteral("[Stage 04] ~") + str(Session.POP3_MsgPointer) + QStringLiteral(" Skipped=")
                                       + str(Session.POP3_MsgSkipped) + kEol);
                    if (Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
                        POP3_RequestMessage();
                    else
                        POP3_SendCommand_QUIT(kStatus::kStatusNoNewMessagesAvailableOnServer());
                }
                break;
            }
            case SessionStage::Pop3Dele:
                Session.POP3_stage = SessionStage::Pop3List;
                if (m_pendingDele > 0) {
                    Session.POP3_Pointer_Log(QStringLiteral("[Stage 06] ~") + str(m_pendingDele) + QStringLiteral(" MarkDel=")
                                             + str(Session.POP3_MsgMarkedForDeletion) + kEol);
                    // Progress only once QUIT confirms it: a server that drops every QUIT makes none.
                    Session.m_marked << Session.m_start.pending().takeFirst();
                    m_pendingDele = 0;
                    ++Session.POP3_MsgMarkedForDeletion;
                    Session.log(QStringLiteral(" ~ Status: Messages marked for deletion = ") + str(Session.POP3_MsgMarkedForDeletion)
                                + QStringLiteral(" of ") + str(Session.POP3_TotalMsg));
                    POP3_Continue();
                    break;
                }
                Session.m_marked << Session.m_inFlight;
                Session.m_inFlight = PendingDeletion();
                Session.POP3_Pointer_Log(QStringLiteral("[Stage 06] ~") + str(Session.POP3_MsgPointer) + QStringLiteral(" MarkDel=")
                                   + str(Session.POP3_MsgMarkedForDeletion) + kEol);
                ++Session.m_messagesDone;
                ++Session.POP3_MsgPointer;
                ++Session.POP3_MsgMarkedForDeletion;
                Session.log(QStringLiteral(" ~ Status: Messages marked for deletion = ") + str(Session.POP3_MsgMarkedForDeletion)
                      + QStringLiteral(" of ") + str(Session.POP3_TotalMsg));
                if (Session.POP3_MsgMarkedForDeletion <= Session.ServerSettings.MessagesPerSession && Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
                    POP3_RequestMessage();
                else
                    POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
                break;
            case SessionStage::Quit:
                Session.log(QStringLiteral(" ~ Status: Mailbox pointer = ") + str(Session.POP3_MsgPointer));
                Session.log(QStringLiteral("+OK Server has quitted successfully!"));
                Session.status(kStatus::kStatusDisconnectedFromPOP3Server(), 0);
                Session.Status_QuitSuccessfull = true;
                Session.POP3_isFinished();
                break;
            default:
                break;
            }
        }
    } else if (sameWord(code, "-ERR") && Session.POP3_stage == SessionStage::Pop3Dele && m_pendingDele > 0) {
        // A deletion left by an earlier session that the server refuses: a refusal proves nothing, so
        // the next session tries again.
        Session.log(logForm(line));
        Session.clearReadBuffer();
        Session.leaveRefused(Session.m_start.pending().takeFirst());
        m_pendingDele = 0;
        POP3_Continue();
    } else if (sameWord(code, "-ERR") && Session.POP3_stage == SessionStage::Pop3Dele) {
        // The bounce is listed already: its deletion is left to the next session, and it decides
        // nothing for the messages after it.
        Session.log(logForm(line));
        Session.clearReadBuffer();
        Session.leaveRefused(std::exchange(Session.m_inFlight, PendingDeletion()));
        Session.POP3_stage = SessionStage::Pop3List;
        ++Session.m_messagesDone;
        ++Session.POP3_MsgPointer;
        if (Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
            POP3_RequestMessage();
        else
            POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
    } else if (sameWord(code, "-ERR") && Session.POP3_stage == SessionStage::Pop3Stat && m_recounted) {
        Session.log(logForm(line));
        Session.clearReadBuffer();
        POP3_SendCommand_QUIT(m_quitText);
    } else if (sameWord(code, "-ERR") && Session.POP3_stage == SessionStage::Pop3Capa) {
        Session.log(logForm(line));
        Session.clearReadBuffer();
        m_capa = Capa::None;
        POP3_Prove();
    } else if (sameWord(code, "-ERR") && Session.POP3_stage == SessionStage::Pop3Top && !m_topsOut.isEmpty()) {
        // One of a pipeline: the replies after it stay in the buffer.
        Session.log(logForm(line));
        Session.POP3_ReadBuffer.remove(0, eol + 2);
        Session.m_scan = MAIL_Socket::ReplyScan();
        Session.m_scanFrom = 0;
        const TopOut t = m_topsOut.takeFirst();
        m_bytesOut -= t.reckoned;
        if (!t.stale && m_askedAlone == 0) {
            // A refusal in a pipeline may be the pipeline's, not the message's: asked again alone (the
            // questions behind it are read and dropped) before it costs a whole read.
            m_askedAlone = t.number;
            m_pipelinedDigest = 0;
            m_lastPipelined = 0;
            for (TopOut &o : m_topsOut)
                o.stale = true;
        } else if (!t.stale) {
            Session.m_start.headerRefused();
        }
        POP3_TopAnswered();
    } else if (sameWord(code, "-ERR") && Session.POP3_stage == SessionStage::Pop3Retr && m_pendingCheck > 0) {
        // Not read again: not deleted now, but left to the next session.
        Session.log(logForm(line));
        Session.clearReadBuffer();
        Session.leaveRefused(Session.m_start.pending().takeFirst());
        m_pendingCheck = 0;
        POP3_Continue();
    } else if (sameWord(code, "-ERR") && Session.POP3_stage == SessionStage::Pop3Top) {
        // A refusal proves nothing: the message is asked for whole, or cannot be proved.
        Session.log(logForm(line));
        Session.clearReadBuffer();
        m_askedAlone = 0; // refused alone too: the message's refusal, the pipeline goes on
        m_pipelinedDigest = 0;
        m_lastPipelined = 0;
        Session.m_start.headerRefused();
        POP3_Prove();
    } else if (sameWord(code, "-ERR") && Session.POP3_stage == SessionStage::Pop3Uidl) {
        Session.log(logForm(line));
        Session.clearReadBuffer();
        if (!m_sizesAsked && Session.m_start.comparesSizes()) {
            // Where sizes were handed on, they may still show the messages handled before in place.
            Session.m_start.sizesOnly();
            m_sizesAsked = true;
            Session.sendCommand(QStringLiteral("LIST"));
            return true;
        }
        // A server that names (or sizes) no message: the walk goes on from the number, or from message
        // 1 where names were handed on; nothing is left to a later session by number.
        Session.m_start.namesRefused(!m_sizesAsked                  ? QStringLiteral("does not name its messages (UIDL)")
                                         : Session.m_start.namesRefusedNow() ? QStringLiteral("does not name its messages (UIDL), nor give their sizes (LIST)")
                                                                             : QStringLiteral("does not give its messages' sizes (LIST)"));
        Session.applyLostBeforeStart();
        POP3_Continue();
    } else if (sameWord(code, "-ERR")) {
        Session.log(logForm(line));
        Session.status(logForm(line), -1);
        Session.clearReadBuffer();
        Session.Finish();
    }
    return true;
}

// A line of the UIDL listing ("n name") or of the LIST listing ("n size"), until ".". The names come
// first, then the sizes; then the listing is compared with what was handed on.
void Pop3Conversation::POP3_TakeListing(const QByteArray &line)
{
    if (line == ".") {
        if (!m_sizesAsked) {
            m_listing = false;
            m_sizesAsked = true;
            Session.clearReadBuffer();
            Session.sendCommand(QStringLiteral("LIST"));
            return;
        }
        m_listing = false;
        Session.clearReadBuffer();
        Session.ServerCommandTimeout->Stop();
        Session.compareListing();
        return;
    }
    const qint64 number = leadingNumber(fieldOf(line, 1));
    if (m_sizesAsked) {
        const QByteArray size = fieldOf(line, 2);
        Session.m_start.sizeListed(number, size.isEmpty() ? -1 : leadingNumber(size));
    } else {
        Session.m_start.nameListed(number, fieldOf(line, 2));
    }
}

qsizetype Pop3Conversation::POP3_ReplyEnd(qsizetype lineEnd, const QString &what, qint64 listedSize)
{
    // The status line's CR LF may begin the terminator (an empty reply).
    const qsizetype from = qMax(lineEnd, Session.m_scanFrom - 4);
    const qsizetype term = Session.POP3_ReadBuffer.indexOf("\r\n.\r\n", from);
    const qint64 received = (term < 0 ? Session.POP3_ReadBuffer.size() : term + 5) - (lineEnd + 2);
    const qint64 bound = POP3_MessageBound();
    if (received > bound) {
        Session.endWithOverrun(what + QStringLiteral(" longer than ") + str(bound) + QStringLiteral(" bytes")
                               + (listedSize < 0 ? QString() : QStringLiteral(" (listed as ") + str(listedSize) + QLatin1Char(')')));
        return kOverrun;
    }
    if (term < 0) {
        Session.m_scanFrom = Session.POP3_ReadBuffer.size();
        return kNotYet;
    }
    Session.ServerCommandTimeout->Stop();
    Session.log(logForm(Session.POP3_ReadBuffer.left(lineEnd)));
    return term;
}

// Stage 5: false while the terminator CR LF "." CR LF has not arrived.
bool Pop3Conversation::POP3_ReceiveMessage(qsizetype lineEnd)
{
    const qsizetype term = POP3_ReplyEnd(lineEnd, QStringLiteral("Message"), m_listedSize);
    if (term < 0)
        return term == kOverrun;
    if (m_pendingCheck > 0) {
        const quint64 text = SessionStart::textDigest(Session.POP3_ReadBuffer, lineEnd + 2, term + 2);
        QByteArray message = std::move(Session.POP3_ReadBuffer);
        message.truncate(term + 5);
        POP3_MatchPending(text, message);
        return true;
    }
    const quint64 digest = SessionStart::headerDigest(Session.POP3_ReadBuffer, lineEnd + 2, term + 2);
    const quint64 text = Session.ServerSettings.DeleteBounces ? SessionStart::textDigest(Session.POP3_ReadBuffer, lineEnd + 2, term + 2) : 0;
    QByteArray message = std::move(Session.POP3_ReadBuffer); // not copied: it may be large
    message.truncate(term + 5);
    Session.clearReadBuffer();
    Session.m_socket->skip(Session.m_socket->bytesAvailable());
    if (Session.m_cancelling) { // not handed over: the next session asks for it again
        POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
        return true;
    }
    // A deletion left whose size was not given is not among the headers handed on: its text tells it.
    bool refused = false;
    const bool left = text != 0 && Session.m_start.takeUnplaced(Session.POP3_MsgPointer, digest, text, &refused);
    if (Session.m_start.handledBefore(Session.POP3_MsgPointer, digest) || left) {
        // A copy, byte for byte, of a bounce whose deletion left this connection did is that bounce too.
        const bool copyOfMarked = text != 0 && std::any_of(Session.m_marked.cbegin(), Session.m_marked.cend(), [&](const PendingDeletion &m) {
            return m.digest == digest && m.text == text;
        });
        if (left || copyOfMarked) {
            // A bounce handed over before whose deletion was left: done now, by its text, unless the server
            // refused it to an earlier connection of this session.
            PendingDeletion deletion{Session.POP3_MsgPointer, PendingDeletion::headerIdentity(digest), QByteArray(),
                                     Session.m_start.sizeOf(Session.POP3_MsgPointer), digest, text};
            if (!refused) {
                Session.m_inFlight = deletion;
                POP3_SendCommand_DELE();
                return true;
            }
            Session.leaveRefused(deletion);
        }
        // Its header is that of a message handled before (its TOP told otherwise, or was not asked).
        Session.log(QStringLiteral(" ~ Status: Message ") + str(Session.POP3_MsgPointer)
                    + QStringLiteral(" has the header of a message handled before: it is not handed over"));
        ++Session.POP3_MsgPointer;
        if (Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
            POP3_RequestMessage();
        else
            POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
        return true;
    }
    Session.m_start.messageRead(Session.POP3_MsgPointer, digest);
    bool bounce = false;
    if (!Session.handOver(message, &bounce)) {
        Session.m_start.messageRead(Session.POP3_MsgPointer, 0); // not handed over: not handled
        return true;
    }
    if (bounce && Session.ServerSettings.DeleteBounces) {
        // Handed over: from now on its deletion is under way, named by its identity if a later
        // session has to finish it.
        Session.m_inFlight = PendingDeletion{Session.POP3_MsgPointer, Session.m_start.identityOf(Session.POP3_MsgPointer), QByteArray(),
                                             Session.m_start.sizeOf(Session.POP3_MsgPointer),
                                             Session.m_start.digestOf(Session.POP3_MsgPointer), text};
        POP3_SendCommand_DELE();
    } else {
        ++Session.m_messagesDone;
        ++Session.POP3_MsgSkipped;
        ++Session.POP3_MsgPointer;
        Session.POP3_Pointer_Log(QStringLiteral("[Stage 05] ~") + str(Session.POP3_MsgPointer) + QStringLiteral(" Skipped=")
                           + str(Session.POP3_MsgSkipped) + kEol);
        if (Session.POP3_MsgPointer <= Session.POP3_TotalMsg)
            POP3_RequestMessage();
        else
            POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
    }
    return true;
}

// A deletion left without a trusted name, its message read again whole: deleted only where its text
// is the one handed over; another text is a message of its own, handed over as any other.
void Pop3Conversation::POP3_MatchPending(quint64 text, const QByteArray &message)
{
    const qint64 n = std::exchange(m_pendingCheck, 0);
    Session.clearReadBuffer();
    Session.m_socket->skip(Session.m_socket->bytesAvailable());
    if (Session.m_cancelling) { // left to the next session, as it came
        POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
        return;
    }
    if (text != Session.m_start.pending().first().text) {
        // A copy of the bounce, byte for byte, may stand further on under the same header: tried there.
        PendingDeletion p = Session.m_start.pending().takeFirst();
        const quint64 header = p.digest;
        QList<PendingDeletion> &pending = Session.m_start.pending();
        if ((p.number = Session.m_start.nextWithHeader(p.digest, p.size, n)) > 0)
            pending.insert(std::upper_bound(pending.begin(), pending.end(), p,
                                            [](const PendingDeletion &a, const PendingDeletion &b) { return a.number < b.number; }),
                           p);
        // Another deletion left under that header, not placed, may be of this very text.
        bool refused = false;
        const bool placed = Session.m_start.takeUnplaced(n, header, text, &refused);
        if (placed && refused) {
            Session.log(QStringLiteral(" ~ Status: Message ") + str(n)
                        + QStringLiteral(" has the header and size of a bounce whose deletion was left, but another text: it is not deleted"));
            POP3_Continue();
            return;
        }
        if (!placed) {
            // Another text under that header is a message of its own, now read whole: left alone
            // unhanded, it would be read again in every session and never listed nor deleted.
            Session.log(QStringLiteral(" ~ Status: Message ") + str(n)
                        + QStringLiteral(" has the header and size of a bounce whose deletion was left, but another text: it is read as a "
                                         "message of its own"));
            bool bounce = false;
            if (!Session.handOver(message, &bounce))
                return;
            if (!bounce || !Session.ServerSettings.DeleteBounces) {
                POP3_Continue();
                return;
            }
        }
        pending.prepend(PendingDeletion{n, PendingDeletion::headerIdentity(header), QByteArray(), Session.m_start.sizeOf(n), header, text});
    }
    // A reconnection within the session commits such deletions before its walk goes on, so that a
    // server that cuts every connection short before QUIT still commits each once.
    m_commitFirst = m_commitFirst || Session.m_start.reconnection();
    m_pendingDele = n;
    Session.POP3_stage = SessionStage::Pop3Dele;
    Session.sendCommand(QStringLiteral("DELE ") + str(n));
}

// Stage 12: the header asked for to prove a message (TOP, or the whole message by RETR), as a message
// arrives; false while the terminator has not arrived.
bool Pop3Conversation::POP3_ReceiveHeader(qsizetype lineEnd)
{
    const qsizetype term = POP3_ReplyEnd(lineEnd, Session.m_start.provesByMessage() ? QStringLiteral("Message") : QStringLiteral("Header"));
    if (term < 0)
        return term == kOverrun;
    const quint64 digest = SessionStart::headerDigest(Session.POP3_ReadBuffer, lineEnd + 2, term + 2);
    // The highest number fetched whole is the one the walk may start at: matched up from message 1,
    // the last asked; proving the start, the first.
    if (Session.m_start.provesByMessage() && m_provingNumber > m_keptNumber) {
        m_kept = Session.POP3_ReadBuffer.left(term + 5);
        m_keptNumber = m_provingNumber;
    }
    m_provingNumber = 0;
    if (!m_topsOut.isEmpty()) {
        // One of a pipeline: the replies after it stay in the buffer.
        Session.POP3_ReadBuffer.remove(0, term + 5);
        Session.m_scan = MAIL_Socket::ReplyScan();
        Session.m_scanFrom = 0;
        const TopOut t = m_topsOut.takeFirst();
        m_bytesOut -= t.reckoned;
        if (!t.stale && m_askedAlone == 0
            && (Session.m_start.headerDueIsNot(digest) || digest == std::exchange(m_lastPipelined, digest))) {
            // Not the header handed on, or the one before it again: the reply may be another
            // command's, so it is asked again alone (the questions behind it read and dropped) before
            // it costs a whole read.
            m_askedAlone = t.number;
            m_pipelinedDigest = digest;
            m_lastPipelined = 0;
            for (TopOut &o : m_topsOut)
                o.stale = true;
        } else if (!t.stale) {
            m_headerBytesSeen += term + 5;
            ++m_headersSeen;
            Session.m_start.headerGiven(digest, true);
        }
        POP3_TopAnswered();
        return true;
    }
    Session.clearReadBuffer();
    Session.m_socket->skip(Session.m_socket->bytesAvailable());
    m_lastPipelined = 0;
    if (std::exchange(m_askedAlone, 0) > 0 && digest != m_pipelinedDigest) {
        // Refused in a pipeline, or given another header there, and answered alone: the server
        // answers a pipeline wrongly, and is asked one command at a time.
        m_capa = Capa::None;
        Session.notePipelineAnsweredWrongly(m_pipelinedDigest == 0);
    }
    m_pipelinedDigest = 0;
    Session.m_start.headerGiven(digest);
    POP3_Prove();
    return true;
}
