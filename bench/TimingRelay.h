#pragma once

// A loopback relay that passes bytes through as they come, like a line proxy in front of a mail
// server, and times its connections: how long the client took to send its next command after the
// server's last reply had reached it. Lives in its own thread, which the benchmark keeps off the core
// the client runs on, so that the times are the client's own.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <future>
#include <mutex>
#include <utility>

class TimingRelay : public QThread
{
public:
    struct Figures {
        int connections = 0;
        qint64 replyBytes = 0;
        int gaps = 0;       // replies the client answered with a command
        double allGapsMs = 0; // the time from each of those replies to the command, added up
        int gapsOver10ms = 0;
        double longestGapMs = 0;
        double gapsMs = 0; // the gaps over 10 ms, added up
    };

    explicit TimingRelay(quint16 upstream) : m_upstream(upstream) {}
    ~TimingRelay() override
    {
        quit();
        wait();
    }
    quint16 startListening()
    {
        start();
        return m_port.get_future().get();
    }
    // What the connections since the last call did.
    Figures take()
    {
        const std::lock_guard<std::mutex> held(m_lock);
        return std::exchange(m_figures, Figures{});
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *client = server.nextPendingConnection())
                relay(client);
        });
        m_port.set_value(server.serverPort());
        exec();
    }

private:
    void relay(QTcpSocket *client)
    {
        auto *up = new QTcpSocket(client);
        up->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        up->connectToHost(QHostAddress::LocalHost, m_upstream);
        // When the server's last bytes went to the client; invalid while the client has spoken since.
        auto *lastReply = new QElapsedTimer;
        QObject::connect(client, &QObject::destroyed, [lastReply] { delete lastReply; });
        {
            const std::lock_guard<std::mutex> held(m_lock);
            ++m_figures.connections;
        }
        QObject::connect(up, &QTcpSocket::readyRead, client, [this, up, client, lastReply] {
            const QByteArray bytes = up->readAll();
            client->write(bytes);
            client->flush();
            lastReply->start();
            const std::lock_guard<std::mutex> held(m_lock);
            m_figures.replyBytes += bytes.size();
        });
        QObject::connect(client, &QTcpSocket::readyRead, up, [this, up, client, lastReply] {
            if (lastReply->isValid()) {
                const double ms = lastReply->nsecsElapsed() / 1e6;
                lastReply->invalidate();
                const std::lock_guard<std::mutex> held(m_lock);
                ++m_figures.gaps;
                m_figures.allGapsMs += ms;
                if (ms > 10) {
                    ++m_figures.gapsOver10ms;
                    m_figures.gapsMs += ms;
                    m_figures.longestGapMs = std::max(m_figures.longestGapMs, ms);
                }
            }
            up->write(client->readAll());
            up->flush();
        });
        QObject::connect(up, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, up, [up] { up->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    quint16 m_upstream;
    std::promise<quint16> m_port;
    std::mutex m_lock;
    Figures m_figures;
};
