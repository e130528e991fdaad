// Named mailbox accounts as the preferences keep them: any text reads, and the record written from
// what was read is one line of fifteen fields that reads back the same, without a problem.
#include "FuzzSupport.h"

#include "session/AccountRecord.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const AccountRecord read = AccountRecord::fromText(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    const QString written = read.toText();
    FUZZ_REQUIRE(written.count(QLatin1Char('\t')) == 14);
    FUZZ_REQUIRE(!written.contains(QLatin1Char('\r')) && !written.contains(QLatin1Char('\n')));
    QStringList problems;
    const AccountRecord again = AccountRecord::fromText(written, &problems);
    FUZZ_REQUIRE(problems.isEmpty());
    FUZZ_REQUIRE(again.toText() == written);
    FUZZ_REQUIRE(AccountRecord::nameOf(written) == again.name);
    return 0;
}
