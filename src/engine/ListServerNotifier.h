#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

class QNetworkAccessManager;

// Tells the remote list server that a tracked message bounced: one GET of the server address plus
// "?tk=" and the percent-encoded token. One per document window. HTTPS peers are verified; every
// request gives up after 60 seconds; a failure writes one error-log line and is not retried.
class ListServerNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 60000;
    static const char *userAgent();

    explicit ListServerNotifier(QObject *parent = nullptr);

    // The request's URL for a server address and token.
    static QUrl requestUrl(const QString &serverAddress, const QString &token);

    // Starts the request and returns at once.
    void send(const QString &serverAddress, const QString &token);

    // Drops the plain requests still running (a mailbox session started by the user does this).
    void releasePlain();

    // Extra trusted certificates for HTTPS (tests trust their own authority this way).
    void setSslConfiguration(const QSslConfiguration &configuration) { m_ssl = configuration; m_hasSsl = true; }

signals:
    void finished(QNetworkReply::NetworkError error);

private:
    QNetworkAccessManager *m_manager = nullptr;
    QList<QPointer<QNetworkReply>> m_plain;
    QSslConfiguration m_ssl;
    bool m_hasSsl = false;
};
