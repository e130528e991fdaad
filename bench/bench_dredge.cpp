// Dredges a generated mailbox file of many bounces (100,000 messages, about 1 GB, unless a count is
// given) through the sliced dredge job on the event loop, and prints the time and the peak memory.
// With "--engine" every message goes on through the engine into a bounce list (and the day's bounce
// log of a throw-away home); without it the messages are only counted, which measures the reading alone.
// The file is made in a temporary folder at run time and removed afterwards.
#include "BenchSupport.h"

#include "base/AppFolders.h"
#include "bouncelist/BounceListModel.h"
#include "dredge/DredgeJob.h"
#include "dredge/DredgeSink.h"
#include "engine/BounceEngine.h"
#include "engine/BounceEngineWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

class QuietWindow : public BounceEngineWindow {
public:
    void Interface_UpdateStatus(const QString &, qint64, bool) override {}
    void POP3_Log(const QString &, qint64) override {}
    QList<RuleLine> rulesSnapshot() const override { return {}; }
    bool skipAllRules() const override { return false; }
    void Document_HasChanged(bool) override {}
    QStringList emailExclusion() const override { return {}; }
    QString remoteListManagerAddress() const override { return QString(); }
};

class CountingSink : public DredgeSink {
public:
    explicit CountingSink(DredgeSink *next) : m_next(next) {}
    bool POP3_GetMessage(const QByteArray &raw) override
    {
        ++messages;
        bytes += raw.size();
        if (!raw.isEmpty())
            check += uchar(raw.at(raw.size() / 2));
        return m_next ? m_next->POP3_GetMessage(raw) : true;
    }
    void Bounce_Add(const QString &, const QString &, const QDateTime &, const QString &,
                    BounceListModel::DailyLog) override
    {
    }

    qint64 messages = 0;
    qint64 bytes = 0;
    quint64 check = 0;

private:
    DredgeSink *m_next;
};

bool generate(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray body;
    for (int l = 0; l < 132; ++l)
        body += "> Returned line " + QByteArray::number(l) + " of the original mailing, padded to a usual width.....\n";
    QByteArray chunk;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        chunk += "From MAILER-DAEMON@mx.example.com Mon Dec 14 10:00:00 2026\n"
                 "Return-Path: <>\n"
                 "From: Mail Delivery System <MAILER-DAEMON@mx.example.com>\n"
                 "To: list@example.org\n"
                 "Subject: Undelivered Mail Returned to Sender\n"
                 "Date: Mon, 14 Dec 2026 10:00:00 +0000\n"
                 "Content-Type: multipart/report; report-type=delivery-status; boundary=\"b"
            + n + "\"\n\n--b" + n + "\nContent-Type: message/delivery-status\n\n"
            "Final-Recipient: rfc822; user" + n + "@example.net\nAction: failed\nStatus: 5.1.1\n"
            "Diagnostic-Code: smtp; 550 5.1.1 user unknown\n\n--b" + n + "\nContent-Type: text/plain\n\n"
            + body + "--b" + n + "--\n\n";
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<QTemporaryDir> home(benchHome());
    QCoreApplication app(argc, argv);
    int count = 100000;
    bool throughEngine = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--engine")
            throughEngine = true;
        else
            count = QByteArray(argv[i]).toInt();
    }
    AppFolders::ensure();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("bounces.mbox"));
    std::printf("generating %d messages...\n", count);
    std::fflush(stdout);
    if (!generate(path, count)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 size = QFileInfo(path).size();

    QuietWindow window;
    BounceListModel list;
    BounceEngine engine(window, list);
    EngineDredgeSink engineSink(engine);
    CountingSink sink(throughEngine ? &engineSink : nullptr);
    DredgeJob job(sink);
    QObject::connect(&job, &DredgeJob::finished, &app, &QCoreApplication::quit);
    const qint64 baseKb = statusKiB("VmRSS:");
    const bool peakReset = resetPeak();
    QElapsedTimer clock;
    clock.start();
    job.add({path});
    app.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 peakKb = statusKiB("VmHWM:");

    std::printf("mode:              %s\n", throughEngine ? "through the engine into a bounce list" : "reading only");
    if (throughEngine)
        std::printf("list:              %d rows\n", list.rowCount());
    std::printf("file:              %.1f MB, %lld messages handed over (%lld bytes, check %llu)\n",
                size / 1e6, (long long)sink.messages, (long long)sink.bytes, (unsigned long long)sink.check);
    std::printf("time:              %.2f s, %.1f MB/s, %.2f us per message\n", seconds, size / 1e6 / seconds,
                seconds * 1e6 / qMax<qint64>(1, sink.messages));
    std::printf("memory base:       %.1f MB resident before the dredge\n", baseKb / 1024.0);
    std::printf("memory peak:       %.1f MB resident%s, %.1f MB above base\n", peakKb / 1024.0,
                peakReset ? "" : " (peak since start: clear_refs refused)", (peakKb - baseKb) / 1024.0);
    return sink.messages == count + 1 ? 0 : 2;
}
