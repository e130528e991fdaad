#pragma once

#include "dialogs/PageWindow.h"

// The maker's what's-new page for a range of versions.
class Dlg_VersionHistory : public PageWindow {
public:
    Dlg_VersionHistory(const QString &title, const QString &sku, const QString &fromVersion, const QString &toVersion);
    QUrl pageAddress() const override;

    const QString mSKU;
    const QString mFromVersion;
    const QString mToVersion;
};
