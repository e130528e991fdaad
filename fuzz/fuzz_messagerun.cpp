// Texts of several messages, cut at every "From:".
#include "DredgeReaders.h"

#include "dredge/MessageRunReader.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::samePiecesAnyChunk(data, size, [](QIODevice *device, qsizetype chunk) {
        MessageRunReader reader(device, chunk);
        QList<QByteArray> out;
        QByteArray message;
        while (reader.next(message))
            out << message;
        return out;
    });
    return 0;
}
