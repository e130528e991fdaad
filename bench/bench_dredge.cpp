// Dredges a generated mailbox file of many bounces (100,000 messages, about 1 GB, unless a count is
// given) through the sliced dredge job on the event loop, and prints the time and the peak memory.
// With "--engine" every message goes on through the engine into a bounce list (and the day's bounce
// log of a throw-away home); without it the messages are only counted, which measures the reading alone.
// With "--no-line-ends" the files are three without a line end instead: two of 1 GB, one of NUL bytes
// only and one that starts with a chunk of text (both sparse, so they cost no disk space), and one of
// 256 MB of text, written out.
// With "--no-from" the file is 300 MB of 998-byte text lines with no "From " line (one message over the
// ceiling, to be passed over).
// With "--huge" a mailbox file of a bounce, one message of 240 MB (a video attached in Base64) and a
// bounce, then the same with 120 MB (or of the sizes in MB given), is dredged through the real window as
// the lists are with "--window", and the same figures are printed; then the same bytes as a ".eml" file,
// read as one message.
// With "--window" a list of the user's own (10,000, 100,000 and 1,000,000 addresses, unless counts are
// given) is dredged through the real document window (offscreen), "skip all rules" on: pasted with
// Paste Special, one a line, and from a text file, comma-separated. It prints the time, the window's
// longest pause (for a paste, after its one read of the clipboard, whose time is printed apart), the rows
// listed and the lines the day's connection-log file gained, "Log to file" on as a new window has it
// ("--log-off" turns it off). Then mail of 4 MB of "From:" lines is dredged the same two ways.
// With "--folder" a folder of 300,000 empty files (or of the count given) is dropped on the real document
// window (offscreen), and the time and the window's longest pause are printed: the folder is listed and
// sorted off the window's thread, its files read one a slice.
// With "--cost-folder" a folder of 20,000 files of a bounce each (or of the count given), with
// "--cost-mailbox" a mailbox of 236 MB of bounces (or of the megabytes given), is dropped on the real
// document window (offscreen), and the CPU time of the process and of the window's thread, the peak
// memory above what the process held before and the rows listed are printed: one figure a run, so that
// two builds can be run in turns (a run for each, side by side).
// With "--cost-unenveloped" a text of bounces saved one after another without envelope lines, joined by
// an empty line (free-text bounces and delivery reports, each returning a copy of the message of one to
// eight kilobytes), of 1, 10 and 30 MB (or of the megabytes given), and the same text
// with a dated envelope line above each bounce, is dropped on the real document window the same way, and
// the CPU seconds per MB of each are printed, with how they grow from the smallest to the largest and how
// far the text without envelope lines is from the one with them.
// The files are made in a temporary folder at run time and removed afterwards.
#include "BenchSupport.h"

#include "app/Main.h"
#include "base/AppFolders.h"
#include "bouncelist/BounceListModel.h"
#include "dredge/DredgeJob.h"
#include "dredge/DredgeSink.h"
#include "engine/BounceEngine.h"
#include "engine/BounceEngineWindow.h"
#include "mainwindow/Dlg_Main.h"
#include "session/ConnectionLog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>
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
    bool POP3_GetMessage(const QByteArray &start, qint64 size) override
    {
        ++messages;
        bytes += size;
        largest = qMax<qint64>(largest, size);
        if (!start.isEmpty())
            check += uchar(start.at(start.size() / 2));
        return m_next ? m_next->POP3_GetMessage(start, size) : true;
    }
    std::unique_ptr<BounceEngine::TextListing> POP3_GetText(const QByteArray &text) override
    {
        ++texts;
        bytes += text.size();
        largest = qMax<qint64>(largest, text.size());
        return m_next ? m_next->POP3_GetText(text) : nullptr;
    }
    void Bounce_Add(const QString &, const QString &, const QDateTime &, const QString &,
                    BounceListModel::DailyLog) override
    {
    }
    void log(const QString &line) override
    {
        std::printf("dredge log:%s\n", qPrintable(line));
        if (m_next)
            m_next->log(line);
    }
    std::shared_ptr<const BounceVerdict::Settings> verdictSettings() const override
    {
        return m_next ? m_next->verdictSettings() : nullptr;
    }

    qint64 messages = 0;
    qint64 texts = 0;
    qint64 bytes = 0;
    qint64 largest = 0;
    quint64 check = 0;

private:
    DredgeSink *m_next;
};

// A delivery status notification for user<n>@example.net in a mailbox, with its separator line and the
// empty line after it.
QByteArray bounce(int n, const QByteArray &body)
{
    const QByteArray b = "b" + QByteArray::number(n);
    return "From MAILER-DAEMON@mx.example.com Mon Dec 14 10:00:00 2026\n"
           "Return-Path: <>\n"
           "From: Mail Delivery System <MAILER-DAEMON@mx.example.com>\n"
           "To: list@example.org\n"
           "Subject: Undelivered Mail Returned to Sender\n"
           "Date: Mon, 14 Dec 2026 10:00:00 +0000\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=\""
        + b + "\"\n\n--" + b + "\nContent-Type: message/delivery-status\n\n"
        "Final-Recipient: rfc822; user" + QByteArray::number(n) + "@example.net\nAction: failed\nStatus: 5.1.1\n"
        "Diagnostic-Code: smtp; 550 5.1.1 user unknown\n\n--" + b + "\nContent-Type: text/plain\n\n"
        + body + "--" + b + "--\n\n";
}

// The returned lines of the original mailing a bounce quotes.
QByteArray returnedLines(int lines)
{
    QByteArray body;
    for (int l = 0; l < lines; ++l)
        body += "> Returned line " + QByteArray::number(l) + " of the original mailing, padded to a usual width.....\n";
    return body;
}

// Bounces as users save them one after another, one recipient each (user<n>@example.net), joined by an
// empty line, without envelope lines or with a dated one above each, up to size bytes: free-text bounces
// as qmail and Postfix write them (two in three) and delivery reports, each returning a copy of the
// message of one to eight kilobytes. count takes the bounces.
QByteArray savedOneAfterAnother(qint64 size, bool enveloped, int *count)
{
    QByteArray text;
    text.reserve(size + 16 * 1024);
    int n = 0;
    for (; text.size() < size; ++n) {
        const QByteArray recipient = "user" + QByteArray::number(n) + "@example.net";
        const QByteArray copy = "Return-Path: <list@example.org>\nFrom: News <list@example.org>\nTo: " + recipient
            + "\nSubject: March news\nDate: Mon, 14 Dec 2026 09:00:00 +0000\n\n" + returnedLines(12 + (n * 37) % 96);
        QByteArray one;
        switch (n % 3) {
        case 0:
            one = "Return-Path: <>\nDate: 14 Dec 2026 10:00:00 -0000\nFrom: MAILER-DAEMON@mx.example.net\n"
                  "To: list@example.org\nSubject: failure notice\n\n"
                  "Hi. This is the qmail-send program at mx.example.net.\n"
                  "I'm afraid I wasn't able to deliver your message to the following addresses.\n"
                  "This is a permanent error; I've given up. Sorry it didn't work out.\n\n<"
                + recipient + ">:\nSorry, no mailbox here by that name. (#5.1.1)\n\n"
                              "--- Below this line is a copy of the message.\n\n" + copy;
            break;
        case 1:
            one = "From: MAILER-DAEMON@mx.example.com (Mail Delivery System)\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n"
                  "Subject: Undelivered Mail Returned to Sender\nTo: list@example.org\n\n"
                  "This is the mail system at host mx.example.com.\n\n"
                  "I'm sorry to have to inform you that your message could not\n"
                  "be delivered to one or more recipients.\n\n<"
                + recipient + ">: host mx.example.net said: 550 5.1.1 User unknown\n\n" + copy;
            break;
        default: {
            const QByteArray b = "b" + QByteArray::number(n);
            one = "From: Mail Delivery System <MAILER-DAEMON@mx.example.com>\nTo: list@example.org\n"
                  "Subject: Undelivered Mail Returned to Sender\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n"
                  "Content-Type: multipart/report; report-type=delivery-status; boundary=\""
                + b + "\"\n\n--" + b + "\nContent-Type: message/delivery-status\n\n"
                "Final-Recipient: rfc822; " + recipient + "\nAction: failed\nStatus: 5.1.1\n"
                "Diagnostic-Code: smtp; 550 5.1.1 user unknown\n\n--" + b + "\nContent-Type: message/rfc822\n\n"
                + copy + "--" + b + "--\n";
            break;
        }
        }
        if (n > 0)
            text += "\n";
        if (enveloped)
            text += "From MAILER-DAEMON Mon Dec 14 10:00:00 2026\n";
        text += one;
    }
    *count = n;
    return text;
}

bool generate(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray body = returnedLines(132);
    QByteArray chunk;
    for (int i = 0; i < count; ++i) {
        chunk += bounce(i, body);
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}

// A bounce, a message of size bytes (a video attached in Base64, lines of 76 characters) and a bounce,
// in a mailbox.
bool hugeMessage(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray head = "From holiday@example.org Mon Dec 14 10:00:00 2026\n"
                            "From: Someone <holiday@example.org>\n"
                            "To: list@example.org\n"
                            "Subject: our holiday film\n"
                            "Content-Type: multipart/mixed; boundary=\"v\"\n\n"
                            "--v\nContent-Type: text/plain\n\nThe film.\n"
                            "--v\nContent-Type: video/mp4; name=\"holiday.mp4\"\nContent-Transfer-Encoding: base64\n\n";
    const QByteArray tail = "--v--\n\n";
    QByteArray raw(57 * 1024 * 16, Qt::Uninitialized);
    quint32 seed = 7;
    for (char &c : raw)
        c = char((seed = seed * 1664525u + 1013904223u) >> 24);
    QByteArray block;
    const QByteArray encoded = raw.toBase64();
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        block += encoded.mid(at, 76) + "\n";
    if (file.write(bounce(1, "The returned message.\n")) < 0 || file.write(head) < 0)
        return false;
    constexpr qint64 kLine = 77;
    for (qint64 left = size - head.size() - tail.size(); left >= kLine; left -= block.size())
        if (file.write(block.constData(), qMin<qint64>(left / kLine * kLine, block.size())) < 0)
            return false;
    return file.write(tail) == tail.size() && file.write(bounce(2, "The returned message.\n")) > 0;
}

// 998-byte text lines, none of them a "From " line.
bool textWithoutFrom(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    while (block.size() < (1 << 20))
        block += QByteArray(998, 't') + "\n";
    for (qint64 left = size; left > 0; left -= block.size())
        if (file.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            return false;
    return true;
}

// A file of size bytes without a line end: head, then fill, or a hole that reads as NUL bytes when
// fill is NUL.
bool withoutLineEnds(const QString &path, const QByteArray &head, char fill, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        return false;
    const QByteArray block(1 << 20, fill);
    while (fill && file.size() + block.size() <= size) {
        if (file.write(block) != block.size())
            return false;
    }
    return file.resize(size);
}

struct Figures {
    double seconds = 0;
    qint64 baseKb = 0;
    qint64 peakKb = 0;
    bool peakReset = false;
    qint64 longestSliceMs = 0;
};

// Dredges one file through the job on the event loop; the longest time between two turns of the
// event loop is what a user would see as a freeze.
Figures dredge(QCoreApplication &app, DredgeSink &sink, const QString &path)
{
    DredgeJob job(sink);
    QObject::connect(&job, &DredgeJob::finished, &app, &QCoreApplication::quit);
    Figures f;
    QElapsedTimer sinceTurn;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &app, [&] {
        f.longestSliceMs = qMax(f.longestSliceMs, sinceTurn.elapsed());
        sinceTurn.start();
    });
    f.baseKb = statusKiB("VmRSS:");
    f.peakReset = resetPeak();
    QElapsedTimer clock;
    clock.start();
    sinceTurn.start();
    turn.start();
    job.add({path});
    app.exec();
    f.seconds = clock.nsecsElapsed() / 1e9;
    f.peakKb = statusKiB("VmHWM:");
    return f;
}

void print(const Figures &f, qint64 size, const CountingSink &sink, qint64 perMessageDivisor)
{
    std::printf("file:              %.1f MB, %lld messages and %lld texts handed over (%lld bytes, largest %lld, check %llu)\n",
                size / 1e6, (long long)sink.messages, (long long)sink.texts, (long long)sink.bytes, (long long)sink.largest,
                (unsigned long long)sink.check);
    std::printf("time:              %.2f s, %.1f MB/s, %.2f us per message\n", f.seconds, size / 1e6 / f.seconds,
                f.seconds * 1e6 / qMax<qint64>(1, perMessageDivisor));
    std::printf("longest slice:     %lld ms between two turns of the event loop\n", (long long)f.longestSliceMs);
    std::printf("memory base:       %.1f MB resident before the dredge\n", f.baseKb / 1024.0);
    std::printf("memory peak:       %.1f MB resident%s, %.1f MB above base\n", f.peakKb / 1024.0,
                f.peakReset ? "" : " (peak since start: clear_refs refused)", (f.peakKb - f.baseKb) / 1024.0);
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 connectionLogLines()
{
    QFile f(QDir(App()->Folder_ConnectionLogs).filePath(ConnectionLog::fileName(QDate::currentDate())));
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
}

// The file at path (when not empty) or the clipboard's text dredged into a new document window; false
// when other than rows (if not negative) were listed.
bool dredgeIntoWindow(const char *label, const QString &path, int count, int rows, bool logToFile)
{
    const bool fromFile = !path.isEmpty();
    auto *w = new Dlg_Main;
    w->show();
    w->CK_SkipRules()->setChecked(true);
    w->CheckLogOutput()->setChecked(logToFile);
    settle(50);
    const qint64 fileLinesBefore = connectionLogLines();
    const long rssBefore = statusKiB("VmRSS:");
    const bool peakReset = resetPeak();
    QEventLoop loop;
    QObject::connect(w->dredgeJob(), &DredgeJob::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    std::unique_ptr<PauseMeter> pauses;
    if (fromFile)
        pauses = std::make_unique<PauseMeter>();
    qint64 readMs = 0;
    QTimer::singleShot(0, w, [&] {
        clock.start();
        if (fromFile) {
            w->Dredge_File(path);
            return;
        }
        // The one read of the clipboard is the clipboard's own wait: pauses are counted after it.
        w->Dredge_Clipboard();
        readMs = clock.elapsed();
        pauses = std::make_unique<PauseMeter>();
    });
    loop.exec();
    const double ran = clock.nsecsElapsed() / 1e9;
    pauses->stop();
    const int listed = w->bounceList()->rowCount();
    const QByteArray read = fromFile ? QByteArray() : " (after the read of " + QByteArray::number(readMs) + " ms)";
    std::printf("%-34s %7d addresses: %6.2f s, window's longest pause %4lld ms%s, %7d rows listed, "
                "resident memory %ld MB before, peak %ld MB%s; log to file %s, %lld lines in the day's file\n",
                label, count, ran, (long long)pauses->longest(), read.constData(), listed, rssBefore / 1024,
                peakResidentKiB() / 1024, peakReset ? "" : " (peak of the whole run)", logToFile ? "on" : "off",
                (long long)(connectionLogLines() - fileLinesBefore));
    std::fflush(stdout);
    w->Document_HasChanged(false);
    w->close();
    delete w;
    settle(50);
    return rows < 0 || listed == rows;
}

// A text, pasted or from a file, dredged into a new document window.
bool windowDredge(const char *label, const QString &text, int count, int rows, bool fromFile, bool logToFile,
                  const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("addresses.txt"));
    if (fromFile) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return false;
    } else {
        QGuiApplication::clipboard()->setText(text);
    }
    const bool ok = dredgeIntoWindow(label, fromFile ? path : QString(), count, rows, logToFile);
    QFile::remove(path);
    return ok;
}

// A list of count addresses of the user's own.
bool listDredge(int count, bool fromFile, bool logToFile, const QString &folder)
{
    QStringList addresses;
    addresses.reserve(count);
    for (int i = 0; i < count; ++i)
        addresses << QStringLiteral("member%1@domain%2.example.org").arg(i).arg(i % 313);
    const QString text = addresses.join(fromFile ? QStringLiteral(", ") : QStringLiteral("\n")) + QLatin1Char('\n');
    addresses.clear();
    return windowDredge(fromFile ? "From a Text File, comma-separated" : "Paste Special, one a line", text, count,
                        count, fromFile, logToFile, folder);
}

// Mail of 4 MB of "From:" lines, each naming an address: one header block the reader cuts nowhere.
bool fromLinesDredge(bool fromFile, bool logToFile, const QString &folder)
{
    QString text = QStringLiteral("Subject: our list\n");
    int count = 0;
    while (text.size() < 4 * 1024 * 1024)
        text += QStringLiteral("From: member%1@example.org\n").arg(count++);
    return windowDredge(fromFile ? "From a Text File, From: lines" : "Paste Special, From: lines", text + "\nbody\n",
                        count, -1, fromFile, logToFile, folder);
}

// A folder of count empty files dropped on a new document window.
int folderFigures(int argc, char **argv, int count)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString folder = dir.filePath(QStringLiteral("drop"));
    if (!QDir().mkpath(folder))
        return 1;
    QElapsedTimer made;
    made.start();
    for (int i = 0; i < count; ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("m%1").arg(i, 7, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }
    std::printf("folder:            %d empty files made in %.1f s\n", count, made.elapsed() / 1000.0);
    auto *w = new Dlg_Main;
    w->show();
    settle(50);
    QEventLoop loop;
    QObject::connect(w->dredgeJob(), &DredgeJob::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    std::unique_ptr<PauseMeter> pauses;
    QTimer::singleShot(0, w, [&] {
        pauses = std::make_unique<PauseMeter>();
        clock.start();
        w->Dredge_Folder(folder);
    });
    loop.exec();
    const double ran = clock.nsecsElapsed() / 1e9;
    pauses->stop();
    std::printf("dropped folder:    %d entries in %.2f s, window's longest pause %lld ms, peak resident %ld MB\n",
                count, ran, (long long)pauses->longest(), peakResidentKiB() / 1024);
    std::fflush(stdout);
    w->Document_HasChanged(false);
    w->close();
    delete w;
    return 0;
}

// CPU seconds each living thread of the process has used, by its id, with its name.
QMap<QByteArray, QPair<QByteArray, double>> threadSeconds()
{
    QMap<QByteArray, QPair<QByteArray, double>> seconds;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (open < 0 || close < 0 || fields.size() < 13)
            continue;
        seconds[tid.toLatin1()] = {line.mid(open + 1, close - open - 1),
                                   (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick};
    }
    return seconds;
}

// A folder, or a file, dropped on a new document window: the CPU it costs (cpu takes the process's),
// the window's thread's share and the peak memory; the rows listed.
int droppedCost(const char *what, const QString &dropped, bool folder, qint64 bytes, int messages, double *cpu)
{
    auto *w = new Dlg_Main;
    w->show();
    settle(200);
    const long baseKb = statusKiB("VmRSS:");
    const bool peakReset = resetPeak();
    QEventLoop loop;
    QObject::connect(w->dredgeJob(), &DredgeJob::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    std::unique_ptr<PauseMeter> pauses;
    double windowCpu = 0;
    double processCpu = 0;
    QMap<QByteArray, QPair<QByteArray, double>> threadsBefore;
    QTimer::singleShot(0, w, [&] {
        pauses = std::make_unique<PauseMeter>();
        threadsBefore = threadSeconds();
        windowCpu = threadCpuSeconds();
        processCpu = processCpuSeconds();
        clock.start();
        if (folder)
            w->Dredge_Folder(dropped);
        else
            w->Dredge_File(dropped);
    });
    loop.exec();
    const double ran = clock.nsecsElapsed() / 1e9;
    windowCpu = threadCpuSeconds() - windowCpu;
    processCpu = processCpuSeconds() - processCpu;
    pauses->stop();
    // The threads still living, other than the window's: what each used over the run.
    QByteArray others;
    const QMap<QByteArray, QPair<QByteArray, double>> threadsAfter = threadSeconds();
    for (auto t = threadsAfter.cbegin(); t != threadsAfter.cend(); ++t) {
        const double used = t.value().second - threadsBefore.value(t.key()).second;
        if (t.key() != QByteArray::number(::getpid()) && used >= 0.05)
            others += ", " + t.value().first + " " + QByteArray::number(used, 'f', 2) + " s";
    }
    const long peakKb = peakResidentKiB();
    std::printf("%s %d messages, %.1f MB: %.2f s, CPU %.2f s, window's thread %.2f s, window's longest pause "
                "%lld ms, memory %.1f MB before, peak %.1f MB above it%s, %d rows listed; living threads%s\n",
                what, messages, bytes / 1e6, ran, processCpu, windowCpu,
                (long long)pauses->longest(), baseKb / 1024.0, (peakKb - baseKb) / 1024.0,
                peakReset ? "" : " (peak of the whole run)", w->bounceList()->rowCount(),
                others.isEmpty() ? " none" : others.mid(1).constData());
    std::fflush(stdout);
    const int rows = w->bounceList()->rowCount();
    w->Document_HasChanged(false);
    w->close();
    delete w;
    if (cpu)
        *cpu = processCpu;
    return rows;
}

// A folder of files of a bounce each, or one mailbox of bounces, dropped on a new document window.
int costFigures(int argc, char **argv, bool folder, int count)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QString dropped;
    qint64 bytes = 0;
    int messages = 0;
    if (folder) {
        dropped = dir.filePath(QStringLiteral("drop"));
        if (!QDir().mkpath(dropped))
            return 1;
        const QByteArray body = returnedLines(20);
        for (int i = 0; i < count; ++i) {
            QFile file(QDir(dropped).filePath(QStringLiteral("m%1.mbox").arg(i, 7, 10, QLatin1Char('0'))));
            const QByteArray one = bounce(i, body);
            if (!file.open(QIODevice::WriteOnly) || file.write(one) != one.size())
                return 1;
            bytes += one.size();
        }
        messages = count;
    } else {
        dropped = dir.filePath(QStringLiteral("bounces.mbox"));
        const qint64 oneSize = bounce(10000, returnedLines(132)).size();
        messages = int((qint64(count) * 1000 * 1000) / oneSize);
        if (!generate(dropped, messages))
            return 1;
        bytes = QFileInfo(dropped).size();
    }
    return droppedCost(folder ? "folder of files," : "one mailbox,", dropped, folder, bytes, messages, nullptr) == messages
        ? 0
        : 2;
}

// Texts of bounces saved one after another (savedOneAfterAnother) of each size in MB, without envelope
// lines and with them, each dropped on a new document window: CPU seconds per MB, and how they compare.
int unenvelopedFigures(int argc, char **argv, const QList<int> &sizes)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool ok = true;
    QMap<int, QPair<double, double>> perMb; // by size: without envelope lines, with them
    for (const int megabytes : sizes) {
        for (const bool enveloped : {false, true}) {
            int messages = 0;
            const QByteArray text = savedOneAfterAnother(qint64(megabytes) * 1000 * 1000, enveloped, &messages);
            const QString path = dir.filePath(QStringLiteral("bounces.txt"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                return 1;
            file.close();
            const QByteArray what = "text of " + QByteArray::number(megabytes) + " MB, "
                + (enveloped ? "a dated envelope line above each bounce," : "no envelope lines,");
            double cpu = 0;
            const int rows = droppedCost(what.constData(), path, false, text.size(), messages, &cpu);
            if (rows != messages) {
                std::printf("  %d of %d bounces not listed\n", messages - rows, messages);
                ok = false;
            }
            (enveloped ? perMb[megabytes].second : perMb[megabytes].first) = cpu / (text.size() / 1e6);
            QFile::remove(path);
        }
    }
    std::printf("\nCPU s per MB     without envelope lines   with them   without / with\n");
    for (auto size = perMb.cbegin(); size != perMb.cend(); ++size)
        std::printf("%4d MB          %10.4f             %10.4f   %6.2f\n", size.key(), size.value().first,
                    size.value().second, size.value().first / size.value().second);
    if (perMb.size() > 1)
        std::printf("largest / smallest: without envelope lines %.2f, with them %.2f\n",
                    perMb.last().first / perMb.first().first, perMb.last().second / perMb.first().second);
    std::fflush(stdout);
    return ok ? 0 : 2;
}

int windowFigures(int argc, char **argv, QList<int> counts, bool logToFile, bool huge)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool ok = true;
    if (huge) {
        for (const char *name : {"huge.mbox", "huge.eml"}) {
            for (int megabytes : counts.isEmpty() ? QList<int>{240, 120} : counts) {
                const QString path = dir.filePath(QLatin1String(name));
                if (!hugeMessage(path, qint64(megabytes) << 20))
                    return 1;
                const QByteArray label = QByteArray(name) + ", " + QByteArray::number(megabytes) + " MB message";
                ok = dredgeIntoWindow(label.constData(), path, 2, -1, logToFile) && ok;
                QFile::remove(path);
            }
        }
        return ok ? 0 : 2;
    }
    if (counts.isEmpty())
        counts = {10000, 100000, 1000000};
    for (int count : counts)
        for (bool fromFile : {false, true})
            ok = listDredge(count, fromFile, logToFile, dir.path()) && ok;
    for (bool fromFile : {false, true})
        ok = fromLinesDredge(fromFile, logToFile, dir.path()) && ok;
    return ok ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<QTemporaryDir> home(benchHome());
    QList<int> windowCounts;
    bool throughWindow = false;
    bool huge = false;
    bool logToFile = true;
    bool folder = false;
    int cost = 0; // 1: a folder of files, 2: one mailbox, 3: texts without envelope lines
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--window")
            throughWindow = true;
        else if (QByteArray(argv[i]) == "--folder")
            folder = true;
        else if (QByteArray(argv[i]) == "--cost-folder")
            cost = 1;
        else if (QByteArray(argv[i]) == "--cost-mailbox")
            cost = 2;
        else if (QByteArray(argv[i]) == "--cost-unenveloped")
            cost = 3;
        else if (QByteArray(argv[i]) == "--huge")
            huge = true;
        else if (QByteArray(argv[i]) == "--log-off")
            logToFile = false;
        else
            windowCounts << QByteArray(argv[i]).toInt();
    }
    if (cost == 3)
        return unenvelopedFigures(argc, argv, windowCounts.isEmpty() ? QList<int>{1, 10, 30} : windowCounts);
    if (cost)
        return costFigures(argc, argv, cost == 1,
                           windowCounts.isEmpty() ? (cost == 1 ? 20000 : 236) : windowCounts.first());
    if (folder)
        return folderFigures(argc, argv, windowCounts.isEmpty() ? 300000 : windowCounts.first());
    if (throughWindow || huge)
        return windowFigures(argc, argv, windowCounts, logToFile, huge);
    QCoreApplication app(argc, argv);
    int count = 100000;
    bool throughEngine = false;
    bool noLineEnds = false;
    bool noFrom = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--engine")
            throughEngine = true;
        else if (QByteArray(argv[i]) == "--no-line-ends")
            noLineEnds = true;
        else if (QByteArray(argv[i]) == "--no-from")
            noFrom = true;
        else
            count = QByteArray(argv[i]).toInt();
    }
    AppFolders::ensure();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    QuietWindow window;
    BounceListModel list;
    BounceEngine engine(window, list);
    EngineDredgeSink engineSink(engine, window);
    std::printf("mode:              %s\n", throughEngine ? "through the engine into a bounce list" : "reading only");

    if (noLineEnds) {
        const struct {
            const char *what;
            QByteArray head;
            char fill;
            qint64 size;
            qint64 expected;
        } files[] = {{"1 GB, NUL bytes only", QByteArray(), '\0', qint64(1) << 30, 0},
                     {"1 GB, a chunk of text, then NUL bytes (one line over the ceiling)", QByteArray(64 * 1024, 'x'), '\0', qint64(1) << 30, 0},
                     {"256 MB of text", QByteArray(), 'x', qint64(256) << 20, 1}};
        bool ok = true;
        for (const auto &file : files) {
            const QString path = dir.filePath(QStringLiteral("no-line-ends.txt"));
            if (!withoutLineEnds(path, file.head, file.fill, file.size)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            CountingSink sink(throughEngine ? &engineSink : nullptr);
            const Figures f = dredge(app, sink, path);
            std::printf("\nWithout line ends, %s:\n", file.what);
            print(f, file.size, sink, 1);
            ok = ok && sink.messages + sink.texts == file.expected;
            QFile::remove(path);
        }
        return ok ? 0 : 2;
    }

    if (noFrom) {
        constexpr qint64 kSize = 300 * 1000 * 1000;
        const QString path = dir.filePath(QStringLiteral("no-from.txt"));
        if (!textWithoutFrom(path, kSize)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        CountingSink sink(throughEngine ? &engineSink : nullptr);
        const Figures f = dredge(app, sink, path);
        std::printf("\n300 MB of text without a \"From \" line:\n");
        print(f, kSize, sink, 1);
        QFile::remove(path);
        return sink.messages + sink.texts == 0 ? 0 : 2;
    }

    const QString path = dir.filePath(QStringLiteral("bounces.mbox"));
    std::printf("generating %d messages...\n", count);
    std::fflush(stdout);
    if (!generate(path, count)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 size = QFileInfo(path).size();
    CountingSink sink(throughEngine ? &engineSink : nullptr);
    const Figures f = dredge(app, sink, path);
    if (throughEngine)
        std::printf("list:              %d rows\n", list.rowCount());
    print(f, size, sink, sink.messages);
    return sink.messages == count + 1 ? 0 : 2;
}
