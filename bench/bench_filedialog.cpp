// The file dialogs of the document window and the application (Open, Save As, Export, From a Text
// File), each made as its command makes it, beside a folder of 100,000 files (an ordinary Maildir
// "cur" folder). For each: the user types the folder's path in File name, a key at a time, and
// presses Return (a step into it), then the dialog is opened again twice. Then the print dialog: a
// file of the folder typed in its Output file field, and the folder typed in the dialog its "..."
// opens. Each line prints the folder the dialog shows, the entries the file system models of the
// windows hold and the window's longest pause from the opening (or the first key) until what they hold
// has been still for a second. Offscreen unless a platform is set; the folder count is the first
// argument (100,000), and a second one ("Open", "Print") runs that dialog alone.
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include "app/Main.h"
#include "app/MainCommands.h"
#include "mainwindow/Dlg_Main.h"
#include "printing/PrintJob.h"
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

// Every file system model of the windows shown, Qt's own included, and the entries they hold.
int entriesHeld()
{
    int held = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (const auto *model : top->findChildren<QFileSystemModel *>())
            held += model->rowCount(model->index(model->rootPath()));
    return held;
}

// Types text into field a key at a time, as a user does (30 ms apart), then Return when asked; done
// is called after the last key.
void typeInto(QWidget *field, const QString &text, bool thenReturn, const std::function<void()> &done)
{
    auto *keys = new QTimer(field);
    keys->setInterval(30);
    auto at = std::make_shared<qsizetype>(0);
    QObject::connect(keys, &QTimer::timeout, field, [=] {
        if (*at < text.size()) {
            QTest::keyClick(field, text.at((*at)++).toLatin1());
            return;
        }
        keys->stop();
        keys->deleteLater();
        if (thenReturn)
            QTest::keyClick(field, Qt::Key_Return);
        done();
    });
    keys->start();
}

// Opens a window with choose (which returns when it ends), finds it once it shows (pick), hands it to
// step (which calls its done when the user's steps are over), then waits until what the file system
// models of the windows hold has not changed for a second (60 s at most), and cancels it. The pauses
// are counted from the opening, or from step. All of it runs within the window's own event loop.
Figures throughWindow(const std::function<void()> &choose, const std::function<bool(QWidget *)> &pick,
                      const std::function<void(QWidget *, std::function<void()>)> &step)
{
    Figures f;
    std::unique_ptr<PauseMeter> pauses;
    QPointer<QDialog> window;
    QElapsedTimer quiet;
    QElapsedTimer all;
    int last = -1;
    bool stepping = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stepping)
            return;
        if (!window) {
            auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!shown || !pick(shown))
                return;
            window = shown;
            if (step) {
                pauses = std::make_unique<PauseMeter>();
                stepping = true;
                step(window, [&] {
                    stepping = false;
                    quiet.restart();
                });
            }
            quiet.start();
            all.start();
            return;
        }
        const int held = entriesHeld();
        if (held != last) {
            last = held;
            quiet.restart();
        }
        if (quiet.elapsed() < 1000 && all.elapsed() < 60000)
            return;
        poll.stop();
        f.longestPauseMs = pauses->longest();
        if (auto *dialog = qobject_cast<QFileDialog *>(window.data()))
            f.shown = dialog->directory().absolutePath();
        f.listed = last;
        window->reject();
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

bool isFileDialog(QWidget *w)
{
    return qobject_cast<QFileDialog *>(w);
}

// The user types the folder's path in File name and presses Return.
std::function<void(QWidget *, std::function<void()>)> typedStep(const QString &folder)
{
    return [folder](QWidget *dialog, std::function<void()> done) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        name->clear();
        typeInto(name, folder, true, done);
    };
}

void print(const char *kind, const char *when, const Figures &f, const QString &home)
{
    QString shown = f.shown;
    if (shown.startsWith(home))
        shown = QStringLiteral("~") + shown.mid(home.size());
    std::printf("%-18s %-24s longest pause %5lld ms, shows %s (%d listed)\n", kind, when,
                (long long)f.longestPauseMs, shown.isEmpty() ? "-" : qPrintable(shown), f.listed);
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
        print(d.kind, "into the folder (typed)", throughWindow(d.choose, isFileDialog, typedStep(big)), home->path());
        for (const char *when : {"reopened", "reopened again"})
            print(d.kind, when, throughWindow(d.choose, isFileDialog, {}), home->path());
    }

    // The print dialog as the print command shows it: a file of the folder typed in its Output file
    // field, and the folder typed in the dialog its "..." opens.
    const auto printer = PrintJob::makePrinter();
    const auto printDialog = [&] { PrintJob::Dialogs::get().print(*printer); };
    const auto isPrintDialog = [](QWidget *w) { return qobject_cast<QPrintDialog *>(w) != nullptr; };
    QDirIterator files(big, QDir::Files);
    const QString firstFile = files.hasNext() ? QFileInfo(files.next()).fileName() : QString();
    if (only.isEmpty() || only == QLatin1String("Print")) {
        print("Print", "Output file (typed)", throughWindow(printDialog, isPrintDialog, [&](QWidget *dialog, auto done) {
                  auto *output = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
                  output->setFocus();
                  output->clear();
                  typeInto(output, QDir(big).filePath(firstFile), false, done);
              }), home->path());
        Figures chooser;
        throughWindow(printDialog, isPrintDialog, [&](QWidget *dialog, auto done) {
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            printers->setCurrentIndex(printers->count() - 1);
            auto *browse = dialog->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
            chooser = throughWindow([browse] { browse->click(); }, isFileDialog, typedStep(big));
            done();
        });
        print("Print", "... into the folder (typed)", chooser, home->path());
    }
    w.close();
    // A million files are not left behind.
    QDir(big).removeRecursively();
    return 0;
}
