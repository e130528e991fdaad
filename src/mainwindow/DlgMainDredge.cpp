// The document window's reads of files, folders, drops and the clipboard: each asked is a work of its
// own, on a dredge job of its own, with its own progress window naming its file and its own Cancel.
#include "mainwindow/Dlg_Main.h"

#include <algorithm>
#include <utility>

#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include "dredge/DredgeJob.h"
#include "dredge/DredgeSink.h"
#include "dredge/DredgeText.h"
#include "engine/BounceEngine.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "ui/Alerts.h"
#include "ui/ClipboardText.h"
#include "ui/Dlg_Progress.h"
#include "ui/FileDialogs.h"

Dlg_Main::DredgeWork::~DredgeWork() = default;

DredgeJob *Dlg_Main::dredgeJob() const
{
    return m_dredges.empty() ? nullptr : m_dredges.front()->job.get();
}

bool Dlg_Main::isReading() const
{
    return runningDredge() != nullptr;
}

const Dlg_Main::DredgeWork *Dlg_Main::runningDredge() const
{
    // The newest running: its status is the one the status line showed last.
    for (auto it = m_dredges.crbegin(); it != m_dredges.crend(); ++it)
        if ((*it)->job && (*it)->job->isRunning())
            return it->get();
    return nullptr;
}

QString Dlg_Main::readingStatus() const
{
    const DredgeWork *running = runningDredge();
    return running ? running->status : QString();
}

DredgeJob *Dlg_Main::dredgeForNewWork()
{
    // A read asked with none running is a new question: what the last ones said gives way.
    if (!isReading())
        m_readEndSaid.clear();
    if (DredgeJob *own = dredgeJob(); own && !own->isRunning())
        return own;
    return addDredgeWork().job.get();
}

Dlg_Main::DredgeWork &Dlg_Main::addDredgeWork()
{
    auto made = std::make_unique<DredgeWork>();
    made->job = std::make_unique<DredgeJob>(*m_dredgeSink);
    DredgeWork *work = made.get();
    DredgeJob *job = work->job.get();
    m_dredges.push_back(std::move(made));
    connect(job, &DredgeJob::statusChanged, this, [this, work, job](const QString &text) {
        // Its end ("Idle...") is the window's to say, once it knows what else runs.
        if (!job->isRunning())
            return;
        if (!m_cutsBeforeDredge) // the first file or text of the reads running
            m_cutsBeforeDredge = m_engine->budgetCuts();
        work->status = text;
        Interface_UpdateStatus(text, 0, false);
        // A file that does not answer is said where the read's progress is shown too.
        if (work->progress)
            work->progress->UpdateStatus(text);
    });
    connect(job, &DredgeJob::progressChanged, this, [this, work, job](qint64 done, qint64 total) {
        // The status bar shows a bar without a known end; the read's own progress window shows the
        // share of its file read so far and offers the Cancel that ends this read alone.
        POP3_ProgressBar()->setMaximum(0);
        POP3_ProgressBar()->setVisible(true);
        if (!work->progress) {
            work->progress = Dlg_Progress::ofOwnWork(this);
            work->progress->ShowCancelButton(true);
            // At once, also while the job waits for a file that does not answer and reports nothing.
            connect(work->progress->PB_Cancel(), &QPushButton::clicked, job, &DredgeJob::cancel);
        }
        if (work->progress->isCancelled()) {
            job->cancel();
            return;
        }
        work->progress->UpdateStatus(work->status, total, done);
    });
    connect(job, &DredgeJob::unopened, this, [this](const DredgeJob::Unopened &why) {
        // Out of the job's slice before the alert runs its own loop.
        QTimer::singleShot(0, this, [this, why] {
            moToolbox::Interface_ShowOpenAlert(why.path, why.error, why.kind, why.linkTarget, this);
        });
    });
    connect(job, &DredgeJob::finished, this, [this, work] { dredgeEnded(work); });
    return *work;
}

void Dlg_Main::dredgeEnded(DredgeWork *work)
{
    if (work->progress)
        work->progress->close();
    // A file passed over or read in part is said where it was asked for, not only in the Log tab, and
    // stays said when another work ends after it.
    if (const QString skipped = skippedFilesText(*work->job); !skipped.isEmpty())
        m_readEndSaid = skipped;
    if (work != m_dredges.front().get()) {
        // Its job is handing its end on right now: it goes once that is over.
        const auto it = std::find_if(m_dredges.begin(), m_dredges.end(), [work](const auto &w) { return w.get() == work; });
        work->job->disconnect(this);
        work->job.release()->deleteLater();
        m_dredges.erase(it);
    }
    const auto ended = qScopeGuard([this] { workEnded(); });
    if (const DredgeWork *running = runningDredge()) {
        // Another read goes on: the status line is its.
        Interface_UpdateStatus(running->status, 0, false);
        return;
    }
    Interface_ShowPending();
    const bool cut = m_cutsBeforeDredge && sayBudgetCuts(*std::exchange(m_cutsBeforeDredge, std::nullopt));
    if (!cut || !m_readEndSaid.isEmpty())
        sayIdle();
    // A save still running keeps the bar it shows.
    if (!Status_Saving_Document)
        POP3_ProgressBar()->setVisible(false);
}

void Dlg_Main::cancelReads()
{
    // A job other than the window's own goes as it ends: each is cancelled from a list of its own.
    QList<QPointer<DredgeJob>> jobs;
    for (const std::unique_ptr<DredgeWork> &work : m_dredges)
        jobs << work->job.get();
    for (const QPointer<DredgeJob> &job : jobs)
        if (job)
            job->cancel();
}

void Dlg_Main::letDredgesGo()
{
    for (const std::unique_ptr<DredgeWork> &work : std::exchange(m_dredges, {})) {
        work->job.reset();
        if (work->progress)
            work->progress->close();
    }
}

void Dlg_Main::sayIdle()
{
    if (m_readEndSaid.isEmpty())
        Interface_UpdateStatus(GenericStatus::kStatus_Idle(), 0, true);
    else
        Interface_UpdateStatus(m_readEndSaid, 1, true);
}

void Dlg_Main::Dredge_Handler(const QString &sourceText)
{
    switch (DredgeText::commandFor(sourceText)) {
    case DredgeText::Command::TextFile: {
        const QString path = FileDialogs::openFile(this, DredgeText::openDialogNameFilters());
        if (!path.isEmpty())
            Dredge_File(path);
        else if (!isReading() && !Status_Saving_Document)
            Interface_UpdateStatus(GenericStatus::kStatus_Idle(), 0, true);
        break;
    }
    case DredgeText::Command::Clipboard:
        Dredge_Clipboard();
        break;
    case DredgeText::Command::None:
        break;
    }
}

void Dlg_Main::Dredge_Clipboard()
{
    // The one question to the clipboard's owner; a silent one is said in the status line. A text read
    // shows its own status, and "Idle..." when it is done. The text goes to the job as it came, the
    // owner's bytes or the platform's decoded text: the job converts it, not the window.
    const ClipboardText::Read read = ClipboardText::instance().read(this);
    if (!read.answered)
        return;
    const QString status = kStatus::kStatusExtractingBouncesFromClipboard();
    if (read.utf8.isEmpty())
        dredgeForNewWork()->addText(read.text, status);
    else
        dredgeForNewWork()->addText(read.utf8, status);
}

bool Dlg_Main::sayBudgetCuts(qint64 cutsBefore)
{
    const qint64 cut = m_engine->budgetCuts() - cutsBefore;
    if (cut > 0)
        Interface_UpdateStatus(TextCatalog::fill(kStatus::kStatusDredgeCutByBudget(), QString::number(cut)), 1, true);
    return cut > 0;
}

QString Dlg_Main::skippedFilesText(const DredgeJob &job)
{
    const qint64 skipped = job.skippedFiles();
    if (skipped == 0)
        return QString();
    if (skipped > 1)
        return TextCatalog::fill(kStatus::kStatusDredgeSkippedFiles(), QString::number(skipped));
    QString one;
    switch (job.firstSkip()) {
    case DredgeJob::Skip::NotText: one = kStatus::kStatusDredgeSkippedFile(); break;
    case DredgeJob::Skip::NotAFile: one = kStatus::kStatusDredgeSkippedNotAFile(); break;
    case DredgeJob::Skip::Unreadable: one = kStatus::kStatusDredgeSkippedUnreadable(); break;
    case DredgeJob::Skip::ReadInPart: one = kStatus::kStatusDredgeReadInPart(); break;
    }
    return TextCatalog::fill(one, job.firstSkippedFile());
}

void Dlg_Main::Dredge_File(const QString &path)
{
    // A file that cannot be read is said at once, as a document's is; the job would only say it was
    // passed over. The job tries it off the window's thread and says what it waits for meanwhile.
    dredgeForNewWork()->addChosen(path);
}

void Dlg_Main::Dredge_Folder(const QString &path)
{
    dredgeForNewWork()->add({path});
}
