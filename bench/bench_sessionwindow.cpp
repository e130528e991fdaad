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
#include "BenchSupport.h"
#include "CostlyMessages.h"
#include "DelayProxy.h"
#include "DovecotFixture.h"
#include "PlainPop3Client.h"
#include "../tests/support/SampleBounces.h"

#include <QCheckBox>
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
#include <ctime>
#include <functional>
#include <optional>

#include "app/Main.h"
#include "base/LogWriter.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "session/ConnectionLog.h"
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

// One session of a new window from Connect to its end, deleting nothing, with the bounce list or the
// Log tab in front.
WindowRun windowSession(quint16 port, bool logInFront, const std::function<double()> &proxiesCpu, bool meterPauses)
{
    auto *w = new Dlg_Main;
    w->show();
    w->ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    w->Popup_POPType()->setListIndex(0);
    w->Popup_POPSSL()->setListIndex(0);
    w->ED_POPUserID()->setText(kUser);
    w->ED_POPPassword()->setText(QStringLiteral("pw-") + kUser);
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
    w->PushConnect()->click();
    // The session's end enables Start again; nothing polls meanwhile, so the waiting costs the main
    // thread nothing.
    QEventLoop loop;
    QObject::connect(w->ToolbarMain()->StartButton, &QAction::enabledChanged, &loop, [&](bool on) {
        if (on && w->PushConnect()->text() == QLatin1String("Connect"))
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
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

} // namespace

int main(int argc, char **argv)
{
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
