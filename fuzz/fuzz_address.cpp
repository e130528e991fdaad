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
    // The stretch around one "@" gives what the text cut around it gives, as the engine's walk reads it.
    if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0) {
        const qsizetype next = text.indexOf(QLatin1Char('@'), at + 1);
        const QString one = text.first(next < 0 ? text.size() : next);
        QString oneTarget;
        QString stretchTarget;
        const QString fromOne = MailParsingLib_v2::ExtractMailFromText(one, &oneTarget);
        const QString fromStretch =
            MailParsingLib_v2::ExtractMailFromText(MailParsingLib_v2::AddressStretch(one, at).toString(), &stretchTarget);
        FUZZ_REQUIRE(fromOne == fromStretch && oneTarget == stretchTarget);
    }
    MailParsingLib_v2::ValidMailAddress(address);
    MailParsingLib_v2::ValidMailAddress(text);
    MailParsingLib_v2::ZapBadChars(text);
    return 0;
}
