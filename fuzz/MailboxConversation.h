#pragma once
// A mailbox session against an in-process server on loopback that greets properly and then answers
// each command with the next reply of the input (replies are separated by the byte 0xFF). After the
// last reply the server hangs up. The first input byte picks the session's settings. The commands the
// client sent, without their line ends, are kept in commands when one is given.

#include "FuzzSupport.h"

#include "mailbox/MAIL_Socket.h"
#include "mailbox/cInterfaceHandler.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace MailboxFuzz {

class Handler : public cInterfaceHandler {
public:
    QEventLoop *loop = nullptr;
    bool ended = false;

protected:
    void Finish() override { end(); }
    void Reconnect(const MailboxPointerState &) override { end(); }
    // Every other message is a bounce, so that deletion commands are sent too.
    bool NewMessage(const QByteArray &message) override { return message.size() % 2 == 0; }

private:
    void end()
    {
        ended = true;
        if (loop)
            loop->quit();
    }
};

inline void converse(const QString &protocol, const QByteArray &greeting, const uint8_t *data, size_t size,
                     QList<QByteArray> *commands = nullptr)
{
    if (size == 0)
        return;
    const uint8_t pick = data[0];
    const QList<QByteArray> replies = FuzzSupport::bytes(data + 1, size - 1).split('\xff');

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return;
    qsizetype next = 0;
    QByteArray received;
    // A client that sends nothing more after a reply is waiting for data that will never come: the
    // server hangs up rather than let every such input cost the client's time-out.
    QTimer hangUp;
    hangUp.setSingleShot(true);
    hangUp.setInterval(30);
    QPointer<QTcpSocket> client;
    QObject::connect(&hangUp, &QTimer::timeout, &server, [&] {
        if (client)
            client->disconnectFromHost();
    });
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *c = server.nextPendingConnection()) {
            client = c;
            c->write(greeting);
            hangUp.start();
            QObject::connect(c, &QTcpSocket::readyRead, c, [&, c] {
                received += c->readAll();
                qsizetype eol;
                while ((eol = received.indexOf("\r\n")) >= 0) {
                    if (commands)
                        *commands << received.left(eol);
                    received.remove(0, eol + 2);
                    if (next < replies.size())
                        c->write(replies.at(next++));
                    if (next >= replies.size()) {
                        c->disconnectFromHost();
                        return;
                    }
                    hangUp.start();
                }
            });
        }
    });

    cServerSettings settings;
    settings.Server_Protocol = protocol == QLatin1String("POP3") && (pick & 1) ? QStringLiteral("APOP") : protocol;
    settings.User_ID = QStringLiteral("bob");
    settings.User_Password = QStringLiteral("secret");
    settings.IMAP_Mailbox = QStringLiteral("INBOX");
    settings.DeleteBounces = pick & 2;
    settings.SkipMessages = pick & 4;
    settings.MaximumSize = (pick & 8) ? 100 : 100000;
    settings.MessagesPerSession = (pick >> 4) % 4;
    MailboxPointerState start;
    start.pointer = 1 + (pick >> 6);
    if ((pick >> 6) % 2 == 1) { // the messages below the start named, as an earlier session hands them on
        for (qint64 n = 1; n < start.pointer; ++n)
            start.handled << QByteArray::number(n);
        start.handledCount = start.pointer - 1;
        start.handledScope = "1";
        start.handledSizes = QList<qint64>(start.handled.size(), 100);
        start.handledDigests = QList<quint64>(start.handled.size(), 1); // headers to prove them by (TOP)
    }

    Handler handler;
    QEventLoop loop;
    handler.loop = &loop;
    auto *session = new MAIL_Socket(&handler, settings, 0, start);
    session->setTimeouts(300, 300);
    session->connectToServer(QStringLiteral("127.0.0.1"), server.serverPort());
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a session that never ends is a hang
    if (!handler.ended)
        loop.exec();
    FUZZ_REQUIRE(handler.ended);
    session->close();
    delete session;
}

} // namespace MailboxFuzz
