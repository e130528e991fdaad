/*
 * Keeps one scheme, host and port for the whole process and builds page addresses from them; what
 * set changes holds for later calls until reset.
 */
#include "app/MakerServer.h"

namespace {

struct Server {
    QString scheme = QStringLiteral("https");
    QString host = QStringLiteral("www.tellisk.com");
    // -1 is QUrl's value for no port, so the address names none.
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

} // namespace MakerServer
