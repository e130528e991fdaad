// Re-imported daily bounce logs: lines, then the fields of each line.
#include "DredgeReaders.h"

#include "dredge/DredgeLineReader.h"
#include "dredge/DredgeText.h"

// Splits the input into lines with the given chunk size and returns one record per line, so runs
// with different chunk sizes can be compared.
QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DredgeFuzz::samePiecesAnyChunk(data, size, [](QIODevice *device, qsizetype chunk) {
        // Fixed, so the clock cannot make two runs differ.
        static const QDateTime moment(QDate(2026, 3, 5), QTime(7, 8, 9));
        DredgeLineReader lines(device, chunk);
        QList<QByteArray> out;
        QByteArray line;
        bool ended = false;
        for (DredgeRead got; (got = lines.readLine(line, &ended)) != DredgeRead::End;) {
            if (got != DredgeRead::Ready)
                continue;
            const DredgeText::DailyLogEntry e = DredgeText::dailyLogEntry(QString::fromUtf8(line), moment);
            // Keeps whether the line was ended, so "a" and "a\n" give different records; an
            // invalid entry adds no fields.
            out << line + (ended ? "\n" : "") + (e.valid ? e.address + u'\t' + e.status + u'\t' + e.date.toString(Qt::ISODate) : QString()).toUtf8();
        }
        return out;
    });
    return 0;
}
