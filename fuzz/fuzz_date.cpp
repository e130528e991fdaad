// Dates of mail headers, in every form servers write them.
#include "FuzzSupport.h"

#include "mailtext/moToolbox_Date.h"

#include <QDateTime>

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDateTime date = moToolbox::Date_DecodeInternetDate(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    if (date.isValid())
        moToolbox::Date_ConvertToNumber(date);
    return 0;
}
