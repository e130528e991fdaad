/*
 * Builds the address of the licence page for the SKU given at construction, with a query that asks
 * for HTML output.
 */
#include "dialogs/Dlg_LicenseAgreement.h"

#include "web/MakerServer.h"

Dlg_LicenseAgreement::Dlg_LicenseAgreement(const QString &title, const QString &sku) : PageWindow(title), mSKU(sku)
{
}

QUrl Dlg_LicenseAgreement::pageAddress() const
{
    return MakerServer::page(QStringLiteral("/site/support/us/common/license_agreement.php"),
                             {{QStringLiteral("sku"), mSKU}, {QStringLiteral("output"), QStringLiteral("html")}});
}
