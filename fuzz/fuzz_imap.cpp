// The mailbox client's IMAP reply handling.
#include "MailboxConversation.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MailboxFuzz::converse(QStringLiteral("IMAP"), "* OK [CAPABILITY IMAP4rev1] ready\r\n", data, size);
    return 0;
}
