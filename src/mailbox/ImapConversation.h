#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class MAIL_Socket;

// The IMAP side of a session: LOGIN, SELECT, one FETCH per message, STORE +FLAGS (\Deleted) for a
// bounce when deletion is on, EXPUNGE (whose replies count the deletions), CLOSE and LOGOUT. The UIDs
// of the messages to read are fetched first (from the first one above the last UID an earlier session
// handled, under the same UIDVALIDITY; from message 1 where what was handled is read again), so that
// the walk starts there and a deletion left to a later session names its message; deletions left by an earlier session are looked up by UID FETCH and done
// by UID STORE, under the same UIDVALIDITY only. Where no UID can be trusted (no UIDVALIDITY, UIDs
// refused, a new UIDVALIDITY), the sizes and headers of all messages are asked in one FETCH of a range,
// and each message is known by its header (see SessionStart). Another client's expunge, told in between, moves the
// session's numbers. Replies are read whole, literals by their byte count, so nothing inside a message can end it.
// It keeps its state in the session it speaks for.
class ImapConversation
{
public:
    explicit ImapConversation(MAIL_Socket &session) : Session(session) {}

    // Takes the complete replies in the session's read buffer, at most a pass's worth; true when it
    // stopped with replies left.
    bool IMAP_ReadParse();
    // Deletions left that this connection's EXPUNGE leaves to the next, having committed those it proved.
    bool IMAP_LeftAfterClose() const { return m_leftAfterClose; }
    // The largest literal the FETCH of a message may bring.
    qint64 IMAP_MessageBound() const;
    qint64 IMAP_HeaderBound() const;

private:
    qsizetype IMAP_ResponseEnd();
    bool IMAP_WithinBudget(qsizetype replyBytes);
    void IMAP_DropHandled();
    bool IMAP_FetchReply();
    void IMAP_HandleLine(const QByteArray &response);
    void IMAP_EndRefused(bool bad, const QString &refusalText);
    void IMAP_SendCommand_LOGIN();
    void IMAP_SendCommand_EXPUNGE(const QString &statusText);
    void IMAP_SendCommand_CLOSE(const QString &statusText);
    void IMAP_SendCommand_STORE();
    void IMAP_EndCancelled();
    void IMAP_NameFlagged();
    void IMAP_TakeReplyOfPending(const QByteArray &word1, const QByteArray &word2, const QByteArray &word3,
                                 const QByteArray &line, bool tagged, bool refused);
    void IMAP_SendTagged(const QString &command, const QString &logText = QString());
    void IMAP_FetchStep();
    bool IMAP_CheckPending(bool ok, quint64 text);
    void IMAP_NextMessage();
    void IMAP_Continue();
    bool IMAP_AskHeaders();
    bool IMAP_CommitsProved();
    QString IMAP_CreateTag();

    MAIL_Socket &Session;
    QString IMAP_CurrentTag;
    qint64 IMAP_TagNumber = 0;
    qint64 m_flagged = 0; // messages flagged \Deleted in this session
    bool m_leftAfterClose = false;
    bool m_provedLeft = false; // a deletion left, read again whole, matched and flagged by this connection
    qint64 m_expunged = 0; // of them, those the server's EXPUNGE replies removed
    bool m_identitiesAsked = false;
    bool m_startListing = false; // the UIDs asked for are those after the last message handled
    // The command out for the first of the earlier session's deletions: UID FETCH, then UID STORE.
    // Known by its header alone, it is first read again whole (Check) to match its text.
    enum class PendingStep { None, LookUp, Check, Flag };
    PendingStep m_pendingStep = PendingStep::None;
    qint64 m_pendingFoundAt = 0; // the number the server gave that message in its look-up; 0: none
    qint64 m_pendingGone = 0;    // deletions left whose message the look-ups found gone, not yet logged
    QString m_closeStatus;
    QByteArray m_uidValidity; // as SELECT's replies give it
};
