// The document window's export, find and print commands, and the progress of a long sort of its list.
#include "mainwindow/Dlg_Main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QLocale>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTextEdit>

#include <functional>

#include "app/Main.h"
#include "base/Clock.h"
#include "base/FileLook.h"
#include "base/ExceptionGuard.h"
#include "dialogs/Dlg_Export.h"
#include "dialogs/Dlg_Find.h"
#include "dredge/DredgeJob.h"
#include "bouncelist/BounceListModel.h"
#include "export/BounceListFind.h"
#include "export/ExportChoices.h"
#include "export/ExportJob.h"
#include "export/ExportWriter.h"
#include "printing/BounceListPrintout.h"
#include "printing/ConnectionLogPrintout.h"
#include "printing/PageGraphics.h"
#include "printing/PrintJob.h"
#include "printing/PrintRun.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/Dlg_Progress.h"
#include "ui/FileDialogs.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "mainwindow/BounceListView.h"
#include "mainwindow/TabPanel.h"

namespace {

// The export window's results go to the application object; with an empty order (cancelled) only
// the delimiter, which the window sets while it is open.
void keepExportResults(const ExportWindowState &state)
{
    Main *app = App();
    app->ExportationOrder = state.order;
    app->Prefs_ExportDelimiter = state.delimiter;
    if (state.order.isEmpty())
        return;
    app->Exportation_Encoding = state.encoding;
    app->Exportation_Headers = state.headers;
    app->RemoveExportedEntries = state.removeExported;
    app->Prefs_CurrentAddressExportPreset = state.lastRecord;
    app->Prefs_CurrentAddressExportPresetName = state.lastPresetName;
    app->Prefs_CurrentAddressExportPresetRecord = state.lastPresetRecord;
}

// Asks for the printer and prints the pages that the step draws, one a call; nothing when the user
// cancels. The stored page setup is kept the moment the page-setup dialog is confirmed. Given the number
// of pages, a range that starts after the last one prints nothing (a started job would put out a blank
// sheet) and the window says so. A print that outlasts one pass of the event loop shows the progress
// window, whose Cancel ends it. The run drawing the pages is returned; over is called once the print
// has ended (for a print to a file, once the file is written or has failed), also when none started.
PrintRun *printPages(QWidget *window, const std::function<int(QPrinter &)> &pageCount,
                     const std::function<PrintRun::Step(const QPrinter &)> &makeStep, const std::function<void()> &over)
{
    auto ends = qScopeGuard(over);
    std::unique_ptr<QPrinter> printer = PrintJob::begin(App()->Prefs_PrinterSettings, [](const QString &settings) {
        App()->Prefs_PrinterSettings = settings;
        App()->Prefs_Save();
    });
    if (!printer)
        return nullptr;
    const int first = qMax(1, PrintJob::firstPage(*printer));
    const int pages = pageCount(*printer);
    if (first > pages) {
        moToolbox::Interface_ShowAlert(1, GenericStrings::kWarning(), GenericErrors::kError_NothingPrinted(),
                                       TextCatalog::fill(GenericErrors::kError_PagesAfterLastPage(), QString::number(pages)),
                                       kStandardButtons::kOkBtn(), QString(), QString(), false, false, window, false);
        return nullptr;
    }
    const int last = PrintJob::lastPage(*printer) > 0 ? qMin(PrintJob::lastPage(*printer), pages) : pages;
    const int toDraw = qMax(1, last - first + 1);
    PrintRun::Step step = makeStep(*printer);
    auto run = std::make_shared<QPointer<PrintRun>>();
    auto progress = std::make_shared<QPointer<class Dlg_Progress>>();
    PrintRun::Calls calls;
    calls.sliced = [run, progress, toDraw, owner = QPointer<QWidget>(window)](int drawn) {
        if (!*progress) {
            *progress = Dlg_Progress::ofOwnWork(owner);
            (*progress)->ProgressBar1()->setMaximum(100);
            (*progress)->ShowCancelButton(true);
        }
        if ((*progress)->isCancelled()) {
            if (*run)
                (*run)->cancel();
            return;
        }
        const QString status = TextCatalog::fill(kStatus::kStatusPrinting(), QLocale().toString(qMin(drawn + 1, toDraw)),
                                                 QLocale().toString(toDraw));
        (*progress)->UpdateStatus(status, toDraw, drawn);
    };
    // A print to a file ends once its file is written; the write's end comes to the window.
    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
    calls.ended = [run, progress, over, toFile](bool drawn) {
        if (*progress)
            (*progress)->close();
        // Drawn to a file, the run stays until the file is written: its cancel gives the write up.
        if (drawn && toFile)
            return;
        if (*run)
            (*run)->deleteLater();
        over();
    };
    calls.written = [run, over](const SafeFile::Failure &failure) {
        if (*run)
            (*run)->deleteLater();
        over();
        if (failure.failed())
            moToolbox::Interface_ShowSaveAlert(failure);
    };
    *run = new PrintRun(std::move(printer), std::move(step), std::move(calls), window);
    if (!(*run)->start()) {
        delete run->data();
        return nullptr;
    }
    ends.dismiss();
    return *run;
}
} // namespace

std::function<QString(QWidget *, const QString &)> &Dlg_Main::exportFileChooser()
{
    static std::function<QString(QWidget *, const QString &)> chooser = [](QWidget *parent,
                                                                          const QString &proposed) {
        return FileDialogs::saveFile(parent, proposed, {QStringLiteral("text/plain (*.txt *.csv)"), QStringLiteral("* (*)")});
    };
    return chooser;
}

void Dlg_Main::bindExportFindPrint()
{
    const struct {
        const char *name;
        void (Dlg_Main::*command)();
    } bindings[] = {
        {"FileExportAsText", &Dlg_Main::List_Save},
        {"EditFindMenu", &Dlg_Main::List_Find},
        {"EditFindNextMenu", &Dlg_Main::List_FindNext},
        {"FilePrintMenu", &Dlg_Main::Interface_Print},
    };
    for (const auto &b : bindings) {
        const auto command = b.command;
        Menu().bindWindow(this, QString::fromLatin1(b.name), [this, command] {
            (this->*command)();
            return true;
        });
    }
    bindToolbarButton(QStringLiteral("ExportButton"), [this] { List_Save(); });
    bindToolbarButton(QStringLiteral("FindButton"), [this] { List_Find(); });
    bindToolbarButton(QStringLiteral("PrintButton"), [this] { Interface_Print(); });
}

// ---- Export ---------------------------------------------------------------------------------------

void Dlg_Main::List_Save()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] List_Save (method)"), [this] {
        BounceListModel *list = bounceList();
        if (!list || list->rowCount() == 0 || m_exportJob)
            return;
        bool anyMarked = false;
        for (int r = 0; r < list->rowCount() && !anyMarked; ++r)
            anyMarked = list->row(r).marked;
        if (!anyMarked) {
            moToolbox::Interface_ShowAlert(1, GenericStrings::kWarning(), kErrors::kError_NoEntryMarked(),
                                           kErrors::kError_NoEntryMarkedComment(), kStandardButtons::kOkBtn(),
                                           QString(), QString(), false, false, this, true);
            return;
        }

        Main *app = App();
        ExportWindowState state;
        state.lastRecord = app->Prefs_CurrentAddressExportPreset;
        state.lastPresetName = app->Prefs_CurrentAddressExportPresetName;
        state.lastPresetRecord = app->Prefs_CurrentAddressExportPresetRecord;
        Dlg_Export::Hooks hooks;
        hooks.loadPresets = [] { return App()->Prefs_LoadPresets(); };
        hooks.storePresets = [](const QList<ExportPresetRow> &rows) {
            App()->ExportPreset = rows;
            App()->Prefs_Save();
        };
        // The preferences are written as the window closes, with what it chose already in place.
        hooks.closed = [&state] {
            keepExportResults(state);
            App()->Prefs_Save();
        };
        app->ExportationOrder.clear();
        {
            Dlg_Export window(state, hooks, this);
            app->ExportType = Multilingua::kResults();
            window.exec();
        }
        if (app->ExportationOrder.isEmpty())
            return;

        const QString path =
            exportFileChooser()(this, ExportWriter::proposedName(app->ExportType, app->Prefs_ExportDelimiter));
        if (path.isEmpty())
            return;

        ExportSettings settings;
        settings.order = ExportChoices::parseOrder(app->ExportationOrder);
        settings.delimiter = app->Prefs_ExportDelimiter;
        settings.encoding = app->Exportation_Encoding.isNone() ? TextEncoding::systemDefault()
                                                               : app->Exportation_Encoding;
        settings.headers = app->Exportation_Headers;
        settings.removeExported = app->RemoveExportedEntries;
        auto *job = new ExportJob(list, ExportWriter(settings), path, this);
        m_exportJob = job;
        // The progress window lives as long as the export, also when the window closes under it. The
        // file is written by the job's own thread: while its folder does not answer (a network share
        // whose server stopped), the window says what it waits for, and Cancel gives the export up.
        QPointer<class Dlg_Progress> progress = Dlg_Progress::ofOwnWork(this);
        progress->ShowCancelButton(true);
        progress->UpdateStatus(Multilingua::kResults(), 100, 0);
        connect(progress->PB_Cancel(), &QPushButton::clicked, job, &ExportJob::cancel);
        auto heard = std::make_shared<QElapsedTimer>();
        heard->start();
        auto *waiting = new QTimer(job);
        waiting->setInterval(int(FileLook::kBound.count()));
        const QString waitingStatus = TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), QFileInfo(path).fileName(),
                                                        QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        connect(waiting, &QTimer::timeout, job, [progress, heard, waitingStatus] {
            if (progress && heard->elapsed() >= FileLook::kBound.count())
                progress->UpdateStatus(waitingStatus);
        });
        waiting->start();
        connect(job, &ExportJob::progress, this, [job, progress, heard](qint64 done, qint64 total) {
            heard->restart();
            if (!progress)
                return;
            if (progress->isCancelled()) {
                job->cancel();
                return;
            }
            progress->UpdateStatus(Multilingua::kResults(), total, done);
        });
        connect(job, &QObject::destroyed, this, [progress] {
            if (progress)
                progress->close();
        });
        connect(job, &ExportJob::finished, this, &Dlg_Main::exportFinished);
        if (!job->start()) {
            exportFinished(false);
            return;
        }
    });
}

void Dlg_Main::exportFinished(bool ok)
{
    ExportJob *job = m_exportJob;
    if (!job)
        return;
    m_exportJob = nullptr;
    job->deleteLater();
    const auto ended = qScopeGuard([this] { workEnded(); });
    if (!ok && !job->wasCancelled()) {
        if (job->failure().failed())
            moToolbox::Interface_ShowSaveAlert(job->failure());
        else
            moToolbox::Interface_ShowAlert(2, GenericStrings::kWarning(), GenericErrors::kError_CantSaveFile(),
                                           job->error(), kStandardButtons::kOkBtn(), QString(), QString(), false,
                                           false, this, true);
        return;
    }
    if (ok && job->rowsRemoved() > 0)
        Document_HasChanged(true);
}

// ---- Sort -----------------------------------------------------------------------------------------

bool Dlg_Main::isSortingList() const
{
    return m_bounceList && m_bounceList->isSorting();
}

bool Dlg_Main::showsOtherProgress() const
{
    return sessionRunning() || Status_Saving_Document || m_opening || isReading();
}

void Dlg_Main::bindSortProgress()
{
    m_sortProgress.setSingleShot(true);
    m_sortProgress.setInterval(1000);
    connect(&m_sortProgress, &QTimer::timeout, this, [this] {
        if (!isSortingList() || showsOtherProgress())
            return;
        m_sortShown = true;
        Interface_UpdateStatus(kStatus::kStatusSortingList(), 0, false);
        POP3_ProgressBar()->setMaximum(0);
        POP3_ProgressBar()->setVisible(true);
    });
    connect(m_bounceList.get(), &BounceListModel::sortingChanged, this, [this](bool sorting) {
        if (sorting) {
            m_sortProgress.start();
            return;
        }
        m_sortProgress.stop();
        // Work that began meanwhile keeps the status line and the bar it shows.
        if (!std::exchange(m_sortShown, false) || showsOtherProgress())
            return;
        sayIdle();
        POP3_ProgressBar()->setVisible(false);
    });
}

// ---- Find ------------------------------------------------------------------------------------------

void Dlg_Main::List_Find()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] List_Find (method)"), [this] {
        Main *app = App();
        {
            Dlg_Find dialog(app->Find_String, this);
            const QRect frame = geometry();
            dialog.move(int(frame.left() + frame.width() / 2.0 - dialog.width() / 2.0),
                        int(frame.top() + frame.height() / 2.0 - dialog.height() / 2.0));
            dialog.exec();
        }
        // A row found is selected in the view: the rows a session holds back are shown first.
        m_bounceView->showListed();
        ListBox *view = LB_BounceList();
        if (app->Find_String.isEmpty() || bounceList()->rowCount() == 0) {
            FindNext = false;
            Interface_RefreshMenus();
            return;
        }
        view->setListIndex(-1);
        const int row = BounceListFind::findFrom(*bounceList(), app->Find_String, 0);
        FindNext = row >= 0;
        if (FindNext) {
            view->setListIndex(row);
            view->scrollTo(view->model()->index(row, 0));
        }
        Interface_RefreshMenus();
        if (!FindNext)
            moToolbox::Interface_Beep();
    });
}

void Dlg_Main::List_FindNext()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] List_FindNext (method)"), [this] {
        m_bounceView->showListed();
        ListBox *view = LB_BounceList();
        const QString &text = App()->Find_String;
        const int rows = bounceList()->rowCount();
        const int from = view->listIndex() + 1;
        const int row = text.isEmpty() || from >= rows ? -1 : BounceListFind::findFrom(*bounceList(), text, from);
        FindNext = row >= 0;
        if (FindNext) {
            view->setListIndex(row);
            view->scrollTo(view->model()->index(row, 0));
            return;
        }
        Interface_RefreshMenus();
        moToolbox::Interface_Beep();
    });
}

// ---- Print -----------------------------------------------------------------------------------------

void Dlg_Main::Interface_Print()
{
    switch (TabPanel1()->value()) {
    case 0:
        List_Print();
        break;
    case 3:
        Log_Print(ED_Log());
        break;
    default:
        break;
    }
}

void Dlg_Main::List_Print()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] List_Print (method)"), [this] {
        const QString date = QLocale().toString(Clock::now().date(), QLocale::LongFormat);
        QStringList headings;
        for (int c = 0; c < 5; ++c)
            headings.append(bounceList()->headerData(c, Qt::Horizontal).toString());
        // The rows as they are now, whatever the list becomes while the pages are drawn.
        auto printout = std::make_shared<const BounceListPrintout>(*bounceList(), headings, Title(), date);
        m_printing = true;
        m_printRun = printPages(
            this, [printout](QPrinter &printer) { return printout->pageCount(PrintJob::areaOf(printer)); },
            [printout](const QPrinter &printer) -> PrintRun::Step {
                auto progress = std::make_shared<BounceListPrintout::Progress>();
                return [printout, progress, area = PrintJob::areaOf(printer), first = PrintJob::firstPage(printer),
                        last = PrintJob::lastPage(printer)](PageGraphics &g) {
                    printout->printSome(g, area, first, last, *progress, 1);
                    return progress->done;
                };
            },
            [window = QPointer<Dlg_Main>(this)] {
                if (window)
                    window->printOver();
            });
    });
}

void Dlg_Main::printOver()
{
    m_printing = false;
    m_printRun = nullptr;
    workEnded();
}

void Dlg_Main::Log_Print(QTextEdit *log)
{
    if (!log)
        return;
    const QString name = QuorvaneFile.isEmpty() ? Title() : QFileInfo(QuorvaneFile).fileName();
    // The log keeps its last lines only: its pages are drawn in one step.
    auto printout = std::make_shared<ConnectionLogPrintout>(*log->document(), name);
    m_printing = true;
    m_printRun = printPages(
        this, [printout](QPrinter &printer) { return printout->pageCount(PrintJob::areaOf(printer), &printer); },
        [printout](const QPrinter &printer) -> PrintRun::Step {
            return [printout, area = PrintJob::areaOf(printer), first = PrintJob::firstPage(printer),
                    last = PrintJob::lastPage(printer), copies = PrintJob::copiesToDraw(printer)](PageGraphics &g) {
                printout->print(g, area, first, last, copies);
                return true;
            };
        },
        [window = QPointer<Dlg_Main>(this)] {
            if (window)
                window->printOver();
        });
}
