// Quoted address lists: lines, the quoted parts of each, and the address in them.
#include "DredgeReaders.h"

#include "dredge/DredgeLineReader.h"
#include "dredge/DredgeText.h"
#include "mailtext/MailParsingLib_v2.h"

// Reads the input as lines from a device, keeps those that pass as quoted address lines, and turns
// each into address, tab and reason. The list goes back to samePiecesAnyChunk, which supplies the
// device and the chunk size.
QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::samePiecesAnyChunk(data, size, [](QIODevice *device, qsizetype chunk) {
        DredgeLineReader lines(device, chunk);
        QList<QByteArray> out;
        QByteArray bytes;
        for (DredgeRead got; (got = lines.readLine(bytes)) != DredgeRead::End;) {
            // A read that is neither a line nor the end is passed over, and reading goes on.
            if (got != DredgeRead::Ready)
                continue;
            const QString line = QString::fromUtf8(bytes).trimmed();
            if (!DredgeText::isQuotedAddressLine(line))
                continue;
            const DredgeText::QuotedParts parts = DredgeText::quotedParts(line);
            out << (MailParsingLib_v2::ExtractMailFromText(parts.addressPart) + u'\t' + parts.reason).toUtf8();
        }
        return out;
    });
    return 0;
}
