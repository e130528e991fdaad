#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "mailbox/cInterfaceHandler.h"

class QWidget;

// The window's receiver of mailbox events: an event channel placed among the window's controls. Each
// event calls the window handler bound to it with the event's arguments (a pointer state as its four
// numbers); an event without a handler does nothing, and NewMessage then answers false.
class WindowEventChannel : public QObject, public cInterfaceHandler {
    Q_OBJECT

public:
    using Handler = std::function<QVariant(const QVariantList &)>;

    explicit WindowEventChannel(QObject *parent = nullptr);

    qint64 Index = 0;
    void _SetWindow(QWidget *window);
    // The owning window; none once it is gone.
    QWidget *Window() const;
    qint64 _Index() const { return Index; }
    void _SetIndex(qint64 index) { Index = index; }

    // Binds an event ("Finish", "UpdateStatusMsg", ... "PointerUpdate") to a handler.
    void bind(const QString &event, Handler handler);
    static const QStringList &eventNames();

protected:
    void Finish() override;
    void UpdateStatusMsg(const QString &text, qint64 level) override;
    void LogConnection(const QString &text, qint64 num) override;
    void SetProgressBar(qint64 value, qint64 maximum) override;
    bool NewMessage(const QByteArray &message) override;
    void Reconnect(const MailboxPointerState &state) override;
    void PointerUpdate(const MailboxPointerState &state) override;

private:
    QVariant raise(const QString &event, const QVariantList &args);
    QHash<QString, Handler> m_handlers;
    QPointer<QWidget> m_window;
};
