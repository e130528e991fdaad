// Mailbox files, one message at a time.
#include "DredgeReaders.h"

#include "dredge/MboxReader.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::sameMessagesAnyChunk<MboxReader>(data, size);
    return 0;
}
