#pragma once

#include "mailbox/MailboxPointerState.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The one-way channel from a mailbox session to its window. The session calls the Send_ methods; each
// calls the window's handler of the same event synchronously. A window subclasses this and overrides
// the events it handles; an event without a handler does nothing (NewMessage then answers false).
class cInterfaceHandler
{
public:
    cInterfaceHandler();
    // A copy is a handler of its own, with its own tracker.
    cInterfaceHandler(const cInterfaceHandler &);
    cInterfaceHandler &operator=(const cInterfaceHandler &) { return *this; }
    virtual ~cInterfaceHandler();

    // A reference that expires when this handler is destroyed, so that a session can outlive its
    // window without calling into it.
    std::weak_ptr<cInterfaceHandler *const> tracker() const { return m_self; }

    void Send_Finish() { Finish(); }
    void Send_UpdateStatusMsg(const QString &text, qint64 level) { UpdateStatusMsg(text, level); }
    void Send_LogConnection(const QString &text, qint64 num) { LogConnection(text, num); }
    void Send_SetProgressBar(qint64 value, qint64 maximum) { SetProgressBar(value, maximum); }
    bool Send_NewMessage(const QByteArray &message) { return NewMessage(message); }
    void Send_Reconnect(const MailboxPointerState &state) { Reconnect(state); }
    void Send_PointerUpdate(const MailboxPointerState &state) { PointerUpdate(state); }

protected:
    virtual void Finish() {}
    virtual void UpdateStatusMsg(const QString &text, qint64 level) {}
    virtual void LogConnection(const QString &text, qint64 num) {}
    virtual void SetProgressBar(qint64 value, qint64 maximum) {}
    // The raw message as received; true when the window took it as a bounce.
    virtual bool NewMessage(const QByteArray &message) { return false; }
    virtual void Reconnect(const MailboxPointerState &state) {}
    virtual void PointerUpdate(const MailboxPointerState &state) {}

private:
    // Owned here only: sessions hold weak references, which expire with the handler.
    std::shared_ptr<cInterfaceHandler *const> m_self;
};
