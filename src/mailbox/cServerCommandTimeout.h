#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class MAIL_Socket;

// The silence allowed to a server: armed by every command a session sends (and by the connection
// itself), counted afresh whenever data arrives, stopped when the session ends.
class cServerCommandTimeout : public QObject
{
    Q_OBJECT

public:
    explicit cServerCommandTimeout(MAIL_Socket *socket);

    // Arms the time-out for the reply to command (its log form, so a password never shows).
    void Start(const QString &command, int milliseconds);
    // Data arrived: the silence is counted again from now.
    void Restart();
    void Stop();
    bool isActive() const { return m_timer.isActive() || m_confirm.isActive(); }

    QString LastCommand;

private:
    void Event_Action();
    void confirm();

    QPointer<MAIL_Socket> CallingSocket;
    QTimer m_timer;
    // Fallen due, and waiting one pass of the event loop for data that arrived meanwhile (a timer,
    // not a queued call: those run before the socket is looked at).
    QTimer m_confirm;
};
