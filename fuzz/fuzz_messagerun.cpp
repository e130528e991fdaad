// Texts of mail cut into their messages: at dated envelope lines, at a header block after a multipart
// message's close or in the user's text under a break, and at any other block that heads a message where
// a verdict on what it heads says so; the same messages whatever the chunks read.
#include "DredgeReaders.h"

#include "dredge/MessageRunReader.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::sameMessagesAnyChunk<MessageRunReader>(data, size);
    return 0;
}
