// The installer download's reply handling, against an in-process HTTPS server on loopback that answers
// each request with the next raw reply of the input (replies are separated by the byte 0xFF; "{base}"
// stands for the server's address) and then hangs up. Whatever the replies, the download ends exactly
// once, and unless it completed, the file it would replace is as it was and no partial file is left.
// A redirection to any other host goes to a proxy on loopback that hangs up at once.
#include "FuzzSupport.h"

#include "../tests/support/HttpsTestServer.h"
#include "web/InstallerDownload.h"
#include "web/WebClient.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QTcpServer>

QUORVANE_FUZZ_INIT

// OpenSSL keeps per-thread state of the toolkit's network thread where the leak check cannot see it
// held (the sanitized suite passes over the same allocations, see scripts/lsan.supp).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libcrypto.so\n";
}

namespace {

class LoopbackOnly : public QNetworkProxyFactory {
public:
    explicit LoopbackOnly(quint16 deadEnd) : m_deadEnd(deadEnd) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (query.peerHostName() == QLatin1String("127.0.0.1"))
            return {QNetworkProxy::NoProxy};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_deadEnd)};
    }

private:
    quint16 m_deadEnd;
};

struct Server {
    QSslServer tls;
    QTcpServer deadEnd;
    QList<QByteArray> replies;
    qsizetype next = 0;

    bool start()
    {
        static QTemporaryDir keys;
        QSslCertificate cert;
        QSslKey key;
        if (!keys.isValid() || !HttpsTestServer::makeCertificate(keys.path(), cert, key))
            return false;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(cert);
        config.setPrivateKey(key);
        tls.setSslConfiguration(config);
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(cert);
        QSslConfiguration::setDefaultConfiguration(client);
        QObject::connect(&tls, &QSslServer::pendingConnectionAvailable, &tls, [this] {
            while (auto *socket = qobject_cast<QSslSocket *>(tls.nextPendingConnection()))
                serve(socket);
        });
        QObject::connect(&deadEnd, &QTcpServer::newConnection, &deadEnd, [this] {
            while (QTcpSocket *socket = deadEnd.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->disconnectFromHost();
            }
        });
        if (!tls.listen(QHostAddress::LocalHost, 0) || !deadEnd.listen(QHostAddress::LocalHost, 0))
            return false;
        WebClient::manager()->setProxyFactory(new LoopbackOnly(deadEnd.serverPort()));
        return true;
    }

    QByteArray base() const { return "https://127.0.0.1:" + QByteArray::number(tls.serverPort()); }

    void serve(QSslSocket *socket)
    {
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            request->clear();
            if (next < replies.size())
                socket->write(QByteArray(replies.at(next++)).replace("{base}", base()));
            socket->disconnectFromHost();
        });
    }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Server server;
    static const bool started = server.start();
    if (!started)
        abort(); // no certificate or no loopback: nothing would be tested
    server.replies = FuzzSupport::bytes(data, size).split('\xff');
    server.next = 0;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("installer.dmg"));
    const QByteArray old("the installer downloaded before");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(old) != old.size())
            return 0;
    }
    int finished = 0;
    InstallerDownload::Outcome outcome{};
    QEventLoop loop;
    {
        InstallerDownload download(path);
        QObject::connect(&download, &InstallerDownload::finished, &loop, [&](InstallerDownload::Outcome o) {
            ++finished;
            outcome = o;
            loop.quit();
        });
        download.start(QUrl(QString::fromLatin1(server.base() + "/files/installer.dmg")));
        QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a download that never ends is a hang
        loop.exec();
        FUZZ_REQUIRE(finished == 1);
        QCoreApplication::processEvents(); // a second finished() would come now
        FUZZ_REQUIRE(finished == 1);
    }
    FUZZ_REQUIRE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("installer.dmg")});
    if (outcome != InstallerDownload::Outcome::Completed)
        FUZZ_REQUIRE(readFile(path) == old);
    return 0;
}
