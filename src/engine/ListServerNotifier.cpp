#include "ListServerNotifier.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include "base/ErrorLog.h"

const char *ListServerNotifier::userAgent()
{
    return "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0; SLCC2; .NET CLR 2.0.50727; "
           ".NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C)";
}

ListServerNotifier::ListServerNotifier(QObject *parent)
    : QObject(parent)
{
}

QUrl ListServerNotifier::requestUrl(const QString &serverAddress, const QString &token)
{
    QString address = serverAddress;
    // An address without a scheme is taken as plain HTTP, as the settings allow.
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    return QUrl(address + QStringLiteral("?tk=") + QString::fromLatin1(QUrl::toPercentEncoding(token)));
}

void ListServerNotifier::send(const QString &serverAddress, const QString &token)
{
    const bool secure = serverAddress.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    QNetworkRequest request(requestUrl(serverAddress, token));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(userAgent()));
    request.setTransferTimeout(kTimeoutMs);
    if (secure && m_hasSsl)
        request.setSslConfiguration(m_ssl);
    // Made with the first notification: an engine that never notifies (one that only tells whether a
    // message is a bounce) costs none.
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_manager->get(request);
    if (!secure)
        m_plain.append(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const QNetworkReply::NetworkError error = reply->error();
        // A time-out ends as a cancelled request too; only a release by the window is no failure.
        if (error != QNetworkReply::NoError && !reply->property("released").toBool())
            ErrorLog::log(QStringLiteral("[Dlg_Main] Bounce_Add (method)"),
                          QStringLiteral("List server notification failed: ") + reply->errorString());
        m_plain.removeAll(reply);
        reply->deleteLater();
        emit finished(error);
    });
}

void ListServerNotifier::releasePlain()
{
    const auto plain = m_plain;
    m_plain.clear();
    for (const QPointer<QNetworkReply> &reply : plain)
        if (reply) {
            reply->setProperty("released", true);
            reply->abort();
        }
}
