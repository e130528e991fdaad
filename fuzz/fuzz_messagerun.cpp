// Texts of mail cut into their messages: at mailbox separators and after a multipart message's close.
#include "DredgeReaders.h"

#include "dredge/MessageRunReader.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::sameMessagesAnyChunk<MessageRunReader>(data, size);
    return 0;
}
