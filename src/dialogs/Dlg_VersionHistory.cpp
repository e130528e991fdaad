/*
 * Passes the title to the PageWindow base and answers pageAddress() with the maker's getnews.php
 * page, its query built from the three strings kept at construction.
 */
#include "dialogs/Dlg_VersionHistory.h"

#include "web/MakerServer.h"

Dlg_VersionHistory::Dlg_VersionHistory(const QString &title, const QString &sku, const QString &fromVersion,
                                       const QString &toVersion)
    : PageWindow(title), mSKU(sku), mFromVersion(fromVersion), mToVersion(toVersion)
{
}

QUrl Dlg_VersionHistory::pageAddress() const
{
    // The strings go in as given, even when empty; output is fixed to html.
    return MakerServer::page(QStringLiteral("/store/getnews.php"), {{QStringLiteral("sku"), mSKU},
                                                                     {QStringLiteral("fromversion"), mFromVersion},
                                                                     {QStringLiteral("toversion"), mToVersion},
                                                                     {QStringLiteral("output"), QStringLiteral("html")}});
}
