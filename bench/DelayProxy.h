#pragma once

// A loopback proxy that holds every chunk for a fixed delay in each direction, like a link to a real
// server, for the benchmarks that compare a session with a plain client over the same link.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <deque>
#include <future>

#include <pthread.h>
#include <time.h>

// Holds every chunk for a fixed delay in each direction, in order. Lives in its own thread so that
// the client's work never delays the forwarding.
class DelayPipe : public QObject
{
public:
    DelayPipe(QTcpSocket *from, QTcpSocket *to, int delayMs) : QObject(from), m_from(from), m_to(to), m_delayMs(delayMs)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, &DelayPipe::release);
        connect(from, &QTcpSocket::readyRead, this, [this] { push(m_from->readAll(), false); });
        // The end of the connection is held back like the data before it.
        connect(from, &QTcpSocket::readChannelFinished, this, [this] {
            push(m_from->isOpen() ? m_from->readAll() : QByteArray(), true);
        });
    }

private:
    struct Chunk {
        qint64 due;
        QByteArray data;
        bool close;
    };
    void push(const QByteArray &data, bool close)
    {
        m_queue.push_back({m_clock.nsecsElapsed() + qint64(m_delayMs) * 1000000, data, close});
        if (!m_timer.isActive())
            arm();
    }
    void arm()
    {
        const qint64 wait = (m_queue.front().due - m_clock.nsecsElapsed()) / 1000000;
        m_timer.start(int(qMax<qint64>(0, wait)));
    }
    void release()
    {
        while (!m_queue.empty() && m_queue.front().due <= m_clock.nsecsElapsed() + 200000) {
            const Chunk chunk = m_queue.front();
            m_queue.pop_front();
            m_to->write(chunk.data);
            if (chunk.close) {
                m_to->disconnectFromHost(); // after what is written
                m_queue.clear();
                return;
            }
        }
        m_to->flush();
        if (!m_queue.empty())
            arm();
    }

    QTcpSocket *m_from;
    QTcpSocket *m_to;
    int m_delayMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::deque<Chunk> m_queue;
};

class DelayProxy : public QThread
{
public:
    DelayProxy(quint16 upstream, int delayMs) : m_upstream(upstream), m_delayMs(delayMs) {}
    ~DelayProxy() override
    {
        quit();
        wait();
    }
    quint16 startListening()
    {
        start();
        return m_port.get_future().get();
    }
    // The processor time the proxy's thread has used, in seconds, so that a figure of the whole
    // process can leave it out.
    double cpuSeconds() const
    {
        timespec t{};
        clock_gettime(m_cpuClock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *client = server.nextPendingConnection()) {
                auto *up = new QTcpSocket(client);
                up->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                up->connectToHost(QHostAddress::LocalHost, m_upstream);
                new DelayPipe(client, up, m_delayMs);
                new DelayPipe(up, client, m_delayMs);
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        pthread_getcpuclockid(pthread_self(), &m_cpuClock);
        m_port.set_value(server.serverPort());
        exec();
    }

private:
    quint16 m_upstream;
    int m_delayMs;
    std::promise<quint16> m_port;
    clockid_t m_cpuClock{}; // set before the port is given
};
