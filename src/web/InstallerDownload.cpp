/*
 * Fetches one https address, follows redirections itself and streams the body of the final 2xx
 * reply into a QSaveFile. start() checks the address and request() begins a reply; onMetaData()
 * and onReadyRead() judge and store what arrives, and onFinished() either calls request() again
 * for the next address or settles the result. Outcomes go through finish(), whose m_done flag lets
 * only the first one count. An object serves one download, since m_done, m_written and
 * m_redirections are never set back.
 */
#include "web/InstallerDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include "base/SafeFile.h"
#include "web/UpdateReplies.h"
#include "web/WebClient.h"

namespace {
// Enough of a reply to tell "ERROR" or find a redirection page's link; the rest is not kept in memory.
constexpr qsizetype kHeadLimit = 64 * 1024;
} // namespace

InstallerDownload::InstallerDownload(const QString &filePath, QObject *parent) : QObject(parent), m_filePath(filePath)
{
}

InstallerDownload::~InstallerDownload()
{
    // The slots are cut off before abort(), which can emit finished() at once and would otherwise
    // run onFinished() on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_file)
        m_file->cancelWriting();
}

void InstallerDownload::start(const QUrl &url)
{
    // The address as it came: decoded, an encoded blank would no longer pass as an address.
    if (!UpdateReplies::isSecureDownloadURL(url.toString(QUrl::FullyEncoded))) {
        // finished() comes from the event loop, as for every other outcome.
        QTimer::singleShot(0, this, [this] { finish(Outcome::NotSecure); });
        return;
    }
    request(url);
}

void InstallerDownload::cancel()
{
    finish(Outcome::Cancelled);
}

void InstallerDownload::request(const QUrl &url)
{
    // These three belong to a single reply, so each redirection starts them afresh; a status of 0
    // means that none has been read yet.
    m_head.clear();
    m_status = 0;
    m_received = 0;
    QNetworkRequest r = WebClient::request(url, WebClient::kDefaultTimeoutMs, false);
    // The bytes as stored, so that the announced length is the length written.
    r.setRawHeader("Accept-Encoding", "identity");
    m_reply = WebClient::manager()->get(r);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &InstallerDownload::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &InstallerDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &InstallerDownload::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // A redirection page's bytes are not progress of the installer, so they are not reported.
        if (isFinalReply())
            emit progressed(received, total > 0 ? total : -1);
    });
}

bool InstallerDownload::isFinalReply() const
{
    return m_status >= 200 && m_status < 300;
}

void InstallerDownload::onMetaData()
{
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (isFinalReply() && announced.isValid() && announced.toLongLong() > m_maxBytes)
        finish(Outcome::TooLarge);
}

void InstallerDownload::onReadyRead()
{
    if (m_done || !m_reply)
        return;
    // The status decides which size limit applies and whether bytes may reach the file, so it must
    // be known before anything is read.
    if (m_status == 0) {
        onMetaData();
        if (m_done)
            return;
    }
    const QByteArray part = m_reply->readAll();
    m_received += part.size();
    // Only the installer itself may be large; any other reply is read for its first bytes alone.
    if (m_received > (isFinalReply() ? m_maxBytes : WebClient::kMaxReplyBytes)) {
        finish(Outcome::TooLarge);
        return;
    }
    // With 60000 bytes held, a part of 10000 adds only its first 5536, which fills the 65536
    // allowed.
    if (m_head.size() < kHeadLimit)
        m_head += part.left(kHeadLimit - m_head.size());
    if (!isFinalReply())
        return;
    if (!m_file) {
        m_file = std::make_unique<QSaveFile>(m_filePath);
        if (!m_file->open(QIODevice::WriteOnly)) {
            // The text is copied first because finish() destroys m_file.
            m_errorText = m_file->errorString();
            finish(Outcome::WriteFailed);
            return;
        }
    }
    if (!SafeFile::writeAll(*m_file, part)) {
        m_errorText = m_file->errorString();
        finish(Outcome::WriteFailed);
        return;
    }
    m_written += part.size();
}

void InstallerDownload::onFinished()
{
    if (m_done || !m_reply)
        return;
    // Takes the bytes still buffered when the reply ended; this may itself settle the outcome,
    // hence the second look at m_done.
    onReadyRead();
    if (m_done)
        return;
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    // With m_reply cleared, finish() does not abort a reply that has already ended, and request()
    // can put the next one in its place.
    m_reply = nullptr;
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (m_status >= 300 && m_status < 400) {
        QString next = QString::fromUtf8(reply->rawHeader("Location")).trimmed();
        if (!UpdateReplies::isValidURL(next))
            next = UpdateReplies::linkFromRedirectBody(QString::fromUtf8(m_head));
        if (!UpdateReplies::isValidURL(next)) {
            finish(Outcome::NoRedirectAddress);
            return;
        }
        if (!UpdateReplies::isSecureDownloadURL(next)) {
            finish(Outcome::NotSecure);
            return;
        }
        // The count is raised before the comparison, so exactly kMaxRedirects redirections are
        // followed and the next one ends the download.
        if (++m_redirections > WebClient::kMaxRedirects) {
            finish(Outcome::TooManyRedirects);
            return;
        }
        request(QUrl(next, QUrl::StrictMode));
        return;
    }
    if (m_status == 0) {
        m_errorNumber = int(reply->error());
        finish(Outcome::ConnectionFailed);
        return;
    }
    // Redirections aside, only a 2xx status is the installer; "2" or "199" is no status of success.
    if (!isFinalReply()) {
        finish(Outcome::ErrorReply);
        return;
    }
    // A 2xx status only shows that the reply began well; a connection cut later still leaves an
    // error here.
    if (reply->error() != QNetworkReply::NoError) {
        m_errorNumber = int(reply->error());
        finish(Outcome::ConnectionFailed);
        return;
    }
    // The body is tested only when m_head holds all of it: 5 bytes are tested, while 100000 bytes
    // exceed the 65536 kept and are not.
    if (!m_file || (m_written <= m_head.size() && UpdateReplies::isErrorReply(m_status, m_head))) {
        finish(Outcome::ErrorReply);
        return;
    }
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != m_written) {
        finish(Outcome::Incomplete);
        return;
    }
    if (!SafeFile::commit(*m_file)) {
        m_errorText = m_file->errorString();
        m_file.reset();
        finish(Outcome::WriteFailed);
        return;
    }
    // Dropping the committed file first leaves finish() nothing to cancel.
    m_file.reset();
    finish(Outcome::Completed);
}

void InstallerDownload::finish(Outcome outcome)
{
    if (m_done)
        return;
    m_done = true;
    // m_reply is cleared and disconnected before abort(), so that the signals it emits cannot lead
    // back into this object.
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    // Emitted last, when the reply and file are already released and a slot sees the final state.
    emit finished(outcome);
}
