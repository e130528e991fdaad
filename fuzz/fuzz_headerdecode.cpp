// Header values: encoded words in any charset, the bytes around them in the default charset.
#include "FuzzSupport.h"

#include "mailtext/moToolbox_Internet.h"

#include <QString>

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the flags and the default charset; the rest is the header value.
    static const char *const charsets[] = {"ISO-8859-1", "UTF-8", "windows-1252", "ISO-2022-JP", "UTF-7", "no-such-charset"};
    const uint8_t pick = data[0];
    const QByteArray value = FuzzSupport::bytes(data + 1, size - 1);
    moToolbox::Internet_ISOStringDecode(value, pick & 1, pick & 2, QLatin1String(charsets[(pick >> 2) % 6]));
    moToolbox::Internet_CharsetToEncoding(QString::fromLatin1(value.left(64)));
    return 0;
}
