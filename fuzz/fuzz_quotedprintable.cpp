// Quoted-printable transfer decoding.
#include "FuzzSupport.h"

#include "mailtext/TextEncoding.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QByteArray decoded = TextEncoding::decodeQuotedPrintable(bytes);
    // Decoding only ever shortens: an escape gives one byte for three, a soft break drops its "=".
    FUZZ_REQUIRE(decoded.size() <= bytes.size());
    return 0;
}
