// Document files: read whole or a few lines at a time, the same document; what is saved reads back as
// the same document.
#include "FuzzSupport.h"

#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks how many lines a slice reads; the rest is the file.
    const qsizetype slice = 1 + data[0] % 7;
    const QByteArray file = FuzzSupport::bytes(data + 1, size - 1);
    static const QDateTime opening(QDate(2026, 3, 5), QTime(7, 8, 9));

    const QByteArray saved = DocumentWriter::write(DocumentReader::read(file, opening));
    DocumentReader slices(file, opening);
    while (!slices.readLines(slice)) {
    }
    FUZZ_REQUIRE(DocumentWriter::write(slices.data()) == saved);
    FUZZ_REQUIRE(DocumentWriter::write(DocumentReader::read(saved, opening)) == saved);
    return 0;
}
