// Where a mailbox session starts, held to the model of the mailbox: the input is the sequence of
// steps (messages arriving, another client's doings, the server's listings, sessions and their cuts)
// that tst_mailbox_model plays for its seeds. A broken invariant prints the steps and the trace.
#include "FuzzSupport.h"

#include "../tests/mailbox/MailboxModel.h"

#include <cstdio>

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const MailboxModel::Outcome outcome = MailboxModel::play(FuzzSupport::bytes(data, size));
    if (!outcome.ok()) {
        fprintf(stderr, "%s\n", qPrintable(outcome.report()));
        abort();
    }
    return 0;
}
