// Texts of mail cut into their messages: at mailbox separators, and at a header block after a multipart
// message's close, at once or after empty lines or lines that join messages.
#include "DredgeReaders.h"

#include "dredge/MessageRunReader.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::sameMessagesAnyChunk<MessageRunReader>(data, size);
    return 0;
}
