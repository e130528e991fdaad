#include "dialogs/WebPageView.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImageReader>
#include <QNetworkReply>

#include "mailtext/TextEncoding.h"
#include "web/MakerServer.h"
#include "web/WebClient.h"

namespace {

// What the document gets for every picture it does not have: on anything less than a valid
// picture, the text layout would open the <img> address as a local file itself.
const QImage &emptyPicture()
{
    static const QImage picture = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    return picture;
}

bool isMakerPicture(const QUrl &url)
{
    const auto portOf = [](int port) { return port < 0 ? 443 : port; };
    return url.scheme() == QLatin1String("https") && MakerServer::scheme() == QLatin1String("https") &&
           url.host().compare(MakerServer::host(), Qt::CaseInsensitive) == 0 &&
           portOf(url.port()) == portOf(MakerServer::port());
}

} // namespace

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
    dropPictures();
    document()->setBaseUrl(base);
    setHtml(html);
}

// Each page fetches and keeps its own pictures; those of the page before go with it.
void WebPageView::dropPictures()
{
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_pictureReplies)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    m_pictureReplies.clear();
    m_pictures.clear();
    m_asked.clear();
    m_keptBytes = 0;
    document()->clear();
}

// Style sheets and the like are empty values, not null ones: on a null one the document would go
// and read a local file itself. The name comes resolved against the page's address.
QVariant WebPageView::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return QVariant(QByteArray());
    const auto kept = m_pictures.constFind(name);
    if (kept != m_pictures.cend())
        return *kept;
    if (isMakerPicture(name))
        fetchPicture(name);
    return emptyPicture();
}

void WebPageView::fetchPicture(const QUrl &url)
{
    if (m_asked.contains(url) || m_asked.size() >= kMaxPictures)
        return;
    m_asked.insert(url);
    QNetworkReply *reply = WebClient::get(url);
    reply->setParent(this); // closing the view ends the request
    m_pictureReplies.append(reply);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxPictureBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { pictureArrived(reply); });
}

void WebPageView::pictureArrived(QNetworkReply *reply)
{
    reply->deleteLater();
    m_pictureReplies.removeAll(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        return;
    QBuffer body;
    body.setData(reply->readAll());
    QImageReader reader(&body);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return;
    const QImage picture = reader.read();
    if (picture.isNull() || m_keptBytes + picture.sizeInBytes() > kMaxKeptBytes)
        return;
    m_keptBytes += picture.sizeInBytes();
    const QUrl url = reply->request().url();
    m_pictures.insert(url, picture);
    document()->addResource(QTextDocument::ImageResource, url, picture);
    // The page is laid out again with the picture's own size.
    document()->markContentsDirty(0, document()->characterCount());
}

void WebPageView::openLink(const QUrl &link)
{
    const QUrl target = document()->baseUrl().resolved(link);
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        QDesktopServices::openUrl(target);
}
