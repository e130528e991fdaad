#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The maker's web server: scheme, host and port, with a built-in default. Everything the program asks
// of the maker, and every page it opens there, is an address on this server; tests move it to a
// loopback address.
namespace MakerServer {

QString scheme();
QString host();
// -1: the scheme's default port.
int port();
void set(const QString &scheme, const QString &host, int port = -1);
// Back to the built-in default.
void reset();

// The address of a path on the server ("/site/support/dashboard.php").
QUrl page(const QString &path);
// The same with a query whose values are percent-encoded, in the order given ("sku=6&os=win").
QUrl page(const QString &path, const QList<QPair<QString, QString>> &query);

} // namespace MakerServer
