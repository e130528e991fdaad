// Mailbox files, one message at a time.
#include "DredgeReaders.h"

#include "dredge/MboxReader.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::samePiecesAnyChunk(data, size, [](QIODevice *device, qsizetype chunk) {
        MboxReader reader(device, chunk);
        QList<QByteArray> out;
        QByteArray message;
        while (reader.next(message))
            out << message;
        return out;
    });
    return 0;
}
