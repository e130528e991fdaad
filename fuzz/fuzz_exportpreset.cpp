// Export presets as the preferences keep them (Base64 of tagged lines): any text reads, and a preset
// written from what was read reads back whole and writes the same again.
#include "FuzzSupport.h"

#include "export/PresetRecord.h"

QUORVANE_FUZZ_INIT

namespace {

PresetRecord applied(const PresetRecordContent &c)
{
    PresetRecord r;
    r.delimiterRow = c.delimiterRow.value_or(r.delimiterRow);
    r.encodingRow = c.encodingRow.value_or(r.encodingRow);
    r.headers = c.headers.value_or(r.headers);
    r.removeExported = c.removeExported.value_or(r.removeExported);
    r.fields = c.fields;
    return r;
}

void roundTrip(const PresetRecordContent &read)
{
    const PresetRecord preset = applied(read);
    const PresetRecordContent back = PresetRecordContent::fromBase64(preset.toBase64());
    FUZZ_REQUIRE(!back.damaged);
    FUZZ_REQUIRE(back.fields.size() == preset.fields.size());
    FUZZ_REQUIRE(applied(back).toBase64() == preset.toBase64());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    roundTrip(PresetRecordContent::fromBase64(text));
    roundTrip(PresetRecordContent::fromText(text));
    return 0;
}
