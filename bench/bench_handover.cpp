// A later launch hands 300 documents to the running program (offscreen), then a second launch hands
// one more while they open. Figures: the longest time the program did not answer (the longest gap
// between ticks of a 5 ms timer) from the first hand-over until every document is open, how long
// the second launch waited for its confirmation and how many of the 300 were open by then, and the
// time until all were open. The launches run in a thread of their own, as another process would.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_handover
#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "app/LaunchMessage.h"
#include "app/Main.h"
#include "app/SingleInstance.h"
#include "mainwindow/Dlg_Main.h"
#include "ui/Alerts.h"

namespace {

const QByteArray kDocument = "FileVersion\t2\r\nUserID\tbounces\r\n";

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int openDocuments()
{
    int n = 0;
    for (Dlg_Main *w : std::as_const(App()->OpenedDoc))
        if (w && !w->QuorvaneFile.isEmpty() && !w->isOpeningDocument() && w->isVisible())
            ++n;
    return n;
}

// A launch in the launches' thread; reports its outcome to the program's thread.
void launchFrom(QThread *thread, const QStringList &files, std::function<void(SingleInstance::Outcome)> ended)
{
    auto *carrier = new QObject;
    carrier->moveToThread(thread);
    QMetaObject::invokeMethod(carrier, [carrier, files, ended] {
        auto *launch = new SingleInstance(SingleInstance::userFolder(), SingleInstance::userBase(), carrier);
        QObject::connect(launch, &SingleInstance::finished, qApp, [carrier, ended](SingleInstance::Outcome o) {
            ended(o);
            carrier->deleteLater();
        });
        if (launch->start(files) != SingleInstance::Outcome::Pending)
            std::printf("the launch did not find the program\n");
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir *home = benchHome();
    Main app(argc, argv);
    moToolbox::AlertSeam::get().beforeShow = [](QMessageBox *box) {
        QTimer::singleShot(0, box, [box] { box->done(0); });
    };
    App()->Event_Open();
    App()->Prefs_CheckForUpdatesAtLaunch = 0;

    SingleInstance program(SingleInstance::userFolder(), SingleInstance::userBase());
    SingleInstance::Outcome role = program.start({});
    if (role == SingleInstance::Outcome::Pending) {
        // A fresh home has no lock yet: the start first gives a running program time to take one.
        QEventLoop waiting;
        QObject::connect(&program, &SingleInstance::finished, &waiting, [&](SingleInstance::Outcome o) {
            role = o;
            waiting.quit();
        });
        waiting.exec();
    }
    if (role != SingleInstance::Outcome::First) {
        std::printf("could not run as the program\n");
        return 1;
    }
    QObject::connect(&program, &SingleInstance::documentsReceived, &app, &Main::Event_DocumentsHandedOver);

    const QString folder = QDir(home->path()).filePath(QStringLiteral("docs"));
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < int(LaunchMessage::kMaxDocuments); ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("Document %1.qrv").arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(kDocument) != kDocument.size())
            return 1;
        files << path;
    }
    const QString laterFile = QDir(folder).filePath(QStringLiteral("Later.qrv"));
    {
        QFile f(laterFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(kDocument) != kDocument.size())
            return 1;
    }

    QThread launches;
    launches.start();

    QElapsedTimer clock;

    qint64 firstConfirmed = -1, laterStarted = -1, laterConfirmed = -1;
    int openAtLaterConfirmed = -1;
    bool laterHandedOver = false;
    clock.start();
    PauseMeter pauses;
    launchFrom(&launches, files, [&](SingleInstance::Outcome o) {
        firstConfirmed = clock.elapsed();
        if (o != SingleInstance::Outcome::HandedOver)
            std::printf("the 300 documents were not handed over\n");
        laterStarted = clock.elapsed();
        launchFrom(&launches, {laterFile}, [&](SingleInstance::Outcome later) {
            laterConfirmed = clock.elapsed();
            openAtLaterConfirmed = openDocuments();
            laterHandedOver = later == SingleInstance::Outcome::HandedOver;
        });
    });
    while (openDocuments() < files.size() + 1 && clock.elapsed() < 600000)
        wait(5);
    const qint64 allOpen = clock.elapsed();
    pauses.stop();
    const qint64 longest = pauses.longest();

    std::printf("300 documents handed over: confirmed after %lld ms; all %d open after %.2f s\n",
                (long long)firstConfirmed, openDocuments(), allOpen / 1000.0);
    std::printf("a later launch: %s %lld ms after it started, with %d of the documents open\n",
                laterHandedOver ? "confirmed" : "NOT confirmed", (long long)(laterConfirmed - laterStarted),
                openAtLaterConfirmed);
    std::printf("program's longest pause: %lld ms; peak memory %.1f MB\n", (long long)longest,
                peakResidentKiB() / 1024.0);

    launches.quit();
    launches.wait();
    moToolbox::AlertSeam::get().beforeShow = nullptr;
    std::fflush(stdout);
    // The windows are many; the process ends without taking each down.
    std::_Exit(0);
}
