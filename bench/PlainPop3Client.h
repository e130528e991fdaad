#pragma once

// The simplest POP3 client, one command at a time over a blocking socket: what a session is compared with.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

#include <cstdio>

// One command at a time over a blocking socket, as simple as a client can be.
class PlainClient
{
public:
    explicit PlainClient(quint16 port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }
    bool ok() const { return m_ok; }
    QByteArray line()
    {
        return until("\r\n");
    }
    QByteArray until(const QByteArray &end)
    {
        qsizetype at;
        while ((at = m_buffer.indexOf(end)) < 0) {
            if (!m_socket.waitForReadyRead(10000)) {
                m_ok = false;
                return QByteArray();
            }
            m_buffer += m_socket.readAll();
        }
        const QByteArray out = m_buffer.left(at + end.size());
        m_buffer.remove(0, at + end.size());
        return out;
    }
    QByteArray command(const QByteArray &c)
    {
        m_socket.write(c + "\r\n");
        m_socket.flush();
        return line();
    }
    QByteArray message(qint64 n)
    {
        m_socket.write("RETR " + QByteArray::number(n) + "\r\n");
        m_socket.flush();
        const QByteArray status = line();
        if (!status.startsWith("+OK")) {
            m_ok = false;
            return status;
        }
        // An empty message's terminator begins with the status line's CR LF.
        m_buffer.prepend("\r\n");
        const QByteArray body = until("\r\n.\r\n");
        return status + body.mid(2);
    }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_ok = true;
};

inline double plainPop3(const QString &user, quint16 port, bool deletion, int expected)
{
    QElapsedTimer t;
    t.start();
    PlainClient c(port);
    c.line(); // greeting
    c.command("USER " + user.toLatin1());
    c.command("PASS pw-" + user.toLatin1());
    const qint64 total = c.command("STAT").split(' ').value(1).toLongLong();
    int got = 0;
    for (qint64 n = 1; n <= total && c.ok(); ++n) {
        c.message(n);
        ++got;
        if (deletion)
            c.command("DELE " + QByteArray::number(n));
    }
    c.command("QUIT");
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!c.ok() || got != expected) {
        std::fprintf(stderr, "plain client: %d of %d messages\n", got, expected);
        return 0;
    }
    return got / seconds;
}

// The round trip a connection through the proxy adds to a direct one, in milliseconds.
inline double addedRoundTrip(quint16 direct, quint16 proxied)
{
    const auto average = [](quint16 port) {
        PlainClient c(port);
        c.line();
        QElapsedTimer t;
        constexpr int kTrips = 50;
        t.start();
        for (int i = 0; i < kTrips; ++i)
            c.command("A" + QByteArray::number(i) + " NOOP");
        return t.nsecsElapsed() / 1e6 / kTrips;
    };
    return average(proxied) - average(direct);
}
