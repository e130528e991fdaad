// The page setup line of the preferences: any text reads as a setup with margins the printer can use,
// and the line written from it reads back as the same setup.
#include "FuzzSupport.h"

#include "export/PrinterSettingsText.h"

#include <cmath>

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PrinterSettingsText::PageSetup read =
        PrinterSettingsText::fromText(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    for (double margin : {read.left, read.top, read.right, read.bottom})
        FUZZ_REQUIRE(std::isfinite(margin) && margin >= 0);
    FUZZ_REQUIRE(!read.pageSizeKey.isEmpty());
    const QString written = PrinterSettingsText::toText(read);
    FUZZ_REQUIRE(PrinterSettingsText::toText(PrinterSettingsText::fromText(written)) == written);
    return 0;
}
