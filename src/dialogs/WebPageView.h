#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class QNetworkReply;

// A page of the maker's web server, fetched through the program's web client and shown as rich
// text. It runs no script and reads nothing from the local disk: pictures on the maker's https
// server are fetched through the web client, every other resource is empty. Links open in the
// user's browser when they are web addresses.
class WebPageView : public QTextBrowser {
    Q_OBJECT

public:
    explicit WebPageView(QWidget *parent = nullptr);

    // Starts loading the page; a load still running is dropped.
    void load(const QUrl &url);
    // Shows HTML that the program already holds, its relative links resolved against base.
    void showHtml(const QString &html, const QUrl &base);
    QUrl pageUrl() const { return m_url; }

    QVariant loadResource(int type, const QUrl &name) override;

    // Bounds on the pictures of one page: how many are fetched, the bytes of one, and what they take
    // in memory once decoded.
    static constexpr int kMaxPictures = 64;
    static constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 4096 * 4096;
    static constexpr qint64 kMaxKeptBytes = 128 * 1024 * 1024;

signals:
    // The load has ended; ok is false when the page could not be fetched.
    void documentComplete(const QUrl &url, bool ok);

private:
    void openLink(const QUrl &link);
    void fetchPicture(const QUrl &url);
    void pictureArrived(QNetworkReply *reply);
    void dropPictures();

    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QHash<QUrl, QImage> m_pictures;
    QSet<QUrl> m_asked;
    QList<QPointer<QNetworkReply>> m_pictureReplies;
    qint64 m_keptBytes = 0;
};
