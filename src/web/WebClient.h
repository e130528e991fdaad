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
// What one reply may bring: past it the request ends as failed (see isOverCap).
inline constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

QString userAgent();

// The request as every exchange sends it: User-Agent, time-out, redirections followed only to https
// (at most kMaxRedirects) unless followRedirects is false.
QNetworkRequest request(const QUrl &url, int timeoutMs = kDefaultTimeoutMs, bool followRedirects = true);

// Starts a GET; the caller owns the reply (deleteLater when done). A reply that announces more than
// maxBytes, or holds more than that unread, is aborted at once.
QNetworkReply *get(const QUrl &url, int timeoutMs = kDefaultTimeoutMs, bool followRedirects = true,
                   qint64 maxBytes = kMaxReplyBytes);
// Starts a POST of body with the content type; its reply has the same cap.
QNetworkReply *post(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                    int timeoutMs = kDefaultTimeoutMs);

// Aborts the reply once it announces or holds more than maxBytes unread; finished() then follows with
// QNetworkReply::OperationCanceledError and isOverCap() is true.
void capReply(QNetworkReply *reply, qint64 maxBytes);
// True when the reply was ended for bringing more than its cap (its status may still read 200).
bool isOverCap(const QNetworkReply *reply);

QNetworkAccessManager *manager();

} // namespace WebClient
