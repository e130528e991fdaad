// The dredge job as a whole, on a file made of the input repeated up to 6 MB: its form is
// told, it is read on the job's worker, and the job ends once. The file's reader, stepped as the worker
// steps it, reads no more than one chunk of the file a step,
// no message or text is larger than the file with its line ends made CR LF (a UTF-16 or UTF-32 file's
// text in UTF-8 half as large again), a message is handed on as far as the engine reads one with its
// whole size, and a file read as one message reaches the engine whole (its line ends made CR LF, less
// the byte-order marks its lines begin with and the empty lines above it; a UTF-16 or UTF-32 file's in
// UTF-8).
#include "FuzzSupport.h"

#include "dredge/DredgeFile.h"
#include "dredge/DredgeJob.h"
#include "dredge/DredgeLineReader.h"
#include "dredge/DredgeSink.h"
#include "dredge/MessageRunReader.h"
#include "dredge/WideTextDevice.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <optional>

QUORVANE_FUZZ_INIT

namespace {

class Sink : public DredgeSink {
public:
    bool POP3_GetMessage(const QByteArray &start, qint64 size) override
    {
        messages << start;
        sizes << size;
        return false;
    }
    std::unique_ptr<BounceEngine::TextListing> POP3_GetText(const QByteArray &text) override
    {
        texts << text;
        return nullptr;
    }
    void Bounce_Add(const QString &, const QString &, const QDateTime &, const QString &,
                    BounceListModel::DailyLog) override
    {
        ++bounces;
    }
    void log(const QString &) override { ++logLines; }

    QList<QByteArray> messages;
    QList<qint64> sizes;
    QList<QByteArray> texts;
    int bounces = 0;
    int logLines = 0;
};

// Every CR, LF, CR LF and CR CR LF made CR LF.
QByteArray withCrLf(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && text.mid(i + 1, 2) == "\r\n")
                i += 2;
            else if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The lines of a CR LF text less the UTF-8 byte-order marks they begin with, and less the empty lines
// and lines of blanks above the first other one.
QByteArray withoutLineStartMarks(const QByteArray &text)
{
    const QByteArray mark("\xEF\xBB\xBF");
    QByteArrayList lines = text.split('\n');
    for (QByteArray &line : lines)
        while (line.startsWith(mark))
            line.remove(0, mark.size());
    qsizetype top = 0;
    while (top < lines.size() && MessageRunReader::isEmptyLine(lines.at(top)))
        ++top;
    return lines.sliced(top).join('\n');
}

} // namespace

// Input: a byte choosing the file's name and how often the rest is repeated, then the file's text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    static const char *const names[] = {"bounces.txt", "returned.eml", "2026-12-01.list", "inbox.mbox"};
    const QString path = dir.filePath(QLatin1String(names[data[0] & 3]));
    const QByteArray part = FuzzSupport::bytes(data + 1, size - 1);
    // Past a message's line limit at the largest, so that a file without line ends has a line to cut
    // whichever way it is read.
    constexpr qsizetype kLargest = MessageRunReader::kLineLimit * 3 / 2;
    const qsizetype repeats[] = {1, 3, 100, 3000};
    const qsizetype times = part.isEmpty() ? 1 : qMin(repeats[(data[0] >> 2) & 3], kLargest / part.size() + 1);
    const QByteArray text = part.repeated(times);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return 0;
    }

    {
        Sink stepped;
        DredgeFile file(path, stepped);
        if (file.open()) {
            qint64 read = 0;
            for (bool more = true; more;) {
                more = file.step();
                const qint64 done = file.done();
                // The file's end is announced as all of it, however much was read; a UTF-16 or UTF-32
                // file's byte-order mark is read with its first chunk.
                const qint64 mark = read == 0 && WideTextDevice::encodingOf(text) ? 4 : 0;
                if (more && done < file.size())
                    FUZZ_REQUIRE(done - read <= DredgeLineReader::kDefaultChunkSize + mark);
                read = done;
            }
        }
    }

    Sink sink;
    DredgeJob job(sink);
    job.setSliceMilliseconds(0); // one unit per slice
    int finished = 0;
    QObject::connect(&job, &DredgeJob::finished, [&finished] { ++finished; });
    job.add({path});
    while (job.runSlice()) {
    }
    FUZZ_REQUIRE(finished == 1);

    // Text begins with a UTF-16 or UTF-32 mark, or holds no NUL byte in its first chunk but a stray
    // one: one, or one in 4 KB.
    const std::optional<QStringConverter::Encoding> encoding = WideTextDevice::encodingOf(text);
    const bool wide = encoding.has_value();
    const QByteArray head = text.left(DredgeLineReader::kDefaultChunkSize);
    const bool text0 = wide || head.count('\0') <= 1 + head.size() / 4096;
    FUZZ_REQUIRE(sink.logLines == (text0 ? 0 : 1));
    if (!text0) {
        FUZZ_REQUIRE(sink.messages.isEmpty() && sink.texts.isEmpty() && sink.bounces == 0);
        return 0;
    }
    const qsizetype largest = wide ? text.size() * 3 / 2 + 4 : withCrLf(text).size() + 4;
    for (const QByteArray &message : sink.texts)
        FUZZ_REQUIRE(message.size() <= largest);
    // A message is kept as far as the engine reads one, and counted whole.
    for (qsizetype i = 0; i < sink.messages.size(); ++i) {
        FUZZ_REQUIRE(sink.sizes.at(i) <= largest);
        FUZZ_REQUIRE(sink.messages.at(i).size() == qMin<qint64>(sink.sizes.at(i), MessageRunReader::kKept));
    }
    if (path.endsWith(QLatin1String(".eml")) && text.size() < MessageRunReader::kLineLimit) {
        const qsizetype mark = encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE ? 4 : 2;
        const QByteArray utf8 = wide ? QString(QStringDecoder(*encoding)(text.sliced(mark))).toUtf8() : text;
        // Its one message, from where a message begins: the user's lines above it are dropped whole.
        const QByteArray whole = withoutLineStartMarks(withCrLf(utf8));
        FUZZ_REQUIRE(sink.messages.size() == 1);
        const QByteArray &message = sink.messages.first();
        FUZZ_REQUIRE(whole.endsWith(message));
        const qsizetype dropped = whole.size() - message.size();
        FUZZ_REQUIRE(dropped == 0 || whole.at(dropped - 1) == '\n');
    }
    return 0;
}
