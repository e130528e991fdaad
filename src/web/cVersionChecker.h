#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "web/InstallerDownload.h"

class QNetworkReply;
class QTimer;

// One message box as the check asks for it; the windows layer shows it.
struct AlertRequest {
    qint64 icon = 0; // 0 note, 1 caution, 2 stop, 3 question
    QString title, message, explanation, action, cancel, alternate;
    bool showCancel = false;
    bool showAlternate = false;
    bool beep = false;
};

// What a version check needs of the windows: the shared progress window, message boxes, the
// what's-new window, the save dialog and the way out of the program. Tests answer with a recorder.
class VersionCheckUi {
public:
    virtual ~VersionCheckUi() = default;
    // Shows the progress window (a new one has an indeterminate bar) with its Cancel button.
    virtual void progressShow(const QString &title, const QString &status) = 0;
    // Bar at value of maximum; a maximum of 0 shows activity without a level.
    virtual void progressBar(double value, int maximum) = 0;
    virtual void progressUpdate(const QString &status, qint64 total, qint64 done) = 0;
    virtual bool progressCancelled() = 0;
    virtual void progressClose() = 0;
    // 1 action, 2 alternate, 0 cancel or closed.
    virtual qint64 alert(const AlertRequest &request) = 0;
    // Modal; returns when the window has closed.
    virtual void showWhatsNew(const QString &title, const QString &sku, const QString &fromVersion,
                              const QString &toVersion) = 0;
    // The file to save the installer as; "" when the user cancelled.
    virtual QString chooseSaveFile(const QString &suggestedName) = 0;
    // Leaves the program the ordinary way, so open documents are still asked about.
    virtual void quitForUpdate() = 0;
};

// One check for a newer release: the version query, the offer, the download-link query and the
// installer download. A verbose (manual) check shows its progress and every outcome; a silent one
// speaks only when a newer version exists, and every check reports every failure once the user has
// chosen to download. The checker deletes itself when the check ends.
class cVersionChecker : public QObject {
    Q_OBJECT

public:
    enum Stage : qint64 { VersionQuery = 0, DownloadLinkQuery = 1, NewVersionDownload = 2 };

    // major.minor.patch is the running version.
    cVersionChecker(std::shared_ptr<VersionCheckUi> ui, qint64 major, qint64 minor, qint64 patch,
                    QObject *parent = nullptr);
    ~cVersionChecker() override;

    // Starts the check and returns at once.
    void Check(const QString &sku, const QString &appName, bool manual);

    QString mSKU;
    qint64 mStage = VersionQuery;
    QString mFileName;
    QString mFile;
    QString mAppName;
    bool mManual = false;

signals:
    void ended();

private:
    void send(const QUrl &url);
    void Event_ContentReceived(QNetworkReply *reply);
    void VersionReply(const QString &reply);
    void LinkReply(const QString &reply);
    void DownloadFinished(InstallerDownload::Outcome outcome);
    void pollCancel();
    void end();
    QString runningVersion() const;

    void alertCorruptData();
    void alertContactingServer(int errorNumber);

    std::shared_ptr<VersionCheckUi> m_ui;
    qint64 m_major, m_minor, m_patch;
    QPointer<QNetworkReply> m_reply;
    InstallerDownload *m_download = nullptr;
    QTimer *m_cancelPoll = nullptr;
    bool m_ended = false;
};
