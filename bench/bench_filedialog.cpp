// The file dialogs of the document window and the application (Open, Save As, Export, From a Text
// File), each made as its command makes it, beside a folder of 100,000 files (an ordinary Maildir
// "cur" folder). For each: the user goes into that folder (the first listing), then the dialog is
// opened again twice, as after the user left it there. Each line prints the folder the dialog shows,
// the files it lists there and the window's longest pause from the opening (or the step into the
// folder) until that folder is loaded and what it lists has been still for a second. Offscreen unless
// a platform is set; the folder count is the first argument (100,000), and a second one ("Open") runs
// that dialog alone.
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include "app/Main.h"
#include "app/MainCommands.h"
#include "mainwindow/Dlg_Main.h"
#include "text/CatalogKeys.h"

namespace {

// Maildir names, as a mail server writes them.
bool makeFolder(const QString &path, int count)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray base = QFile::encodeName(path) + '/';
    for (int i = 0; i < count; ++i) {
        const QByteArray name = base + QByteArray::number(1700000000 + i) + ".M" + QByteArray::number(100000 + i * 7)
            + "P" + QByteArray::number(2000 + i % 30000) + ".mail.example.org,S=" + QByteArray::number(2000 + i % 9000)
            + ",W=" + QByteArray::number(2100 + i % 9000) + ":2,S";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

struct Figures {
    QString shown;
    int listed = 0;
    qint64 longestPauseMs = 0;
};

// Opens a dialog with choose (which returns when the dialog ends), does step on it once it shows (may
// be nothing), then waits until the folder it shows is loaded and what it lists has not changed for a
// second (30 s at most), and cancels it. The pauses are counted from the opening, or from step. All of it runs within the dialog's own
// event loop.
Figures throughDialog(const std::function<void()> &choose, const std::function<void(QFileDialog *)> &step)
{
    Figures f;
    std::unique_ptr<PauseMeter> pauses;
    QPointer<QFileDialog> dialog;
    QElapsedTimer quiet;
    QElapsedTimer all;
    int last = -1;
    bool loaded = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dialog) {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto *model = dialog->findChild<QFileSystemModel *>()) {
                QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [&](const QString &path) {
                    loaded = loaded || QDir(path) == dialog->directory();
                    quiet.restart();
                });
            }
            if (step) {
                pauses = std::make_unique<PauseMeter>();
                step(dialog);
            }
            quiet.start();
            all.start();
            return;
        }
        const auto *model = dialog->findChild<QFileSystemModel *>();
        const int rows = model ? model->rowCount(model->index(dialog->directory().absolutePath())) : 0;
        if (rows != last) {
            last = rows;
            quiet.restart();
        }
        if ((!loaded || quiet.elapsed() < 1000) && all.elapsed() < 30000)
            return;
        poll.stop();
        f.longestPauseMs = pauses->longest();
        f.shown = dialog->directory().absolutePath();
        f.listed = last;
        dialog->reject();
    });
    QEventLoop ended;
    QTimer::singleShot(0, [&] {
        pauses = std::make_unique<PauseMeter>();
        poll.start();
        choose();
        ended.quit();
    });
    ended.exec();
    return f;
}

void print(const char *kind, const char *when, const Figures &f, const QString &home)
{
    QString shown = f.shown;
    if (shown.startsWith(home))
        shown = QStringLiteral("~") + shown.mid(home.size());
    std::printf("%-18s %-14s longest pause %5lld ms, shows %s (%d listed)\n", kind, when,
                (long long)f.longestPauseMs, qPrintable(shown), f.listed);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString big = home->filePath(QStringLiteral("Maildir/cur"));
    QElapsedTimer made;
    made.start();
    if (!makeFolder(big, count))
        return 1;
    std::printf("%d files made in %.1f s\n", count, made.elapsed() / 1000.0);

    Dlg_Main w;
    w.show();
    const struct {
        const char *kind;
        std::function<void()> choose;
    } dialogs[] = {
        {"From a Text File", [&] { w.Dredge_Handler(Multilingua::kFromTextFileMenu()); }},
        {"Open", [] { MainCommandLinks::get().chooseDocument(); }},
        {"Export", [&] { Dlg_Main::exportFileChooser()(&w, QStringLiteral("Bounces.txt")); }},
        {"Save As", [&] { Dlg_Main::saveDialog()(&w, QStringLiteral("Untitled.qrv")); }},
    };
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const auto &d : dialogs) {
        if (!only.isEmpty() && only != QLatin1String(d.kind))
            continue;
        print(d.kind, "into the folder", throughDialog(d.choose, [&](QFileDialog *dialog) { dialog->setDirectory(big); }),
              home->path());
        for (const char *when : {"reopened", "reopened again"})
            print(d.kind, when, throughDialog(d.choose, {}), home->path());
    }
    w.close();
    return 0;
}
