// A later launch's message: any bytes read without harm, and a message taken whole is exactly what
// the sender would write for those documents.
#include "FuzzSupport.h"

#include "app/LaunchMessage.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const LaunchMessage::Reading r = LaunchMessage::read(bytes);
    if (r.status == LaunchMessage::Status::Complete)
        FUZZ_REQUIRE(LaunchMessage::encode(r.files) == bytes.left(r.length));
    return 0;
}
