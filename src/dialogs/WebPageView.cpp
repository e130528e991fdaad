#include "dialogs/WebPageView.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImageReader>
#include <QNetworkReply>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

#include "dialogs/PageDocument.h"
#include "mailtext/TextEncoding.h"
#include "web/MakerServer.h"
#include "web/PageHtml.h"
#include "web/WebClient.h"

// A picture is declared no larger than it is decoded.
static_assert(WebPageView::kMaxDecodedPixels == qint64(PageHtml::kMaxWidth) * PageHtml::kMaxHeight);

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
    // One picture at a time: a page's pictures never take more than one core, nor their memory at once.
    m_decoder.setMaxThreadCount(1);
}

WebPageView::~WebPageView()
{
    // A decode still running posts its picture to this view; it must end before the view does.
    m_decoder.clear();
    m_decoder.waitForDone();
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
        bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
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
            // A page refused as too large or too deep counts as one that could not be loaded.
            if (!showHtml(encoding.decode(body), reply->url()))
                ok = false;
        }
        emit documentComplete(m_url, ok);
    });
}

// The page is parsed once, into the document the view then takes: what laying it out would cost is
// known before the view lays out anything.
bool WebPageView::showHtml(const QString &html, const QUrl &base)
{
    const std::optional<QString> fit = PageHtml::fitForView(html);
    if (!fit)
        return false;
    auto page = std::make_unique<PageDocument>(*fit, base, this);
    if (page->tableDepth() > PageHtml::kMaxTableDepth || !page->affordable())
        return false;
    dropPictures();
    // The view's first document is its text control's, which goes with it; the pages after are ours.
    QTextDocument *before = document();
    const bool ours = before->parent() == this;
    setDocument(page.release());
    if (ours)
        delete before;
    return true;
}

// Each page fetches and keeps its own pictures; those of the page before go with it.
void WebPageView::dropPictures()
{
    stopFetching();
    m_decoder.clear(); // decodes not yet started; one running ends as a picture of an old page
    m_pictures.clear();
    m_asked.clear();
    m_keptBytes = 0;
    ++m_page;
}

// The budget is spent: pictures still on their way are not waited for.
void WebPageView::stopFetching()
{
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_pictureReplies)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    m_pictureReplies.clear();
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
    if (m_asked.contains(url) || m_asked.size() >= kMaxPictures || m_keptBytes >= kMaxKeptBytes)
        return;
    m_asked.insert(url);
    QNetworkReply *reply = WebClient::get(url, WebClient::kDefaultTimeoutMs, true, kMaxPictureBytes);
    reply->setParent(this); // closing the view ends the request
    m_pictureReplies.append(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { pictureArrived(reply); });
}

void WebPageView::pictureArrived(QNetworkReply *reply)
{
    reply->deleteLater();
    m_pictureReplies.removeAll(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        return;
    const QByteArray body = reply->readAll();
    // The header alone tells the size; only a picture the budget still holds is decoded.
    QBuffer header;
    header.setData(body);
    QImageReader probe(&header);
    const QSize size = probe.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels)
        return;
    QSize target = size;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxDecodedPixels) {
        const double scale = std::sqrt(double(kMaxDecodedPixels) / double(pixels));
        target = QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
    }
    const qint64 reserved = qint64(target.width()) * target.height() * 4;
    if (m_keptBytes + reserved > kMaxKeptBytes) {
        m_keptBytes = kMaxKeptBytes;
        stopFetching();
        return;
    }
    m_keptBytes += reserved;
    const QUrl url = reply->request().url();
    const quint64 page = m_page;
    m_decoder.start([this, body, target, url, page, reserved] {
        QBuffer data;
        data.setData(body);
        QImageReader reader(&data);
        reader.setScaledSize(target);
        const QImage picture = reader.read();
        QMetaObject::invokeMethod(
            this, [this, page, url, picture, reserved] { pictureDecoded(page, url, picture, reserved); },
            Qt::QueuedConnection);
    });
}

void WebPageView::pictureDecoded(quint64 page, const QUrl &url, const QImage &picture, qint64 reserved)
{
    if (page != m_page)
        return;
    if (picture.isNull()) {
        m_keptBytes -= reserved;
        return;
    }
    m_pictures.insert(url, picture);
    document()->addResource(QTextDocument::ImageResource, url, picture);
    // The page is laid out again with the pictures' own sizes, once for all that arrive together.
    if (m_relayoutDue)
        return;
    m_relayoutDue = true;
    QTimer::singleShot(50, this, [this] {
        m_relayoutDue = false;
        document()->markContentsDirty(0, document()->characterCount());
    });
}

void WebPageView::openLink(const QUrl &link)
{
    const QUrl target = document()->baseUrl().resolved(link);
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        QDesktopServices::openUrl(target);
}
