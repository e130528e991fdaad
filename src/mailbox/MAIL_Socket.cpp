#include "MAIL_Socket.h"

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "base/SafeFile.h"
#include "mailbox/APOP_library.h"
#include "mailbox/Library.h"
#include "mailbox/Utils.h"
#include "mailbox/cServerCommandTimeout.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <cmath>

namespace {

const QString kEol = QString::fromLatin1(Utils::kLineEnd);

// Field n (from 1) of a reply line split at single blanks; "" past the last.
QByteArray fieldOf(const QByteArray &line, int n)
{
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype blank = line.indexOf(' ', start);
        if (blank < 0)
            return QByteArray();
        start = blank + 1;
    }
    const qsizetype end = line.indexOf(' ', start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

// The whole number a text begins with; 0 when it does not begin with one.
qint64 leadingNumber(const QByteArray &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        n = n * 10 + (text[i] - '0');
    }
    return negative ? -n : n;
}

bool sameWord(const QByteArray &a, const char *b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sameWord(const QByteArray &a, const QString &b)
{
    return a.compare(b.toLatin1(), Qt::CaseInsensitive) == 0;
}

// A reply line as it goes into the log: the server's text with control characters blanked.
QString logForm(const QByteArray &line)
{
    return TextUtil::blankControls(QString::fromUtf8(line));
}

QString str(qint64 n)
{
    return QString::number(n);
}

QString commandFailed(const char *command)
{
    return TextCatalog::fill(kErrors::kError_CommandFailedCustom(), QString::fromLatin1(command));
}

// End (past its CR LF) of the complete IMAP response that starts at from, reading every literal
// {n} by its byte count; -1 while it is incomplete.
qsizetype imapResponseEnd(const QByteArray &buffer, qsizetype from)
{
    qsizetype pos = from;
    for (;;) {
        const qsizetype eol = buffer.indexOf("\r\n", pos);
        if (eol < 0)
            return -1;
        qsizetype literal = -1;
        if (eol > pos && buffer[eol - 1] == '}') {
            qsizetype i = eol - 2;
            if (i >= pos && buffer[i] == '+')
                --i;
            const qsizetype digitsEnd = i + 1;
            while (i >= pos && buffer[i] >= '0' && buffer[i] <= '9')
                --i;
            if (i >= pos && buffer[i] == '{' && digitsEnd > i + 1)
                literal = leadingNumber(buffer.mid(i + 1, digitsEnd - i - 1));
        }
        if (literal < 0)
            return eol + 2;
        if (buffer.size() - (eol + 2) < literal)
            return -1;
        pos = eol + 2 + literal;
    }
}

} // namespace

MAIL_Socket::MAIL_Socket(cInterfaceHandler *handler, const cServerSettings &settings, qint64 num,
                         const MailboxPointerState &state, QObject *parent)
    : QObject(parent),
      InterfaceHandler(handler),
      ServerSettings(settings),
      Num(num),
      m_socket(new QSslSocket(this)),
      POP3_DeletedMsgs(state.deleted),
      POP3_MailBoxPointer(state.pointer),
      POP3_MsgDownloaded(state.downloaded),
      POP3_MsgPointer(state.pointer),
      POP3_MsgSkipped(state.skipped),
      m_fruitlessReconnects(state.fruitlessReconnects),
      m_connectionLogs(AppFolders::connectionLogs()),
      ServerCommandTimeout(new cServerCommandTimeout(this))
{
    const QString protocol = settings.Server_Protocol;
    if (TextUtil::equalsNoCase(protocol, QStringLiteral("POP3")))
        m_protocol = Protocol::Pop3;
    else if (TextUtil::equalsNoCase(protocol, QStringLiteral("APOP")))
        m_protocol = Protocol::Apop;
    else if (TextUtil::equalsNoCase(protocol, QStringLiteral("IMAP")))
        m_protocol = Protocol::Imap;
    else
        m_protocol = Protocol::Unknown;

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
    if (m_secure)
        m_socket->connectToHostEncrypted(address, port);
    else
        m_socket->connectToHost(address, port);
}

void MAIL_Socket::close()
{
    m_ended = true;
    ServerCommandTimeout->Stop();
    POP3_ReadBuffer.clear();
    POP3_stage = 0;
    m_socket->disconnect(this);
    m_socket->abort();
}

// The search for the end of a reply starts over with the buffer.
void MAIL_Socket::clearReadBuffer()
{
    POP3_ReadBuffer.clear();
    m_scanFrom = 0;
}

// ---------------------------------------------------------------------------------------------
// Socket events

void MAIL_Socket::Event_Connected()
{
    if (m_ended)
        return;
    clearReadBuffer();
    POP3_stage = 0;
    POP3_TotalMsg = 0;
    Status_QuitSuccessfull = false;
    // Plain and TLS alike now wait for the greeting (APOP needs its timestamp).
}

void MAIL_Socket::Event_DataAvailable()
{
    if (m_ended) {
        m_socket->readAll();
        return;
    }
    POP3_ReadBuffer += m_socket->readAll();
    ServerCommandTimeout->Restart();
    switch (m_protocol) {
    case Protocol::Pop3:
    case Protocol::Apop:
        POP3_ReadParse();
        break;
    case Protocol::Imap:
        IMAP_ReadParse();
        break;
    case Protocol::Unknown:
        break;
    }
}

void MAIL_Socket::onSocketError(QAbstractSocket::SocketError error)
{
    if (m_ended)
        return;
    if (error == QAbstractSocket::SslHandshakeFailedError && !m_sslErrors.isEmpty()) {
        QStringList texts;
        for (const QSslError &e : std::as_const(m_sslErrors))
            texts << e.errorString();
        log(QStringLiteral(" ~ Status: TLS: ") + texts.join(QStringLiteral("; ")));
    }
    Event_Error(Library::errorCodeOf(error));
}

void MAIL_Socket::Event_Error(qint64 code)
{
    ServerCommandTimeout->Stop();
    if (code != Library::kNoError && code != Library::kConnectionDropped) {
        endWithError(code);
    } else if (code == Library::kConnectionDropped) {
        if (POP3_stage <= 2) {
            log(QStringLiteral("[Error #") + str(code) + QStringLiteral("] ") + Library::OTError(code)
                + QStringLiteral(" - Stage: ") + stageText());
            Finish();
        } else {
            log(QStringLiteral(" ~ Status: ") + str(code) + QLatin1Char(' ') + Library::OTError(code)
                + QStringLiteral(" - Stage: ") + stageText());
            if (fetchingMessage())
                ++POP3_MsgPointer; // the message in hand is given up
            SendPointerUpdate(false);
            if (Status_QuitSuccessfull)
                Finish();
            else
                POP3_isFinished();
        }
    }
    POP3_Pointer_Log(QStringLiteral("[Stage ") + stageText() + QStringLiteral("] ~ POP3_Socket Error #") + str(code) + kEol);
}

void MAIL_Socket::endWithError(qint64 code)
{
    status(QStringLiteral("Error - ") + Library::OTError(code), -1);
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
    if (fetchingMessage())
        ++POP3_MsgPointer; // the message in hand is given up
    SendPointerUpdate(false);
    if (POP3_stage <= 2) {
        status(QStringLiteral("Error - ") + Library::OTError(Library::kConnectionTimedOut), -1);
        Finish();
    } else if (Status_QuitSuccessfull) {
        Finish();
    } else {
        POP3_isFinished();
    }
}

bool MAIL_Socket::fetchingMessage() const
{
    return m_protocol == Protocol::Imap ? POP3_stage == 3 : POP3_stage == 5;
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

QString MAIL_Socket::stageText() const
{
    return QStringLiteral("%1").arg(POP3_stage, 2, 10, QLatin1Char('0'));
}

void MAIL_Socket::log(const QString &text)
{
    InterfaceHandler->Send_LogConnection(text + kEol, Num);
}

void MAIL_Socket::status(const QString &text, qint64 level)
{
    InterfaceHandler->Send_UpdateStatusMsg(text, level);
}

void MAIL_Socket::progress()
{
    const qint64 value = POP3_TotalMsg > 0
        ? qint64(std::floor(double(POP3_MsgPointer) / double(POP3_TotalMsg) * 100.0))
        : 0;
    InterfaceHandler->Send_SetProgressBar(value, 100);
}

void MAIL_Socket::sendCommand(const QString &command, const QString &logText)
{
    const QString shown = logText.isNull() ? command : logText;
    log(QStringLiteral("> ") + shown);
    m_socket->write(command.toUtf8() + "\r\n");
    m_socket->flush(); // out now rather than on the next pass of the event loop
    ServerCommandTimeout->Start(shown, fetchingMessage() ? m_messageTimeoutMs : m_commandTimeoutMs);
}

void MAIL_Socket::Finish()
{
    if (m_ended)
        return;
    clearReadBuffer();
    POP3_stage = 0;
    ServerCommandTimeout->Stop();
    SendPointerUpdate(true);
    m_ended = true;
    m_socket->disconnect(this);
    m_socket->abort();
    InterfaceHandler->Send_Finish();
}

void MAIL_Socket::raiseReconnect(const MailboxPointerState &state)
{
    m_ended = true;
    ServerCommandTimeout->Stop();
    m_socket->disconnect(this);
    m_socket->abort();
    InterfaceHandler->Send_Reconnect(state);
}

// ---------------------------------------------------------------------------------------------
// POP3

void MAIL_Socket::POP3_SendCommand_USER(const QByteArray &greeting)
{
    status(kStatus::kStatusConnectedToPOP3Server(), 0);
    if (m_protocol == Protocol::Pop3) {
        POP3_stage = 1;
        sendCommand(QStringLiteral("USER ") + ServerSettings.User_ID);
    } else if (m_protocol == Protocol::Apop) {
        const QByteArray timestamp = APOP_library::timestampOf(greeting);
        const QString digest = APOP_library::CreateMD5Digest(timestamp, ServerSettings.User_Password);
        POP3_stage = 2;
        const QString head = QStringLiteral("APOP ") + ServerSettings.User_ID + QLatin1Char(' ');
        sendCommand(head + digest, head + Utils::MasqueradePassword(digest, QStringLiteral("*")));
    }
}

void MAIL_Socket::POP3_SendCommand_STAT()
{
    status(kStatus::kStatusGettingAvailableMessagesList(), 0);
    POP3_stage = 3;
    sendCommand(QStringLiteral("STAT"));
}

void MAIL_Socket::POP3_SendCommand_QUIT(const QString &statusText)
{
    status(statusText, 0);
    POP3_stage = 10;
    sendCommand(QStringLiteral("QUIT"));
}

void MAIL_Socket::POP3_SendCommand_LIST()
{
    POP3_stage = 4;
    progress();
    sendCommand(QStringLiteral("LIST ") + str(POP3_MsgPointer));
}

void MAIL_Socket::POP3_ReadParse()
{
    const qsizetype eol = POP3_ReadBuffer.indexOf("\r\n");
    if (eol < 0)
        return;
    const QByteArray line = POP3_ReadBuffer.left(eol);
    const QByteArray code = fieldOf(line, 1);

    if (sameWord(code, "+OK")) {
        if (POP3_stage == 5) {
            if (!POP3_ReceiveMessage(eol))
                return; // the message has not fully arrived
        } else {
            log(logForm(line));
            if (POP3_stage == 4) {
                status(TextCatalog::fill(kStatus::kStatusGettingMessageNumFromTotal(),
                                         TextUtil::groupedNumber(POP3_MsgPointer),
                                         TextUtil::groupedNumber(POP3_TotalMsg)),
                       0);
            }
            clearReadBuffer();
            switch (POP3_stage) {
            case 0:
                POP3_SendCommand_USER(line);
                break;
            case 1:
                status(kStatus::kStatusAuthenticatingWithServer(), 0);
                POP3_stage = 2;
                sendCommand(QStringLiteral("PASS ") + ServerSettings.User_Password,
                            QStringLiteral("PASS ") + Utils::MasqueradePassword(ServerSettings.User_Password, QStringLiteral("*")));
                break;
            case 2:
                POP3_SendCommand_STAT();
                break;
            case 3:
                POP3_TotalMsg = leadingNumber(fieldOf(line, 2));
                POP3_Pointer_Restore();
                if (POP3_TotalMsg > 0 && POP3_MsgPointer <= POP3_TotalMsg)
                    POP3_SendCommand_LIST();
                else
                    POP3_SendCommand_QUIT(kStatus::kStatusNoNewMessagesAvailableOnServer());
                break;
            case 4: {
                const qint64 size = leadingNumber(fieldOf(line, 3));
                if (size <= ServerSettings.MaximumSize || !ServerSettings.SkipMessages) {
                    POP3_stage = 5;
                    sendCommand(QStringLiteral("RETR ") + str(POP3_MsgPointer));
                } else {
                    ++POP3_MsgSkipped;
                    ++POP3_MsgPointer;
                    ++POP3_MsgDownloaded;
                    log(QStringLiteral(" ~ Status: Message skipped. (Size > ")
                        + TextUtil::groupedNumber(ServerSettings.MaximumSize) + QLatin1Char(')'));
                    POP3_Pointer_Log(QStringLiteral("[Stage 04] ~") + str(POP3_MsgPointer) + QStringLiteral(" Skipped=")
                                     + str(POP3_MsgSkipped) + kEol);
                    if (POP3_MsgPointer <= POP3_TotalMsg)
                        POP3_SendCommand_LIST();
                    else
                        POP3_SendCommand_QUIT(kStatus::kStatusNoNewMessagesAvailableOnServer());
                }
                break;
            }
            case 6:
                POP3_stage = 4;
                POP3_Pointer_Log(QStringLiteral("[Stage 06] ~") + str(POP3_MsgPointer) + QStringLiteral(" MarkDel=")
                                 + str(POP3_MsgMarkedForDeletion) + kEol);
                ++POP3_MsgPointer;
                ++POP3_MsgMarkedForDeletion;
                log(QStringLiteral(" ~ Status: Messages marked for deletion = ") + str(POP3_MsgMarkedForDeletion)
                    + QStringLiteral(" of ") + str(POP3_TotalMsg));
                if (POP3_MsgMarkedForDeletion <= ServerSettings.MessagesPerSession && POP3_MsgPointer <= POP3_TotalMsg)
                    POP3_SendCommand_LIST();
                else
                    POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
                break;
            case 10:
                log(QStringLiteral(" ~ Status: Mailbox pointer = ") + str(POP3_MsgPointer));
                log(QStringLiteral("+OK Server has quitted successfully!"));
                status(kStatus::kStatusDisconnectedFromPOP3Server(), 0);
                Status_QuitSuccessfull = true;
                POP3_isFinished();
                break;
            default:
                break;
            }
        }
    } else if (sameWord(code, "-ERR")) {
        log(logForm(line));
        status(logForm(line), -1);
        clearReadBuffer();
        Finish();
    } else {
        log(QStringLiteral(" ~ Status: Unhandled response - ") + logForm(line));
        status(logForm(line), -1);
        clearReadBuffer();
    }
    if (!m_ended)
        SendPointerUpdate(false);
}

// Hands a downloaded message over and counts it; false when the handler ended the session meanwhile.
bool MAIL_Socket::handOver(const QByteArray &message, bool *bounce)
{
    *bounce = InterfaceHandler->Send_NewMessage(message);
    if (m_ended)
        return false;
    ++POP3_MsgDownloaded;
    log(QStringLiteral(" ~ Status: Messages downloaded = ") + str(POP3_MsgDownloaded) + QStringLiteral(" of ")
        + str(POP3_TotalMsg));
    return true;
}

// Stage 5: false while the terminator CR LF "." CR LF has not arrived.
bool MAIL_Socket::POP3_ReceiveMessage(qsizetype lineEnd)
{
    // The status line's CR LF may begin the terminator (an empty message).
    const qsizetype from = qMax(lineEnd, m_scanFrom - 4);
    const qsizetype term = POP3_ReadBuffer.indexOf("\r\n.\r\n", from);
    if (term < 0) {
        m_scanFrom = POP3_ReadBuffer.size();
        return false;
    }
    ServerCommandTimeout->Stop();
    log(logForm(POP3_ReadBuffer.left(lineEnd)));
    const QByteArray message = POP3_ReadBuffer.left(term + 5);
    clearReadBuffer();
    m_socket->skip(m_socket->bytesAvailable());
    bool bounce = false;
    if (!handOver(message, &bounce))
        return true;
    if (bounce && ServerSettings.DeleteBounces) {
        POP3_stage = 6;
        sendCommand(QStringLiteral("DELE ") + str(POP3_MsgPointer));
    } else {
        ++POP3_MsgSkipped;
        ++POP3_MsgPointer;
        POP3_Pointer_Log(QStringLiteral("[Stage 05] ~") + str(POP3_MsgPointer) + QStringLiteral(" Skipped=")
                         + str(POP3_MsgSkipped) + kEol);
        if (POP3_MsgPointer <= POP3_TotalMsg)
            POP3_SendCommand_LIST();
        else
            POP3_SendCommand_QUIT(kStatus::kStatusUpdatingServerStatus());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// IMAP

QString MAIL_Socket::IMAP_CreateTag()
{
    ++IMAP_TagNumber;
    return QStringLiteral("A%1").arg(IMAP_TagNumber, 4, 10, QLatin1Char('0'));
}

void MAIL_Socket::IMAP_SendTagged(const QString &command, const QString &logText)
{
    IMAP_CurrentTag = IMAP_CreateTag();
    const QString prefix = IMAP_CurrentTag + QLatin1Char(' ');
    sendCommand(prefix + command, logText.isNull() ? QString() : prefix + logText);
}

void MAIL_Socket::IMAP_SendCommand_LOGIN()
{
    log(QStringLiteral(" ~ Status: Connected to IMAP server"));
    POP3_stage = 1;
    const QString head = QStringLiteral("LOGIN ") + Utils::imapArgument(ServerSettings.User_ID) + QLatin1Char(' ');
    IMAP_SendTagged(head + Utils::imapArgument(ServerSettings.User_Password),
                    head + Utils::MasqueradePassword(ServerSettings.User_Password, QStringLiteral("*")));
    status(kStatus::kStatusAuthenticatingWithServer(), 0);
}

void MAIL_Socket::IMAP_SendCommand_CLOSE(const QString &statusText)
{
    status(statusText, 0);
    POP3_stage = 9;
    IMAP_SendTagged(QStringLiteral("CLOSE"));
}

void MAIL_Socket::IMAP_FetchStep()
{
    status(TextCatalog::fill(kStatus::kStatusGettingMessageNumFromTotal(), TextUtil::groupedNumber(POP3_MsgPointer),
                             TextUtil::groupedNumber(POP3_TotalMsg)),
           0);
    progress();
    if (ServerSettings.SkipMessages)
        IMAP_SendTagged(QStringLiteral("FETCH ") + str(POP3_MsgPointer) + QStringLiteral(" BODY[]<0.")
                        + str(qMax<qint64>(ServerSettings.MaximumSize, 0)) + QLatin1Char('>'));
    else
        IMAP_SendTagged(QStringLiteral("FETCH ") + str(POP3_MsgPointer) + QStringLiteral(" RFC822"));
}

void MAIL_Socket::IMAP_ReadParse()
{
    bool handled = false;
    while (!m_ended) {
        if (POP3_stage == 3) {
            if (!IMAP_FetchReply())
                break;
            handled = true;
            continue;
        }
        const qsizetype end = imapResponseEnd(POP3_ReadBuffer, 0);
        if (end < 0)
            break;
        const QByteArray response = POP3_ReadBuffer.left(end);
        POP3_ReadBuffer.remove(0, end);
        handled = true;
        IMAP_HandleLine(response);
    }
    if (handled && !m_ended)
        SendPointerUpdate(false);
}

// Stage 3: waits for the tagged reply of the FETCH, reading literals by their size so that a message
// line that looks like a tagged reply cannot end the message. False while it has not arrived.
bool MAIL_Socket::IMAP_FetchReply()
{
    qsizetype start = m_scanFrom;
    qsizetype end = -1;
    const QByteArray tagPrefix = IMAP_CurrentTag.toLatin1() + ' ';
    for (;;) {
        end = imapResponseEnd(POP3_ReadBuffer, start);
        if (end < 0) {
            m_scanFrom = start;
            return false;
        }
        if (POP3_ReadBuffer.mid(start, tagPrefix.size()).compare(tagPrefix, Qt::CaseInsensitive) == 0)
            break;
        start = end;
    }
    const QByteArray tagged = POP3_ReadBuffer.mid(start, end - start - 2);
    const QByteArray word2 = fieldOf(tagged, 2);
    const qsizetype firstEol = POP3_ReadBuffer.indexOf("\r\n");
    log(logForm(POP3_ReadBuffer.left(firstEol)));
    if (!sameWord(word2, "OK")) {
        clearReadBuffer();
        if (sameWord(word2, "BAD"))
            status(kErrors::kError_BadCommandSyntaxError(), -1);
        else
            status(commandFailed("FETCH"), -1);
        if (start > 0)
            log(logForm(tagged));
        Finish();
        return true;
    }
    if (start == 0) {
        // An OK without data: the message is gone from the mailbox; it is given up.
        clearReadBuffer();
        ++POP3_MsgPointer;
    } else {
        // The reply up to and including the CR in front of the tagged line.
        const QByteArray message = POP3_ReadBuffer.left(start - 1);
        clearReadBuffer();
        bool bounce = false;
        if (!handOver(message, &bounce))
            return true;
        if (bounce && ServerSettings.DeleteBounces) {
            status(kStatus::kStatusDeletingMessageFromIMAPServer(), 0);
            POP3_stage = 8;
            IMAP_SendTagged(QStringLiteral("STORE ") + str(POP3_MsgPointer) + QStringLiteral(" +FLAGS (\\Deleted)"));
            return true;
        }
        ++POP3_MsgPointer;
        ++POP3_MsgSkipped;
    }
    if (POP3_MsgPointer <= POP3_TotalMsg)
        IMAP_FetchStep();
    else
        IMAP_SendCommand_CLOSE(kStatus::kStatusNoNewMessagesAvailableOnServer());
    return true;
}

// A tagged NO or BAD ends the session; BAD says the command was malformed, NO gives the stage's error.
void MAIL_Socket::IMAP_EndRefused(bool bad, const QString &refusalText)
{
    status(bad ? kErrors::kError_BadCommandSyntaxError() : refusalText, -1);
    Finish();
}

void MAIL_Socket::IMAP_HandleLine(const QByteArray &response)
{
    const qsizetype eol = response.indexOf("\r\n");
    const QByteArray line = response.left(eol);
    const QByteArray word1 = fieldOf(line, 1);
    const QByteArray word2 = fieldOf(line, 2);
    const QByteArray word3 = fieldOf(line, 3);
    const bool tagged = sameWord(word1, IMAP_CurrentTag);
    const bool refused = tagged && (sameWord(word2, "NO") || sameWord(word2, "BAD"));
    const bool bad = sameWord(word2, "BAD");

    switch (POP3_stage) {
    case 0:
        status(kStatus::kStatusConnectedToIMAPServer(), 0);
        log(logForm(line));
        if (word1 == "*" && sameWord(word2, "OK"))
            IMAP_SendCommand_LOGIN();
        break;
    case 1:
        status(kStatus::kStatusSelectingIMAPMailbox(), 0);
        log(logForm(line));
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            POP3_stage = 2;
            IMAP_SendTagged(QStringLiteral("SELECT ") + Utils::imapArgument(ServerSettings.IMAP_Mailbox));
        } else if (refused) {
            IMAP_EndRefused(bad, kErrors::kError_AuthenticationFailed());
        }
        break;
    case 2:
        log(logForm(line));
        if (word1 == "*" && sameWord(word3, "EXISTS"))
            POP3_TotalMsg = leadingNumber(word2);
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            IMAP_Pointer_Restore();
            log(QStringLiteral(" ~ Status: Total messages in Mailbox = ") + str(POP3_TotalMsg));
            if (POP3_TotalMsg > 0 && POP3_MsgPointer <= POP3_TotalMsg) {
                POP3_stage = 3;
                IMAP_FetchStep();
            } else {
                status(kStatus::kStatusNoNewMessagesAvailableOnServer(), 0);
                POP3_stage = 10;
                IMAP_SendTagged(QStringLiteral("LOGOUT"));
            }
        } else if (refused) {
            IMAP_EndRefused(bad, kErrors::kError_MailboxSelectionFailed());
        }
        break;
    case 8:
        log(logForm(line));
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            POP3_stage = 3;
            ++POP3_MsgPointer;
            ++POP3_DeletedMsgs;
            log(QStringLiteral(" ~ Status: Messages deleted = ") + str(POP3_DeletedMsgs) + QStringLiteral(" of ")
                + str(POP3_TotalMsg));
            if (POP3_MsgPointer <= POP3_TotalMsg)
                IMAP_FetchStep();
            else
                IMAP_SendCommand_CLOSE(kStatus::kStatusNoNewMessagesAvailableOnServer());
        } else if (refused) {
            IMAP_EndRefused(bad, commandFailed("STORE"));
        }
        break;
    case 9:
        log(logForm(line));
        if (!tagged)
            break;
        if (sameWord(word2, "OK")) {
            status(kStatus::kStatusMessagesRemovedFromIMAPServer(), 0);
            log(QStringLiteral(" ~ Status: Messages removed from IMAP server"));
            POP3_stage = 10;
            IMAP_SendTagged(QStringLiteral("LOGOUT"));
        } else if (refused) {
            IMAP_EndRefused(bad, commandFailed("CLOSE"));
        }
        break;
    case 10:
        log(logForm(line));
        if (refused) {
            IMAP_EndRefused(bad, commandFailed("LOGOUT"));
            break;
        }
        Status_QuitSuccessfull = true;
        log(QStringLiteral(" ~ Status: Mailbox pointer = ") + str(POP3_MailBoxPointer));
        log(QStringLiteral(" ~ Status: Disconnected from IMAP server"));
        status(kStatus::kStatusDisconnectedFromIMAPServer(), 0);
        if (word1 == "*" && sameWord(word2, "BYE"))
            POP3_isFinished();
        break;
    default:
        break;
    }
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
    m_restored = true;
    const qint64 M = POP3_MailBoxPointer;
    const qint64 T = POP3_TotalMsg;
    log(QStringLiteral(" ~ Status: Mailbox pointer = ") + str(M));
    if (T + 1 < M) {
        log(QStringLiteral(" ~ Status: Mailbox pointer reseted to ") + str(M));
        POP3_Pointer_Log(label + QStringLiteral(" Pointer reseted to ") + str(M) + QStringLiteral(" (") + str(M)
                         + QLatin1Char('>') + str(T + 1) + QLatin1Char(')') + kEol);
        // Only a start beyond the message after the last one means the mailbox was emptied meanwhile;
        // one past the last is simply "no new messages".
        if (T > 0)
            POP3_Pointer_Reset(label + QStringLiteral(" ~ Pointer reseted to 1 (because Pointer = number of messages avail. on server)"));
    }
    POP3_Pointer_Log(label + QStringLiteral(" Pointer=") + str(POP3_MailBoxPointer)
                     + (imap ? QStringLiteral(" (IMAP_Pointer_Restore)") : QStringLiteral(" (POP3_Pointer_Restore)")) + kEol);
    SendPointerUpdate(false);
}

void MAIL_Socket::SendPointerUpdate(bool withDeleted)
{
    MailboxPointerState state;
    state.pointer = POP3_MsgPointer;
    state.skipped = POP3_MsgSkipped;
    state.downloaded = POP3_MsgDownloaded;
    // Until the restore has applied it, the given deleted count is part of the state to hand back.
    state.deleted = withDeleted || !m_restored ? POP3_DeletedMsgs : 0;
    InterfaceHandler->Send_PointerUpdate(state);
}

void MAIL_Socket::POP3_Pointer_Save()
{
    if (POP3_stage == 10) {
        if (m_protocol != Protocol::Imap)
            POP3_DeletedMsgs = POP3_MsgMarkedForDeletion;
        const QString s = QStringLiteral("[Stage 10] ");
        POP3_Pointer_Log(s + QStringLiteral("#Total Deleted=") + str(POP3_DeletedMsgs) + kEol);
        POP3_Pointer_Log(s + QStringLiteral("#Total Skipped=") + str(POP3_MsgSkipped) + kEol);
        POP3_Pointer_Log(s + QStringLiteral("-> Old Pointer=") + str(POP3_MailBoxPointer) + kEol);
        POP3_Pointer_Log(s + QStringLiteral("     + Current=") + str(POP3_MsgPointer) + kEol);
        POP3_Pointer_Log(s + QStringLiteral("     *    Next=") + str(POP3_MailBoxPointer + POP3_MsgSkipped) + kEol + kEol);
        log(QStringLiteral(" ~ Status: Messages deleted = ") + str(POP3_DeletedMsgs) + QStringLiteral(" of ")
            + str(POP3_TotalMsg));
        status(kStatus::kStatusServerStatusUpdated(), 0);
    } else if (m_restored) {
        POP3_DeletedMsgs = 0;
    }
    POP3_MsgMarkedForDeletion = 0;
    SendPointerUpdate(true);
}

void MAIL_Socket::POP3_isFinished()
{
    POP3_Pointer_Save();
    // Messages remain while the next one to handle is still in the mailbox.
    const bool remaining = POP3_MsgPointer <= POP3_TotalMsg;
    if (!remaining && Status_QuitSuccessfull) {
        status(kStatus::kStatusDisconnectedFromServer(), 0);
        Finish();
        return;
    }
    MailboxPointerState next;
    next.pointer = POP3_MsgPointer;
    next.skipped = POP3_MsgSkipped;
    next.downloaded = POP3_MsgDownloaded;
    next.deleted = remaining ? POP3_DeletedMsgs : 0;
    const bool progressed = m_restored && (POP3_MsgPointer > POP3_MailBoxPointer || POP3_DeletedMsgs > 0);
    next.fruitlessReconnects = progressed ? 0 : m_fruitlessReconnects + 1;
    if (next.fruitlessReconnects >= 3) {
        log(QStringLiteral("[Error] Socket #") + str(Num) + QStringLiteral(" reconnected ")
            + str(next.fruitlessReconnects) + QStringLiteral(" times without progress - Stage: ") + stageText());
        status(QStringLiteral("Error - ") + Library::OTError(Library::kGeneralError), -1);
        Finish();
        return;
    }
    raiseReconnect(next);
}

void MAIL_Socket::POP3_Pointer_Reset(const QString &logText)
{
    POP3_MailBoxPointer = 1;
    POP3_MsgPointer = 1;
    POP3_MsgDownloaded = 0;
    POP3_DeletedMsgs = 0;
    POP3_MsgSkipped = 0;
    POP3_MsgMarkedForDeletion = 0;
    POP3_Pointer_Log(logText + kEol);
    SendPointerUpdate(false);
}

void MAIL_Socket::POP3_Pointer_Log(const QString &text)
{
    const QDateTime now = Clock::now();
    const QString line = QStringLiteral("%1/%2 ").arg(now.date().month()).arg(now.date().day())
        + now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text;
    const QString &folder = m_connectionLogs;
    if (!QFileInfo(folder).isDir())
        return;
    const QString path = QDir(folder).filePath(QStringLiteral("Pointer Log ") + AppFolders::dayStamp(now.date())
                                               + QStringLiteral(".log"));
    QString error;
    if (!SafeFile::append(path, line.toUtf8(), &error))
        ErrorLog::log(QStringLiteral("[MAIL_Socket] POP3_Pointer_Log (method)"), error); // costs this line only
}
