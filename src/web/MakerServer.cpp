/*
 * Keeps one server setting for the whole process and builds addresses from it. set() and reset()
 * replace it whole, which affects addresses built afterwards but not those already handed out.
 */
#include "web/MakerServer.h"

namespace {

struct Server {
    QString scheme = QStringLiteral("https");
    QString host = QStringLiteral("www.tellisk.com");
    int port = -1;
};

Server &server()
{
    static Server s;
    return s;
}

} // namespace

namespace MakerServer {

QString scheme()
{
    return server().scheme;
}

QString host()
{
    return server().host;
}

int port()
{
    return server().port;
}

void set(const QString &scheme, const QString &host, int port)
{
    server() = Server{scheme, host, port};
}

void reset()
{
    server() = Server{};
}

QUrl page(const QString &path)
{
    QUrl url;
    url.setScheme(server().scheme);
    url.setHost(server().host);
    url.setPort(server().port);
    url.setPath(path);
    return url;
}

QUrl page(const QString &path, const QList<QPair<QString, QString>> &query)
{
    QUrl url = page(path);
    QByteArray text;
    for (const auto &[key, value] : query) {
        if (!text.isEmpty())
            text += '&';
        // Encoding each side keeps separators apart from data: the value "a&b" becomes "a%26b".
        text += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    // The text is already encoded; decoded mode would encode its "%" again.
    url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

} // namespace MakerServer
