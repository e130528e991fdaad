#include "cServerCommandTimeout.h"

#include "MAIL_Socket.h"

cServerCommandTimeout::cServerCommandTimeout(MAIL_Socket *socket)
    : QObject(socket), CallingSocket(socket)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &cServerCommandTimeout::Event_Action);
}

void cServerCommandTimeout::Start(const QString &command, int milliseconds)
{
    LastCommand = command;
    m_timer.start(milliseconds);
}

void cServerCommandTimeout::Restart()
{
    if (m_timer.isActive())
        m_timer.start();
}

void cServerCommandTimeout::Stop()
{
    m_timer.stop();
}

void cServerCommandTimeout::Event_Action()
{
    if (CallingSocket)
        CallingSocket->commandTimedOut(LastCommand);
}
