#include "MAIL_Socket.h"

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "mailbox/ImapConversation.h"
#include "mailbox/Library.h"
#include "mailbox/Pop3Conversation.h"
#include "mailbox/Utils.h"
#include "mailbox/cServerCommandTimeout.h"
#include "text/CatalogKeys.h"
#include "text/TextUtil.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

const QString kEol = QString::fromLatin1(Utils::kLineEnd);

QString str(qint64 n)
{
    return QString::number(n);
}

} // namespace

MAIL_Socket::MAIL_Socket(cInterfaceHandler *handler, const cServerSettings &settings, qint64 num,
                         const MailboxPointerState &state, QObject *parent)
    : QObject(parent),
      ServerSettings(settings),
      Num(num),
      m_socket(new QSslSocket(this)),
      POP3_DeletedMsgs(state.deleted),
      POP3_MailBoxPointer(state.pointer),
      POP3_MsgDownloaded(state.downloaded),
      POP3_MsgPointer(state.pointer),
      POP3_MsgSkipped(state.skipped),
      m_start(*this, state, TextUtil::equalsNoCase(settings.Server_Protocol, QStringLiteral("IMAP")), settings.DeleteBounces),
      m_fruitlessReconnects(state.fruitlessReconnects),
      m_noPipelineServer(state.noPipelineServer),
      m_noPipelineSince(state.noPipelineSince),
      m_pipelineBreaks(state.pipelineBreaks),
      m_pointerLog(AppFolders::connectionLogs()),
      ServerCommandTimeout(new cServerCommandTimeout(this))
{
    m_readInSession = QSet<quint64>(state.readInSession.cbegin(), state.readInSession.cend());
    if (handler)
        InterfaceHandler = handler->tracker();
    const QString protocol = settings.Server_Protocol;
    if (TextUtil::equalsNoCase(protocol, QStringLiteral("POP3")))
        m_protocol = Protocol::Pop3;
    else if (TextUtil::equalsNoCase(protocol, QStringLiteral("APOP")))
        m_protocol = Protocol::Apop;
    else if (TextUtil::equalsNoCase(protocol, QStringLiteral("IMAP")))
        m_protocol = Protocol::Imap;
    else
        m_protocol = Protocol::Unknown;
    if (m_protocol == Protocol::Pop3 || m_protocol == Protocol::Apop)
        m_pop3 = std::make_unique<Pop3Conversation>(*this);
    else if (m_protocol == Protocol::Imap)
        m_imap = std::make_unique<ImapConversation>(*this);

    // Rows 2 to 4 name protocols no longer offered: they negotiate the best secure protocol, as the
    // separator row and unknown rows do; row 5 allows TLS 1.2 only.
    m_secure = settings.Server_SSLType > 0;
    if (settings.Server_SSLType == 5)
        m_socket->setProtocol(QSsl::TlsV1_2);
    else
        m_socket->setProtocol(QSsl::SecureProtocols);

    connect(m_socket, &QSslSocket::connected, this, [this] {
        // One short command at a time: waiting to coalesce small writes only adds latency.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!m_secure)
            Event_Connected();
    });
    connect(m_socket, &QSslSocket::encrypted, this, &MAIL_Socket::Event_Connected);
    // Data beyond this waits in the system's buffers, and so holds back a server that sends faster
    // than the session reads.
    m_socket->setReadBufferSize(4 * kReadChunk);
    connect(m_socket, &QSslSocket::readyRead, this, &MAIL_Socket::Event_DataAvailable);
    connect(m_socket, &QSslSocket::errorOccurred, this, &MAIL_Socket::onSocketError);
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        m_sslErrors = errors; // never ignored: the handshake fails and errorOccurred follows
    });
}

MAIL_Socket::~MAIL_Socket()
{
    m_socket->disconnect(this);
}

void MAIL_Socket::setTimeouts(int messageMs, int commandMs)
{
    m_messageTimeoutMs = messageMs;
    m_commandTimeoutMs = commandMs;
}

QSsl::SslProtocol MAIL_Socket::requestedProtocol() const
{
    return m_socket->protocol();
}

bool MAIL_Socket::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void MAIL_Socket::connectToServer(const QString &address, quint16 port)
{
    const bool unsafe = Utils::hasLineBreakOrNul(ServerSettings.User_ID)
        || Utils::hasLineBreakOrNul(ServerSettings.User_Password)
        || (m_protocol == Protocol::Imap && Utils::hasLineBreakOrNul(ServerSettings.IMAP_Mailbox));
    if (unsafe) {
        // A line break would let the account's texts add commands: refuse before connecting, on the
        // event loop as a socket error would come.
        QMetaObject::invokeMethod(this, [this] {
            if (!m_ended)
                endWithError(Library::kInvalidArgument);
        }, Qt::QueuedConnection);
        return;
    }
    ServerCommandTimeout->Start(QString(), m_commandTimeoutMs);
    m_target = address.toUtf8() + ':' + QByteArray::number(port);
    if (m_secure)
        m_socket->connectToHostEncrypted(address, port);
    else
        m_socket->connectToHost(address, port);
}

bool MAIL_Socket::cancel()
{
    if (m_ended || m_cancelling || m_reconnectWaiting || !needsQuitOnCancel())
        return false;
    m_cancelling = true;
    m_cancelDeadline = new QTimer(this);
    m_cancelDeadline->setSingleShot(true);
    connect(m_cancelDeadline, &QTimer::timeout, this, [this] {
        if (m_ended)
            return;
        log(QStringLiteral("[Error] Socket #") + str(Num) + QStringLiteral(" time out - The session did not end after Cancel - Stage: ")
            + stageText());
        status(kStatus::kStatusOperationCancelled(), 0);
        Finish();
    });
    m_cancelDeadline->start(m_messageTimeoutMs);
    return true;
}

// Closing now would make the server forget the DELE marks (POP3), or leave the flags unexpunged
// (IMAP), of bounces the list has already counted.
bool MAIL_Socket::needsQuitOnCancel() const
{
    if ((!m_pop3 && !m_imap) || !m_restored)
        return false;
    const bool deleting = POP3_stage == (m_pop3 ? SessionStage::Pop3Dele : SessionStage::ImapStore);
    return !m_marked.isEmpty() || m_inFlight.number > 0 || deleting;
}

void MAIL_Socket::close()
{
    m_ended = true;
    ServerCommandTimeout->Stop();
    clearReadBuffer();
    POP3_stage = SessionStage::Greeting;
    m_socket->disconnect(this);
    m_socket->abort();
}

// Nothing more is sent or reported, and the connection is closed.
void MAIL_Socket::silence()
{
    m_ended = true;
    ServerCommandTimeout->Stop();
    m_socket->disconnect(this);
    m_socket->abort();
}

cInterfaceHandler *MAIL_Socket::handler()
{
    const auto alive = InterfaceHandler.lock();
    if (alive)
        return *alive;
    if (!m_ended)
        silence(); // the window went away: a session without a receiver only talks to the server
    return nullptr;
}

// The search for the end of a reply starts over with the buffer.
void MAIL_Socket::clearReadBuffer()
{
    POP3_ReadBuffer.clear();
    m_scan = ReplyScan();
    m_scanFrom = 0;
    m_parseBacklog = false;
}

// The index of the CR LF that ends the line begun at m_scan.line, searching only bytes not searched
// before; -1 while it has not arrived, kReplyTooLong once the reply begun at replyStart is too long.
qsizetype MAIL_Socket::lineEnd(qsizetype replyStart)
{
    const qsizetype eol = POP3_ReadBuffer.indexOf("\r\n", m_scan.next);
    // Until its CR LF has come, the last byte may be the CR.
    const qsizetype known = (eol >= 0 ? eol : POP3_ReadBuffer.size() - 1) - replyStart;
    if (known > kMaxReplyLine)
        return kReplyTooLong;
    m_scan.next = eol >= 0 ? eol : qMax(m_scan.line, POP3_ReadBuffer.size() - 1);
    return eol;
}

// A server that sends a reply without end would otherwise cost memory and time without limit, and
// its bytes keep the silence time-out from firing.
void MAIL_Socket::endWithLongReply(qsizetype replyStart)
{
    log(QStringLiteral(" ~ Status: Reply longer than ") + str(kMaxReplyLine) + QStringLiteral(" bytes - ")
        + Utils::logForm(POP3_ReadBuffer.mid(replyStart, kMaxLogChars)));
    endWithError(Library::kMessageTooLong);
}

// Counts a reply against the budget of the command in hand; false, with the session ended, past it.
// A command answered once per message of the mailbox brings its own allowance.
bool MAIL_Socket::withinReplyBudget(qsizetype replyBytes, qint64 moreReplies, qint64 moreBytes)
{
    const qint64 replies = kUntaggedReplies + moreReplies;
    const qint64 bytes = kUntaggedBytes + moreBytes;
    ++m_replies;
    m_replyBytes += replyBytes;
    if (m_replies <= replies && m_replyBytes <= bytes)
        return true;
    endWithOverrun(QStringLiteral("Replies to one command past ") + str(replies) + QStringLiteral(" lines or ")
                   + str(bytes) + QStringLiteral(" bytes"));
    return false;
}

// A message or a run of replies past its bound ends the session as an overlong reply does.
void MAIL_Socket::endWithOverrun(const QString &what)
{
    log(QStringLiteral(" ~ Status: ") + what);
    endWithError(Library::kMessageTooLong);
}

// ---------------------------------------------------------------------------------------------
// Socket events

void MAIL_Socket::Event_Connected()
{
    if (m_ended)
        return;
    clearReadBuffer();
    POP3_stage = SessionStage::Greeting;
    POP3_TotalMsg = 0;
    Status_QuitSuccessfull = false;
    m_replies = 0;
    m_replyBytes = 0;
    // Plain and TLS alike now wait for the greeting (APOP needs its timestamp).
}

// A pass takes one chunk at most and handles a bounded number of replies, then lets the window run;
// what is left is taken by the next pass, queued behind the window's events.
void MAIL_Socket::Event_DataAvailable()
{
    m_readQueued = false;
    if (m_ended || !handler())
        return;
    if (!m_parseBacklog) {
        const QByteArray data = m_socket->read(kReadChunk);
        if (!data.isEmpty()) {
            makeRoom(data.size());
            POP3_ReadBuffer += data;
            ServerCommandTimeout->Restart();
        }
    }
    if (m_pop3)
        m_parseBacklog = m_pop3->POP3_ReadParse();
    else if (m_imap)
        m_parseBacklog = m_imap->IMAP_ReadParse();
    if (m_ended)
        return;
    if (m_parseBacklog || m_socket->bytesAvailable() > 0) {
        queueRead();
    } else if (m_closedUnread) {
        m_closedUnread = false;
        onSocketError(QAbstractSocket::RemoteHostClosedError);
    }
}

// A large message gets its room at once: growing by doubling would copy all that came so far within
// one pass, hundreds of milliseconds near the ceiling. Room not yet written takes no memory.
void MAIL_Socket::makeRoom(qsizetype adding)
{
    const qsizetype needed = POP3_ReadBuffer.size() + adding;
    if (needed <= POP3_ReadBuffer.capacity() || needed < kLargeMessage || !fetchingMessage() || (!m_pop3 && !m_imap))
        return;
    // What may come before the bound is checked: the status line, or the replies around the message,
    // and one read.
    const qint64 bound = m_pop3 ? m_pop3->POP3_MessageBound() + kMaxReplyLine
                                : m_imap->IMAP_MessageBound() + kUntaggedBytes;
    POP3_ReadBuffer.reserve(qMax<qint64>(needed, bound + kReadChunk));
}

void MAIL_Socket::queueRead()
{
    if (m_readQueued)
        return;
    m_readQueued = true;
    QMetaObject::invokeMethod(this, &MAIL_Socket::Event_DataAvailable, Qt::QueuedConnection);
}

void MAIL_Socket::onSocketError(QAbstractSocket::SocketError error)
{
    if (m_ended)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError && (m_parseBacklog || m_socket->bytesAvailable() > 0)) {
        // What the server sent before it closed is read first, as it came.
        m_closedUnread = true;
        queueRead();
        return;
    }
    QString reason; // why the handshake failed, which the user needs to mend it
    if (error == QAbstractSocket::SslHandshakeFailedError) {
        QStringList texts;
        for (const QSslError &e : std::as_const(m_sslErrors))
            texts << e.errorString();
        reason = texts.isEmpty() ? m_socket->errorString() : texts.join(QStringLiteral("; "));
        log(QStringLiteral(" ~ Status: TLS: ") + reason);
    }
    Event_Error(Library::errorCodeOf(error), reason);
}

void MAIL_Socket::Event_Error(qint64 code, const QString &reason)
{
    ServerCommandTimeout->Stop();
    if (code != Library::kNoError && code != Library::kConnectionDropped) {
        endWithError(code, reason);
    } else if (code == Library::kConnectionDropped) {
        // Before the login is accepted as after it, a drop is a reconnection, counted toward those
        // without progress: one lost connection must not end a session with its bounces unread.
        // The message in hand, if any, is not given up: the next session asks for it again.
        if (!loggedIn())
            log(QStringLiteral("[Error #") + str(code) + QStringLiteral("] ") + Library::OTError(code)
                + QStringLiteral(" - Stage: ") + stageText());
        else
            log(QStringLiteral(" ~ Status: ") + str(code) + QLatin1Char(' ') + Library::OTError(code)
                + QStringLiteral(" - Stage: ") + stageText());
        notePipelineBroken(true);
        SendPointerUpdate();
        if (Status_QuitSuccessfull)
            Finish();
        else
            POP3_isFinished();
    }
    POP3_Pointer_Log(QStringLiteral("[Stage ") + stageText() + QStringLiteral("] ~ POP3_Socket Error #") + str(code) + kEol);
}

void MAIL_Socket::endWithError(qint64 code, const QString &reason)
{
    status(QStringLiteral("Error - ") + Library::OTError(code) + (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason), -1);
    log(QStringLiteral("[Error #") + str(code) + QStringLiteral("] ") + Library::OTError(code)
        + QStringLiteral(" - Stage: ") + stageText());
    Finish();
}

void MAIL_Socket::commandTimedOut(const QString &command)
{
    if (m_ended)
        return;
    log(QStringLiteral("[Error] Socket #") + str(Num) + QStringLiteral(" time out - The server is not responding to command <<")
        + command + QStringLiteral(">> - Stage: ") + stageText());
    if (POP3_stage > SessionStage::Pop3Pass)
        notePipelineBroken(false);
    // A silence reconnects at any stage, as a drop does; a server silent every time ends the session
    // with an error after three reconnections without progress.
    SendPointerUpdate(); // the message in hand, if any, is asked for again by the next session
    if (Status_QuitSuccessfull) {
        Finish();
    } else {
        POP3_isFinished();
    }
}

bool MAIL_Socket::takesNoPipeline() const
{
    if (m_noPipelineServer.isEmpty() || m_noPipelineServer != m_target)
        return false;
    const qint64 age = Clock::now().toSecsSinceEpoch() - m_noPipelineSince;
    return age >= 0 && age < kNoPipelineDays * 24 * 3600;
}

// A server behind a relay or scanner may list PIPELINING yet lose what comes after the first command
// of a burst, or stumble at CAPA itself: every later connection would fail the same way.
void MAIL_Socket::notePipelineBroken(bool dropped)
{
    if (!m_pop3 || m_pipelineBroke)
        return;
    const qsizetype out = m_pop3->POP3_PipelineOut();
    const bool capa = m_pop3->POP3_CapaOut();
    // A relay may answer the whole of a pipeline and only then close: the drop comes at the next
    // command, and every connection that pipelines again ends the same way before it reads a message.
    const bool afterPipeline = m_pop3->POP3_Pipelined() && m_messagesDone == 0;
    if (out == 0 && !capa && !afterPipeline)
        return;
    m_pipelineBroke = true;
    if (out > 0)
        m_start.pipelineInDoubt();
    // One break may be a connection lost by chance: the next connection pipelines again, and only a
    // second break in the session has the server asked one command at a time, for some days.
    const bool again = m_pipelineBreaks > 0;
    if (again) {
        m_noPipelineServer = m_target;
        m_noPipelineSince = Clock::now().toSecsSinceEpoch();
    }
    QString what;
    if (capa)
        what = dropped ? QStringLiteral("closed the connection at CAPA") : QStringLiteral("did not answer CAPA");
    else if (out > 0)
        what = (dropped ? QStringLiteral("closed the connection with ") : QStringLiteral("did not answer ")) + str(out)
               + QStringLiteral(" commands of a pipeline") + (dropped ? QStringLiteral(" unanswered") : QString());
    else
        what = (dropped ? QStringLiteral("closed the connection") : QStringLiteral("stopped answering"))
               + QStringLiteral(" after a pipeline, before a message was read");
    if (again)
        log(QStringLiteral(" ~ Status: The server ") + what + QStringLiteral(" again: it is asked one command at a time from the next connection on, for ")
            + str(kNoPipelineDays) + QStringLiteral(" days"));
    else
        log(QStringLiteral(" ~ Status: The server ") + what + QStringLiteral(": the next connection asks in a pipeline once more"));
}

void MAIL_Socket::notePipelineAnsweredWrongly(bool refused)
{
    if (m_pipelineWrong)
        return;
    m_pipelineWrong = true;
    // As a break: the second in the session has the server asked one command at a time for some days.
    if (m_pipelineBreaks > 0) {
        m_noPipelineServer = m_target;
        m_noPipelineSince = Clock::now().toSecsSinceEpoch();
    }
    log((refused ? QStringLiteral(" ~ Status: The server refused a command of a pipeline that it answers alone")
                 : QStringLiteral(" ~ Status: The server answered a command of a pipeline otherwise than alone"))
        + QStringLiteral(": it is asked one command at a time")
        + (m_pipelineBreaks > 0 ? QStringLiteral(", for ") + str(kNoPipelineDays) + QStringLiteral(" days")
                                : QStringLiteral(" for the rest of the connection")));
}

bool MAIL_Socket::loggedIn() const
{
    if (POP3_stage == SessionStage::Greeting)
        return false;
    return m_protocol == Protocol::Imap ? POP3_stage != SessionStage::ImapLogin
                                        : POP3_stage != SessionStage::Pop3User && POP3_stage != SessionStage::Pop3Pass;
}

bool MAIL_Socket::fetchingMessage() const
{
    return m_protocol == Protocol::Imap ? POP3_stage == SessionStage::ImapFetch
                                        : POP3_stage == SessionStage::Pop3Retr || POP3_stage == SessionStage::Pop3Top;
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

QString MAIL_Socket::stageText() const
{
    return QStringLiteral("%1").arg(qint64(POP3_stage), 2, 10, QLatin1Char('0'));
}

void MAIL_Socket::log(const QString &text)
{
    if (cInterfaceHandler *h = handler())
        h->Send_LogConnection(TextUtil::firstChars(text, kMaxLogChars) + kEol, Num);
}

void MAIL_Socket::status(const QString &text, qint64 level)
{
    m_errorShown = level < 0;
    if (cInterfaceHandler *h = handler())
        h->Send_UpdateStatusMsg(TextUtil::firstChars(text, kMaxLogChars), level);
}

void MAIL_Socket::progress()
{
    const qint64 value = POP3_TotalMsg > 0
        ? qint64(std::floor(double(POP3_MsgPointer) / double(POP3_TotalMsg) * 100.0))
        : 0;
    if (cInterfaceHandler *h = handler())
        h->Send_SetProgressBar(value, 100);
}

void MAIL_Socket::sendCommand(const QString &command, const QString &logText)
{
    const QString shown = logText.isNull() ? command : logText;
    log(QStringLiteral("> ") + shown);
    if (m_ended)
        return;
    m_replies = 0;
    m_replyBytes = 0;
    m_socket->write(command.toUtf8() + "\r\n");
    m_socket->flush(); // out now rather than on the next pass of the event loop
    ServerCommandTimeout->Start(shown, fetchingMessage() ? m_messageTimeoutMs : m_commandTimeoutMs);
}

void MAIL_Socket::Finish()
{
    if (m_ended)
        return;
    // Said once a session, for every connection of it.
    const qint64 refused = m_leftAgain.size()
        + std::count_if(m_start.pending().cbegin(), m_start.pending().cend(), [](const PendingDeletion &p) { return p.refused; });
    if (refused > 0) {
        const QString text = QStringLiteral("The server refuses to delete ") + str(refused)
            + QStringLiteral(" messages: each is left on the server, and the next session asks for its deletion once more");
        log(QStringLiteral(" ~ Status: ") + text);
        if (!m_errorShown) // the window says it too, where no error is shown
            status(text, 0);
    }
    clearReadBuffer();
    POP3_stage = SessionStage::Greeting;
    ServerCommandTimeout->Stop();
    SendPointerUpdate();
    cInterfaceHandler *h = handler();
    silence();
    if (h)
        h->Send_Finish();
}

void MAIL_Socket::raiseReconnect(const MailboxPointerState &state)
{
    cInterfaceHandler *h = handler();
    silence();
    if (h)
        h->Send_Reconnect(state);
}

// Hands a downloaded message over and counts it; false when the handler ended the session meanwhile.
bool MAIL_Socket::handOver(const QByteArray &message, bool *bounce)
{
    // Known past its first line (the reply's, which may carry its number), the same text however
    // the server numbers it now. One a connection before handed over is said before it is listed again.
    const qsizetype eol = message.indexOf('\n');
    const quint64 digest = qHash(QByteArrayView(message).sliced(eol < 0 ? 0 : eol + 1), size_t(0x51e55u));
    const bool first = !m_readInSession.contains(digest);
    if (!first && !std::exchange(m_readAgainSaid, true))
        log(QStringLiteral(" ~ Status: Message ") + str(POP3_MsgPointer)
            + QStringLiteral(" was handed over by a connection before in this session: it is read, and listed, again"));
    cInterfaceHandler *h = handler();
    *bounce = h && h->Send_NewMessage(message);
    if (m_ended || !handler())
        return false;
    if (first) {
        m_readInSession.insert(digest);
        ++m_readFirst;
    }
    ++POP3_MsgDownloaded;
    log(QStringLiteral(" ~ Status: Messages downloaded = ") + str(POP3_MsgDownloaded) + QStringLiteral(" of ")
        + str(POP3_TotalMsg));
    return true;
}

void MAIL_Socket::leaveRefused(PendingDeletion deletion)
{
    // POP3: refused, the message stays where it was read. Where no name of its own finds it, its
    // header and text do, rather than the next session reading again from it, session after session.
    if (m_pop3 && deletion.identity.isEmpty() && deletion.digest != 0 && deletion.text != 0 && deletion.size >= 0)
        deletion.identity = PendingDeletion::headerIdentity(deletion.digest);
    deletion.refused = true;
    m_leftAgain << deletion;
}

bool MAIL_Socket::passOverRefused()
{
    if (m_start.pending().isEmpty() || !m_start.pending().first().refused)
        return false;
    m_leftAgain << m_start.pending().takeFirst();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Resume pointer and pointer log

void MAIL_Socket::POP3_Pointer_Restore()
{
    Pointer_Restore(false);
}

void MAIL_Socket::IMAP_Pointer_Restore()
{
    Pointer_Restore(true);
}

void MAIL_Socket::Pointer_Restore(bool imap)
{
    const QString label = imap ? QStringLiteral("[Stage 02]") : QStringLiteral("[Stage 03]");
    // The previous session's kept messages now carry the numbers from its start on: the first one it
    // did not handle is its pointer less what it deleted. A later run keeps the start (D is 0 then).
    POP3_MailBoxPointer = qMax<qint64>(1, POP3_MailBoxPointer - POP3_DeletedMsgs);
    POP3_MsgPointer = POP3_MailBoxPointer;
    POP3_MsgSkipped = 0;
    POP3_MsgDownloaded = 0;
    POP3_DeletedMsgs = 0;
    if (!imap)
        POP3_MsgMarkedForDeletion = 0;
    m_marked.clear();
    m_leftAgain.clear();
    m_inFlight = PendingDeletion();
    m_restored = true;
    log(QStringLiteral(" ~ Status: Mailbox pointer = ") + str(POP3_MailBoxPointer));
    // Where names were handed on, the start is where they now stand; with deletions left, it is
    // judged once they have shown what is gone below it.
    if (!m_start.restore(POP3_MailBoxPointer))
        checkStartWithinMailbox();
    POP3_Pointer_Log(label + QStringLiteral(" Pointer=") + str(POP3_MailBoxPointer)
                     + (imap ? QStringLiteral(" (IMAP_Pointer_Restore)") : QStringLiteral(" (POP3_Pointer_Restore)")) + kEol);
    SendPointerUpdate();
}

void MAIL_Socket::checkStartWithinMailbox()
{
    const QString label = m_protocol == Protocol::Imap ? QStringLiteral("[Stage 02]") : QStringLiteral("[Stage 03]");
    const qint64 M = POP3_MailBoxPointer;
    const qint64 T = POP3_TotalMsg;
    if (T + 1 < M) {
        log(QStringLiteral(" ~ Status: Mailbox pointer reseted to ") + str(M));
        POP3_Pointer_Log(label + QStringLiteral(" Pointer reseted to ") + str(M) + QStringLiteral(" (") + str(M)
                         + QLatin1Char('>') + str(T + 1) + QLatin1Char(')') + kEol);
        // Only a start beyond the message after the last one means the mailbox was emptied meanwhile;
        // one past the last is simply "no new messages".
        if (T > 0)
            resetPointer(label + QStringLiteral(" ~ Pointer reseted to 1 (because Pointer = number of messages avail. on server)"));
    }
}

MailboxPointerState MAIL_Socket::reportedState() const
{
    MailboxPointerState state; // a Reset made during the walk hands the start state on
    state.noPipelineServer = m_noPipelineServer;
    state.noPipelineSince = m_noPipelineSince;
    if (m_resetPending)
        return state;
    state.pointer = POP3_MsgPointer;
    state.skipped = POP3_MsgSkipped;
    state.downloaded = POP3_MsgDownloaded;
    // Until the restore has applied it, the given state is handed back as it came.
    state.deleted = POP3_DeletedMsgs;
    QList<PendingDeletion> pending = m_start.pending() + m_leftAgain + m_start.held();
    // Deletions left that TOP could not place wait for the walk to read their messages: a connection
    // that ends before its walk read them hands them on rather than losing them.
    pending += m_start.unplaced();
    if (m_restored && m_inFlight.number > 0) {
        // Handed over already: the next session deletes it rather than listing it again.
        pending << m_inFlight;
        state.pointer = qMax(state.pointer, m_inFlight.number + 1);
    }
    if (m_restored && m_protocol != Protocol::Imap) {
        // IMAP deletions are counted from the server's EXPUNGE replies and are real when counted; POP3
        // marks count only once QUIT is answered.
        state.deleted = 0;
        if (Status_QuitSuccessfull) {
            state.deleted = m_marked.size();
            for (PendingDeletion &p : pending) // the deletions below it renumbered it
                p.number -= std::count_if(m_marked.begin(), m_marked.end(),
                                          [&p](const PendingDeletion &m) { return m.number < p.number; });
        } else {
            // Not confirmed (QUIT not sent, or sent without its +OK): each mark is a deletion left,
            // found by its name next time, or read again where it has none.
            pending += m_marked;
        }
    } else if (m_restored) {
        pending += m_marked; // flagged and not yet expunged
    }
    std::sort(pending.begin(), pending.end(),
              [](const PendingDeletion &a, const PendingDeletion &b) { return a.number < b.number; });
    // A deletion the server gave no identity for is not done by number: from its message on, the
    // next session reads, and lists, again.
    SessionStart::Progress progress = progressMade();
    for (const PendingDeletion &p : std::as_const(pending)) {
        if (!p.identity.isEmpty())
            continue;
        if (p.number < state.pointer - state.deleted) {
            state.pointer = p.number + state.deleted;
            progress.movedBack = true;
        }
        break;
    }
    const qint64 start = state.pointer - state.deleted;
    // One known by its header alone is found by it wherever it stands next time.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [start](const PendingDeletion &p) { return p.number >= start && !p.knownByHeader(); }),
                  pending.end());
    state.pendingDeletions = pending;
    m_start.handOn(state, progress);
    return state;
}

SessionStart::Progress MAIL_Socket::progressMade() const
{
    return SessionStart::Progress{m_restored, POP3_MailBoxPointer, Status_QuitSuccessfull, &m_marked,
                                  m_inFlight.number > 0 ? &m_inFlight : nullptr};
}

void MAIL_Socket::SendPointerUpdate()
{
    cInterfaceHandler *h = handler();
    if (!h)
        return;
    // What the window keeps starts the next session, which asks again what this one was refused.
    MailboxPointerState state = reportedState();
    for (PendingDeletion &p : state.pendingDeletions)
        p.refused = false;
    h->Send_PointerUpdate(state);
}

void MAIL_Socket::POP3_Pointer_Save()
{
    if (POP3_stage == SessionStage::Quit) {
        // POP3 marks are deletions once QUIT is answered; until then they are left to the next session.
        if (m_protocol != Protocol::Imap)
            POP3_DeletedMsgs = Status_QuitSuccessfull ? POP3_MsgMarkedForDeletion : 0;
        if (m_protocol != Protocol::Imap && !Status_QuitSuccessfull && !m_marked.isEmpty())
            log(QStringLiteral(" ~ Status: QUIT not answered: ") + str(m_marked.size())
                + QStringLiteral(" messages marked for deletion are left to the next session"));
        const MailboxPointerState next = reportedState();
        const QString s = QStringLiteral("[Stage 10] ");
        POP3_Pointer_Log(s + QStringLiteral("#Total Deleted=") + str(POP3_DeletedMsgs) + kEol);
        POP3_Pointer_Log(s + QStringLiteral("#Total Skipped=") + str(POP3_MsgSkipped) + kEol);
        POP3_Pointer_Log(s + QStringLiteral("-> Old Pointer=") + str(POP3_MailBoxPointer) + kEol);
        POP3_Pointer_Log(s + QStringLiteral("     + Current=") + str(POP3_MsgPointer) + kEol);
        // The start the next session derives from what is handed on (deletions by earlier sessions
        // that this one removed move it too).
        POP3_Pointer_Log(s + QStringLiteral("     *    Next=") + str(qMax<qint64>(1, next.pointer - next.deleted)) + kEol + kEol);
        log(QStringLiteral(" ~ Status: Messages deleted = ") + str(POP3_DeletedMsgs) + QStringLiteral(" of ")
            + str(POP3_TotalMsg));
        status(kStatus::kStatusServerStatusUpdated(), 0);
    }
    POP3_MsgMarkedForDeletion = 0;
    SendPointerUpdate();
}

void MAIL_Socket::POP3_isFinished()
{
    POP3_Pointer_Save();
    if (m_cancelling) {
        status(kStatus::kStatusOperationCancelled(), 0);
        Finish();
        return;
    }
    // Messages remain while the next one to handle is still in the mailbox.
    const bool remaining = POP3_MsgPointer <= POP3_TotalMsg || (m_pop3 && m_pop3->POP3_LeftAfterQuit())
        || (m_imap && m_imap->IMAP_LeftAfterClose());
    if (!remaining && Status_QuitSuccessfull) {
        status(kStatus::kStatusDisconnectedFromServer(), 0);
        Finish();
        return;
    }
    MailboxPointerState next = reportedState();
    // Only what is newly proved is progress: a message handed over that no connection of the session
    // had handed over, or a deletion the server committed. A message read again, or marked again where
    // a server never removes it, is not, so that a session whose connections are cut where they read
    // the same messages again ends.
    // Headers given that no connection before this one in the session was given are progress too:
    // the next connection asks none of them again.
    const bool progress = m_readFirst > 0 || m_committed > 0 || (m_protocol != Protocol::Imap && Status_QuitSuccessfull && !m_marked.isEmpty())
        || m_start.provedNow() > 0;
    m_start.handOnProved(next, progressMade());
    next.readInSession = QList<quint64>(m_readInSession.cbegin(), m_readInSession.cend());
    next.pipelineBreaks = m_pipelineBreaks + (m_pipelineBroke || m_pipelineWrong ? 1 : 0);
    // A broken pipeline is no fault of the next connection, which asks one command at a time: it is
    // made at once, and counts only if it too makes no progress.
    next.fruitlessReconnects = progress ? 0 : m_pipelineBroke ? m_fruitlessReconnects : m_fruitlessReconnects + 1;
    if (next.fruitlessReconnects >= 3) {
        log(QStringLiteral("[Error] Socket #") + str(Num) + QStringLiteral(" reconnected ")
            + str(next.fruitlessReconnects) + QStringLiteral(" times without progress - Stage: ") + stageText());
        status(QStringLiteral("Error - ") + Library::OTError(Library::kGeneralError), -1);
        Finish();
        return;
    }
    if (next.fruitlessReconnects > 0 && !m_pipelineBroke) {
        reconnectAfterWait(next);
        return;
    }
    raiseReconnect(next);
}

// A server that drops every connection at the same command is not asked again at once: the wait
// doubles with each reconnection that made no progress.
void MAIL_Socket::reconnectAfterWait(const MailboxPointerState &state)
{
    const int waitMs = m_reconnectWaitMs << qBound(0, state.fruitlessReconnects - 1, 10);
    log(QStringLiteral(" ~ Status: Nothing new done: reconnecting in ") + str(waitMs) + QStringLiteral(" ms"));
    ServerCommandTimeout->Stop();
    m_socket->disconnect(this);
    m_socket->abort();
    m_reconnectWaiting = true;
    QTimer::singleShot(waitMs, this, [this, state] {
        if (!m_ended)
            raiseReconnect(state);
    });
}

void MAIL_Socket::POP3_Pointer_Reset(const QString &logText)
{
    if (m_restored && !m_ended) {
        // The walk goes on with its own numbers, so that a DELE or STORE still names the message that
        // was fetched; the start state goes to the window now and to the next session.
        m_resetPending = true;
        POP3_Pointer_Log(logText + kEol);
        SendPointerUpdate();
        return;
    }
    resetPointer(logText);
}

void MAIL_Socket::resetPointer(const QString &logText)
{
    POP3_MailBoxPointer = 1;
    POP3_MsgPointer = 1;
    POP3_MsgDownloaded = 0;
    POP3_DeletedMsgs = 0;
    POP3_MsgSkipped = 0;
    POP3_MsgMarkedForDeletion = 0;
    // The mailbox is not what the numbers were taken from: read it all again, delete nothing by number.
    m_start.forget();
    m_marked.clear();
    m_leftAgain.clear();
    m_inFlight = PendingDeletion();
    POP3_Pointer_Log(logText + kEol);
    SendPointerUpdate();
}

void MAIL_Socket::applyLostBeforeStart()
{
    if (m_start.applyLostBeforeStart())
        checkStartWithinMailbox();
}

void MAIL_Socket::compareListing()
{
    if (m_ended || !m_pop3)
        return;
    if (!m_start.compareListing()) {
        QMetaObject::invokeMethod(this, &MAIL_Socket::compareListing, Qt::QueuedConnection);
        return;
    }
    m_pop3->POP3_Prove();
}

void MAIL_Socket::startLog(const QString &text)
{
    log(QStringLiteral(" ~ Status: ") + text);
}

void MAIL_Socket::startPointerLog(const QString &text)
{
    POP3_Pointer_Log(QStringLiteral("[Stage ") + stageText() + QStringLiteral("] ") + text + kEol);
}

void MAIL_Socket::moveStart(qint64 start)
{
    POP3_MailBoxPointer = start;
    POP3_MsgPointer = start;
}

// IMAP: another client's expunge announced during this session moves the numbers above it down, as
// the server's do.
void MAIL_Socket::messageExpunged(qint64 gone)
{
    if (gone < 1 || gone > POP3_TotalMsg)
        return;
    --POP3_TotalMsg;
    if (gone < POP3_MsgPointer)
        --POP3_MsgPointer;
    if (gone < POP3_MailBoxPointer)
        --POP3_MailBoxPointer;
    m_start.expunged(gone);
    for (qsizetype i = m_marked.size() - 1; i >= 0; --i) {
        if (m_marked[i].number == gone)
            m_marked.removeAt(i);
        else if (m_marked[i].number > gone)
            --m_marked[i].number;
    }
    if (m_inFlight.number > gone)
        --m_inFlight.number;
    leftAgainExpunged(gone);
}

void MAIL_Socket::leftAgainExpunged(qint64 gone)
{
    for (qsizetype i = m_leftAgain.size() - 1; i >= 0; --i) {
        if (m_leftAgain[i].number == gone)
            m_leftAgain.removeAt(i);
        else if (m_leftAgain[i].number > gone)
            --m_leftAgain[i].number;
    }
}

void MAIL_Socket::POP3_Pointer_Log(const QString &text)
{
    m_pointerLog.write(text);
}
