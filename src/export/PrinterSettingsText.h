#pragma once

#include <QString>

// The page setup as the one line of text that the preferences keep: page size key, orientation and
// the margins in points (left, top, right, bottom), TAB-separated. The printing layer turns it into
// the printer's page layout.
namespace PrinterSettingsText {

struct PageSetup {
    QString pageSizeKey = QStringLiteral("A4");
    bool landscape = false;
    double left = 36;
    double top = 36;
    double right = 36;
    double bottom = 36;
};

QString toText(const PageSetup &setup);
// An empty or unreadable text gives the default setup (A4 portrait, half-inch margins). Whether the
// size key names a paper is for the printing layer to tell.
PageSetup fromText(const QString &text);

} // namespace PrinterSettingsText
