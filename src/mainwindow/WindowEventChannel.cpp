#include "mainwindow/WindowEventChannel.h"

#include <QWidget>

namespace {
// The four numbers, then the count of fruitless reconnections that keeps a failing server from being
// reconnected for ever, then the deletions still to be done and the identities of what was handled,
// with the digests of their headers, then the server found to break a pipeline and since when, then
// (Reconnect only) what the session's connections were given of the listing, and its broken pipelines,
// and the bytes STAT gave, and the messages it handed over.
QVariantList pointerArgs(const MailboxPointerState &s)
{
    return {s.pointer, s.skipped, s.downloaded, s.deleted, s.fruitlessReconnects, QVariant::fromValue(s.pendingDeletions),
            QVariant::fromValue(s.handled), s.handledCount, s.handledScope, QVariant::fromValue(s.handledSizes), s.handledInDoubt,
            QVariant::fromValue(s.handledDigests), s.noPipelineServer, s.noPipelineSince, QVariant::fromValue(s.provedSizes),
            QVariant::fromValue(s.provedHeaders), s.pipelineBreaks, s.provedOctets,
            QVariant::fromValue(s.readInSession)};
}
} // namespace

WindowEventChannel::WindowEventChannel(QObject *parent) : QObject(parent) {}

void WindowEventChannel::_SetWindow(QWidget *window)
{
    m_window = window;
}

QWidget *WindowEventChannel::Window() const
{
    return m_window.data();
}

const QStringList &WindowEventChannel::eventNames()
{
    static const QStringList names = {"Finish",     "UpdateStatusMsg", "LogConnection", "SetProgressBar",
                                      "NewMessage", "Reconnect",       "PointerUpdate"};
    return names;
}

void WindowEventChannel::bind(const QString &event, Handler handler)
{
    m_handlers.insert(event, std::move(handler));
}

QVariant WindowEventChannel::raise(const QString &event, const QVariantList &args)
{
    const Handler h = m_handlers.value(event);
    return h ? h(args) : QVariant();
}

void WindowEventChannel::Finish()
{
    raise(QStringLiteral("Finish"), {});
}

void WindowEventChannel::UpdateStatusMsg(const QString &text, qint64 level)
{
    raise(QStringLiteral("UpdateStatusMsg"), {text, level});
}

void WindowEventChannel::LogConnection(const QString &text, qint64 num)
{
    raise(QStringLiteral("LogConnection"), {text, num});
}

void WindowEventChannel::SetProgressBar(qint64 value, qint64 maximum)
{
    raise(QStringLiteral("SetProgressBar"), {value, maximum});
}

bool WindowEventChannel::NewMessage(const QByteArray &message)
{
    return raise(QStringLiteral("NewMessage"), {message}).toBool();
}

void WindowEventChannel::Reconnect(const MailboxPointerState &state)
{
    raise(QStringLiteral("Reconnect"), pointerArgs(state));
}

void WindowEventChannel::PointerUpdate(const MailboxPointerState &state)
{
    raise(QStringLiteral("PointerUpdate"), pointerArgs(state));
}
