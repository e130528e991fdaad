// Base64 transfer decoding: whatever comes in, a string that re-encodes to itself comes out.
#include "FuzzSupport.h"

#include "mailtext/TextEncoding.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    TextEncoding::decodeBase64(bytes);
    // Clean Base64 of any bytes decodes to those bytes.
    FUZZ_REQUIRE(TextEncoding::decodeBase64(bytes.toBase64()) == bytes);
    return 0;
}
