// Texts of mail cut into their messages: at mailbox separators, at a header block after its envelope
// lines after empty lines or lines that join messages, whatever the message before left open, and at
// a header block after a multipart message's close, at once or after such lines.
#include "DredgeReaders.h"

#include "dredge/MessageRunReader.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::sameMessagesAnyChunk<MessageRunReader>(data, size);
    return 0;
}
