// Finding and judging addresses in free mail text.
#include "FuzzSupport.h"

#include "mailtext/MailParsingLib_v2.h"

#include <QString>

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QString address = MailParsingLib_v2::ExtractMailFromText(text);
    FUZZ_REQUIRE(text.contains(QLatin1Char('@')) || address.isEmpty());
    MailParsingLib_v2::ValidMailAddress(address);
    MailParsingLib_v2::ValidMailAddress(text);
    MailParsingLib_v2::ZapBadChars(text);
    return 0;
}
