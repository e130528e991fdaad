#pragma once

// An in-process HTTPS server for the web tests: it answers each request from a handler the test
// gives, records every request, and makes its own certificate. The client side trusts it through
// trustServer(), which adds the certificate to the default TLS configuration; verification stays on.

#include <functional>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

struct HttpTestRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct HttpTestReply {
    HttpTestReply(int status_ = 200, QByteArray body_ = {}, QList<QPair<QByteArray, QByteArray>> headers_ = {})
        : status(status_), body(std::move(body_)), headers(std::move(headers_))
    {
    }
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool announceLength = true;
    // Bytes of the body actually sent before the connection is closed; -1 sends all of it.
    qsizetype cutAfter = -1;
    // Parts the body is sent in (each part its own write, a short pause between); empty sends it whole.
    QList<qsizetype> parts;
    int partPauseMs = 30;
    // The parts from this one on are held until releaseHeld() (the test has seen what must come
    // before them); -1 holds none.
    qsizetype holdFromPart = -1;
    // No answer at all: the connection stays open and silent.
    bool silent = false;
    // After the body, the body again and again until the client hangs up (no length is announced).
    bool endless = false;
};

class HttpsTestServer : public QObject {
public:
    using Handler = std::function<HttpTestReply(const HttpTestRequest &)>;

    // A certificate made fresh for 127.0.0.1 and localhost; returns false when openssl failed.
    static bool makeCertificate(const QString &folder, QSslCertificate &cert, QSslKey &key)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                       "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", folder + "/key.pem",
                       "-out", folder + "/cert.pem"});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        const auto certs = QSslCertificate::fromPath(folder + "/cert.pem");
        QFile keyFile(folder + "/key.pem");
        if (certs.size() != 1 || !keyFile.open(QIODevice::ReadOnly))
            return false;
        cert = certs.first();
        key = QSslKey(&keyFile, QSsl::Rsa);
        return !key.isNull();
    }

    // Listens on a free loopback port. With trusted false the certificate is a second one that the
    // client does not know.
    bool start()
    {
        if (!m_dir.isValid() || !makeCertificate(m_dir.path(), m_cert, m_key))
            return false;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(m_cert);
        tls.setPrivateKey(m_key);
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (m_server.hasPendingConnections()) {
                auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
                if (socket)
                    serve(socket);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }

    // Adds this server's certificate to the client's default TLS configuration.
    void trustServer() const
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.addCaCertificate(m_cert);
        QSslConfiguration::setDefaultConfiguration(c);
    }

    quint16 port() const { return m_server.serverPort(); }
    QSslCertificate certificate() const { return m_cert; }
    QByteArray base() const { return "https://127.0.0.1:" + QByteArray::number(port()); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Sends the parts held by holdFromPart, and ends their replies.
    void releaseHeld()
    {
        const QList<Held> held = std::exchange(m_held, {});
        for (const Held &h : held)
            sendParts(h.socket, h.pieces, h.pauseMs);
    }
    QList<HttpTestRequest> requests;

private:
    void serve(QSslSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            HttpTestRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            requests << request;
            const HttpTestReply reply = m_handler ? m_handler(request) : HttpTestReply{404, "no handler"};
            answer(socket, reply);
        });
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 503: return "Service Unavailable";
        default: return "Status";
        }
    }

    void answer(QSslSocket *socket, const HttpTestReply &reply)
    {
        if (reply.silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (reply.announceLength && !reply.endless)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        QByteArray body = reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body;
        if (reply.endless) {
            // Written in large pieces, so that a short body does not cost a TLS record per copy, and
            // kept a little ahead of the client, so the server's own memory stays small.
            QByteArray chunk = body.isEmpty() ? QByteArray("x") : body;
            chunk = chunk.repeated((kEndlessChunk + chunk.size() - 1) / chunk.size());
            socket->write(chunk);
            QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, [socket, chunk] {
                if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size())
                    socket->write(chunk);
            });
            return;
        }
        if (reply.parts.isEmpty()) {
            socket->write(body);
            socket->disconnectFromHost();
            return;
        }
        QList<QByteArray> pieces;
        qsizetype from = 0;
        for (const qsizetype part : reply.parts) {
            pieces << body.mid(from, part);
            from += part;
        }
        QPointer<QSslSocket> guarded(socket);
        if (reply.holdFromPart >= 0 && reply.holdFromPart < pieces.size()) {
            m_held << Held{guarded, pieces.mid(reply.holdFromPart), reply.partPauseMs};
            pieces = pieces.first(reply.holdFromPart);
            sendParts(guarded, pieces, reply.partPauseMs, false);
            return;
        }
        sendParts(guarded, pieces, reply.partPauseMs);
    }

    // Writes each piece a pause after the one before; then ends the reply where end is true.
    void sendParts(const QPointer<QSslSocket> &guarded, const QList<QByteArray> &pieces, int pauseMs, bool end = true)
    {
        int delay = 0;
        for (const QByteArray &piece : pieces) {
            QTimer::singleShot(delay, this, [guarded, piece] {
                if (guarded)
                    guarded->write(piece);
            });
            delay += pauseMs;
        }
        if (!end)
            return;
        QTimer::singleShot(delay, this, [guarded] {
            if (guarded)
                guarded->disconnectFromHost();
        });
    }

    struct Held {
        QPointer<QSslSocket> socket;
        QList<QByteArray> pieces;
        int pauseMs;
    };

    static constexpr qsizetype kEndlessChunk = 64 * 1024;

    QTemporaryDir m_dir;
    QSslCertificate m_cert;
    QSslKey m_key;
    QSslServer m_server;
    Handler m_handler;
    QList<Held> m_held;
};
