// The mailbox client's POP3 and APOP reply handling.
#include "MailboxConversation.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MailboxFuzz::converse(QStringLiteral("POP3"), "+OK ready <1896.697170952@dbc.mtview.ca.us>\r\n", data, size);
    return 0;
}
