// A file whose server stops in the middle of it, through each door that reads or writes a file the user
// gives: Open of a document of 300,000 rows, From a Text File of a mailbox of 20,000 bounces, Print
// to a file and Export of 100,000 rows with every field (the server stops as the file is created). The files lie in a FUSE folder (bindfs) whose server is stopped (SIGSTOP) shortly after the
// worker begins, and resumed 10 s later, as a file server that stops answering. For each door it prints
// the window's longest pause and how long the door took. That needs root, /dev/fuse and bindfs;
// otherwise it is skipped and said. Meant for X (DISPLAY set, a window manager running); offscreen where
// no platform is set.
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

#include "app/Main.h"
#include "base/FileLook.h"
#include "bouncelist/BounceListModel.h"
#include "dialogs/Dlg_Export.h"
#include "dredge/DredgeJob.h"
#include "export/ExportChoices.h"
#include "mainwindow/Dlg_Main.h"
#include "printing/PrintJob.h"

namespace {

constexpr int kRows = 300000;
constexpr int kBounces = 20000;
constexpr int kExported = 100000;
constexpr auto kStop = std::chrono::seconds(10);

bool waitFor(const std::function<bool()> &done, int limit)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit)
            return false;
        QTest::qWait(5);
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray document(int rows)
{
    QByteArray d = "FileVersion\t2\r\nEmailCount\t" + QByteArray::number(rows) + "\r\n";
    d.reserve(rows * 112);
    for (int i = 0; i < rows; ++i)
        d += "/emailAddress\tsubscriber" + QByteArray::number(i)
            + "@mail.example.net\t550 5.1.1 The email account that you tried to reach does not exist\t1\t1\t"
              "2026-12-14 10:00:00\t1\r\n";
    return d;
}

QByteArray mailbox(int count)
{
    QByteArray body;
    for (int l = 0; l < 12; ++l)
        body += "> Returned line " + QByteArray::number(l) + " of the original mailing, padded to a usual width.....\n";
    QByteArray m;
    for (int n = 0; n < count; ++n) {
        const QByteArray b = "b" + QByteArray::number(n);
        m += "From MAILER-DAEMON@mx.example.com Mon Dec 14 10:00:00 2026\n"
             "Return-Path: <>\nFrom: Mail Delivery System <MAILER-DAEMON@mx.example.com>\nTo: list@example.org\n"
             "Subject: Undelivered Mail Returned to Sender\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n"
             "Content-Type: multipart/report; report-type=delivery-status; boundary=\""
            + b + "\"\n\n--" + b + "\nContent-Type: message/delivery-status\n\nFinal-Recipient: rfc822; user"
            + QByteArray::number(n) + "@example.net\nAction: failed\nStatus: 5.1.1\n"
            "Diagnostic-Code: smtp; 550 5.1.1 user unknown\n\n--" + b + "\nContent-Type: text/plain\n\n" + body + "--" + b
            + "--\n\n";
    }
    return m;
}

// Stops the server once the worker has passed `skip` reads of files under the mount, `after` later, and
// resumes it kStop later.
class Stopper {
public:
    Stopper(qint64 server, const QString &mount) : m_server(server), m_mount(mount + QLatin1Char('/'))
    {
        FileLook::setReadStandIn([this](const QString &path) {
            if (!path.startsWith(m_mount) || m_armed.load() < 0 || m_armed.fetch_sub(1) != 0)
                return;
            std::thread([this] {
                std::this_thread::sleep_for(m_after);
                ::kill(pid_t(m_server), SIGSTOP);
                m_stopped = true;
                std::this_thread::sleep_for(kStop);
                ::kill(pid_t(m_server), SIGCONT);
                m_stopped = false;
            }).detach();
        });
    }
    ~Stopper() { FileLook::setReadStandIn({}); }
    void arm(int skip, std::chrono::milliseconds after)
    {
        m_after = after;
        m_armed = skip;
    }
    bool stopped() const { return m_stopped; }

private:
    qint64 m_server;
    QString m_mount;
    std::atomic<int> m_armed{-1};
    std::atomic<bool> m_stopped{false};
    std::chrono::milliseconds m_after{0};
};

void report(const char *door, const PauseMeter &pauses, const QElapsedTimer &took, bool done)
{
    std::printf("%-42s longest pause %5lld ms, %s after %5.1f s\n", door, (long long)pauses.longest(),
                done ? "done" : "NOT done", took.elapsed() / 1000.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    App()->Prefs_CheckForUpdatesAtLaunch = 0;
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")) || bindfs.isEmpty()) {
        std::printf("A file whose server stops mid-file: skipped (needs root, /dev/fuse and bindfs)\n");
        return 0;
    }
    const QString source = home->filePath(QStringLiteral("served"));
    const QString mount = home->filePath(QStringLiteral("mount"));
    QDir().mkpath(source);
    QDir().mkpath(mount);
    const QByteArray doc = document(kRows);
    const QByteArray box = mailbox(kBounces);
    if (!writeFile(QDir(source).filePath(QStringLiteral("Bounces.qrv")), doc)
        || !writeFile(QDir(source).filePath(QStringLiteral("bounces.mbox")), box))
        return 1;
    std::printf("document of %d rows (%.1f MB), mailbox of %d bounces (%.1f MB); the server stops for %lld s\n", kRows,
                doc.size() / 1e6, kBounces, box.size() / 1e6, (long long)kStop.count());
    QProcess server;
    server.start(bindfs, {QStringLiteral("-f"), source, mount});
    if (!server.waitForStarted()
        || !waitFor([&] { return QDir(mount).entryList(QDir::Files).size() == 2; }, 10000)) {
        std::printf("A file whose server stops mid-file: skipped (bindfs did not mount)\n");
        return 0;
    }
    Stopper stopper(server.processId(), mount);

    Dlg_Main w;
    w.show();
    // The list printed: a page of rows.
    Dlg_Main printed;
    for (int i = 0; i < 40; ++i)
        printed.bounceList()->Bounce_AddToList(QStringLiteral("user%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"),
                                               QDateTime::currentDateTime(), 1, true, BounceListModel::DailyLog::Skip);
    QTest::qWait(500);
    const int bound = 600000;
    {
        // Open: the document's reader is the first to read.
        const QString file = QDir(mount).filePath(QStringLiteral("Bounces.qrv"));
        stopper.arm(0, std::chrono::milliseconds(15));
        PauseMeter pauses;
        QElapsedTimer took;
        took.start();
        App()->Document_Create(file, false, QString());
        const bool done = waitFor(
            [&] {
                for (const QPointer<Dlg_Main> &d : std::as_const(App()->OpenedDoc))
                    if (d && d->QuorvaneFile == file && !d->isOpeningDocument() && d->bounceList()->rowCount() == kRows)
                        return true;
                return false;
            },
            bound);
        report("Open, 300,000 rows", pauses, took, done);
    }
    waitFor([&] { return !stopper.stopped(); }, bound);
    {
        // From a Text File: the file is tried first, then read by the dredge's worker.
        const QString file = QDir(mount).filePath(QStringLiteral("bounces.mbox"));
        stopper.arm(1, std::chrono::milliseconds(15));
        PauseMeter pauses;
        QElapsedTimer took;
        took.start();
        bool ended = false;
        QObject::connect(w.dredgeJob(), &DredgeJob::finished, [&ended] { ended = true; });
        w.Dredge_File(file);
        const bool done = waitFor([&] { return ended; }, bound);
        report("From a Text File, 20,000 bounces", pauses, took, done && w.bounceList()->rowCount() >= kBounces);
    }
    waitFor([&] { return !stopper.stopped(); }, bound);
    {
        // Print to a file: the server stops as the PDF is written. A print to a local file first, for
        // comparison: the first print also loads the fonts.
        QString file = QDir(home->path()).filePath(QStringLiteral("local.pdf"));
        PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return true; };
        PrintJob::Dialogs::get().print = [&file](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        };
        for (int i = 0; i < 2; ++i) {
            PauseMeter local;
            QElapsedTimer took;
            took.start();
            printed.List_Print();
            const bool done = waitFor([&] { return QFileInfo(file).size() > 0; }, bound);
            report(i == 0 ? "Print to a local file, the first" : "Print to a local file, again", local, took, done);
            QFile::remove(file);
        }
        file = QDir(mount).filePath(QStringLiteral("list.pdf"));
        stopper.arm(0, std::chrono::milliseconds(0));
        PauseMeter pauses;
        QElapsedTimer took;
        took.start();
        printed.List_Print();
        // Looked for where it is served, not through the stopped mount.
        const bool done = waitFor([&] { return QFileInfo(QDir(source).filePath(QStringLiteral("list.pdf"))).size() > 0; }, bound);
        report("Print to a file", pauses, took, done);
    }
    waitFor([&] { return !stopper.stopped(); }, bound);
    {
        // Export: every field of every row, through the export window as the user gives them. A local
        // export first, for comparison.
        Dlg_Main exported;
        QList<BounceListModel::Listing> rows;
        for (int i = 0; i < kExported; ++i)
            rows.append({QStringLiteral("user%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"),
                         QDateTime::currentDateTime(), 1, true});
        exported.bounceList()->Bounce_AddToList(rows);
        exported.show();
        QString file;
        Dlg_Main::exportFileChooser() = [&file](QWidget *, const QString &) { return file; };
        const auto exportAll = [&exported] {
            QTimer::singleShot(0, [] {
                auto *window = qobject_cast<Dlg_Export *>(QApplication::activeModalWidget());
                if (!window)
                    return;
                for (int code = 1; code <= ExportChoices::kFieldCount; ++code)
                    window->CreateTargetField(ExportChoices::fieldLabel(code), QString::number(code));
                window->PB_Export()->click();
            });
            exported.List_Save();
        };
        QTest::qWait(500);
        file = QDir(home->path()).filePath(QStringLiteral("Results.txt"));
        {
            PauseMeter local;
            QElapsedTimer took;
            took.start();
            exportAll();
            const bool done = waitFor([&] { return !exported.exportJob() && QFileInfo(file).size() > 0; }, bound);
            report("Export to a local file, 100,000 rows", local, took, done);
        }
        file = QDir(mount).filePath(QStringLiteral("Results.txt"));
        stopper.arm(0, std::chrono::milliseconds(0));
        PauseMeter pauses;
        QElapsedTimer took;
        took.start();
        exportAll();
        // Looked for where it is served, not through the stopped mount.
        const bool done = waitFor(
            [&] { return !exported.exportJob() && QFileInfo(QDir(source).filePath(QStringLiteral("Results.txt"))).size() > 0; },
            bound);
        report("Export, 100,000 rows", pauses, took, done);
        exported.Document_HasChanged(false);
    }
    waitFor([&] { return !stopper.stopped(); }, bound);
    for (const QPointer<Dlg_Main> &d : std::as_const(App()->OpenedDoc))
        if (d)
            d->Document_HasChanged(false);
    w.Document_HasChanged(false);
    printed.Document_HasChanged(false);
    QProcess::execute(QStringLiteral("umount"), {mount});
    server.waitForFinished(10000);
    return 0;
}
