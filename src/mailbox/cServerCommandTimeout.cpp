#include "cServerCommandTimeout.h"

#include "MAIL_Socket.h"

cServerCommandTimeout::cServerCommandTimeout(MAIL_Socket *socket)
    : QObject(socket), CallingSocket(socket)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &cServerCommandTimeout::Event_Action);
    m_confirm.setSingleShot(true);
    m_confirm.setInterval(0);
    connect(&m_confirm, &QTimer::timeout, this, &cServerCommandTimeout::confirm);
}

void cServerCommandTimeout::Start(const QString &command, int milliseconds)
{
    LastCommand = command;
    m_confirm.stop();
    m_timer.start(milliseconds);
}

void cServerCommandTimeout::Restart()
{
    if (m_timer.isActive() || m_confirm.isActive()) {
        m_confirm.stop();
        m_timer.start();
    }
}

void cServerCommandTimeout::Stop()
{
    m_confirm.stop();
    m_timer.stop();
}

// After the program was held up, the time-out can fall due together with the data that arrived in
// time: that data is taken first (it is read before timers on the next pass), and then the silence
// is judged.
void cServerCommandTimeout::Event_Action()
{
    m_confirm.start();
}

void cServerCommandTimeout::confirm()
{
    if (CallingSocket)
        CallingSocket->commandTimedOut(LastCommand);
}
