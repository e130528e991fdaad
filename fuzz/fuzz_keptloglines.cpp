// The log lines an earlier run kept for the next start: any bytes read without harm, only appends
// inside the data folder taken, and what is taken written back reads the same.
#include "FuzzSupport.h"

#include "base/KeptLogLines.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QString folder = QStringLiteral("/home/u/Documents/Tellisk/Quorvane");
    const QList<KeptLogLines::Append> appends = KeptLogLines::decode(bytes, folder);
    qsizetype taken = 0;
    for (const KeptLogLines::Append &a : appends) {
        FUZZ_REQUIRE(a.path.startsWith(folder + QLatin1Char('/')));
        FUZZ_REQUIRE(!a.path.contains(QLatin1String("/../")));
        taken += a.lines.size();
    }
    FUZZ_REQUIRE(taken <= bytes.size());
    const QList<KeptLogLines::Append> again = KeptLogLines::decode(KeptLogLines::header() + KeptLogLines::encode(appends), folder);
    FUZZ_REQUIRE(again.size() == appends.size());
    for (qsizetype i = 0; i < again.size(); ++i)
        FUZZ_REQUIRE(again.at(i).path == appends.at(i).path && again.at(i).lines == appends.at(i).lines
                     && again.at(i).held == appends.at(i).held && again.at(i).makeFolder == appends.at(i).makeFolder);
    return 0;
}
