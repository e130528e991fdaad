#pragma once

#include <QPageLayout>

#include "export/PrinterSettingsText.h"

// The stored page-setup text and the printer's page layout. A size key that names no paper gives the
// default setup.
namespace PageLayoutText {

QPageLayout toLayout(const PrinterSettingsText::PageSetup &setup);
PrinterSettingsText::PageSetup fromLayout(const QPageLayout &layout);

} // namespace PageLayoutText
