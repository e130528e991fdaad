#pragma once

#include "dialogs/PageWindow.h"

// The program's licence agreement, a page of the maker's web server.
class Dlg_LicenseAgreement : public PageWindow {
public:
    Dlg_LicenseAgreement(const QString &title, const QString &sku);
    QUrl pageAddress() const override;

    const QString mSKU;
};
