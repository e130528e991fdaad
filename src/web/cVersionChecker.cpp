/*
 * Runs one update check from the version query to the saved installer. Check sends the first
 * request; each reply comes back through Event_ContentReceived, which uses mStage to pass it to
 * VersionReply or LinkReply, and the latter hands over to an InstallerDownload that reports to
 * DownloadFinished. All dialogs go through m_ui. Every path finishes in end(), which schedules the
 * object's own deletion, so an instance serves a single check and must be created with new.
 */
#include "web/cVersionChecker.h"

#include <QNetworkReply>
#include <QTimer>

#include "text/CatalogKeys.h"
#include "web/MakerServer.h"
#include "web/UpdateReplies.h"
#include "web/WebClient.h"

namespace {

const QString kOs = QStringLiteral("win");
constexpr int kCancelPollMs = 200;

QString fill(QString text, const QString &value)
{
    return text.replace(QLatin1String("%1"), value);
}

} // namespace

cVersionChecker::cVersionChecker(std::shared_ptr<VersionCheckUi> ui, qint64 major, qint64 minor, qint64 patch,
                                 QObject *parent)
    : QObject(parent), m_ui(std::move(ui)), m_major(major), m_minor(minor), m_patch(patch)
{
    m_cancelPoll = new QTimer(this);
    // Cancelling is noticed by polling, so it can take up to this interval to have an effect.
    m_cancelPoll->setInterval(kCancelPollMs);
    connect(m_cancelPoll, &QTimer::timeout, this, &cVersionChecker::pollCancel);
}

cVersionChecker::~cVersionChecker()
{
    if (m_reply) {
        // abort() emits finished(), so the connection is cut first to keep the handler from
        // running on an object being destroyed. With the handler gone, its deleteLater has to be
        // made up for here.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString cVersionChecker::runningVersion() const
{
    return QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_patch);
}

void cVersionChecker::Check(const QString &sku, const QString &appName, bool manual)
{
    mAppName = appName;
    mSKU = sku;
    mManual = manual;
    mStage = VersionQuery;
    // An automatic check shows no progress window and starts no polling; the user first hears of
    // it when there is a newer version.
    if (mManual) {
        m_ui->progressShow(QString(), kCheckForUpdates::kCheckingForUpdates());
        m_cancelPoll->start();
    }
    send(MakerServer::page(QStringLiteral("/pads/getversion.php"), {{QStringLiteral("sku"), mSKU},
                                                                      {QStringLiteral("os"), kOs}}));
}

void cVersionChecker::send(const QUrl &url)
{
    m_reply = WebClient::get(url);
    // The handler captures this particular reply and compares it with m_reply when it finishes, so
    // one that is no longer current is freed without being processed.
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply == m_reply)
            Event_ContentReceived(reply);
    });
}

// A check that is still waiting for its version reply ends at once when its progress window is
// cancelled; during the download the cancel also throws the partial file away.
void cVersionChecker::pollCancel()
{
    if (m_ended || !m_ui->progressCancelled())
        return;
    // Stopped first so that one cancel is acted on once.
    m_cancelPoll->stop();
    if (m_download)
        m_download->cancel(); // DownloadFinished ends the check
    else {
        // The request may still be running here; the destructor aborts it when the deferred
        // deletion takes place.
        m_ui->progressClose();
        end();
    }
}

void cVersionChecker::alertCorruptData()
{
    AlertRequest a;
    a.icon = 2;
    a.title = GenericStrings::kError();
    a.message = kCheckForUpdates::kErrorCorruptData();
    a.action = kStandardButtons::kOkBtn();
    a.beep = true;
    m_ui->alert(a);
}

void cVersionChecker::alertContactingServer(int errorNumber)
{
    AlertRequest a;
    a.icon = 2;
    a.title = GenericStrings::kError();
    a.message = fill(kCheckForUpdates::kErrorContactingServer(), QStringLiteral("Tellisk"));
    // The number is appended as, for example, " #3", so that a user can quote it.
    a.explanation = GenericStrings::kError() + QStringLiteral(" #") + QString::number(errorNumber);
    a.action = kStandardButtons::kOkBtn();
    a.beep = true;
    m_ui->alert(a);
}

void cVersionChecker::Event_ContentReceived(QNetworkReply *reply)
{
    // The finished handler has already scheduled this reply for deletion, so the destructor must
    // not touch it again.
    m_reply = nullptr;
    // After a cancel the object lives on until the event loop deletes it, and a reply arriving in
    // between is dropped here.
    if (m_ended)
        return;
    m_cancelPoll->stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // An automatic check keeps quiet about a failed version query, which the user did not ask for.
    // Once Download has been chosen, failures are shown in either mode.
    const bool speaks = mManual || mStage != VersionQuery;
    // The status attribute is unset when no HTTP response arrived, and an unset value converts to
    // 0.
    if (status == 0) {
        // No HTTP reply at all: no connection, a time-out or a refused certificate.
        if (speaks) {
            m_ui->progressClose();
            alertContactingServer(int(reply->error()));
        }
        end();
        return;
    }
    // A reply cut off at its cap is no version and no link.
    if (WebClient::isOverCap(reply) || UpdateReplies::isErrorReply(status, body)) {
        if (speaks) {
            m_ui->progressClose();
            alertCorruptData();
        }
        end();
        return;
    }
    const QString text = QString::fromUtf8(body);
    if (mStage == VersionQuery)
        VersionReply(text);
    else if (mStage == DownloadLinkQuery)
        LinkReply(text);
}

void cVersionChecker::VersionReply(const QString &reply)
{
    if (mManual) {
        // The poll timer is already stopped, so a cancel made since its last tick would go
        // unnoticed without this check.
        const bool cancelled = m_ui->progressCancelled();
        m_ui->progressClose();
        if (cancelled) {
            end();
            return;
        }
    }
    const QString offered = reply.trimmed();
    if (!UpdateReplies::isNewerVersion(reply, m_major, m_minor, m_patch)) {
        // When nothing newer exists, an automatic check ends without a message.
        if (mManual) {
            AlertRequest a;
            a.icon = 0;
            a.title = GenericStrings::kCaution();
            a.message = fill(kCheckForUpdates::kVersionUpToDate(), mAppName);
            a.explanation = fill(kCheckForUpdates::kVersionUpToDateCommentShort(), mAppName);
            a.action = kStandardButtons::kOkBtn();
            m_ui->alert(a);
        }
        end();
        return;
    }

    AlertRequest offer;
    offer.icon = 3;
    offer.title = GenericStrings::kCaution();
    offer.message = kCheckForUpdates::kFreeUpgradeAvailable()
                        .replace(QLatin1String("%1"), offered)
                        .replace(QLatin1String("%2"), runningVersion());
    offer.action = kStandardButtons::kDownloadBtn();
    offer.cancel = kStandardButtons::kNotYetBtn();
    offer.alternate = kStandardButtons::kWhatsNewBtn();
    offer.showCancel = true;
    offer.showAlternate = true;
    // Answer 2 shows the news and then makes the same offer again, 1 goes on to the download, and
    // any other answer ends the check.
    for (;;) {
        const qint64 answer = m_ui->alert(offer);
        if (answer == 2) {
            m_ui->showWhatsNew(kStandardButtons::kWhatsNewBtn(), mSKU, runningVersion(), offered);
            continue;
        }
        if (answer != 1) {
            end();
            return;
        }
        break;
    }
    // Set before sending, because the stage decides both where the next reply goes and whether its
    // errors are shown.
    mStage = DownloadLinkQuery;
    send(MakerServer::page(QStringLiteral("/pads/download.php"), {{QStringLiteral("sku"), mSKU},
                                                                    {QStringLiteral("lang"), Version::kLanguageCode()},
                                                                    {QStringLiteral("os"), kOs}}));
}

void cVersionChecker::LinkReply(const QString &reply)
{
    const QString link = reply.trimmed();
    if (!UpdateReplies::isValidURL(reply) || !UpdateReplies::isSecureDownloadURL(link)) {
        // A plain http link is refused too: it passes the first test but not the second, which
        // requires https and a host.
        alertCorruptData();
        end();
        return;
    }
    mStage = NewVersionDownload;
    m_ui->progressShow(fill(kCheckForUpdates::kUpdateTitle(), mAppName),
                       kCheckForUpdates::kStatusDownloadingNewVersion());
    mFileName = UpdateReplies::fileNameFromLink(link);
    mFile = m_ui->chooseSaveFile(mFileName);
    // An empty path means that no file was chosen; the check ends without an alert.
    if (mFile.isEmpty()) {
        m_ui->progressClose();
        end();
        return;
    }
    m_ui->progressBar(0, 100);
    // Parented to the checker, so it is deleted along with it.
    m_download = new InstallerDownload(mFile, this);
    // Both signals are connected before start(), so an early result cannot be missed.
    connect(m_download, &InstallerDownload::progressed, this, [this](qint64 done, qint64 total) {
        if (total > 0) {
            m_ui->progressUpdate(kCheckForUpdates::kStatusDownloadingNewVersion(), total, done);
        } else {
            // Without a known total there is no share to show, so the bar gets an empty range.
            m_ui->progressBar(0, 0);
        }
    });
    connect(m_download, &InstallerDownload::finished, this, &cVersionChecker::DownloadFinished);
    m_download->start(QUrl(link, QUrl::StrictMode));
    // Event_ContentReceived stopped the timer, so it is started again for the download, in
    // automatic checks as well.
    m_cancelPoll->start();
}

void cVersionChecker::DownloadFinished(InstallerDownload::Outcome outcome)
{
    // Polling stops before any alert opens, so a late tick cannot try to cancel a download that is
    // already over.
    m_cancelPoll->stop();
    m_ui->progressClose();
    using O = InstallerDownload::Outcome;
    switch (outcome) {
    case O::Completed: {
        AlertRequest a;
        a.icon = 0;
        a.title = GenericStrings::kWarning();
        a.message = fill(kCheckForUpdates::kDownloadSuccessful(), mAppName);
        a.explanation = fill(kCheckForUpdates::kDownloadSuccessfulComment(), mAppName);
        a.action = kStandardButtons::kOkBtn();
        m_ui->alert(a);
        // end() only schedules the deletion, so m_ui can still be used for the next call.
        // Listeners of ended() are told before the program is asked to quit.
        end();
        m_ui->quitForUpdate();
        return;
    }
    // The user caused this outcome, so no alert follows.
    case O::Cancelled:
        break;
    case O::NotSecure:
    case O::NoRedirectAddress:
    case O::TooManyRedirects:
    case O::ErrorReply:
    case O::TooLarge:
        alertCorruptData();
        break;
    case O::ConnectionFailed:
        alertContactingServer(m_download->errorNumber());
        break;
    case O::Incomplete:
        // A transfer that stopped short is reported under Qt's code for a connection closed by the
        // remote side.
        alertContactingServer(int(QNetworkReply::RemoteHostClosedError));
        break;
    case O::WriteFailed: {
        AlertRequest a;
        a.icon = 2;
        a.title = GenericStrings::kError();
        a.message = m_download->errorText();
        a.action = kStandardButtons::kOkBtn();
        a.beep = true;
        m_ui->alert(a);
        break;
    }
    }
    end();
}

void cVersionChecker::end()
{
    if (m_ended)
        return;
    // Set before the signal is emitted, so a listener that leads back here returns at once and
    // ended() goes out a single time.
    m_ended = true;
    m_cancelPoll->stop();
    emit ended();
    // Callers are still inside this object's methods or signal handlers, so an immediate delete
    // would pull it from under them.
    deleteLater();
}
