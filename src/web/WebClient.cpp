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

QNetworkReply *get(const QUrl &url, int timeoutMs, bool followRedirects)
{
    return manager()->get(request(url, timeoutMs, followRedirects));
}

QNetworkReply *post(const QUrl &url, const QByteArray &contentType, const QByteArray &body, int timeoutMs)
{
    QNetworkRequest r = request(url, timeoutMs, false);
    r.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return manager()->post(r, body);
}

} // namespace WebClient
