#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QNetworkReply;

// A page of the maker's web server, fetched through the program's web client and shown as rich
// text. It runs no script and reads no local file or other resource; links open in the user's
// browser when they are web addresses.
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

signals:
    // The load has ended; ok is false when the page could not be fetched.
    void documentComplete(const QUrl &url, bool ok);

private:
    void openLink(const QUrl &link);

    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
};
