/*
 * Runs the bounce engine against small HTTP and HTTPS servers on loopback and checks which list
 * server notifications it sends. An address reaches the engine either inside a whole message,
 * whose tracking header supplies the token, or directly through Bounce_Add with the token as an
 * argument. The engine's notifier then issues a GET, which the recording server stores and
 * answers, while a signal spy catches the end of the request. Requests run asynchronously, so the
 * tests wait on the event loop for them, whereas the window's log lines can be checked at once.
 * The clock is pinned so that the error log of a known day can be read back.
 */
#include "EngineTestWindow.h"

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/LogWriter.h"
#include "bouncelist/BounceListModel.h"
#include "engine/BounceEngine.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers every request on loopback with 204 and records its request line and User-Agent.
class RecordingServer : public QObject {
public:
    QStringList requests;
    QStringList agents;

    // Takes ownership of the listener, so callers pass one made with new. Passing it in lets the
    // same recorder serve plain TCP and TLS.
    explicit RecordingServer(QTcpServer *server) : m_server(server)
    {
        m_server->setParent(this);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Drains the queue, since more than one connection may be waiting by the time the slot
            // runs.
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }
    // Port 0 lets the system choose a free port, so port() is meaningful only after this has
    // succeeded.
    bool listen() { return m_server->listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server->serverPort(); }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // A request may arrive in several pieces, so bytes are collected per socket until the
            // blank line that ends the headers is there.
            m_buffers[socket] += socket->readAll();
            const QByteArray &data = m_buffers[socket];
            if (!data.contains("\r\n\r\n"))
                return;
            // Splitting at LF leaves a CR at the end of the lines, which trimmed() removes before
            // a value is stored.
            const QList<QByteArray> lines = data.left(data.indexOf("\r\n\r\n")).split('\n');
            requests << QString::fromLatin1(lines.first().trimmed());
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("user-agent:"))
                    agents << QString::fromLatin1(line.mid(11).trimmed());
            socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the pending answer has been written, so the client still receives
            // the 204.
            socket->disconnectFromHost();
        });
    }

    QTcpServer *m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0, 0));

// Returns an empty array when the day's log does not exist yet, so counting in it or comparing it
// also works before the first error.
QByteArray errorLog()
{
    // The writer of the logs appends on a thread of its own.
    LogWriter::waitWritten();
    QFile f(QDir(AppFolders::errorLogs()).filePath(AppFolders::dayStamp(kNow.date()) + QStringLiteral(".log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstListServerNotifier : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QSslConfiguration m_serverTls;
    // Presented by the TLS listener, and added to the client's authorities in the one test that
    // expects the connection to succeed.
    QSslCertificate m_cert;

    // A listener that speaks TLS with this run's self-signed certificate.
    QSslServer *tlsListener() const
    {
        // Has no parent here; the RecordingServer it is handed to becomes its owner.
        auto *tls = new QSslServer;
        tls->setSslConfiguration(m_serverTls);
        return tls;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(AppFolders::ensure());
        Clock::setFixed(kNow);
        QVERIFY(m_dir.isValid());
        // A self-signed certificate for 127.0.0.1, made fresh for this run.
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                       "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", m_dir.filePath("key.pem"),
                       "-out", m_dir.filePath("cert.pem")});
        // Also fails when openssl could not be started at all, so the program has to be on the
        // search path.
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        const auto certs = QSslCertificate::fromPath(m_dir.filePath("cert.pem"));
        QCOMPARE(certs.size(), 1);
        m_cert = certs.first();
        QFile keyFile(m_dir.filePath("key.pem"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QSslKey key(&keyFile, QSsl::Rsa);
        QVERIFY(!key.isNull());
        m_serverTls = QSslConfiguration::defaultConfiguration();
        m_serverTls.setLocalCertificate(m_cert);
        m_serverTls.setPrivateKey(key);
    }

    void tokens_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("target"); // empty: no notification
        // The target decodes to c3a9-77+x/1=, where +, / and = have become %2B, %2F and %3D.
        QTest::newRow("token in the returned headers, percent-encoded")
            << loadFixture(QStringLiteral("postfix-dsn.eml")) << "/notify?tk=c3a9-77%2Bx%2F1%3D";
        QTest::newRow("token in the header wins over the body")
            << QByteArray("Subject: x\r\nX-Bounce-Tracking-Info: <head tok> more\r\n\r\nUser unknown a@b.org\r\n"
                          "X-Bounce-Tracking-Info: <body>\r\n")
            << "/notify?tk=head%20tok";
        // The value continues on the indented line. The text before the first < is ignored and the
        // token ends at the next <, so <t1<t2> gives t1.
        QTest::newRow("folded value, cut at the next <")
            << QByteArray("Subject: x\r\nX-Bounce-Tracking-Info: id\r\n   <t1<t2>\r\n\r\nUser unknown a@b.org\r\n")
            << "/notify?tk=t1";
        // With &, = and # encoded, the whole token stays the value of the single tk parameter.
        QTest::newRow("query characters cannot leak")
            << QByteArray("Subject: x\r\nX-Bounce-Tracking-Info: <a&tk=b#c>\r\n\r\nUser unknown a@b.org\r\n")
            << "/notify?tk=a%26tk%3Db%23c";
        QTest::newRow("no angle brackets") << QByteArray("Subject: x\r\nX-Bounce-Tracking-Info: plain\r\n\r\nUser unknown a@b.org\r\n")
                                           << "";
        // The name occurs within the Subject line of the headers, and that alone keeps the
        // well-formed field in the body from being used.
        QTest::newRow("field name only inside another header: body not searched")
            << QByteArray("Subject: x X-Bounce-Tracking-Info: <no>\r\n\r\nUser unknown a@b.org\r\nX-Bounce-Tracking-Info: <body>\r\n")
            << "";
    }
    void tokens()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, target);
        RecordingServer server(new QTcpServer);
        QVERIFY(server.listen());
        EngineTestWindow window;
        window.skip = true;
        window.server = QStringLiteral("http://127.0.0.1:%1/notify").arg(server.port());
        BounceListModel list;
        BounceEngine engine(window, list);
        QSignalSpy finished(&engine.notifier(), &ListServerNotifier::finished);
        // Every row must be judged a bounce, including those without a usable token, so a missing
        // token affects only the notification.
        QVERIFY(engine.POP3_GetMessage(message));
        // The send line is already in the log when the call returns, so rows that expect no
        // notification need not wait for the network.
        const bool sent = window.logLines.filter(QStringLiteral(" ~ Send <")).size() == 1;
        QCOMPARE(sent, !target.isEmpty());
        if (target.isEmpty())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(server.requests, QStringList{QStringLiteral("GET %1 HTTP/1.1").arg(target)}, 30000);
        // The recorder stores the request line and the agent in the same slot call, so the agent
        // is present once the request has been seen.
        QCOMPARE(server.agents, QStringList{QString::fromLatin1(ListServerNotifier::userAgent())});
        // Needs a wait of its own, because the server records the request before the client has
        // received the answer.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(finished.first().first().value<QNetworkReply::NetworkError>(), QNetworkReply::NoError);
    }

    void oneRequestPerListedAddress()
    {
        RecordingServer server(new QTcpServer);
        QVERIFY(server.listen());
        EngineTestWindow window;
        window.server = QStringLiteral("127.0.0.1:%1/n?list=4").arg(server.port()); // no scheme: plain
        BounceListModel list;
        BounceEngine engine(window, list);
        engine.Bounce_Add(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), kNow, QStringLiteral("T"));
        engine.Bounce_Add(QStringLiteral("c@d.org"), QStringLiteral("Hard\tx"), kNow, QStringLiteral("T"));
        // This address produces neither a log line nor a request, so three calls lead to two
        // notifications.
        engine.Bounce_Add(QStringLiteral("postmaster@d.org"), QStringLiteral("Hard\tx"), kNow, QStringLiteral("T"));
        QCOMPARE(window.logLines, (QStringList{" ~ Send <a@b.org> to Harvo", " ~ Send <c@d.org> to Harvo"}));
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 30000);
        // Both requests carry the same token and no address, so it does not matter which arrives
        // first. The token is appended as "?tk=T" even though the configured address already has a
        // query.
        QCOMPARE(server.requests.first(), QStringLiteral("GET /n?list=4?tk=T HTTP/1.1"));
    }

    void untrustedCertificateRefused()
    {
        RecordingServer server(tlsListener());
        QVERIFY(server.listen());
        EngineTestWindow window;
        // The scheme in capitals must still select TLS.
        window.server = QStringLiteral("HTTPS://127.0.0.1:%1/n").arg(server.port());
        BounceListModel list;
        BounceEngine engine(window, list);
        QSignalSpy finished(&engine.notifier(), &ListServerNotifier::finished);
        const QByteArray failure("[Dlg_Main] Bounce_Add (method) - List server notification failed");
        // The tests share one log for the pinned day, so only the increase counts, not the total.
        const qsizetype failuresBefore = errorLog().count(failure);
        engine.Bounce_Add(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), kNow, QStringLiteral("T"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(finished.first().first().value<QNetworkReply::NetworkError>(), QNetworkReply::SslHandshakeFailedError);
        QVERIFY(server.requests.isEmpty());
        // A failed notification does not undo the listing: the address remains in the list.
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(errorLog().count(failure), failuresBefore + 1);
    }

    void trustedCertificateAccepted()
    {
        RecordingServer server(tlsListener());
        QVERIFY(server.listen());
        EngineTestWindow window;
        window.server = QStringLiteral("https://127.0.0.1:%1/n").arg(server.port());
        BounceListModel list;
        BounceEngine engine(window, list);
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        // Extends a copy of the default configuration, and must reach the notifier before
        // Bounce_Add starts the request.
        client.addCaCertificates({m_cert});
        engine.notifier().setSslConfiguration(client);
        engine.Bounce_Add(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), kNow, QStringLiteral("T"));
        QTRY_COMPARE_WITH_TIMEOUT(server.requests, QStringList{QStringLiteral("GET /n?tk=T HTTP/1.1")}, 30000);
    }

    void releasedPlainRequestIsNoFailure()
    {
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        EngineTestWindow window;
        window.server = QStringLiteral("http://127.0.0.1:%1/n").arg(silent.serverPort());
        BounceListModel list;
        BounceEngine engine(window, list);
        QSignalSpy finished(&engine.notifier(), &ListServerNotifier::finished);
        const QByteArray before = errorLog();
        engine.Bounce_Add(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), kNow, QStringLiteral("T"));
        // The connection must have arrived before the release, so that a request really is under
        // way when it is let go.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 30000);
        engine.notifier().releasePlain();
        // The server never answers, so it is the release that has to bring about the finished
        // signal, and the log must stay exactly as it was.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(errorLog(), before);
    }
};

QTEST_GUILESS_MAIN(TstListServerNotifier)
#include "tst_listservernotifier.moc"
