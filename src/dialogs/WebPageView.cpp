#include "dialogs/WebPageView.h"

#include <QDesktopServices>
#include <QNetworkReply>

#include "mailtext/TextEncoding.h"
#include "web/WebClient.h"

WebPageView::WebPageView(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
    connect(this, &QTextBrowser::anchorClicked, this, &WebPageView::openLink);
}

void WebPageView::load(const QUrl &url)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_url = url;
    QNetworkReply *reply = WebClient::get(url);
    reply->setParent(this); // closing the view ends the request
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (ok) {
            const QByteArray body = reply->readAll();
            // The charset the server names, else UTF-8.
            const QString charset = reply->header(QNetworkRequest::ContentTypeHeader)
                                        .toString()
                                        .section(QStringLiteral("charset="), 1)
                                        .section(QLatin1Char(';'), 0, 0)
                                        .trimmed();
            TextEncoding encoding = TextEncoding::fromInternetName(charset);
            if (charset.isEmpty() || !encoding.hasConverter())
                encoding = TextEncoding::fromInternetName(QStringLiteral("UTF-8"));
            showHtml(encoding.decode(body), reply->url());
        }
        emit documentComplete(m_url, ok);
    });
}

void WebPageView::showHtml(const QString &html, const QUrl &base)
{
    document()->setBaseUrl(base);
    setHtml(html);
}

// Pictures, style sheets and the like are not fetched: the view reads nothing from disk or network.
// An empty value, not a null one: on a null one the document would go and read a local file itself.
QVariant WebPageView::loadResource(int, const QUrl &)
{
    return QVariant(QByteArray());
}

void WebPageView::openLink(const QUrl &link)
{
    const QUrl target = document()->baseUrl().resolved(link);
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        QDesktopServices::openUrl(target);
}
