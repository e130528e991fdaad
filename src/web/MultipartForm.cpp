/*
 * Turns named texts into a multipart body and posts it through WebClient. PostMultipartForm()
 * draws a boundary that suits the parts, then uses it for both the header and the body, which must
 * agree for the server to find the parts.
 */
#include "web/MultipartForm.h"

#include <QRandomGenerator>

#include "web/WebClient.h"

namespace MultipartForm {

QString GetBoundary()
{
    static const QLatin1String alphabet("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString boundary = QStringLiteral("----FormBoundary");
    // The prefix has 16 characters, so 22 are added to reach 38.
    while (boundary.size() < 38)
        boundary += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    return boundary;
}

QString boundaryFor(const Parts &parts, const std::function<QString()> &draw)
{
    // There is no limit on the tries, so draw must vary its result: one that repeats a clashing
    // boundary never lets this end.
    for (;;) {
        const QString boundary = draw();
        bool clash = false;
        for (const auto &part : parts)
            clash = clash || part.first.contains(boundary) || part.second.contains(boundary);
        if (!clash)
            return boundary;
    }
}

QByteArray MultipartFormBody(const QString &boundary, const Parts &parts)
{
    const QByteArray b = boundary.toUtf8();
    QByteArray body;
    for (const auto &[name, value] : parts) {
        body += "--" + b + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n";
        body += "\r\n";
        body += value.toUtf8() + "\r\n";
    }
    // The last value's line break comes before this delimiter, and no parts at all leave just "--"
    // + b + "--".
    body += "--" + b + "--";
    return body;
}

QByteArray contentType(const QString &boundary)
{
    return "multipart/form-data; boundary=" + boundary.toUtf8();
}

QNetworkReply *PostMultipartForm(const QUrl &url, const Parts &parts)
{
    const QString boundary = boundaryFor(parts);
    return WebClient::post(url, contentType(boundary), MultipartFormBody(boundary, parts), kPostTimeoutMs);
}

} // namespace MultipartForm
