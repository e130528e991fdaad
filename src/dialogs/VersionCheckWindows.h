#pragma once

#include "web/cVersionChecker.h"

// The windows a version check shows: the shared progress window, the program's message boxes, the
// what's-new window and the save dialog.
class VersionCheckWindows : public VersionCheckUi {
public:
    void progressShow(const QString &title, const QString &status) override;
    void progressBar(double value, int maximum) override;
    void progressUpdate(const QString &status, qint64 total, qint64 done) override;
    bool progressCancelled() override;
    void progressClose() override;
    qint64 alert(const AlertRequest &request) override;
    void showWhatsNew(const QString &title, const QString &sku, const QString &fromVersion,
                      const QString &toVersion) override;
    QString chooseSaveFile(const QString &suggestedName) override;
    void quitForUpdate() override;
};
