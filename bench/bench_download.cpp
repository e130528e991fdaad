// What an installer download without end costs: a version check offers a newer version and downloads
// its installer from a server that sends the body without end, as fast as the client takes it, until
// the download stops at its cap. Printed: how long it ran, how it ended, the longest pause of the
// window's event loop (the progress window is the real one), and the peak resident memory. The server
// runs in a child process, so that neither its sending nor its memory counts.
// Usage: QT_QPA_PLATFORM=offscreen bench_download
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "ChildServer.h"
#include "dialogs/VersionCheckWindows.h"
#include "web/InstallerDownload.h"
#include "web/MakerServer.h"
#include "web/cVersionChecker.h"

namespace {

// The child: offers version 9, links to its own installer and sends that without end.
int serve(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HttpsTestServer server;
    if (!server.start())
        return 1;
    server.setHandler([&server](const HttpTestRequest &r) {
        if (r.target.startsWith("/pads/getversion.php"))
            return HttpTestReply{200, "9.0.0"};
        if (r.target.startsWith("/pads/download.php"))
            return HttpTestReply{200, server.base() + "/files/Setup.exe"};
        HttpTestReply reply{200, QByteArray("installer bytes ").repeated(4096)};
        reply.endless = true;
        return reply;
    });
    announceServer(server);
    return app.exec();
}

// The real progress window; the offer is taken and the installer saved without asking.
class BenchUi : public VersionCheckWindows {
public:
    explicit BenchUi(QString path) : m_path(std::move(path)) {}
    QString lastAlert;
    qint64 alert(const AlertRequest &request) override
    {
        lastAlert = request.message;
        return 1;
    }
    void showWhatsNew(const QString &, const QString &, const QString &, const QString &) override {}
    QString chooseSaveFile(const QString &) override { return m_path; }
    void quitForUpdate() override {}

private:
    QString m_path;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0)
        return serve(argc, argv);
    std::unique_ptr<QTemporaryDir> home(benchHome());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QProcess server;
    if (!useChildServer(server))
        return 1;

    const QString path = QDir(home->path()).filePath(QStringLiteral("Setup.exe"));
    auto ui = std::make_shared<BenchUi>(path);
    auto *checker = new cVersionChecker(ui, 4, 0, 1);
    bool ended = false;
    QObject::connect(checker, &cVersionChecker::ended, [&] { ended = true; });

    resetPeak();
    const long startKiB = statusKiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    PauseMeter pauses;
    checker->Check(QStringLiteral("6"), QStringLiteral("Quorvane"), false);
    while (!ended && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 ms = clock.elapsed();
    pauses.stop();
    const qint64 longest = pauses.longest();

    std::printf("installer without end, cap %lld MiB: %s after %.1f s (\"%s\"), file left: %s\n"
                "    longest pause %lld ms, resident memory %.1f MB before, peak %.1f MB (%+.1f MB)\n",
                (long long)(InstallerDownload::kMaxBytes >> 20), ended ? "ended" : "still running", ms / 1000.0,
                qPrintable(ui->lastAlert), QFile::exists(path) ? "yes" : "no", (long long)longest, startKiB / 1024.0,
                peakResidentKiB() / 1024.0, (peakResidentKiB() - startKiB) / 1024.0);
    server.kill();
    server.waitForFinished();
    return ended ? 0 : 1;
}
