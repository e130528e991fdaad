#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

class MAIL_Socket;

// The POP3 and APOP side of a session: from the greeting through the walk of the mailbox (one message
// at a time: LIST when messages over a size are skipped, RETR, DELE for a bounce when deletion is on)
// to QUIT, which commits the deletions. The UIDL and LIST listings first name and size every message,
// so that the walk starts after the last message an earlier session handled, wherever it is now, a
// deletion left to a later session names its message, and deletions left by an earlier session are
// done where their messages are now, each proved first by its header (TOP n 0, or the message itself
// where TOP proves nothing), as is the message the start follows. A server that refuses UIDL is still
// asked for LIST: each message of a size one handled had is asked for its header (TOP n 0), and the
// walk passes over those whose header was handed on. It keeps its state in the session it speaks for;
// replies are taken a line at a time.
class Pop3Conversation
{
public:
    explicit Pop3Conversation(MAIL_Socket &session) : Session(session) {}

    // Takes the replies at the front of the session's read buffer, at most a pass's worth; true when
    // it stopped with complete lines left.
    bool POP3_ReadParse();
    // The most the answer to the RETR in hand may bring after its status line.
    qint64 POP3_MessageBound() const;
    // After the deletions left by an earlier session: the walk from the start.
    void POP3_Continue();
    // After the listing is compared: asks for the header of each message that proves the start or a
    // deletion left (TOP n 0, or RETR n), then goes on.
    void POP3_Prove();
    // CAPA asked and not yet wholly answered; the header questions out in a pipeline.
    bool POP3_CapaOut() const { return m_capa == Capa::Asked || m_capa == Capa::Listing; }
    qsizetype POP3_PipelineOut() const { return m_topsOut.size(); }
    // Whether this connection sent header questions in a pipeline.
    bool POP3_Pipelined() const { return m_pipelined; }
    // Deletions left that this connection's QUIT leaves to the next, having committed those it proved.
    bool POP3_LeftAfterQuit() const { return m_leftAfterQuit; }


private:
    bool POP3_TakeLine(bool *taken);
    bool POP3_TakeStatus(const QByteArray &line, qsizetype eol);
    void POP3_TakeListing(const QByteArray &line);
    void POP3_SendCommand_USER(const QByteArray &greeting);
    void POP3_SendCommand_STAT();
    void POP3_SendCommand_QUIT(const QString &statusText);
    void POP3_SendCommand_LIST();
    void POP3_SendCommand_RETR();
    void POP3_SendCommand_DELE();
    void POP3_RequestMessage();
    void POP3_StatusGettingMessage();
    bool POP3_ReceiveMessage(qsizetype lineEnd);
    bool POP3_ReceiveHeader(qsizetype lineEnd);
    // Where the terminator of a reply of lines (a message or a header) begins once it has arrived,
    // its status line logged; kNotYet while it has not, kOverrun once a reply past the bound ended the
    // session (said as what is "longer than" the bound, with the listed size when there is one).
    static constexpr qsizetype kNotYet = -1;
    static constexpr qsizetype kOverrun = -2;
    qsizetype POP3_ReplyEnd(qsizetype lineEnd, const QString &what, qint64 listedSize = -1);
    bool POP3_DeletePending();
    // CAPA's lines, until "."; whether the server offers PIPELINING.
    void POP3_TakeCapability(const QByteArray &line);
    // Header questions (TOP n 0) sent ahead, as long as the window holds: false when none is out.
    bool POP3_SendTops();
    // The reply to the oldest header question out has been taken: the rest follow in the buffer.
    void POP3_TopAnswered();
    void POP3_MatchPending(quint64 text, const QByteArray &message);

    MAIL_Socket &Session;
    qint64 m_pendingDele = 0; // the earlier session's deletion whose DELE is unanswered
    qint64 m_pendingCheck = 0; // the earlier session's deletion without a trusted name, read again to match its text
    bool m_commitFirst = false; // QUIT commits the deletions left before the walk goes on
    // STAT asked again before QUIT (SessionStart::recountsBeforeQuit), and what QUIT says then.
    bool m_recounted = false;
    bool m_leftAfterQuit = false;
    QString m_quitText;
    qint64 m_listedSize = -1; // LIST's size of the message asked for; -1 when it was not asked
    // The message of the highest number fetched whole (RETR) to prove it, as its answer came: where
    // the walk starts at it, it is handed over from here rather than fetched again.
    qint64 m_provingNumber = 0;
    qint64 m_keptNumber = 0;
    QByteArray m_kept;
    // A listing under way: UIDL's names, then LIST's sizes (m_sizesAsked).
    bool m_listing = false;
    bool m_sizesAsked = false;
    // Whether the server takes commands in a pipeline (RFC 2449): asked once a connection has many
    // headers to ask, unless the server broke a pipeline before.
    enum class Capa { Unasked, Asked, Listing, Pipelining, None };
    Capa m_capa = Capa::Unasked;
    bool m_offersPipelining = false;
    // The header questions out, oldest first, each with the bytes its reply was reckoned at; the
    // replies of those asked before the answers changed what is asked are read and dropped.
    struct TopOut {
        qint64 number;
        qint64 reckoned;
        bool stale;
    };
    QList<TopOut> m_topsOut;
    bool m_pipelined = false;
    qint64 m_askedAlone = 0; // refused in a pipeline, or answered there with a doubtful header, asked again alone
    quint64 m_pipelinedDigest = 0; // what the pipeline gave for it (0: refused)
    quint64 m_lastPipelined = 0;   // the header the pipeline gave before, to see one given twice

    qint64 m_bytesOut = 0;
    qint64 m_headerBytesSeen = 0; // the headers given so far, to reckon the next ones by
    qint64 m_headersSeen = 0;
    // Replies in flight are bounded in bytes, as a header is reckoned (its listed size at most), and
    // in number.
    static constexpr qint64 kPipelineBytes = 256 * 1024;
    static constexpr qsizetype kPipelineDepth = 1024;
    // Fewer headers than this are asked one at a time: the round trip of CAPA costs about what a
    // pipeline would save.
    static constexpr qint64 kPipelineFrom = 8;
};
