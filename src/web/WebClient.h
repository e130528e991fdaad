#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The one HTTP(S) client of the program: every request to the maker's web server, every page shown
// from it and the installer download go through here. Certificates are always verified; every
// request carries the program's User-Agent and ends with an error after a time of silence, so a
// server that does not answer never holds a window.
namespace WebClient {

inline constexpr int kDefaultTimeoutMs = 60000;
inline constexpr int kMaxRedirects = 5;

QString userAgent();

// The request as every exchange sends it: User-Agent, time-out, redirections followed only to https
// (at most kMaxRedirects) unless followRedirects is false.
QNetworkRequest request(const QUrl &url, int timeoutMs = kDefaultTimeoutMs, bool followRedirects = true);

// Starts a GET; the caller owns the reply (deleteLater when done).
QNetworkReply *get(const QUrl &url, int timeoutMs = kDefaultTimeoutMs, bool followRedirects = true);
// Starts a POST of body with the content type.
QNetworkReply *post(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                    int timeoutMs = kDefaultTimeoutMs);

QNetworkAccessManager *manager();

} // namespace WebClient
