// The preferences reader: any file loads, and a load followed by a save gives back a file that loads
// the same.
#include "FuzzSupport.h"

#include "prefs/PrefsFile.h"

QUORVANE_FUZZ_INIT

namespace {

QByteArray loadAndSave(const QByteArray &file)
{
    StoredSettings s;
    PrefsFile::setDefaults(s);
    const PrefsFile::ReadResult read = PrefsFile::read(file, s);
    return PrefsFile::write(s, read.recentDocuments);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray saved = loadAndSave(FuzzSupport::bytes(data, size));
    FUZZ_REQUIRE(loadAndSave(saved) == saved);
    return 0;
}
