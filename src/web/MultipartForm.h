#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The multipart/form-data body of the review and ticket posts: named text parts in order, each
// with only its Content-Disposition line, values as their UTF-8 bytes, no preamble and nothing
// after the close delimiter.
namespace MultipartForm {

using Parts = QList<QPair<QString, QString>>;

inline constexpr int kPostTimeoutMs = 10000;

// "----FormBoundary" and 22 random letters and digits.
QString GetBoundary();
// A boundary that no name or value contains, drawn again (from draw) until one does not.
QString boundaryFor(const Parts &parts, const std::function<QString()> &draw = GetBoundary);
QByteArray MultipartFormBody(const QString &boundary, const Parts &parts);
QByteArray contentType(const QString &boundary);

// Starts the POST of the parts with a fresh boundary; the caller owns the reply.
QNetworkReply *PostMultipartForm(const QUrl &url, const Parts &parts);

} // namespace MultipartForm
