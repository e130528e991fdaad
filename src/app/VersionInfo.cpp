/*
 * Builds the version text and the operating system name as plain strings. The overload without
 * arguments passes a default AppVersion and the catalogue's language code to the other, which does
 * the formatting.
 */
#include "VersionInfo.h"

#include "text/CatalogKeys.h"

#include <QSysInfo>

namespace moToolbox {

QString Application_GetLongVersion(const AppVersion &v, const QString &languageCode)
{
    QString text = QString::number(v.major) + QLatin1Char('.') + QString::number(v.minor);
    // A zero patch is dropped whole: 4.1.0 at stage 2 with "US" and no non-release number gives
    // "4.1b-US".
    if (v.patch > 0)
        text += QLatin1Char('.') + QString::number(v.patch);
    switch (v.stage) {
    case 0: text += QLatin1Char('d'); break;
    case 1: text += QLatin1Char('a'); break;
    case 2: text += QLatin1Char('b'); break;
    default: break;
    }
    if (!languageCode.isEmpty())
        text += QLatin1Char('-') + languageCode;
    if (v.nonRelease > 0)
        text += QStringLiteral(" (") + QString::number(v.nonRelease) + QLatin1Char(')');
    return text;
}

QString Application_GetLongVersion()
{
    return Application_GetLongVersion(AppVersion{}, Version::kLanguageCode());
}

QString System_GetName()
{
    const QString name = QSysInfo::prettyProductName().trimmed();
    // Qt's own "unknown", in whatever case, counts as no name.
    return name.isEmpty() || name.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Unknown") : name;
}

} // namespace moToolbox
