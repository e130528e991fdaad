#include "web/WebClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace WebClient {

QString userAgent()
{
    return QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; AS; rv:11.0) like Gecko");
}

namespace {

QPointer<QNetworkAccessManager> &sharedManager()
{
    static QPointer<QNetworkAccessManager> shared;
    return shared;
}

// The manager ends its network thread, and the connections kept open there, while the application
// and its TLS support still exist; left to the application's own teardown, that thread could still be
// closing a TLS connection after both were gone.
void releaseManager()
{
    delete sharedManager().data();
}

} // namespace

QNetworkAccessManager *manager()
{
    QPointer<QNetworkAccessManager> &shared = sharedManager();
    if (!shared) {
        if (QCoreApplication::instance())
            qAddPostRoutine(releaseManager);
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirections never lead from https to http; each request sets its own policy and bound.
        shared->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        shared->setStrictTransportSecurityEnabled(false);
    }
    return shared;
}

QNetworkRequest request(const QUrl &url, int timeoutMs, bool followRedirects)
{
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    r.setTransferTimeout(timeoutMs);
    if (followRedirects) {
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        r.setMaximumRedirectsAllowed(kMaxRedirects);
    } else {
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    return r;
}

namespace {
const char kOverCapProperty[] = "quorvaneOverCap";
}

void capReply(QNetworkReply *reply, qint64 maxBytes)
{
    // The network thread stops reading once the reply holds this much, so a peer that sends faster
    // than the window reads cannot fill memory in between.
    reply->setReadBufferSize(maxBytes + 1);
    const auto check = [reply, maxBytes] {
        if (reply->property(kOverCapProperty).toBool() || !reply->isRunning())
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool announcedTooMuch = (status < 300 || status >= 400) && announced.isValid() &&
                                      announced.toLongLong() > maxBytes;
        if (announcedTooMuch || reply->bytesAvailable() > maxBytes) {
            reply->setProperty(kOverCapProperty, true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

bool isOverCap(const QNetworkReply *reply)
{
    return reply->property(kOverCapProperty).toBool();
}

QNetworkReply *get(const QUrl &url, int timeoutMs, bool followRedirects, qint64 maxBytes)
{
    QNetworkReply *reply = manager()->get(request(url, timeoutMs, followRedirects));
    capReply(reply, maxBytes);
    return reply;
}

QNetworkReply *post(const QUrl &url, const QByteArray &contentType, const QByteArray &body, int timeoutMs)
{
    QNetworkRequest r = request(url, timeoutMs, false);
    r.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = manager()->post(r, body);
    capReply(reply, kMaxReplyBytes);
    return reply;
}

} // namespace WebClient
