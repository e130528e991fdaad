// Mailbox sessions through the real document window, from the loopback dovecot server, under the X
// server of DISPLAY when there is one (else offscreen, where X costs nothing; QT_QPA_PLATFORM, when set,
// decides); the first line says which platform was measured:
//  1. A few hundred bounces (delivery reports and free-text bounces, one address each, about half of
//     them an address listed before, as real bounces repeat addresses), straight from
//     the server and through a proxy that holds every chunk 20 ms each way: the window's session from
//     Connect to its end, with the bounce list in front (a new window's tab) and with the Log tab in
//     front, beside a plain client that sends one RETR at a time over the same link, best of two each,
//     with the window's processor time per message (the lower of the two runs): the whole process's,
//     every thread but the proxy's (under X, Qt's event reader thread is part of the window's cost),
//     and the main thread's alone. Nothing else runs in the process meanwhile.
//  2. Delivery reports of 1,000 and 20,000 recipients (the engine lists about 1,500 of the larger, its
//     budget): the window's longest pause (the longest gap between ticks of a 5 ms timer) while the
//     session reads one, best of three, with the bounce list in front and with the Log tab in front.
// Usage: bench_sessionwindow [messages, default 300; 0 for the reports alone] [delay in ms each way,
// default 20]. Needs dovecot (scripts/deps.sh); for X, an X server (Xvfb and a window manager will do:
// `Xvfb :99 & DISPLAY=:99 openbox & DISPLAY=:99 build/bench/bench_sessionwindow`).
//
// With --busy-core, sessions as a user's program runs them on a busy machine: each a program of its
// own, started as the program starts (a first start, its new document window with the default rules,
// the connection log and the daily logs on), reading every message over POP3 (nothing deleted)
// through a plain relay that times the connection, the program held to one core where a busy loop
// runs too (the server, the relay and this driver on the other cores). Each session prints its wall
// time from Connect to its end, the program's processor time meanwhile, and what the relay saw: the
// time the client took from each reply to its next command, added up, and the gaps over 10 ms. Given another build's bench (--against, the
// same file built there), the two run in pairs, alternating which goes first, and the medians and
// their ratio come last.
// Usage: bench_sessionwindow --busy-core [--messages N, default 629] [--pairs N, default 5]
// [--core C, default 3; a list such as 2,3 for several, each with a busy loop; -1 holds no core and runs
// no busy loop] [--against PATH/TO/OTHER/bench_sessionwindow];
// the sessions' window is under DISPLAY's X server when there is one.
#include "BenchSupport.h"
#include "CostlyMessages.h"
#include "DelayProxy.h"
#include "DovecotFixture.h"
#include "PlainPop3Client.h"
#include "TimingRelay.h"
#include "../tests/support/SampleBounces.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sched.h>

#include "app/Main.h"
#include "base/FileTypes.h"
#include "base/LogWriter.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "session/ConnectionLog.h"
#include "text/CatalogKeys.h"
#include "ui/ListBox.h"
#include "ui/ToolItem.h"
#include "ui/Toolbar_Main.h"

namespace {

const QString kUser = QStringLiteral("user90");

// Half delivery reports, half free-text bounces, one address each. As in real mail, about half name an
// address listed before (a count raised, not a row added), spread over the whole list, each with a
// date of its own.
QList<QByteArray> bounces(int count)
{
    QList<QByteArray> messages;
    messages.reserve(count);
    quint32 seed = 66;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int addresses = 0;
    for (int i = 0; i < count; ++i) {
        const int member = addresses > 0 && next() % 100 < 55 ? int(next() % quint32(addresses)) : addresses++;
        const QByteArray address = "member" + QByteArray::number(100000 + member) + "@example.org";
        const QByteArray date = "Date: Sun, 13 Dec 2026 " + QByteArray::number(10 + i / 3600) + ":"
            + QByteArray::number(i / 60 % 60).rightJustified(2, '0') + ":"
            + QByteArray::number(i % 60).rightJustified(2, '0') + " +0000";
        QByteArray m;
        if (i % 2 == 0) {
            m = SampleBounces::dsn(address, "5.1.1");
            m = m.mid(m.indexOf('\n') + 1); // the mbox "From " line
            m.replace("Date: Sun, 13 Dec 2026 10:15:30 +0000", date);
            m.replace("\n", "\r\n");
        } else {
            m = "From: MAILER-DAEMON@mx.example.net\r\nTo: news@lists.example.com\r\nSubject: failure notice\r\n"
                + date + "\r\n\r\nHi. This is the mail program at mx.example.net.\r\n"
                "I'm afraid I wasn't able to deliver your message to the following addresses.\r\n\r\n<"
                + address + ">:\r\nSorry, no mailbox here by that name. (#5.1.1)\r\n";
        }
        messages << m;
    }
    return messages;
}

// The messages that name an address listed before.
int repeats(const QList<QByteArray> &messages)
{
    QSet<QByteArray> seen;
    int repeated = 0;
    for (const QByteArray &m : messages) {
        const qsizetype at = m.indexOf("member");
        const QByteArray address = m.mid(at, m.indexOf('@', at) - at);
        if (seen.contains(address))
            ++repeated;
        seen.insert(address);
    }
    return repeated;
}

// Runs the event loop for ms milliseconds.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The day's connection log once the writer has written every line handed to it (lines wait a while
// to be gathered).
QByteArray todaysLog()
{
    LogWriter::waitWritten();
    QFile f(QDir(App()->Folder_ConnectionLogs).filePath(ConnectionLog::fileName(QDate::currentDate())));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct WindowRun {
    double seconds = 0;
    double cpu = 0;     // the process, the proxies left out
    double mainCpu = 0; // the main thread
    qint64 longestPause = 0;
    int listed = 0;
    qint64 logLines = 0;
};

// The test server's account, plain POP3.
void fillAccount(Dlg_Main *w, quint16 port)
{
    w->ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    w->Popup_POPType()->setListIndex(0);
    w->Popup_POPSSL()->setListIndex(0);
    w->ED_POPUserID()->setText(kUser);
    w->ED_POPPassword()->setText(QStringLiteral("pw-") + kUser);
}

// Connect, then wait for the session's end, which enables Start again; nothing polls meanwhile, so
// the waiting costs the main thread nothing.
void connectAndWaitForTheEnd(Dlg_Main *w)
{
    w->PushConnect()->click();
    QEventLoop loop;
    QObject::connect(w->ToolbarMain()->StartButton, &QAction::enabledChanged, &loop, [&](bool on) {
        if (on && w->PushConnect()->text() == QLatin1String("Connect"))
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
}

// One session of a new window from Connect to its end, deleting nothing, with the bounce list or the
// Log tab in front.
WindowRun windowSession(quint16 port, bool logInFront, const std::function<double()> &proxiesCpu, bool meterPauses)
{
    auto *w = new Dlg_Main;
    w->show();
    fillAccount(w, port);
    w->CK_Skip()->setChecked(false);
    w->CK_Delete()->setChecked(false);
    w->CheckLogOutput()->setChecked(true);
    if (logInFront)
        w->_EditGoToLogMenu_Action();
    else
        w->_EditGoToBouncesMenu_Action();
    settle(50);

    WindowRun run;
    const qsizetype logBefore = todaysLog().size();
    QElapsedTimer clock;
    clock.start();
    const double mainBefore = threadCpuSeconds();
    const double cpuBefore = processCpuSeconds() - proxiesCpu();
    // The meter's 5 ms timer costs the main thread more than a session through a slow link: it runs
    // only where pauses are measured, not where processor time is.
    std::optional<PauseMeter> pauses;
    if (meterPauses)
        pauses.emplace();
    connectAndWaitForTheEnd(w);
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.mainCpu = threadCpuSeconds() - mainBefore;
    run.cpu = processCpuSeconds() - proxiesCpu() - cpuBefore;
    if (pauses) {
        pauses->stop();
        run.longestPause = pauses->longest();
    }
    run.listed = w->LB_BounceList()->rowCount();
    run.logLines = todaysLog().mid(logBefore).count('\n');
    w->Document_HasChanged(false);
    w->close();
    delete w;
    settle(50);
    return run;
}

// ---- A session on one busy core, as the program runs it ----------------------------------------

// What one session printed, on its last line.
struct BusyRun {
    bool ok = false;
    double seconds = 0;
    double cpu = 0;
    double mainCpu = 0;
    int listed = 0;
    TimingRelay::Figures relay;
};

// The program's end after its event loop, where the build has one of its own (an older one ends with
// its objects).
template <class Program>
void endProgram(Program &program)
{
    if constexpr (requires { program.End(); })
        program.End();
}

// Runs in a program of its own, on the home the driver gives it: the program's own start (a first
// start, with its first-run preferences) makes the new document window; the session reads every
// message from port, and one line says what it cost.
int oneSession(char **argv)
{
    const quint16 port = quint16(std::atoi(argv[2]));
    gFileTypes::_Initialize();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    int qtArgc = 1;
    Main app(qtArgc, argv);
    app.Launch({});
    // The first start asks whether to look for new versions: answered "no" as a user would.
    QEventLoop started;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &started, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            for (QPushButton *b : modal->findChildren<QPushButton *>())
                if (b->text() == kStandardButtons::kDeactivateBtn()) {
                    b->click();
                    return;
                }
            modal->close();
            return;
        }
        if (App()->QuorvaneDlg && App()->QuorvaneDlg->isVisible())
            started.quit();
    });
    look.start();
    QTimer::singleShot(60000, &started, [] {
        std::printf("no document window within a minute; the windows shown:");
        for (const QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                std::printf(" %s \"%s\"", top->metaObject()->className(), qPrintable(top->windowTitle()));
        std::printf("\n");
        std::fflush(stdout);
        std::_Exit(1);
    });
    started.exec();
    look.stop();
    Dlg_Main *w = App()->QuorvaneDlg;
    fillAccount(w, port);
    w->CK_Delete()->setChecked(false);
    w->CheckLogOutput()->setChecked(true);
    settle(500);

    QElapsedTimer clock;
    clock.start();
    const double mainBefore = threadCpuSeconds();
    const double cpuBefore = processCpuSeconds();
    connectAndWaitForTheEnd(w);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double mainCpu = threadCpuSeconds() - mainBefore;
    const double cpu = processCpuSeconds() - cpuBefore;
    std::printf("session %.4f %.4f %.4f %d\n", seconds, cpu, mainCpu, w->LB_BounceList()->rowCount());
    std::fflush(stdout);
    // The program ends as it does for a user, so that its lock and mark go with its home.
    w->Document_HasChanged(false);
    w->close();
    settle(50);
    endProgram(app);
    return 0;
}

// Holds this process, and what it starts from now on, off cores.
void stayOff(const QList<int> &cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return;
    for (const int core : cores)
        CPU_CLR(core, &set);
    if (CPU_COUNT(&set) > 0)
        sched_setaffinity(0, sizeof set, &set);
}

// The cores as taskset names them.
QString coreList(const QList<int> &cores)
{
    QStringList names;
    for (const int core : cores)
        names << QString::number(core);
    return names.join(QLatin1Char(','));
}

// One session of the bench at binary, held to core, in a home of its own.
BusyRun busySession(const QString &binary, const QList<int> &cores, quint16 port, TimingRelay &relay)
{
    BusyRun run;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    QProcess session;
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::SeparateChannels);
    relay.take();
    if (!cores.isEmpty())
        session.start(QStringLiteral("taskset"), {QStringLiteral("-c"), coreList(cores), binary,
                                                  QStringLiteral("--one-session"), QString::number(port)});
    else
        session.start(binary, {QStringLiteral("--one-session"), QString::number(port)});
    if (!session.waitForFinished(660000)) {
        session.kill();
        session.waitForFinished();
    }
    run.relay = relay.take();
    const QByteArray out = session.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 5 && f.at(0) == "session") {
            run.ok = true;
            run.seconds = f.at(1).toDouble();
            run.cpu = f.at(2).toDouble();
            run.mainCpu = f.at(3).toDouble();
            run.listed = f.at(4).toInt();
        }
    }
    if (!run.ok)
        std::fprintf(stderr, "%s printed no figures (exit status %d):\n%s%s\n", qPrintable(binary), session.exitCode(),
                     out.constData(), session.readAllStandardError().constData());
    return run;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("unknown");
}

int busyCore(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    QCoreApplication app(argc, argv);
    int count = 629;
    int pairs = 5;
    QList<int> cores{3};
    QString against;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--messages"))
            count = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--pairs"))
            pairs = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--core")) {
            cores.clear();
            for (const QString &core : args.at(i + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (core.toInt() >= 0)
                    cores << core.toInt();
        } else if (args.at(i) == QLatin1String("--against"))
            against = args.at(i + 1);
    }
    const QString self = QCoreApplication::applicationFilePath();
    if (!cores.isEmpty())
        stayOff(cores);

    const QString dir = QDir(home->path()).filePath(QStringLiteral("dovecot"));
    const QString script = QStringLiteral(QUORVANE_FIXTURE_SCRIPT);
    DovecotFixture fixture;
    if (QProcess::execute(script, {QStringLiteral("start"), dir}) != 0 || !fixture.load(dir)) {
        std::fprintf(stderr, "the dovecot server did not start. %s\n", qPrintable(fixture.error));
        return 1;
    }
    fixture.seed(kUser, bounces(count));
    TimingRelay relay(fixture.port("pop3"));
    const quint16 port = relay.startListening();
    // A busy loop on each core of the sessions.
    std::vector<std::unique_ptr<QProcess>> busy;
    for (const int core : std::as_const(cores)) {
        busy.push_back(std::make_unique<QProcess>());
        busy.back()->start(QStringLiteral("taskset"), {QStringLiteral("-c"), QString::number(core), QStringLiteral("sh"),
                                                       QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        busy.back()->waitForStarted();
    }

    const QString where = cores.isEmpty() ? QStringLiteral("on any core")
        : cores.size() == 1                 ? QStringLiteral("on core %1 beside a busy loop").arg(cores.first())
                                            : QStringLiteral("on cores %1 beside a busy loop each").arg(coreList(cores));
    const QString display = qEnvironmentVariableIsEmpty("DISPLAY")
        ? QStringLiteral("offscreen")
        : QStringLiteral("under the X server of display ") + qEnvironmentVariable("DISPLAY");
    std::printf("%d bounces over POP3, nothing deleted, each session a first start of its own %s, %s; load %s\n", count,
                qPrintable(where), qPrintable(display), loadAverage().constData());
    const QStringList binaries = against.isEmpty() ? QStringList{self} : QStringList{self, against};
    QList<QList<BusyRun>> runs(binaries.size());
    for (int pair = 0; pair < pairs; ++pair) {
        for (qsizetype k = 0; k < binaries.size(); ++k) {
            // The other build first every other pair.
            const qsizetype which = pair % 2 ? binaries.size() - 1 - k : k;
            const BusyRun run = busySession(binaries.at(which), cores, port, relay);
            runs[which] << run;
            std::printf("  %d %-5s %6.2f s, processor %5.2f s (main thread %5.2f), %d listed, %d connection(s), "
                        "%d replies answered in %.0f ms in all, %3d gaps over 10 ms (%.0f ms in all, longest %.0f ms)\n",
                        pair + 1, which == 0 ? "this" : "other", run.seconds, run.cpu, run.mainCpu, run.listed,
                        run.relay.connections, run.relay.gaps, run.relay.allGapsMs, run.relay.gapsOver10ms,
                        run.relay.gapsMs, run.relay.longestGapMs);
            std::fflush(stdout);
        }
    }
    for (const auto &loop : busy) {
        loop->kill();
        loop->waitForFinished();
    }
    QList<double> medianSeconds;
    for (qsizetype k = 0; k < binaries.size(); ++k) {
        QList<double> seconds, cpu, answering, gaps;
        for (const BusyRun &r : std::as_const(runs.at(k))) {
            if (!r.ok)
                continue;
            seconds << r.seconds;
            cpu << r.cpu;
            answering << r.relay.allGapsMs;
            gaps << r.relay.gapsOver10ms;
        }
        medianSeconds << median(seconds);
        std::printf("%-5s median %.2f s, processor %.2f s, replies answered in %.0f ms, %.0f gaps over 10 ms (%s)\n",
                    k == 0 ? "this" : "other", median(seconds), median(cpu), median(answering), median(gaps),
                    qPrintable(binaries.at(k)));
    }
    if (binaries.size() == 2 && medianSeconds.at(1) > 0)
        std::printf("this / other: %.2f of the wall time; load %s\n", medianSeconds.at(0) / medianSeconds.at(1),
                    loadAverage().constData());
    QProcess::execute(script, {QStringLiteral("stop"), dir});
    delete home;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--one-session") == 0)
        return oneSession(argv);
    if (argc > 1 && qstrcmp(argv[1], "--busy-core") == 0)
        return busyCore(argc, argv);
    QTemporaryDir *home = benchHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    Main app(argc, argv);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        std::printf("measured under the X server of display %s\n", qgetenv("DISPLAY").constData());
    else
        std::printf("measured on the %s platform, without an X server: X costs nothing here\n",
                    qPrintable(QGuiApplication::platformName()));
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    App()->Prefs_DeleteBounces = 0;
    const int count = argc > 1 ? std::max(0, std::atoi(argv[1])) : 300;
    const int delayMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20;

    const QString dir = QDir(home->path()).filePath(QStringLiteral("dovecot"));
    const QString script = QStringLiteral(QUORVANE_FIXTURE_SCRIPT);
    DovecotFixture fixture;
    if (QProcess::execute(script, {QStringLiteral("start"), dir}) != 0 || !fixture.load(dir)) {
        std::fprintf(stderr, "the dovecot server did not start. %s\n", qPrintable(fixture.error));
        return 1;
    }
    const quint16 direct = fixture.port("pop3");
    DelayProxy proxy(direct, delayMs);
    const quint16 proxied = proxy.startListening();
    // The round trip is measured over IMAP, which answers a command before the login.
    DelayProxy imapProxy(fixture.port("imap"), delayMs);
    const quint16 imapProxied = imapProxy.startListening();

    const auto proxiesCpu = [&] { return proxy.cpuSeconds() + imapProxy.cpuSeconds(); };

    const QList<QByteArray> messages = bounces(count);
    if (count > 0)
        std::printf("%d bounces over POP3 (%d of them name an address listed before), nothing deleted; best of "
                    "two runs each:\n",
                    count, repeats(messages));
    for (const bool delayed : {false, true}) {
        if (count == 0)
            break;
        const quint16 port = delayed ? proxied : direct;
        if (delayed)
            std::printf("through the proxy, %d ms each way (adds %.1f ms of round trip):\n", delayMs,
                        addedRoundTrip(fixture.port("imap"), imapProxied));
        else
            std::printf("straight from the server:\n");
        double plain = 0;
        WindowRun best[2];
        fixture.seed(kUser, messages);
        for (int i = 0; i < 2; ++i) {
            const double rate = plainPop3(kUser, port, false, count);
            if (rate > 0 && (plain == 0 || count / rate < plain))
                plain = count / rate;
            for (const bool logInFront : {false, true}) {
                const WindowRun run = windowSession(port, logInFront, proxiesCpu, false);
                WindowRun &b = best[logInFront];
                const double cpu = i == 0 ? run.cpu : std::min(b.cpu, run.cpu);
                const double mainCpu = i == 0 ? run.mainCpu : std::min(b.mainCpu, run.mainCpu);
                if (i == 0 || run.seconds < b.seconds)
                    b = run;
                b.cpu = cpu;
                b.mainCpu = mainCpu;
            }
        }
        std::printf("  plain client             %7.2f s\n", plain);
        for (const bool logInFront : {false, true}) {
            const WindowRun &b = best[logInFront];
            std::printf("  window, %-16s %7.2f s  (%.2f of the plain client), %.2f ms of processor time a message "
                        "(main thread %.2f), %d listed\n",
                        logInFront ? "Log tab in front" : "list in front", b.seconds,
                        plain > 0 ? b.seconds / plain : 0.0, b.cpu * 1000.0 / count, b.mainCpu * 1000.0 / count,
                        b.listed);
        }
        if (best[1].cpu > 0)
            std::printf("  list in front / Log tab in front: %.2f of the processor time\n", best[0].cpu / best[1].cpu);
        std::fflush(stdout);
    }

    std::printf("one delivery report straight from the server, best of three runs:\n");
    for (const int recipients : {1000, 20000}) {
        fixture.seed(kUser, {CostlyMessages::deliveryReport(CostlyMessages::kBytes, recipients)});
        for (const bool logInFront : {false, true}) {
            WindowRun best;
            for (int i = 0; i < 3; ++i) {
                const WindowRun run = windowSession(direct, logInFront, proxiesCpu, true);
                if (i == 0 || run.longestPause < best.longestPause)
                    best = run;
            }
            std::printf("  %6d recipients, %s in front: window's longest pause %lld ms, session %.2f s, %d listed, "
                        "log +%lld lines\n",
                        recipients, logInFront ? "Log tab" : "list", best.longestPause, best.seconds, best.listed,
                        best.logLines);
            std::fflush(stdout);
        }
    }
    QProcess::execute(script, {QStringLiteral("stop"), dir});
    delete home;
    return 0;
}
