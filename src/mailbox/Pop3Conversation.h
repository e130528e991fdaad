#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class MAIL_Socket;

// The POP3 and APOP side of a session: from the greeting through the walk of the mailbox (one message
// at a time: LIST when messages over a size are skipped, RETR, DELE for a bounce when deletion is on)
// to QUIT, which commits the deletions. It keeps
// its state in the session it speaks for; one reply line is taken per read.
class Pop3Conversation
{
public:
    explicit Pop3Conversation(MAIL_Socket &session) : Session(session) {}

    // Takes the reply at the front of the session's read buffer.
    void POP3_ReadParse();
    // The most the answer to the RETR in hand may bring after its status line.
    qint64 POP3_MessageBound() const;

private:
    void POP3_SendCommand_USER(const QByteArray &greeting);
    void POP3_SendCommand_STAT();
    void POP3_SendCommand_QUIT(const QString &statusText);
    void POP3_SendCommand_LIST();
    void POP3_SendCommand_RETR();
    void POP3_RequestMessage();
    void POP3_StatusGettingMessage();
    bool POP3_ReceiveMessage(qsizetype lineEnd);
    bool POP3_DeletePending();
    void POP3_Continue();

    MAIL_Socket &Session;
    qint64 m_pendingDele = 0; // the earlier session's deletion whose DELE is unanswered
    qint64 m_listedSize = -1; // LIST's size of the message asked for; -1 when it was not asked
};
