#pragma once
// The dredge readers read a file in chunks; what they hand out must not depend on the chunk size.
// The first input byte picks a small chunk size, the rest is the file.

#include "FuzzSupport.h"

#include "dredge/DredgeLineReader.h"

#include <QBuffer>
#include <QList>

#include <functional>

namespace DredgeFuzz {

// Reads the whole file with reader(device, chunkSize), which returns the pieces it handed out.
inline void samePiecesAnyChunk(const uint8_t *data, size_t size,
                               const std::function<QList<QByteArray>(QIODevice *, qsizetype)> &reader)
{
    if (size == 0)
        return;
    const qsizetype small = 1 + data[0] % 17;
    QByteArray file = FuzzSupport::bytes(data + 1, size - 1);
    QBuffer a(&file);
    QBuffer b(&file);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    FUZZ_REQUIRE(reader(&a, small) == reader(&b, 64 * 1024));
}

// The same for a reader that hands out whole messages through next(message).
template <class MessageReader>
void sameMessagesAnyChunk(const uint8_t *data, size_t size)
{
    samePiecesAnyChunk(data, size, [](QIODevice *device, qsizetype chunk) {
        MessageReader reader(device, chunk);
        // Where a verdict decides a message's start, one told by the text alone, whatever the chunks.
        if constexpr (requires { reader.setJudge({}); })
            reader.setJudge([](QByteArrayView start, qint64 size) { return size % 3 == 0 || start.contains("5.1.1"); });
        QList<QByteArray> out;
        QByteArray message;
        for (DredgeRead got; (got = reader.next(message)) != DredgeRead::End;)
            if (got == DredgeRead::Ready)
                out << message;
        return out;
    });
}

} // namespace DredgeFuzz
