// Misbehaving mail servers against the document window (offscreen): for each, how long the session
// ran, the CPU time of the window's thread, the longest time the window did not answer (the longest gap
// between ticks of a 5 ms timer), the peak resident memory of the process, and what the day's
// connection log gained.
//  1. IMAP: SELECT answered with short untagged lines without end.
//  2. IMAP, size limit 1,000 bytes: the partial FETCH answered with a literal of {999999999999} and
//     bytes without end.
//  3. POP3, size limit 1,000 bytes: LIST says 300 bytes, RETR sends 200 MB.
//  4. IMAP, no size limit: a message of 300 MB (over the ceiling).
//  5. POP3, no size limit: a message of 300 MB (over the ceiling).
//  6. IMAP, no size limit: a message of 200 MB (under the ceiling), handed to the window whole.
//  7. IMAP, no size limit: a message of 200 MB, then untagged lines without end before the tagged
//     reply (over the ceiling only as they come).
//  8. POP3, no size limit: a short bounce, then 200 MB of 998-byte lines (under the ceiling).
//  9. IMAP, no size limit: the same message.
// 10 and on. POP3: each costly message of CostlyMessages.h, under the engine's read limit.
// 99. POP3: a second session with 1,000,000 names handed on, with their sizes and the digests of their
//     headers (two deletions left), over a listing of those and 10 new messages: the longest pause of the
//     session's thread (UIDL, LIST, the comparison, the headers that prove the start and the deletions).
// Then the field table (FieldTable below): every header and report field the engine reads filled to
// 4 MB, a row each, with the window's CPU time, its longest pause and whether the address was listed.
// Then the engine table: messages whose cost is their size, the engine's CPU time of each (best of five).
// A session that lists nothing prints the last lines of its log, which say why.
// The server runs in its own thread and sends as fast as the client reads.
// Usage: bench_limits [--kb size] [scenario number ...] (all when none is given); --kb makes the costly
// messages (and the field table's) of that many KB instead of 4 MB. bench_limits [--kb size] --fields
// [word ...] runs only the field table's rows whose label holds one of the words ("Date", "blanks"),
// all when none is given, with its two plain rows to hold them against (about a minute for all).
// bench_limits [--kb size] --engine [word ...] runs only the engine table (EngineTable below), or its
// rows whose label holds one of the words.
#include "BenchSupport.h"
#include "CostlyMessages.h"
#include "QuietEngineWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <functional>
#include <future>
#include <memory>

#include "app/Main.h"
#include "base/Clock.h"
#include "bouncelist/BounceListModel.h"
#include "engine/BounceEngine.h"
#include "mailbox/MAIL_Socket.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "ui/ListBox.h"

namespace {

enum class Scenario {
    SelectFlood = 1,
    ImapLiteralOverLimit,
    Pop3RetrOverList,
    ImapOverCeiling,
    Pop3OverCeiling,
    ImapUnderCeiling,
    ImapRepliesPastCeiling,
    Pop3LongBounce,
    ImapLongBounce,
    Pop3Costly
};

const QByteArray kLine = "a line of the message that goes on and on\r\n";
// The longest line mail allows, and a delivery report whose returned text is made of them.
const QByteArray kLongLine = QByteArray(998, 'w') + "\r\n";
const QByteArray kBounceHead = "From: Mail Delivery System <MAILER-DAEMON@mx.example.com>\r\n"
                               "To: list@example.org\r\n"
                               "Subject: Undelivered Mail Returned to Sender\r\n"
                               "Content-Type: multipart/report; report-type=delivery-status; boundary=\"b1\"\r\n"
                               "\r\n--b1\r\nContent-Type: message/delivery-status\r\n\r\n"
                               "Final-Recipient: rfc822; gone@example.net\r\nAction: failed\r\nStatus: 5.1.1\r\n"
                               "\r\n--b1\r\nContent-Type: text/plain\r\n\r\n";
constexpr qint64 kMB = 1024 * 1024;
// A server "without end" stops here, should the client never stop it.
constexpr qint64 kEndless = 2048 * kMB;

// One connection: answers the commands of its scenario; a long answer is written as the client reads,
// never more than 1 MB ahead.
class Conversation : public QObject
{
public:
    Conversation(QTcpSocket *socket, Scenario scenario, const QByteArray &message)
        : QObject(socket), m_socket(socket), m_scenario(scenario), m_message(message)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Conversation::onCommand);
        connect(socket, &QTcpSocket::bytesWritten, this, &Conversation::pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(imap() ? "* OK ready\r\n" : "+OK ready\r\n");
    }

private:
    bool imap() const
    {
        return m_scenario != Scenario::Pop3RetrOverList && m_scenario != Scenario::Pop3OverCeiling
            && m_scenario != Scenario::Pop3LongBounce && m_scenario != Scenario::Pop3Costly;
    }

    // Sends head, then total bytes of filler (repeated lines, or pattern when given), then tail.
    // Then, when given, streams more bytes of a second pattern.
    void stream(const QByteArray &head, qint64 total, const QByteArray &tail, const QByteArray &pattern = kLine,
                qint64 thenTotal = 0, const QByteArray &thenPattern = QByteArray())
    {
        m_socket->write(head);
        m_left = total;
        m_tail = tail;
        m_block = blockOf(pattern);
        m_thenLeft = thenTotal;
        m_thenBlock = thenTotal > 0 ? blockOf(thenPattern) : QByteArray();
        pump();
    }
    static QByteArray blockOf(const QByteArray &pattern)
    {
        QByteArray block;
        while (block.size() < 64 * 1024)
            block += pattern;
        return block;
    }
    void pump()
    {
        while (m_left > 0 && m_socket->bytesToWrite() < kMB) {
            const qint64 n = qMin<qint64>(m_left, m_block.size());
            m_socket->write(m_block.constData(), n);
            m_left -= n;
            if (m_left == 0) {
                m_socket->write(m_tail);
                m_left = m_thenLeft;
                m_block = m_thenBlock;
                m_thenLeft = 0;
            }
        }
    }
    void onCommand()
    {
        m_buffer += m_socket->readAll();
        qsizetype eol;
        while ((eol = m_buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_buffer.left(eol);
            m_buffer.remove(0, eol + 2);
            imap() ? answerImap(line) : answerPop3(line);
        }
    }
    void answerImap(const QByteArray &line)
    {
        const QList<QByteArray> w = line.split(' ');
        const QByteArray tag = w.value(0);
        const QByteArray cmd = w.value(1).toUpper();
        const QByteArray ok = tag + " OK done\r\n";
        if (cmd == "SELECT" && m_scenario == Scenario::SelectFlood)
            stream(QByteArray(), kEndless, QByteArray(), "* 1 RECENT\r\n");
        else if (cmd == "SELECT")
            m_socket->write("* 1 EXISTS\r\n" + ok);
        else if (cmd == "FETCH" && m_scenario == Scenario::ImapLiteralOverLimit)
            stream("* 1 FETCH (BODY[]<0> {999999999999}\r\n", kEndless, QByteArray());
        else if (cmd == "FETCH" && m_scenario == Scenario::ImapRepliesPastCeiling)
            stream("* 1 FETCH (RFC822 {" + QByteArray::number(200 * kMB) + "}\r\n", 200 * kMB, ")\r\n", kLine, kEndless,
                   "* 1 RECENT\r\n");
        else if (cmd == "FETCH" && m_scenario == Scenario::ImapLongBounce)
            stream("* 1 FETCH (RFC822 {" + QByteArray::number(kBounceHead.size() + 200 * kMB) + "}\r\n" + kBounceHead,
                   200 * kMB, ")\r\n" + ok, kLongLine);
        else if (cmd == "FETCH") {
            const qint64 size = (m_scenario == Scenario::ImapOverCeiling ? 300 : 200) * kMB;
            stream("* 1 FETCH (RFC822 {" + QByteArray::number(size) + "}\r\n", size, ")\r\n" + ok);
        } else if (cmd == "LOGOUT") {
            m_socket->write("* BYE\r\n" + ok);
            m_socket->disconnectFromHost();
        } else {
            m_socket->write(ok);
        }
    }
    void answerPop3(const QByteArray &line)
    {
        const QByteArray cmd = line.split(' ').value(0).toUpper();
        // Sizes prove the messages' names: a listing gives them too.
        const QByteArray size = m_scenario == Scenario::Pop3Costly ? QByteArray::number(m_message.size()) : "300";
        if (cmd == "STAT" || (cmd == "LIST" && line.contains(' ')))
            m_socket->write("+OK 1 " + size + "\r\n");
        else if (cmd == "LIST")
            m_socket->write("+OK\r\n1 " + size + "\r\n.\r\n");
        else if (cmd == "UIDL") // the session names the messages first: one, "m1"
            m_socket->write(line.contains(' ') ? "+OK 1 m1\r\n" : "+OK\r\n1 m1\r\n.\r\n");
        else if (cmd == "RETR" && m_scenario == Scenario::Pop3Costly)
            m_socket->write("+OK\r\n" + m_message + "\r\n.\r\n"); // no line of it starts with "."
        else if (cmd == "RETR" && m_scenario == Scenario::Pop3LongBounce)
            stream("+OK\r\n" + kBounceHead, 200 * kMB, "\r\n.\r\n", kLongLine);
        else if (cmd == "RETR")
            stream("+OK\r\n", (m_scenario == Scenario::Pop3RetrOverList ? 200 : 300) * kMB, ".\r\n");
        else if (cmd == "QUIT") {
            m_socket->write("+OK bye\r\n");
            m_socket->disconnectFromHost();
        } else {
            m_socket->write("+OK\r\n");
        }
    }

    QTcpSocket *m_socket;
    Scenario m_scenario;
    QByteArray m_message;
    QByteArray m_buffer;
    QByteArray m_block;
    QByteArray m_tail;
    qint64 m_left = 0;
    QByteArray m_thenBlock;
    qint64 m_thenLeft = 0;
};

class ServerThread : public QThread
{
public:
    ServerThread(Scenario scenario, const QByteArray &message)
        : m_serve([scenario, message](QTcpSocket *c) { new Conversation(c, scenario, message); })
    {
    }
    // Each connection is served by serve, on the server's thread.
    explicit ServerThread(std::function<void(QTcpSocket *)> serve) : m_serve(std::move(serve)) {}
    ~ServerThread() override
    {
        quit();
        wait();
    }
    quint16 startListening()
    {
        start();
        return m_port.get_future().get();
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *c = server.nextPendingConnection())
                m_serve(c);
        });
        m_port.set_value(server.serverPort());
        exec();
    }

private:
    std::function<void(QTcpSocket *)> m_serve;
    std::promise<quint16> m_port;
};

// Runs the event loop for ms milliseconds.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Clicks Connect and runs the event loop until the session is over, or for ten minutes at most.
void runSession(Dlg_Main *w)
{
    QElapsedTimer clock;
    clock.start();
    w->PushConnect()->click();
    while (w->PushConnect()->text() != QLatin1String("Connect") && clock.elapsed() < 600000)
        wait(5);
}

QByteArray todaysLog()
{
    QFile f(QDir(App()->Folder_ConnectionLogs).filePath(QStringLiteral("Connection Log 2026-12-14.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void run(Scenario scenario, const char *label, int number, const QByteArray &message = QByteArray())
{
    ServerThread server(scenario, message);
    const quint16 port = server.startListening();
    const bool pop3 = scenario == Scenario::Pop3RetrOverList || scenario == Scenario::Pop3OverCeiling
        || scenario == Scenario::Pop3LongBounce || scenario == Scenario::Pop3Costly;
    const bool sizeLimit = scenario == Scenario::ImapLiteralOverLimit || scenario == Scenario::Pop3RetrOverList;

    auto *w = new Dlg_Main;
    w->show();
    w->ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    w->Popup_POPType()->setListIndex(pop3 ? 0 : 2);
    w->ED_IMAPMailBox()->setText(QStringLiteral("INBOX"));
    w->Popup_POPSSL()->setListIndex(0);
    w->ED_POPUserID()->setText(QStringLiteral("bob"));
    w->ED_POPPassword()->setText(QStringLiteral("secret"));
    w->CK_Skip()->setChecked(sizeLimit);
    w->ED_Skip()->setText(QStringLiteral("1000"));
    w->CK_Delete()->setChecked(false);
    w->CheckLogOutput()->setChecked(true);
    wait(50);

    const qsizetype logBefore = todaysLog().size();
    const long rssBefore = statusKiB("VmRSS:");
    const bool peakReset = resetPeak();
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpuSeconds();
    PauseMeter pauses;
    runSession(w);
    const qint64 ran = clock.elapsed();
    pauses.stop();
    const double cpu = threadCpuSeconds() - cpuBefore;
    const qint64 longest = pauses.longest();
    const long peak = peakResidentKiB();
    const QByteArray added = todaysLog().mid(logBefore);

    std::printf("%d. %s\n   session %.2f s, window's CPU %.2f s, longest pause %lld ms, resident memory %ld MB before, "
                "peak %ld MB%s\n   log +%lld lines (%lld KB), listed %d, status \"%s\"\n",
                number, label, ran / 1000.0, cpu, longest, rssBefore / 1024, peak / 1024,
                peakReset ? "" : " (peak of the whole run)", qint64(added.count('\n')), qint64(added.size() / 1024),
                w->LB_BounceList()->rowCount(), qPrintable(w->StatusMessage()->text()));
    // A session that lists nothing says why in its last log lines.
    if (w->LB_BounceList()->rowCount() == 0) {
        const QList<QByteArray> lines = added.trimmed().split('\n');
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 3); i < lines.size(); ++i)
            std::printf("   | %s\n", lines.at(i).left(160).constData());
    }
    std::fflush(stdout);
    w->Document_HasChanged(false);
    w->close();
    delete w;
    wait(50);
}

// The field table: every header field the engine reads and every report field, each filled to about
// 4 MB in five ways after its real value, and a report of 800,000 tiny records after its failed one.
// Each row is a POP3 session of one message through the window, as the costly messages are; it gives
// the window's CPU time, its longest pause and whether the bounce's failed address was listed.
namespace FieldTable {

const QByteArray kFailed = "gone@example.net";
const QByteArray kDate = "Mon, 14 Dec 2026 09:00:00 +0000";

struct Field {
    QByteArray name;
    QByteArray value; // as a plain bounce gives it; empty: the plain bounce has no such field
    bool report;      // a field of the report's recipient record (or its first block)
};

// Header fields are filled in a free-text bounce, but Content-Type in a report, where it decides.
const Field kFields[] = {
    {"From", "Mail Delivery System <MAILER-DAEMON@mx.example.net>", false},
    {"To", "news@lists.example.com", false},
    {"Cc", "", false},
    {"Subject", "failure notice", false},
    {"Date", kDate, false},
    {"Return-Path", "<>", false},
    {"X-Bounce-Tracking-Info", "<t0k3n>", false},
    {"Content-Type", "multipart/report; report-type=delivery-status; boundary=\"b1\";", false},
    {"Reporting-MTA", "dns; mx.example.com", true},
    {"Original-Recipient", "rfc822; " + kFailed, true},
    {"Final-Recipient", "rfc822; " + kFailed, true},
    {"X-Actual-Recipient", "rfc822; " + kFailed, true},
    {"Remote-Recipient", "rfc822; " + kFailed, true},
    {"Action", "failed", true},
    {"Status", "5.1.1", true},
    {"Remote-MTA", "dns; mx.example.net", true},
    {"Diagnostic-Code", "smtp; 550 5.1.1 No such user", true},
};

QByteArray encodedWords()
{
    const char *const charsets[] = {"ISO-8859-2", "ISO-8859-5", "ISO-8859-7", "ISO-8859-9", "ISO-8859-15", "windows-1250",
                                    "windows-1251", "windows-1252", "windows-1253", "windows-1255", "windows-1256",
                                    "windows-1257", "KOI8-R", "KOI8-U", "Shift_JIS", "EUC-JP", "Big5", "GB2312"};
    QByteArray words;
    for (const char *charset : charsets)
        words += " =?" + QByteArray(charset) + "?Q?abcd?=";
    return words;
}

// The five ways a field is filled, each a piece repeated.
const struct {
    const char *name;
    QByteArray piece;
} kFills[] = {
    {"plain text", " words of plain text"},
    {"blanks", " "},
    {"encoded words, 18 charsets", encodedWords()},
    {"comments", " (x)"},
    {"address-like words", " a.reader@b.example,"},
};

// The message of a plain bounce, with the named field's value (or a field of that name added) given.
QByteArray message(const Field *filled, const QByteArray &value, bool report, const QByteArray &tail = QByteArray())
{
    const auto line = [&](const Field &field) {
        if (&field == filled)
            return field.name + ": " + value + "\r\n";
        return field.value.isEmpty() ? QByteArray() : field.name + ": " + field.value + "\r\n";
    };
    const auto named = [](const char *name) {
        return std::find_if(std::begin(kFields), std::end(kFields), [&](const Field &f) { return f.name == name; });
    };
    QByteArray m;
    for (const char *name : {"Return-Path", "From", "To", "Cc", "Subject", "Date", "X-Bounce-Tracking-Info"})
        m += line(*named(name));
    if (!report)
        return m + "\r\n<" + kFailed + ">: No such user here\r\n";
    m.replace("Subject: failure notice", "Subject: Undelivered Mail Returned to Sender");
    m += line(*named("Content-Type")) + "\r\n--b1\r\nContent-Type: text/plain\r\n\r\nThe mail system could not deliver it.\r\n"
        "\r\n--b1\r\nContent-Type: message/delivery-status\r\n\r\n" + line(*named("Reporting-MTA")) + "\r\n";
    // The record names its recipient in one field only, the one filled when it is one of them, so
    // that the filled one is the one read.
    const bool recipientFilled = filled && QByteArray(filled->name).endsWith("-Recipient");
    m += recipientFilled ? line(*filled) : line(*named("Final-Recipient"));
    for (const char *name : {"Action", "Status", "Remote-MTA", "Diagnostic-Code"})
        m += line(*named(name));
    return m + tail + "\r\n--b1--\r\n";
}

struct Row {
    QByteArray label;
    bool report;                      // a report, measured against the plain one; else a free-text bounce
    bool plain;                       // always run, to hold the others against
    std::function<QByteArray()> make; // made only when the row runs
};

QList<Row> rows(qsizetype size)
{
    QList<Row> out;
    out.append({"plain free-text bounce", false, true, [] { return message(nullptr, QByteArray(), false); }});
    out.append({"plain report", true, true, [] { return message(nullptr, QByteArray(), true); }});
    // What a message of this size costs beside its fields: the first ones of a process cost more (its
    // memory is new), and a report's returned message is not read.
    out.append({"plain report, then a returned message of 4 MB", true, true, [size] {
                    QByteArray m = message(nullptr, QByteArray(), true);
                    m.chop(qstrlen("--b1--\r\n"));
                    m += "--b1\r\nContent-Type: message/rfc822\r\n\r\n";
                    while (m.size() + kLine.size() <= size)
                        m += kLine;
                    return m + "\r\n--b1--\r\n";
                }});
    for (const Field &field : kFields) {
        const bool report = field.report || field.name == "Content-Type";
        for (const auto &fill : kFills)
            out.append({field.name + ": " + fill.name, report, false, [&field, &fill, report, size] {
                            const QByteArray plain = message(&field, field.value, report);
                            QByteArray value = field.value;
                            value.reserve(size);
                            while (plain.size() + value.size() - field.value.size() + fill.piece.size() <= size)
                                value += fill.piece;
                            return message(&field, value, report);
                        }});
    }
    out.append({"report of 800,000 tiny records", true, false, [size] {
                    QByteArray records = "\r\n\r\n";
                    records.reserve(size);
                    while (records.size() + 1000 <= size)
                        records += "x\r\n\r\n";
                    return message(nullptr, QByteArray(), true, records);
                }});
    return out;
}

struct Measure {
    double cpu = 0;
    qint64 pause = 0;
    bool listed = false;
};

// One POP3 session of the message through a new window, as run() does.
Measure session(const QByteArray &message)
{
    ServerThread server(Scenario::Pop3Costly, message);
    const quint16 port = server.startListening();
    auto *w = new Dlg_Main;
    w->show();
    w->ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    w->Popup_POPType()->setListIndex(0);
    w->Popup_POPSSL()->setListIndex(0);
    w->ED_POPUserID()->setText(QStringLiteral("bob"));
    w->ED_POPPassword()->setText(QStringLiteral("secret"));
    w->CK_Skip()->setChecked(false);
    w->CK_Delete()->setChecked(false);
    w->CheckLogOutput()->setChecked(true);
    wait(50);
    Measure m;
    const double cpuBefore = threadCpuSeconds();
    PauseMeter pauses;
    runSession(w);
    pauses.stop();
    m.cpu = threadCpuSeconds() - cpuBefore;
    m.pause = pauses.longest();
    m.listed = w->bounceList()->containsAddress(QString::fromLatin1(kFailed));
    w->Document_HasChanged(false);
    w->close();
    delete w;
    wait(50);
    return m;
}

// Runs the plain rows and those whose label holds one of the words (all when none is given), and names
// the row that cost most over its plain message.
void runTable(qsizetype size, const QList<QByteArray> &words)
{
    std::printf("Field table: each field filled to %lld KB after its value\n", qint64(size / 1024));
    std::printf("%-50s %10s %8s %7s\n", "row", "CPU (s)", "pause", "listed");
    double plain[2] = {0, 0};
    const Row *worst = nullptr;
    double worstCpu = 0;
    const QList<Row> all = rows(size);
    for (const Row &row : all) {
        if (!row.plain && !words.isEmpty()
            && std::none_of(words.begin(), words.end(), [&](const QByteArray &w) { return row.label.contains(w); }))
            continue;
        const Measure m = session(row.make());
        std::printf("%-50s %10.3f %5lld ms %7s\n", row.label.constData(), m.cpu, m.pause, m.listed ? "yes" : "NO");
        std::fflush(stdout);
        if (row.plain) {
            if (!row.label.contains("MB"))
                plain[row.report] = m.cpu;
        } else if (!worst || m.cpu - plain[row.report] > worstCpu - plain[worst->report]) {
            worst = &row;
            worstCpu = m.cpu;
        }
    }
    if (worst)
        std::printf("worst row: %s, %.3f s of window CPU, %.3f s over the plain %s\n", worst->label.constData(), worstCpu,
                    worstCpu - plain[worst->report], worst->report ? "report" : "bounce");
}

} // namespace FieldTable

// The engine table: the costly messages whose cost lies in their size (CostlyMessages::sized). Each
// is read by the engine alone, five times, for its CPU time (the best of the five), and once more for
// the memory it adds over the message; then once through the window in a POP3 session, for the
// window's CPU time and longest pause. The two plain bounces of the field table come first.
namespace EngineTable {

struct Measure {
    double cpu = 1e9;   // best of the runs
    long addedKiB = -1; // the memory a run added over what was resident before it
    bool listed = false;
};

// Reads the message with a new engine, runs times over for its CPU time; then once more for its
// memory, after the memory freed by the runs before has gone back to the system.
Measure engineRuns(const QByteArray &message, int runs)
{
    QuietEngineWindow window;
    Measure m;
    for (int i = 0; i <= runs; ++i) {
        BounceListModel list;
        BounceEngine engine(window, list);
        const bool memoryRun = i == runs;
        if (memoryRun)
            malloc_trim(0);
        const long before = statusKiB("VmRSS:");
        const bool peakReset = memoryRun && resetPeak();
        const double cpuBefore = threadCpuSeconds();
        engine.POP3_GetMessage(message);
        if (!memoryRun)
            m.cpu = std::min(m.cpu, threadCpuSeconds() - cpuBefore);
        if (peakReset)
            m.addedKiB = peakResidentKiB() - before;
        m.listed = list.containsAddress(QString::fromLatin1(FieldTable::kFailed));
    }
    return m;
}

void runTable(qsizetype size, const QList<QByteArray> &words)
{
    QList<CostlyMessage> rows{{"plain free-text bounce", FieldTable::message(nullptr, QByteArray(), false)},
                              {"plain report", FieldTable::message(nullptr, QByteArray(), true)}};
    rows += CostlyMessages::sized(size);
    std::printf("Engine table: the engine's CPU, best of five, and the memory it adds; the window's in a session\n");
    std::printf("%-46s %9s %11s %7s %11s %8s %7s\n", "row", "size (MB)", "engine (s)", "+MB", "window (s)", "pause", "listed");
    for (const CostlyMessage &row : rows) {
        if (!words.isEmpty()
            && std::none_of(words.begin(), words.end(), [&](const QByteArray &w) { return QByteArray(row.shape).contains(w); }))
            continue;
        const Measure engine = engineRuns(row.message, 5);
        const FieldTable::Measure window = FieldTable::session(row.message);
        std::printf("%-46s %9.2f %11.3f %7s %11.3f %5lld ms %7s\n", row.shape, row.message.size() / double(kMB), engine.cpu,
                    engine.addedKiB < 0 ? "?" : qPrintable(QString::number(engine.addedKiB / 1024.0, 'f', 1)), window.cpu,
                    window.pause, engine.listed && window.listed ? "yes" : "NO");
        std::fflush(stdout);
    }
}

} // namespace EngineTable

// A POP3 mailbox of kHanded messages named m1, m2, ... and kNew more, each of 100 bytes.
constexpr qint64 kHanded = 1000000;
constexpr qint64 kNew = 10;

// The headers (TOP) and deletions (DELE) the server was asked for.
std::atomic<int> manyNamesTops{0};
std::atomic<int> manyNamesDeletions{0};

// The header of message n, as RETR and TOP n 0 give it.
QByteArray manyNamesHeader(qint64 n)
{
    return "Subject: m" + QByteArray::number(n) + "\r\n\r\n";
}

// Answers one connection as that mailbox does.
void serveManyNames(QTcpSocket *c)
{
    c->write("+OK ready\r\n");
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(c, &QTcpSocket::readyRead, c, [c, buffer] {
        *buffer += c->readAll();
        qsizetype eol;
        while ((eol = buffer->indexOf("\r\n")) >= 0) {
            const QByteArray line = buffer->left(eol);
            buffer->remove(0, eol + 2);
            const QByteArray cmd = line.split(' ').value(0).toUpper();
            const qint64 total = kHanded + kNew;
            if (cmd == "STAT") {
                c->write("+OK " + QByteArray::number(total) + ' ' + QByteArray::number(100 * total) + "\r\n");
            } else if ((cmd == "UIDL" || cmd == "LIST") && !line.contains(' ')) {
                QByteArray listing = "+OK\r\n";
                listing.reserve(24 * total);
                for (qint64 n = 1; n <= total; ++n)
                    listing += QByteArray::number(n) + (cmd == "UIDL" ? " m" + QByteArray::number(n) : QByteArray(" 100")) + "\r\n";
                c->write(listing + ".\r\n");
            } else if (cmd == "RETR") {
                c->write("+OK\r\nSubject: new\r\n\r\n" + QByteArray(78, 'x') + "\r\n.\r\n");
            } else if (cmd == "TOP") {
                ++manyNamesTops;
                c->write("+OK\r\n" + manyNamesHeader(line.split(' ').value(1).toLongLong()) + ".\r\n");
            } else if (cmd == "QUIT") {
                c->write("+OK bye\r\n");
                c->disconnectFromHost();
            } else {
                manyNamesDeletions += cmd == "DELE";
                c->write("+OK\r\n");
            }
        }
    });
}

class CountingHandler : public cInterfaceHandler
{
public:
    int messages = 0;
    bool finished = false;

protected:
    bool NewMessage(const QByteArray &) override
    {
        ++messages;
        return false;
    }
    void Finish() override { finished = true; }
    void Reconnect(const MailboxPointerState &) override { finished = true; }
};

void runManyNamesHandedOn(int number)
{
    ServerThread server(serveManyNames);
    const quint16 port = server.startListening();
    MailboxPointerState state;
    state.pointer = kHanded + 1;
    state.handled.reserve(kHanded);
    for (qint64 n = 1; n <= kHanded; ++n)
        state.handled << "m" + QByteArray::number(n);
    state.handledSizes = QList<qint64>(kHanded, 100);
    state.handledDigests.reserve(kHanded);
    for (qint64 n = 1; n <= kHanded; ++n) {
        const QByteArray header = manyNamesHeader(n);
        state.handledDigests << SessionStart::headerDigest(header, 0, header.size());
    }
    state.handledCount = kHanded;
    state.pendingDeletions = {{kHanded - 1, "m" + QByteArray::number(kHanded - 1), {}, 100, state.handledDigests[kHanded - 2]},
                              {kHanded, "m" + QByteArray::number(kHanded), {}, 100, state.handledDigests[kHanded - 1]}};
    cServerSettings settings;
    settings.Server_Protocol = QStringLiteral("POP3");
    settings.User_ID = QStringLiteral("bob");
    settings.User_Password = QStringLiteral("secret");
    settings.MessagesPerSession = 100;
    settings.DeleteBounces = true;
    CountingHandler handler;
    QElapsedTimer clock;
    clock.start();
    PauseMeter pauses;
    auto *session = new MAIL_Socket(&handler, settings, 0, state);
    session->connectToServer(QStringLiteral("127.0.0.1"), port);
    while (!handler.finished && clock.elapsed() < 600000)
        wait(5);
    pauses.stop();
    std::printf("%d. POP3: a second session with %lld names handed on, %lld new messages\n"
                "   session %.2f s, longest pause %lld ms, new messages read %d of %lld, headers asked %d, deletions %d\n",
                number, kHanded, kNew, clock.elapsed() / 1000.0, pauses.longest(), handler.messages, kNew, manyNamesTops.load(),
                manyNamesDeletions.load());
    std::fflush(stdout);
    session->close();
    delete session;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)));
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    App()->Prefs_DeleteBounces = 0;
    QList<int> chosen;
    qsizetype costlySize = CostlyMessages::kBytes;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--kb" && i + 1 < argc)
            costlySize = std::atoll(argv[++i]) * 1024;
        else if (QByteArray(argv[i]) == "--fields") {
            QList<QByteArray> words;
            while (++i < argc)
                words << argv[i];
            FieldTable::runTable(costlySize, words);
            delete home;
            return 0;
        } else if (QByteArray(argv[i]) == "--engine") {
            QList<QByteArray> words;
            while (++i < argc)
                words << argv[i];
            EngineTable::runTable(costlySize, words);
            delete home;
            return 0;
        } else
            chosen << std::atoi(argv[i]);
    }
    const struct {
        Scenario scenario;
        const char *label;
    } all[] = {
        {Scenario::SelectFlood, "IMAP: SELECT answered with short untagged lines without end"},
        {Scenario::ImapLiteralOverLimit, "IMAP, size limit 1,000: partial FETCH answered with {999999999999} and no end"},
        {Scenario::Pop3RetrOverList, "POP3, size limit 1,000: LIST says 300 bytes, RETR sends 200 MB"},
        {Scenario::ImapOverCeiling, "IMAP, no size limit: a message of 300 MB"},
        {Scenario::Pop3OverCeiling, "POP3, no size limit: a message of 300 MB"},
        {Scenario::ImapUnderCeiling, "IMAP, no size limit: a message of 200 MB, under the ceiling"},
        {Scenario::ImapRepliesPastCeiling, "IMAP, no size limit: a message of 200 MB, then untagged lines without end"},
        {Scenario::Pop3LongBounce, "POP3, no size limit: a short bounce, then 200 MB of 998-byte lines"},
        {Scenario::ImapLongBounce, "IMAP, no size limit: a short bounce, then 200 MB of 998-byte lines"},
    };
    for (const auto &s : all)
        if (chosen.isEmpty() || chosen.contains(int(s.scenario)))
            run(s.scenario, s.label, int(s.scenario));
    const QList<CostlyMessage> costly = CostlyMessages::all(costlySize);
    for (int i = 0; i < costly.size(); ++i) {
        const int number = int(Scenario::Pop3Costly) + i;
        if (chosen.isEmpty() || chosen.contains(number))
            run(Scenario::Pop3Costly, (QByteArray("POP3: ") + costly.at(i).shape).constData(), number, costly.at(i).message);
    }
    if (chosen.isEmpty() || chosen.contains(99))
        runManyNamesHandedOn(99);
    if (chosen.isEmpty()) {
        FieldTable::runTable(costlySize, {});
        EngineTable::runTable(costlySize, {});
    }
    delete home;
    return 0;
}
