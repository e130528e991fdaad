#pragma once

#include <QPageLayout>
#include <QString>

// The page setup as the one line of text that the preferences keep: page size key, orientation and
// margins in points, TAB-separated. An empty or unreadable text gives the default layout.
namespace PrinterSettingsText {

QString toText(const QPageLayout &layout);
QPageLayout fromText(const QString &text);

} // namespace PrinterSettingsText
