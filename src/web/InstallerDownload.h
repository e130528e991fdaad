#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QSaveFile;

// Downloads the new version's installer into a file. Only https addresses are fetched, redirections
// included (at most WebClient::kMaxRedirects, taken from "Location" or from a redirection page's
// link); only a final 2xx reply's bytes reach the file, through QSaveFile, so the file appears only
// once the reply has ended without error and, when a length was announced, with that length.
// Anything else leaves an existing file of that name as it was. The file is never run. The bytes go
// to the file as they arrive and the connection holds little more than kReadBufferBytes unread, so
// memory stays small whatever the size.
class InstallerDownload : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Completed,
        Cancelled,
        NotSecure,         // the link or a redirection leads to an address that is not https
        NoRedirectAddress, // a redirection names no usable address
        TooManyRedirects,
        ErrorReply,        // a status outside 200-399, or a blank or "ERROR" body
        ConnectionFailed,  // no connection, a time-out, a certificate refused, a cut reply
        Incomplete,        // the reply ended before its announced length
        WriteFailed,
        TooLarge,          // the installer announced or brought more than kMaxBytes
    };
    Q_ENUM(Outcome)

    // Far above any installer, yet short of filling a disk when a server never stops sending.
    static constexpr qint64 kMaxBytes = qint64(1) << 30;
    // What the connection may hold before the window has read it: past it, it stops reading from the
    // network, so a server that sends faster than the file is written cannot fill memory.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;

    InstallerDownload(const QString &filePath, QObject *parent = nullptr);
    ~InstallerDownload() override;

    // Lowers the cap, so that a test need not send a gigabyte.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Starts the download; finished() follows exactly once (also for an address refused at once).
    void start(const QUrl &url);
    void cancel();

    // The network error number of a failed connection, the file error text of a failed write.
    int errorNumber() const { return m_errorNumber; }
    QString errorText() const { return m_errorText; }
    int redirections() const { return m_redirections; }

signals:
    // Bytes of the installer so far, and the announced total (-1 when none was announced).
    void progressed(qint64 done, qint64 total);
    void finished(InstallerDownload::Outcome outcome);

private:
    void request(const QUrl &url);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void finish(Outcome outcome);
    bool isFinalReply() const;

    QString m_filePath;
    qint64 m_maxBytes = kMaxBytes;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_head; // the first bytes of any reply, to tell an error reply or find a link
    qint64 m_written = 0;
    qint64 m_received = 0; // bytes of the reply now running
    int m_status = 0;
    int m_redirections = 0;
    int m_errorNumber = 0;
    QString m_errorText;
    bool m_done = false;
};
