// A document of a million bounce rows: opening it (reading and parsing the file, then listing the rows
// into the bounce list model as the window does) and saving it from the list. Beside them, the floor:
// reading the same file and splitting its lines as plain bytes, and the ratio of each phase to it; and
// the peak memory of opening beyond what the list itself keeps.
// Then the same file through the real document window (offscreen unless a platform is set): opened as
// the application opens a document, saved with the window's Save command (Ctrl+S), saved while a
// bounce is listed during the save, and saved again once its connection log holds 1,000,004 lines, as
// after a pasted list of a million addresses; then 60 scattered rows selected and deleted (Delete, OK).
// Then the actions that touch the whole list: Select > Hard Bounces, All, None and Soft Bounces, one
// more row selected by Ctrl+Space, a click on each column's header (each followed by one more row
// selected by Ctrl+Space in the list so sorted), and an export of the Hard Bounces
// (every other row) with "Remove entries from list".
// Each prints its time and the window's longest pause.
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <malloc.h>

#include "app/Main.h"
#include "bouncelist/BounceListModel.h"
#include "dialogs/Dlg_Export.h"
#include "export/ExportChoices.h"
#include "export/ExportJob.h"
#include "document/DocumentReader.h"
#include "document/DocumentStore.h"
#include "document/DocumentWriter.h"
#include "mainwindow/Dlg_Main.h"
#include "ui/Alerts.h"
#include "ui/ListBox.h"

namespace {

constexpr qsizetype kSlice = 20000;

// Resident memory now, with freed blocks handed back first.
long residentKiB()
{
    malloc_trim(0);
    return statusKiB("VmRSS:");
}

DocumentData sample(int n)
{
    // Rows listed in one go share their second: a new date every thousand rows.
    QList<QDateTime> dates;
    for (int i = 0; i <= n / 1000; ++i)
        dates << QDateTime(QDate(2026, 3, 14), QTime(9, 0)).addSecs(i);
    DocumentData d;
    d.windowMaximized = false;
    d.log = QStringLiteral("3/14 09:00:00  ~ Status: Connecting\r\n");
    d.bounces.reserve(n);
    for (int i = 0; i < n; ++i)
        d.bounces.append({QStringLiteral("member%1@domain%2.example.org").arg(i).arg(i % 313),
                          (i & 1) ? QStringLiteral("Mailbox is full") : QStringLiteral("Bad destination mailbox address"),
                          1 + i % 4, (i & 2) != 0, dates.at(i / 1000), (i & 1) == 0});
    return d;
}

// The actions on the whole list of the window's bounce list: the Select menu, Ctrl+Space, a sort by
// each column, and an export that removes half the list.
bool wholeListFigures(Dlg_Main *w, const QString &folder)
{
    bool ok = true;
    ListBox *box = w->LB_BounceList();
    BounceListModel *list = w->bounceList();
    const auto print = [](const QString &label, const WindowFigures &f, const QString &after) {
        std::printf("window: %s %.2f s, longest pause %lld ms%s\n", qPrintable(label), f.seconds,
                    (long long)f.longestPauseMs, qPrintable(after));
        std::fflush(stdout);
    };
    const auto marked = [list] {
        int n = 0;
        for (const BounceListModel::Row &row : list->rows())
            n += row.marked;
        return n;
    };
    const auto choose = [&](const QString &item) {
        for (QAction *a : w->BevelButton1()->menu()->actions())
            if (a->text() == item) {
                a->trigger();
                return;
            }
        std::printf("no Select item %s\n", qPrintable(item));
    };
    for (const QString &item : {QStringLiteral("Hard Bounces"), QStringLiteral("All"), QStringLiteral("None"),
                                QStringLiteral("Soft Bounces")}) {
        const WindowFigures f = throughWindow(w, [&] { choose(item); }, [] { return true; });
        print(QStringLiteral("Select > ") + item, f, QStringLiteral(", %1 rows marked").arg(marked()));
    }

    // One more row selected from the keyboard, beside a selection of a few rows.
    {
        box->setFocus();
        box->setListIndex(10);
        box->selectionModel()->setCurrentIndex(box->model()->index(500001, 0), QItemSelectionModel::NoUpdate);
        const WindowFigures f = throughWindow(
            w, [&] { QTest::keyClick(box, Qt::Key_Space, Qt::ControlModifier); }, [] { return true; });
        print(QStringLiteral("Ctrl+Space on one more row"), f, QStringLiteral(", %1 rows selected").arg(box->selectedRows().size()));
        ok = box->selectedRows().size() == 2 && ok;
    }

    // A click on each column's header; the list is sorted once the window says so.
    for (int column = 0; column < 5; ++column) {
        const QString before = list->row(0).address;
        const WindowFigures f = throughWindow(
            w, [&] { emit box->horizontalHeader()->sectionClicked(column); }, [&] { return !w->isSortingList(); });
        print(QStringLiteral("sort by %1").arg(box->heading(column)), f,
              QStringLiteral(", first row %1 (was %2)").arg(list->row(0).address, before));
        // One more row selected from the keyboard in the list so sorted.
        const int selected = int(box->selectedRows().size());
        box->selectionModel()->setCurrentIndex(box->model()->index(300001 + column, 0), QItemSelectionModel::NoUpdate);
        // Until the row is painted and a while after: the paint is the window's too.
        QElapsedTimer painted;
        const WindowFigures space = throughWindow(
            w,
            [&] {
                QTest::keyClick(box, Qt::Key_Space, Qt::ControlModifier);
                painted.start();
            },
            [&] { return painted.isValid() && painted.elapsed() > 300; });
        print(QStringLiteral("Ctrl+Space sorted by %1").arg(box->heading(column)), space,
              QStringLiteral(", %1 rows selected").arg(box->selectedRows().size()));
        ok = box->selectedRows().size() == selected + 1 && ok;
    }

    // Select > Hard Bounces, then Export with "Remove entries from list": every other row goes.
    {
        // The Select menu adds to the marks: the Soft Bounces marked above are cleared first.
        choose(QStringLiteral("None"));
        choose(QStringLiteral("Hard Bounces"));
        const int before = list->rowCount();
        const int doomed = marked();
        const QString path = QDir(folder).filePath(QStringLiteral("hard.csv"));
        Dlg_Main::exportFileChooser() = [path](QWidget *, const QString &) { return path; };
        const WindowFigures f = throughWindow(
            w,
            [&] {
                // The export window is answered as soon as it shows, with the fields the user chose.
                QTimer::singleShot(0, [] {
                    auto *d = qobject_cast<Dlg_Export *>(QApplication::activeModalWidget());
                    if (!d)
                        return;
                    for (int code = 1; code <= 5; ++code)
                        d->CreateTargetField(ExportChoices::fieldLabel(code), QString::number(code));
                    d->CK_RemoveFromList()->setChecked(true);
                    d->PB_Export()->click();
                });
                w->List_Save();
            },
            [&] { return !w->exportJob() && !list->isRemoving(); });
        print(QStringLiteral("export of %1 marked rows of %2, removed").arg(doomed).arg(before), f,
              QStringLiteral(", %1 rows left, %2 bytes written").arg(list->rowCount()).arg(QFileInfo(path).size()));
        ok = list->rowCount() == before - doomed && ok;
    }
    return ok;
}

// The file through the real window: opened, saved, and saved with a connection log of a million lines.
bool windowFigures(const QString &path)
{
    QPointer<Dlg_Main> w;
    const WindowFigures open = throughWindow(
        App(),
        [&] {
            App()->Document_Create(path, false, QString());
            w = App()->QuorvaneDlg;
        },
        [&] { return !w || !w->isOpeningDocument(); });
    if (!w)
        return false;
    std::printf("window: open %.2f s, longest pause %lld ms, %d rows listed\n", open.seconds,
                (long long)open.longestPauseMs, w->bounceList()->rowCount());
    std::fflush(stdout);

    const auto saveFigures = [&](const char *label) {
        w->Document_HasChanged(true);
        const WindowFigures save = throughWindow(
            w, [&] { w->_FileSave_Action(); }, [&] { return !w->Status_Saving_Document; });
        std::printf("window: Ctrl+S %s %.2f s, longest pause %lld ms, %s, %.1f MB written\n", label, save.seconds,
                    (long long)save.longestPauseMs, w->changed() ? "still changed" : "saved",
                    QFileInfo(path).size() / 1e6);
        std::fflush(stdout);
        return !w->changed();
    };
    bool ok = saveFigures("of the opened document");

    // A session lists a bounce early in the save: the document stays changed, and the list's change
    // copies only the block of rows it touches of those it still shares with the save.
    {
        w->Document_HasChanged(true);
        const WindowFigures save = throughWindow(
            w,
            [&] {
                w->_FileSave_Action();
                QTimer::singleShot(20, w, [&] {
                    w->Bounce_Add(QStringLiteral("late@example.org"), QStringLiteral("Soft\tMailbox is full"),
                                  QDateTime::currentDateTime(), QString());
                });
            },
            [&] { return !w->Status_Saving_Document && w->bounceList()->rowCount() > 1000000; });
        std::printf("window: Ctrl+S with a row listed during the save %.2f s, longest pause %lld ms, %s\n",
                    save.seconds, (long long)save.longestPauseMs, w->changed() ? "still changed" : "saved");
        std::fflush(stdout);
        ok = w->changed() && ok;
    }

    QString log;
    log.reserve(1000004 * 64);
    for (int i = 0; i < 1000004; ++i)
        log += QStringLiteral("12/15 09:00:00  ~ Address found: <member%1@domain%2.example.org>\r\n")
                   .arg(i)
                   .arg(i % 313);
    w->setDocumentLog(log);
    log.clear();
    ok = saveFigures("with a log of 1,000,004 lines") && ok;

    // Rows spread over the whole list, each its own run, selected and deleted as the user does.
    {
        constexpr int kScattered = 60;
        const int before = w->bounceList()->rowCount();
        ListBox *box = w->LB_BounceList();
        QItemSelection scattered;
        for (int k = 0; k < kScattered; ++k) {
            const int r = 17 + k * (before / kScattered);
            scattered.select(box->model()->index(r, 0), box->model()->index(r, 0));
        }
        box->selectionModel()->select(scattered, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        moToolbox::AlertSeam::get().beforeShow = [](QMessageBox *alert) {
            QTimer::singleShot(0, alert, [alert] { alert->button(QMessageBox::Ok)->click(); });
        };
        const WindowFigures removal = throughWindow(
            w, [&] { w->Bounce_Remove(); }, [&] { return w->bounceList()->rowCount() < before; });
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        std::printf("window: %d scattered rows of %d deleted %.2f s, longest pause %lld ms, %d rows left\n",
                    kScattered, before, removal.seconds, (long long)removal.longestPauseMs,
                    w->bounceList()->rowCount());
        std::fflush(stdout);
        ok = w->bounceList()->rowCount() == before - kScattered && ok;
    }
    ok = wholeListFigures(w, QFileInfo(path).absolutePath()) && ok;
    w->Document_HasChanged(false);
    w->close();
    delete w.data();
    return ok;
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
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString path = home->filePath(QStringLiteral("bench.qrv"));
    const QDateTime opening(QDate(2026, 3, 15), QTime(9, 0));
    QElapsedTimer timer;

    qint64 size = 0;
    {
        const QByteArray bytes = DocumentWriter::write(sample(n));
        size = bytes.size();
        if (!DocumentStore::save(path, bytes).ok())
            return 1;
    }

    // The floor: the file read whole and cut into lines as plain bytes.
    timer.start();
    qsizetype lines = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        lines = file.readAll().split('\n').size();
    }
    const double floor = timer.nsecsElapsed() / 1e9;

    const long base = residentKiB();
    resetPeak();
    timer.restart();
    DocumentData back;
    {
        const DocumentStore::ReadResult file = DocumentStore::read(path);
        DocumentReader reader(file.bytes, opening);
        while (!reader.readLines(kSlice)) {
        }
        back = reader.takeData();
    }
    const double parse = timer.nsecsElapsed() / 1e9;

    timer.restart();
    BounceListModel list;
    for (qsizetype first = 0; first < back.bounces.size(); first += kSlice) {
        QList<BounceListModel::Listing> listings;
        const qsizetype end = std::min(back.bounces.size(), first + kSlice);
        listings.reserve(end - first);
        for (qsizetype i = first; i < end; ++i) {
            const DocumentBounce &b = back.bounces.at(i);
            listings.append({b.address, (b.hard ? QStringLiteral("Hard\t") : QStringLiteral("Soft\t")) + b.reason, b.date,
                             b.count, b.marked});
        }
        list.Bounce_AddToList(listings);
    }
    const double listed = timer.nsecsElapsed() / 1e9;
    const long peak = statusKiB("VmHWM:") - base;
    back = DocumentData();
    const long kept = residentKiB() - base;

    // Saving takes the rows from the list, as the window does.
    timer.restart();
    {
        DocumentData d;
        d.windowMaximized = false;
        d.bounces.reserve(list.rowCount());
        for (int r = 0; r < list.rowCount(); ++r) {
            const BounceListModel::Row &row = list.row(r);
            d.bounces.append({row.address, row.reason, row.count, row.marked, row.date,
                              row.kind.compare(QStringLiteral("Hard"), Qt::CaseInsensitive) == 0});
        }
        if (!DocumentStore::save(path, DocumentWriter::write(d)).ok())
            return 1;
    }
    const double save = timer.nsecsElapsed() / 1e9;

    const double mb = double(size) / 1e6;
    std::printf("document of %d rows (%.1f MB, %lld lines), rows listed %d\n", n, mb, qint64(lines), list.rowCount());
    std::printf("  floor (read and split lines as bytes) %.3f s\n", floor);
    std::printf("  open: read and parse %.3f s (%.1fx floor), list %.3f s, together %.3f s\n", parse, parse / floor,
                listed, parse + listed);
    std::printf("  save from the list %.3f s (%.1fx floor)\n", save, save / floor);
    std::printf("  memory: peak while opening %.1f MB, the list keeps %.1f MB, beyond the list %.1f MB (%.2fx file)\n",
                peak / 1024.0, kept / 1024.0, (peak - kept) / 1024.0, (peak - kept) * 1024.0 / double(size));
    std::fflush(stdout);
    const bool ok = windowFigures(path);
    delete home;
    return ok ? 0 : 2;
}
