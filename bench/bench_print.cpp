// What printing and type-to-select cost the document window on big lists. Print to a PDF file of
// 10,000, 100,000 and 1,000,000 rows through the window's Print command (the dialogs answered at once):
// the time until the file is written, the window's longest pause meanwhile, the pages and the file's
// size. Then, on a list of a million rows sorted by each column's header in turn, two keys in the sorted
// column: Ctrl+Space as X sends it (its text U+0000) and a letter that begins no row's text ("x"), each
// with the window's longest pause until the row is painted and a while after. Meant for X (DISPLAY set,
// a window manager running: `Xvfb :99 & DISPLAY=:99 openbox & DISPLAY=:99 bench/bench_print`);
// offscreen where no platform is set.
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPrinter>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

#include "app/Main.h"
#include "bouncelist/BounceListModel.h"
#include "mainwindow/Dlg_Main.h"
#include "printing/PrintJob.h"
#include "printing/PrintRun.h"
#include "ui/ListBox.h"

namespace {

void list(Dlg_Main &w, int rows)
{
    // A new date every thousand rows, as bounces listed over time.
    QList<BounceListModel::Listing> listings;
    listings.reserve(rows);
    for (int i = 0; i < rows; ++i)
        listings.append({QStringLiteral("member%1@domain%2.example.org").arg(i).arg(i % 313),
                         (i & 1) ? QStringLiteral("Soft\tMailbox is full") : QStringLiteral("Hard\tBad destination mailbox address"),
                         QDateTime(QDate(2026, 3, 14), QTime(9, 0)).addSecs(i / 1000), 1 + i % 4, (i & 2) != 0});
    w.bounceList()->Bounce_AddToList(listings);
    waitFor([&] { return w.LB_BounceList()->rowCount() == rows; });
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
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    QString target;
    PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return true; };
    PrintJob::Dialogs::get().print = [&target](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return true;
    };
    for (int rows : {10000, 100000, 1000000}) {
        auto w = std::make_unique<Dlg_Main>();
        w->show();
        list(*w, rows);
        QTest::qWait(300);
        target = QDir(home->path()).filePath(QStringLiteral("list-%1.pdf").arg(rows));
        int pages = 0;
        const WindowFigures f = throughWindow(
            w.get(),
            [&] {
                w->List_Print();
                if (auto *run = w->findChild<PrintRun *>())
                    pages = BounceListPrintout(*w->bounceList(), {}, QString(), QString())
                                .pageCount(PrintJob::areaOf(run->printer()));
            },
            [&] { return !w->findChild<PrintRun *>() && QFileInfo(target).size() > 0; });
        std::printf("print to PDF, %7d rows: %5d pages, %6.1f MB, %6.1f s, longest pause %lld ms\n", rows, pages,
                    QFileInfo(target).size() / 1e6, f.seconds, (long long)f.longestPauseMs);
        std::fflush(stdout);
        QFile::remove(target);
    }

    Dlg_Main w;
    w.show();
    const int rows = 1000000;
    list(w, rows);
    ListBox *box = w.LB_BounceList();
    box->setFocus();
    QTest::qWait(300);
    for (int column = 0; column < 5; ++column) {
        const WindowFigures sorted = throughWindow(
            &w, [&] { emit box->horizontalHeader()->sectionClicked(column); }, [&] { return !w.isSortingList(); });
        std::printf("sort by %-8s %.2f s, longest pause %lld ms\n", qPrintable(box->heading(column)), sorted.seconds,
                    (long long)sorted.longestPauseMs);
        const auto key = [&](const char *label, int code, Qt::KeyboardModifiers modifiers, const QString &text) {
            box->selectionModel()->setCurrentIndex(box->model()->index(300001 + column, column),
                                                   QItemSelectionModel::NoUpdate);
            QElapsedTimer painted;
            const WindowFigures f = throughWindow(
                &w,
                [&] {
                    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
                    QApplication::sendEvent(box, &press);
                    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
                    QApplication::sendEvent(box, &release);
                    painted.start();
                },
                [&] { return painted.isValid() && painted.elapsed() > 300; });
            std::printf("  %-34s longest pause %4lld ms, current row %d\n", label, (long long)f.longestPauseMs,
                        box->currentIndex().row());
        };
        key("Ctrl+Space (text U+0000)", Qt::Key_Space, Qt::ControlModifier, QString(QChar(0)));
        // Past the type-to-select's interval, so that the letter starts a look of its own.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        key("x, which begins no row", Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        std::fflush(stdout);
    }
    return 0;
}
