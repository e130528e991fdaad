#pragma once

#include "mailbox/MailboxPointerState.h"
#include "mailbox/PointerLog.h"
#include "mailbox/SessionStage.h"
#include "mailbox/SessionStart.h"
#include "mailbox/cInterfaceHandler.h"
#include "mailbox/cServerSettings.h"
#include "text/TextUtil.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QTimer>

#include <memory>

class ImapConversation;
class Pop3Conversation;
class cServerCommandTimeout;

// One mailbox session (POP3, APOP or IMAP, plain or TLS) from connection to end: the socket, the
// time-outs, the end of the session and the resume-pointer arithmetic. The protocol itself is spoken by
// a Pop3Conversation or an ImapConversation; where the walk starts, and what names it hands on, its
// SessionStart decides. It never touches a window: everything it reports goes
// through its cInterfaceHandler, whose events run synchronously. A session object serves one
// connection; every reconnection makes a new one. After Finish or Reconnect it sends and reports
// nothing more, and it may then be released with deleteLater(), also from inside those events. When
// its handler is destroyed first, the session falls silent and closes its connection.
class MAIL_Socket : public QObject, private SessionStart::Sink
{
    Q_OBJECT

public:
    // Silence allowed while a message arrives, and while any other reply is awaited.
    static constexpr int kMessageTimeoutMs = 5000;
    static constexpr int kCommandTimeoutMs = 30000;
    // A reconnection that follows one that made no progress waits this long, twice as long each time.
    static constexpr int kReconnectWaitMs = 500;
    // A POP3 server that broke a pipeline of commands is asked one command at a time for so long.
    static constexpr qint64 kNoPipelineDays = 7;
    // A status or untagged reply longer than this (outside a message body) ends the session; a log
    // text is cut to its first kMaxLogChars characters.
    static constexpr qsizetype kMaxReplyLine = 64 * 1024;
    static constexpr qsizetype kMaxLogChars = TextUtil::kMaxLogChars;
    // Any single message, with or without the size limit.
    static constexpr qint64 kMessageCeiling = TextUtil::kMessageCeiling;
    // The replies one command (other than the fetch of a message) may draw, in either protocol: a real
    // server sends a handful; a command answered once per message of the mailbox (IMAP EXPUNGE, POP3
    // UIDL) adds that many.
    static constexpr qint64 kUntaggedReplies = 1000;
    static constexpr qint64 kUntaggedBytes = 256 * 1024;
    // Work of one pass of the event loop: bytes taken from the socket, and IMAP replies handled.
    static constexpr qint64 kReadChunk = 256 * 1024;
    static constexpr int kRepliesPerPass = 100;
    // A message buffer past this gets room for the largest message at once.
    static constexpr qsizetype kLargeMessage = 4 * 1024 * 1024;

    MAIL_Socket(cInterfaceHandler *handler, const cServerSettings &settings, qint64 num,
                const MailboxPointerState &state, QObject *parent = nullptr);
    ~MAIL_Socket() override;

    void setTimeouts(int messageMs, int commandMs);
    // The first wait before a reconnection after one that made no progress.
    void setReconnectWait(int ms) { m_reconnectWaitMs = ms; }
    // Lowers the message ceiling, so that a test need not send hundreds of megabytes.
    void setMessageCeiling(qint64 bytes) { m_messageCeiling = bytes; }

    // Connects to the server; TLS sessions verify the server's chain and host name.
    void connectToServer(const QString &address, quint16 port);

    // Ends the session: reports the pointer with the deleted count, then Finish.
    void Finish();
    // Starts the mailbox walk again at message 1 (the window's Reset command). During the walk it takes
    // effect at the next session: the state reported from then on is the start state.
    void POP3_Pointer_Reset(const QString &logText);
    // The end-of-session decision: reconnect while messages remain, else finish.
    void POP3_isFinished();
    // Reports the state the next session would start from (reportedState) to the window.
    void SendPointerUpdate();

    // The window's end of a session (after Finish, or on Cancel): nothing more is sent or reported.
    void close();
    // The user's Cancel. A session with deletions marked or under way ends itself: as soon as the
    // command in hand is answered it sends QUIT (POP3), or EXPUNGE and LOGOUT (IMAP), so that the
    // server deletes what the list counted, and then raises Finish; the answer true says so. The
    // session gives up after the message time-out. Otherwise (and on a second Cancel) false: the
    // window closes the session, and what was not deleted is left to the next session by identity.
    bool cancel();

    bool isConnected() const;
    qint64 stage() const { return qint64(POP3_stage); }
    bool isSecure() const { return m_secure; }
    // The TLS protocol range asked of the socket (meaningful for secure sessions only).
    QSsl::SslProtocol requestedProtocol() const;

private:
    friend class cServerCommandTimeout;
    friend class Pop3Conversation;
    friend class ImapConversation;

    enum class Protocol { Unknown, Pop3, Apop, Imap };

    void Event_Connected();
    void Event_DataAvailable();
    void Event_Error(qint64 code, const QString &reason = QString());
    void onSocketError(QAbstractSocket::SocketError error);
    void commandTimedOut(const QString &command);

    // The handler while it lives; once it is gone the session ends quietly and this is null.
    cInterfaceHandler *handler();
    // Writes one command line, logged first (logText in place of the command when it holds a secret).
    void sendCommand(const QString &command, const QString &logText = QString());
    void log(const QString &text);
    void status(const QString &text, qint64 level);
    void progress();
    void clearReadBuffer();
    qsizetype lineEnd(qsizetype replyStart);
    void endWithLongReply(qsizetype replyStart);
    void endWithOverrun(const QString &what);
    bool withinReplyBudget(qsizetype replyBytes, qint64 moreReplies = 0, qint64 moreBytes = 0);
    void makeRoom(qsizetype adding);
    void queueRead();
    bool handOver(const QByteArray &message, bool *bounce);
    // A deletion refused: left to the next session, and not asked again in this one.
    void leaveRefused(PendingDeletion deletion);
    // Passes over the first deletion left when an earlier connection of this session had it refused;
    // false when there is none such.
    bool passOverRefused();
    void endWithError(qint64 code, const QString &reason = QString());
    void raiseReconnect(const MailboxPointerState &state);
    void reconnectAfterWait(const MailboxPointerState &state);
    void silence();
    // Whether the server has accepted the login: the stage is past it.
    bool loggedIn() const;
    bool fetchingMessage() const;
    QString stageText() const;
    // POP3: whether this server was found to break a pipeline of commands within kNoPipelineDays.
    bool takesNoPipeline() const;
    // POP3, the connection lost (dropped, else silent): where a pipeline or CAPA was out, the next
    // connection asks in a pipeline once more; a second break in the session has the server remembered
    // as one that takes no pipeline. Said once a connection.
    void notePipelineBroken(bool dropped);
    // POP3: a command refused in a pipeline, or answered there with another header than alone, was
    // answered alone: counted as a break, said once (refused says which).
    void notePipelineAnsweredWrongly(bool refused);

    void POP3_Pointer_Restore();
    void IMAP_Pointer_Restore();
    void Pointer_Restore(bool imap);
    void resetPointer(const QString &logText);
    void POP3_Pointer_Save();
    void POP3_Pointer_Log(const QString &text);
    // The state the window holds after this moment: what the next session starts from.
    MailboxPointerState reportedState() const;
    SessionStart::Progress progressMade() const;
    bool needsQuitOnCancel() const;
    void applyLostBeforeStart();
    void checkStartWithinMailbox();
    // POP3: compares the listing with the names handed on, a slice a pass, then proves what it found by
    // the messages' headers and goes on with the walk.
    void compareListing();
    void messageExpunged(qint64 gone);
    // IMAP: the deletions refused keep the numbers of the messages they name as the server expunges.
    void leftAgainExpunged(qint64 gone);
    // SessionStart::Sink
    void startLog(const QString &text) override;
    void startPointerLog(const QString &text) override;
    qint64 startNow() const override { return POP3_MailBoxPointer; }
    void moveStart(qint64 start) override;

    std::weak_ptr<cInterfaceHandler *const> InterfaceHandler;
    cServerSettings ServerSettings;
    qint64 Num;
    Protocol m_protocol;
    QSslSocket *m_socket;
    bool m_secure = false;
    QList<QSslError> m_sslErrors;
    std::unique_ptr<Pop3Conversation> m_pop3;
    std::unique_ptr<ImapConversation> m_imap;

    // lineEnd's answer while the reply in the buffer is longer than kMaxReplyLine.
    static constexpr qsizetype kReplyTooLong = -2;

    // How far the buffer has been read, so that each read scans only the bytes it added.
    struct ReplyScan {
        qsizetype reply = 0; // start of the reply being read (the IMAP replies before it are handled)
        qsizetype line = 0;  // start of its line being read
        qsizetype next = 0;  // where the search for that line's CR LF goes on
    };

    QByteArray POP3_ReadBuffer;
    ReplyScan m_scan;
    qsizetype m_scanFrom = 0; // where the search for the end of a POP3 message goes on after the next read
    SessionStage POP3_stage = SessionStage::Greeting;
    qint64 POP3_DeletedMsgs;
    qint64 POP3_MailBoxPointer;
    qint64 POP3_MsgDownloaded;
    qint64 POP3_MsgMarkedForDeletion = 0;
    qint64 POP3_MsgPointer;
    qint64 POP3_MsgSkipped;
    qint64 POP3_TotalMsg = 0;
    bool Status_QuitSuccessfull = false;
    bool m_restored = false;
    bool m_resetPending = false;
    // Messages handed over and then kept or deleted in this session, and deletions the server confirmed.
    qint64 m_messagesDone = 0;
    // A connection's progress: messages it handed over that no connection of the session had (by a
    // digest of each, m_readInSession carried from one connection to the next), and deletions the
    // server committed (POP3: QUIT answered; IMAP: removed by EXPUNGE).
    QSet<quint64> m_readInSession;
    qint64 m_readFirst = 0;
    bool m_readAgainSaid = false; // this connection said it hands over again what one before did
    qint64 m_committed = 0;
    bool m_reconnectWaiting = false; // the connection is done with, the next one waits its time
    // This session's acknowledged deletions (POP3: DELE answered, to be committed by QUIT; IMAP:
    // flagged, until an EXPUNGE reply removes them), by their present numbers; and the handed-over
    // bounce whose deletion is under way (number 0: none). Those left by earlier sessions are m_start's.
    QList<PendingDeletion> m_marked;
    PendingDeletion m_inFlight;
    // Deletions the server refused in this session (DELE or STORE, or the reading that checks one left
    // by an earlier session), and those an earlier connection of it had refused: a refusal proves
    // nothing, so they are left to the next session, and said once at the session's end.
    QList<PendingDeletion> m_leftAgain;
    SessionStart m_start;
    // The replies drawn by the command in hand.
    qint64 m_replies = 0;
    qint64 m_replyBytes = 0;
    bool m_quitSent = false; // POP3: from then on the server may have deleted and renumbered
    bool m_cancelling = false;
    QTimer *m_cancelDeadline = nullptr;
    bool m_ended = false; // Finish, Reconnect or close: nothing more reaches the window or the server
    int m_fruitlessReconnects;
    // Where the session connects (address and port), and the server remembered to break pipelines;
    // m_pipelineBroke: this connection found it so, and reconnects at once, asking one at a time.
    QByteArray m_target;
    QByteArray m_noPipelineServer;
    qint64 m_noPipelineSince;
    int m_pipelineBreaks; // by the connections before this one in the session
    bool m_pipelineBroke = false;
    bool m_errorShown = false; // the last status said was an error
    bool m_pipelineWrong = false; // this connection found a command of a pipeline answered wrongly, then rightly alone
    PointerLog m_pointerLog;

    qint64 m_messageCeiling = kMessageCeiling;
    bool m_readQueued = false;  // a pass over the socket and the buffer is on the event loop
    bool m_parseBacklog = false; // the last pass left complete replies in the buffer
    bool m_closedUnread = false; // the server closed the connection before all it sent was read

    cServerCommandTimeout *ServerCommandTimeout;
    int m_messageTimeoutMs = kMessageTimeoutMs;
    int m_commandTimeoutMs = kCommandTimeoutMs;
    int m_reconnectWaitMs = kReconnectWaitMs;
};
