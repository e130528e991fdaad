#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>
#include <QThreadPool>
#include <QUrl>

class QNetworkReply;

// A page of the maker's web server, fetched through the program's web client and shown as rich
// text. It runs no script and reads nothing from the local disk: pictures on the maker's https
// server are fetched through the web client, every other resource is empty. Links open in the
// user's browser when they are web addresses. A page reaches the text view only as PageHtml makes
// it fit, and only when its PageDocument is affordable to lay out; pictures are decoded away from the
// window's thread, each within a pixel budget, and none is fetched once the page's memory budget for
// pictures is spent.
class WebPageView : public QTextBrowser {
    Q_OBJECT

public:
    explicit WebPageView(QWidget *parent = nullptr);
    ~WebPageView() override;

    // Starts loading the page; a load still running is dropped.
    void load(const QUrl &url);
    // Shows HTML that the program already holds, its relative links resolved against base; false
    // (and the view left as it was) when the page is refused as too large or too costly to lay out.
    bool showHtml(const QString &html, const QUrl &base);
    QUrl pageUrl() const { return m_url; }

    QVariant loadResource(int type, const QUrl &name) override;

    // Bounds on the pictures of one page: how many are fetched, the bytes of one, the pixels of one as
    // sent and as decoded (a larger one is decoded scaled down to fit), and what they take in memory
    // once decoded.
    static constexpr int kMaxPictures = 64;
    static constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 4096 * 4096;
    static constexpr qint64 kMaxDecodedPixels = 1600 * 1200;
    static constexpr qint64 kMaxKeptBytes = 128 * 1024 * 1024;

    // Pictures decoded or being decoded, and the memory they hold or will hold.
    int picturesKept() const { return int(m_pictures.size()); }
    qint64 pictureBytes() const { return m_keptBytes; }
    // Picture requests started for this page.
    int picturesAsked() const { return int(m_asked.size()); }

signals:
    // The load has ended; ok is false when the page could not be fetched.
    void documentComplete(const QUrl &url, bool ok);

private:
    void openLink(const QUrl &link);
    void fetchPicture(const QUrl &url);
    void pictureArrived(QNetworkReply *reply);
    void pictureDecoded(quint64 page, const QUrl &url, const QImage &picture, qint64 reserved);
    void stopFetching();
    void dropPictures();

    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QHash<QUrl, QImage> m_pictures;
    QSet<QUrl> m_asked;
    QList<QPointer<QNetworkReply>> m_pictureReplies;
    qint64 m_keptBytes = 0; // decoded pictures, and those being decoded at the size they will have
    quint64 m_page = 0;     // tells a late picture of a page shown before
    bool m_relayoutDue = false;
    QThreadPool m_decoder;
};
