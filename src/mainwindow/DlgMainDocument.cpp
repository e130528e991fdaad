// The document window's file and life cycle: saving, opening, the save-changes question, closing and
// the application's books of the window.
#include "mainwindow/Dlg_Main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/Main.h"
#include "base/AppFolders.h"
#include "base/FileLook.h"
#include "base/FileTypes.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/BounceListRemark.h"
#include "document/DocumentData.h"
#include "document/DocumentLoader.h"
#include "document/DocumentReader.h"
#include "document/DocumentStore.h"
#include "document/DocumentWriter.h"
#include "dredge/DredgeJob.h"
#include "mainwindow/PopupMenu.h"
#include "printing/PrintRun.h"
#include "mainwindow/TabPanel.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/Dlg_Progress.h"
#include "ui/FileDialogs.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/Toolbar_Main.h"
#include "rules/RuleLine.h"
#include "session/AccountRecord.h"
#include "ui/WindowMenuUntitled.h"
#include "ui/cWindowMenuItem.h"

namespace {

// An opening reads, and lists, this many lines at a time, for as long as a slice of this many
// milliseconds lasts.
constexpr qsizetype kLinesAtOnce = 2000;
constexpr qint64 kOpeningSliceMs = 20;

const QString kExtension = QStringLiteral(".qrv");

// What an opening says in its own progress window; Cancel is offered while the file may still be given up.
struct OpeningShown {
    QString text;
    qint64 total = 100;
    qint64 done = 0;
    bool cancellable = true;
};

void showOpening(class Dlg_Progress *progress, const OpeningShown &shown)
{
    if (!progress)
        return;
    progress->UpdateStatus(shown.text, shown.total, shown.done);
    progress->ShowCancelButton(shown.cancellable);
}

QString beforeExtension(const QString &name)
{
    const qsizetype at = name.indexOf(kExtension, 0, Qt::CaseInsensitive);
    return at >= 0 ? name.left(at) : name;
}

QString askForSaveFile(QWidget *parent, const QString &proposed)
{
    const FileType *type = gFileTypes::Document();
    const QStringList filters = type ? gFileTypes::nameFilters(type->name) : QStringList();
    const QString folder = AppFolders::documentsBase();
    return FileDialogs::saveFile(parent, QDir(folder).filePath(proposed), filters);
}

} // namespace

std::function<QString(QWidget *, const QString &)> &Dlg_Main::saveDialog()
{
    static std::function<QString(QWidget *, const QString &)> dialog = askForSaveFile;
    return dialog;
}

QString Dlg_Main::defaultFileName(const QString &title)
{
    const QString stem = beforeExtension(title);
    if (stem.trimmed().isEmpty())
        return GenericStrings::kUntitled() + kExtension;
    return (stem + kExtension).trimmed();
}

// ---- What the file keeps ------------------------------------------------------------------------

DocumentSaveJob::Snapshot Dlg_Main::documentSnapshot() const
{
    DocumentSaveJob::Snapshot snapshot;
    DocumentData &d = snapshot.document;
    d.hostAddress = ED_POPHostAddress()->text();
    d.hostType = Popup_POPType()->listIndex();
    d.hostSecurity = Popup_POPSSL()->listIndex();
    d.userId = ED_POPUserID()->text();
    d.password = ED_POPPassword()->text();
    d.mailbox = ED_IMAPMailBox()->text();
    d.schedule = CK_Schedule()->isChecked();
    d.schedulePeriod = Popup_Schedule()->listIndex();
    d.bounceLimit = CK_BounceLimit()->isChecked();
    d.bounceLimitValue = Popup_BounceLimit()->listIndex();
    d.skipBySize = CK_Skip()->isChecked();
    d.skipBySizeValue = ED_Skip()->text();
    d.deleteBounces = CK_Delete()->isChecked();
    d.windowMaximized = Prefs_WindowMaximized;
    d.windowWidth = Width();
    d.windowHeight = Height();
    d.windowLeft = pos().x();
    d.windowTop = pos().y();
    d.logToFile = CheckLogOutput()->isChecked();
    d.skipAllRules = CK_SkipRules()->isChecked();
    d.log = m_keptLog.text();
    d.rules = m_rules->ruleLines();
    // A removal still running is saved as done, as the window says it is.
    m_bounceList->finishRemoval();
    snapshot.rows = m_bounceList->rows();
    snapshot.hardWord = Multilingua::kBounce_Hard();
    return snapshot;
}

void Dlg_Main::applyDocumentHeader(const DocumentData &d)
{
    // The settings panel is filled as an account fills it; a key the file lacks leaves the panel's own
    // value, and a row its pop-up does not have is ignored.
    AccountRecord panel = Account_FromPanel(QString());
    const auto take = [](auto &field, const auto &value) {
        if (value)
            field = *value;
    };
    const auto takeRow = [](qint64 &row, const std::optional<int> &value, const PopupMenu *popup) {
        if (value && *value >= 0 && *value < popup->listCount())
            row = *value;
    };
    take(panel.host, d.hostAddress);
    takeRow(panel.typeRow, d.hostType, Popup_POPType());
    takeRow(panel.securityRow, d.hostSecurity, Popup_POPSSL());
    take(panel.userId, d.userId);
    take(panel.password, d.password);
    take(panel.mailbox, d.mailbox);
    take(panel.scheduleOn, d.schedule);
    takeRow(panel.scheduleRow, d.schedulePeriod, Popup_Schedule());
    take(panel.bounceLimitOn, d.bounceLimit);
    takeRow(panel.bounceLimitRow, d.bounceLimitValue, Popup_BounceLimit());
    take(panel.skipOn, d.skipBySize);
    take(panel.sizeText, d.skipBySizeValue);
    take(panel.deleteOn, d.deleteBounces);
    Account_ToPanel(panel);
    if (d.windowMaximized)
        Prefs_WindowMaximized = *d.windowMaximized;
    if (d.windowWidth)
        setWidth(*d.windowWidth);
    if (d.windowHeight)
        setHeight(*d.windowHeight);
    if (d.logToFile)
        CheckLogOutput()->setChecked(*d.logToFile);
    if (d.skipAllRules)
        CK_SkipRules()->setChecked(*d.skipAllRules);
}

// ---- Saving -------------------------------------------------------------------------------------

struct Dlg_Main::SaveUnderWay {
    QString path;
    quint64 serial = 0; // the window's change count at the snapshot
    std::unique_ptr<DocumentSaveJob> job;
    std::function<void(bool)> then;
    // A save asked for this place meanwhile: it follows, from the window as it is then.
    std::optional<std::function<void(bool)>> next;
    bool nextKeepsTags = false;
    // Looks, while it runs, whether the save has been held at its place past FileLook::kBound.
    std::unique_ptr<QTimer> waiting;
    // Whether a look at the place, made once the save was held there, answered.
    bool placeLooked = false;
    bool placeAnswered = false;
    QPointer<class Dlg_Progress> progress; // its own, shown while it waits
};

bool Dlg_Main::Document_Save(std::function<void(bool saved)> then, bool keepTags)
{
    if (QuorvaneFile.isEmpty()) {
        showSaveAlert(int(DocumentStore::SaveError::NoFile), 0, QString());
        if (then)
            then(false);
        return false;
    }
    return saveTo(QuorvaneFile, std::move(then), keepTags);
}

Dlg_Main::SaveUnderWay *Dlg_Main::saveUnderWay(const QString &path) const
{
    for (const std::shared_ptr<SaveUnderWay> &save : m_saves)
        if (save->path == path)
            return save.get();
    return nullptr;
}

Dlg_Main::SaveUnderWay *Dlg_Main::waitingSave() const
{
    for (const std::shared_ptr<SaveUnderWay> &save : m_saves)
        if (save->job && save->job->heldAtPlace() >= FileLook::kBound)
            return save.get();
    return nullptr;
}

bool Dlg_Main::saveTo(const QString &path, std::function<void(bool)> then, bool keepTags)
{
    if (SaveUnderWay *under = saveUnderWay(path)) {
        // One save a place at a time; the one asked last follows with the window as it is then, and
        // every caller asking meanwhile hears how it went.
        if (under->next && *under->next && then)
            then = [earlier = std::move(*under->next), later = std::move(then)](bool saved) {
                earlier(saved);
                later(saved);
            };
        else if (under->next && *under->next)
            then = std::move(*under->next);
        under->next = std::move(then);
        under->nextKeepsTags = under->nextKeepsTags || keepTags;
        return false;
    }
    auto save = std::make_shared<SaveUnderWay>();
    save->path = path;
    save->serial = m_changeSerial;
    save->then = std::move(then);
    save->job = std::make_unique<DocumentSaveJob>();
    SaveUnderWay *s = save.get();
    DocumentSaveJob *job = s->job.get();
    const QString status = TextCatalog::fill(GenericStatus::kStatus_SavingCustom(), QFileInfo(path).fileName());
    // Each part and step of a save is painted as it comes, whether the window waits for a short save or
    // its event loop hands them on: a few hundred small paints for a file of any size.
    const auto heard = [s, status] {
        if (s->progress)
            s->progress->UpdateStatus(status, 0, 0);
    };
    connect(job, &DocumentSaveJob::sectionEntered, this, [this, heard, status](DocumentWriter::Section part) {
        heard();
        // The bar goes through the rows, then the log; the header and the rules are over at once.
        if (part != DocumentWriter::Section::Bounces && part != DocumentWriter::Section::Log)
            return;
        Interface_UpdateStatus(status, 0, true);
        paintSaveBar(0);
    });
    connect(job, &DocumentSaveJob::progressChanged, this, [this, heard](int percent) {
        heard();
        paintSaveBar(percent);
    });
    connect(job, &DocumentSaveJob::finished, this,
            [this, s](const DocumentStore::SaveResult &result) { saveEnded(s, result); });
    s->waiting = std::make_unique<QTimer>();
    s->waiting->setInterval(int(FileLook::kBound.count()));
    connect(s->waiting.get(), &QTimer::timeout, this, [this, s] {
        if (s->job && s->job->heldAtPlace() >= FileLook::kBound)
            showSaveWaiting(*s);
    });
    m_saves.push_back(save);
    savingChanged();
    bool started = false;
    bool small = false;
    ExceptionGuard(QStringLiteral("[Dlg_Main] File_Save (method)"), [&] {
        Interface_UpdateStatus(status, 0, true);
        QProgressBar *bar = POP3_ProgressBar();
        bar->setVisible(true);
        bar->setMaximum(0);
        bar->setValue(0);
        bar->repaint();
        DocumentSaveJob::Snapshot snapshot = documentSnapshot();
        snapshot.keepTags = keepTags;
        small = snapshot.rows.size() + m_keptLog.lineCount() <= kSavedAtOnce;
        started = job->start(path, std::move(snapshot));
    });
    if (!started) {
        // The guard has said what went wrong; the window stays as it was.
        const std::shared_ptr<SaveUnderWay> taken = takeSave(s);
        if (taken->then)
            taken->then(false);
        return false;
    }
    s->waiting->start();
    if (!small)
        return false;
    // The whole save runs on the job's thread, checks and all: a short document is waited for a moment,
    // its parts and progress painted as they come, and is saved by the time this returns. One whose
    // place does not answer (a network folder whose server stopped) goes on as a long one does.
    m_lastSaveOk = false;
    return job->waitFor(FileLook::kBound) && m_lastSaveOk;
}

bool Dlg_Main::placeAnswers(SaveUnderWay &save)
{
    // A place found answering is looked at again while the save is held there, as its server may stop
    // later; one that did not answer is not waited for again.
    if (!save.placeLooked || save.placeAnswered) {
        save.placeAnswered = FileLook::facts(save.path).has_value();
        save.placeLooked = true;
    }
    return save.placeAnswered;
}

void Dlg_Main::showSaveWaiting(SaveUnderWay &save)
{
    // What the save waits for: its place where a look at it finds no answer either (a network folder
    // whose server stopped); else its own write, which a long file or a slow disk takes time over.
    const QString name = QFileInfo(save.path).fileName();
    const QString text = placeAnswers(save)
        ? TextCatalog::fill(GenericStatus::kStatus_SavingCustom(), name)
        : TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), name,
                            QDir::toNativeSeparators(QFileInfo(save.path).absolutePath()));
    Interface_UpdateStatus(text, 0, true);
    if (save.progress && save.progress->isVisible()) {
        if (save.progress->ST_Status()->text() != text)
            save.progress->UpdateStatus(text, 0, 0);
        return;
    }
    // The save's own progress window, whose Cancel ends this save alone; a quit that closed it meanwhile
    // has it shown again.
    save.progress = ::Dlg_Progress::ofOwnWork(this);
    save.progress->ShowCancelButton(true);
    save.progress->UpdateStatus(text, 0, 0);
    SaveUnderWay *s = &save;
    connect(save.progress->PB_Cancel(), &QPushButton::clicked, save.waiting.get(), [this, s] { cancelSave(s); });
}

void Dlg_Main::cancelSave(SaveUnderWay *save)
{
    // The save's thread may stay held by its place; given up, it puts nothing there, so the old file stays
    // whole, and the window stays changed. A save asked to follow it is given up with it.
    if (!std::any_of(m_saves.cbegin(), m_saves.cend(), [save](const auto &s) { return s.get() == save; }))
        return;
    save->job->cancel();
    const std::shared_ptr<SaveUnderWay> taken = takeSave(save);
    if (taken->then)
        taken->then(false);
    if (taken->next && *taken->next)
        (*taken->next)(false);
    if (m_saves.empty())
        setCloseAfterSave(false);
    // Said where the save was said, also while another work shows its own progress.
    Interface_UpdateStatus(kStatus::kStatusOperationCancelled(), 0, true);
}

std::shared_ptr<Dlg_Main::SaveUnderWay> Dlg_Main::takeSave(SaveUnderWay *save)
{
    std::shared_ptr<SaveUnderWay> taken;
    for (auto it = m_saves.begin(); it != m_saves.end(); ++it) {
        if (it->get() == save) {
            taken = *it;
            m_saves.erase(it);
            break;
        }
    }
    taken->waiting->stop();
    // The job may be handing its end on right now: it goes once that is over.
    taken->job->disconnect(this);
    taken->job.release()->deleteLater();
    if (taken->progress)
        taken->progress->close();
    savingChanged();
    return taken;
}

void Dlg_Main::savingChanged()
{
    const bool saving = !m_saves.empty() || m_savesDue > 0;
    if (saving == Status_Saving_Document)
        return;
    Status_Saving_Document = saving;
    if (saving)
        return;
    // A read still running has the status line and the bar back.
    if (isReading()) {
        Interface_UpdateStatus(readingStatus(), 0, false);
        POP3_ProgressBar()->setMaximum(0);
        return;
    }
    // What a read ended short said stays.
    sayIdle();
    POP3_ProgressBar()->setVisible(false);
}

void Dlg_Main::letSavesGo()
{
    // The window goes: a save held by its place keeps its own thread and hands nothing on.
    for (const std::shared_ptr<SaveUnderWay> &save : std::exchange(m_saves, {})) {
        save->job.reset();
        if (save->progress)
            save->progress->close();
    }
}

void Dlg_Main::paintSaveBar(int percent)
{
    QProgressBar *bar = POP3_ProgressBar();
    bar->setMaximum(100);
    bar->setValue(percent);
    bar->repaint();
}

void Dlg_Main::saveEnded(SaveUnderWay *save, const DocumentStore::SaveResult &result)
{
    // One that follows a written save keeps the window saving until it starts: a look in between would
    // find it neither saving nor saved.
    const bool follows = save->next && result.ok();
    if (follows)
        ++m_savesDue;
    const std::shared_ptr<SaveUnderWay> ended = takeSave(save);
    const QString path = ended->path;
    m_lastSaveOk = result.ok();
    ExceptionGuard(QStringLiteral("[Dlg_Main] File_Save (method)"), [&] {
        if (!result.ok()) {
            showSaveAlert(int(result.error), result.code, result.folder, result.detail, path);
            return;
        }
        // The window takes the name of the file it was saved to once it is written there.
        if (path == QuorvaneFile) {
            setTitle(Main::Document_Title(path).trimmed());
            if (cWindowMenuItem *entry = windowMenuEntry())
                entry->setText(Title());
            Interface_RefreshMenus();
        }
        // Only a window that has not changed since its snapshot, and still belongs to that file, is saved.
        if (m_changeSerial == ended->serial && path == QuorvaneFile)
            Document_HasChanged(false);
        App()->Interface_UpdateRecentItemMenu(path);
        App()->Prefs_Save();
    });
    // A failed save is not tried again unasked, nor is the window closed after it; a save asked to follow
    // it hears of the failure the alert named.
    std::optional<std::function<void(bool)>> next = std::move(ended->next);
    if (next && !follows) {
        if (*next)
            (*next)(false);
        next.reset();
    }
    if (ended->then)
        ended->then(result.ok());
    if (next) {
        QTimer::singleShot(0, this, [this, path, follow = std::move(*next), keepTags = ended->nextKeepsTags] {
            --m_savesDue;
            saveTo(path, follow, keepTags);
            savingChanged();
        });
        return;
    }
    if (!result.ok()) {
        if (m_saves.empty())
            setCloseAfterSave(false);
        return;
    }
    if (!m_closeAfterSave || (Status_Saving_Document && m_changed))
        return;
    // Saved: the window closes, letting a save still held elsewhere go on without it; a quit waiting for
    // it goes on once it has gone.
    m_closeAfterSave = false;
    QTimer::singleShot(0, this, &QWidget::close);
}

void Dlg_Main::showSaveAlert(int kind, int code, const QString &folder, const QString &reason, const QString &path)
{
    const QString file = path.isEmpty() ? QString()
                                        : TextCatalog::fill(GenericErrors::kError_FileNotSaved(),
                                                            QDir::toNativeSeparators(path));
    // A place that cannot be written (a folder in the file's place, a file or folder closed to the user),
    // found by the save's own look off the window's thread.
    if (DocumentStore::SaveError(kind) == DocumentStore::SaveError::NotWritable) {
        moToolbox::Interface_ShowAlert(1, GenericStrings::kWarning(), GenericErrors::kError_CantSaveFile(), file,
                                       kStandardButtons::kOkBtn(), QString(), QString(), false, false, this, true);
        return;
    }
    using Kind = SafeFile::Failure::Kind;
    SafeFile::Failure failure;
    switch (DocumentStore::SaveError(kind)) {
    case DocumentStore::SaveError::NoFile: failure.kind = Kind::NoFile; break;
    case DocumentStore::SaveError::NotWritable: failure.kind = Kind::NotWritable; break;
    case DocumentStore::SaveError::Stream: failure.kind = Kind::Stream; break;
    case DocumentStore::SaveError::None:
    case DocumentStore::SaveError::Cancelled: return;
    }
    failure.code = code;
    failure.folder = folder;
    failure.reason = reason;
    moToolbox::Interface_ShowSaveAlert(failure, file);
}

void Dlg_Main::saveKeepingFileInfo()
{
    Document_Save({}, true);
}

// ---- Opening ------------------------------------------------------------------------------------

void Dlg_Main::Document_Open(std::function<void(bool)> done)
{
    const QDateTime openingTime = QDateTime::currentDateTime();
    struct Opening {
        DocumentData data;
        qsizetype listed = 0;
        bool headerApplied = false;
    };
    auto opening = std::make_shared<Opening>();
    // Still opening until the file is read and listed, or the user has closed the alert of a file that
    // cannot be read: a start waits for the verdict, whatever other documents come and go meanwhile.
    m_opening = true;
    // The window is fresh; what its Open event put into the three lists gives way to the document's.
    QStringList listed;
    for (int r = 0; r < m_bounceList->rowCount(); ++r)
        listed << m_bounceList->row(r).address;
    m_bounceList->Bounce_Remove(listed);
    setDocumentLog(QString());
    while (LB_Rules()->rowCount() > 1)
        LB_Rules()->removeRow(0);

    // Each document opened has its own progress window: while the file is read it may be given up; once
    // it is read, its rows are listed to the end.
    QPointer<class Dlg_Progress> progress = ::Dlg_Progress::ofOwnWork(this);
    const QString status = TextCatalog::fill(GenericStatus::kStatus_LoadingCustom(), QFileInfo(QuorvaneFile).fileName());
    auto shown = std::make_shared<OpeningShown>();
    shown->text = status;
    showOpening(progress, *shown);
    const auto say = [progress, shown](const QString &text, std::optional<qint64> done) {
        shown->text = text;
        if (done)
            shown->done = *done;
        showOpening(progress, *shown);
    };

    auto finish = [this, progress, done](bool ok) {
        m_opening = false;
        if (progress)
            progress->close();
        done(ok);
    };
    // The file is read and parsed on a worker: a folder whose server stopped holds the worker, and the
    // progress window says what is being read and from where until it answers.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    auto *waiting = new QTimer(this);
    waiting->setInterval(int(FileLook::kBound.count()));
    const QString waitingStatus = TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), QFileInfo(QuorvaneFile).fileName(),
                                                    QDir::toNativeSeparators(QFileInfo(QuorvaneFile).absolutePath()));
    connect(waiting, &QTimer::timeout, this, [say, waited, waitingStatus] {
        if (waited->elapsed() >= FileLook::kBound.count())
            say(waitingStatus, std::nullopt);
    });
    waiting->start();
    const auto loaded = [this, opening, progress, status, finish, waiting, say, shown](DocumentLoader::Loaded loaded) {
        waiting->deleteLater();
        shown->cancellable = false;
        say(status, std::nullopt);
        if (!loaded.ok) {
            moToolbox::Interface_ShowOpenAlert(QuorvaneFile, loaded.error, nullptr);
            finish(false);
            return;
        }
        opening->data = std::move(loaded.data);
        // The slice holds itself only weakly; the pending timer call owns it, so it is freed when the
        // work ends or the window goes away.
        auto slice = std::make_shared<std::function<void()>>();
        auto schedule = [this](const std::shared_ptr<std::function<void()>> &next) {
            QTimer::singleShot(0, this, [next] { (*next)(); });
        };
        *slice = [this, opening, say, status, finish, schedule, weakSlice = std::weak_ptr(slice)] {
            const bool ok = ExceptionGuard(QStringLiteral("[Dlg_Main] File_Open (method)"), false, [&] {
                Opening &o = *opening;
                QElapsedTimer clock;
                clock.start();
                const auto more = [&clock] { return clock.elapsed() < kOpeningSliceMs; };
                const auto show = [&](double percent) { say(status, qint64(percent)); };
                if (!o.headerApplied) {
                    applyDocumentHeader(o.data);
                    for (const QString &rule : o.data.rules)
                        InlineEditionList_AddRow(LB_Rules(), LB_Rules()->rowCount() - 1, RuleLines::ruleText(rule));
                    m_bounceList->reserveRows(o.data.bounces.size());
                    o.headerApplied = true;
                    return true;
                }
                const qsizetype total = o.data.bounces.size();
                if (o.listed < total) {
                    const QString hard = Multilingua::kBounce_Hard() + QLatin1Char('\t');
                    const QString soft = Multilingua::kBounce_Soft() + QLatin1Char('\t');
                    do {
                        const qsizetype end = std::min(total, o.listed + kLinesAtOnce);
                        QList<BounceListModel::Listing> listings;
                        listings.reserve(end - o.listed);
                        for (qsizetype i = o.listed; i < end; ++i) {
                            const DocumentBounce &b = o.data.bounces.at(i);
                            listings.append({b.address, (b.hard ? hard : soft) + b.reason, b.date, b.count, b.marked});
                        }
                        m_bounceList->Bounce_AddToList(listings);
                        o.listed = end;
                    } while (o.listed < total && more());
                    show(50 + 50.0 * double(o.listed) / double(total));
                    return true;
                }
                setDocumentLog(o.data.log);
                Interface_ShowPending();
                placeOpenedWindow(o.data);
                Document_HasChanged(false);
                finish(true);
                return false;
            });
            if (ok) {
                if (auto next = weakSlice.lock())
                    schedule(next);
            } else if (m_opening) {
                // An error halfway: the window is not shown and is discarded.
                moToolbox::Interface_ShowAlert(2, GenericStrings::kError(), GenericErrors::kError_Unexpected(),
                                               GenericErrors::kGenericError_FileNotFoundUndefined(),
                                               kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr,
                                               true);
                finish(false);
            }
        };
        schedule(slice);
    };
    const std::shared_ptr<DocumentLoader::Loading> loading = DocumentLoader::start(
        this, QuorvaneFile, openingTime,
        [say, status, waited](double percent) {
            waited->restart();
            say(status, qint64(percent * 0.5));
        },
        loaded);
    // Cancel lets the worker go (it ends when the file answers, handing nothing on): no window is left.
    connect(progress->PB_Cancel(), &QPushButton::clicked, waiting, [loading, finish, waiting] {
        loading->stop();
        waiting->deleteLater();
        finish(false);
    });
}

void Dlg_Main::placeOpenedWindow(const DocumentData &d)
{
    ToolbarMain()->ExportButton->setEnabled(m_bounceList->rowCount() > 0);
    qint64 left = d.windowLeft;
    qint64 top = d.windowTop;
    if (moToolbox::Screen_ValidCoordinates(left, top))
        move(int(left), d.fileVersion >= 2 ? int(top) : pos().y());
    const QList<moToolbox::ScreenArea> screens = moToolbox::Screen_Areas();
    if (!screens.isEmpty()) {
        const QRect available = screens.at(moToolbox::Screen_Which(screens, left, top)).available;
        if (available.height() < Height())
            setHeight(MinimumHeight());
        if (available.width() < Width())
            setWidth(MinimumWidth());
    }
    if (Prefs_WindowMaximized)
        showMaximized();
    else
        show();
}

// ---- Life cycle ---------------------------------------------------------------------------------

void Dlg_Main::closeEvent(QCloseEvent *event)
{
    // A window being saved or filled from its file is not closed under the running work; one being
    // saved closes once it is saved. A change whose save is held at its place is not left unsaid: the
    // user chooses. One saved already lets such a save go on without the window.
    if (SaveUnderWay *waiting = waitingSave(); waiting && m_changed && !askAboutWaitingSave(*waiting)) {
        event->ignore();
        return;
    }
    if (Status_Saving_Document && !waitingSave()) {
        setCloseAfterSave(true);
        event->ignore();
        return;
    }
    // An export, a print or a read is not ended unsaid: the user chooses.
    if (!m_opening && worksRunning() && !askAboutRunningWorks()) {
        event->ignore();
        return;
    }
    if (m_opening || Event_CancelClose(false)) {
        event->ignore();
        // Kept open, unless a save the question started closes it once written.
        if (!m_closeAfterSave)
            Menu().setClosesLater(this, false);
        return;
    }
    cancelReads();
    m_remark->cancel();
    Session_Close();
    Event_Close();
    QMainWindow::closeEvent(event);
}

bool Dlg_Main::askAboutWaitingSave(SaveUnderWay &save)
{
    const QString path = save.path;
    // The question names what the save waits for, as its progress does.
    const bool answers = placeAnswers(save);
    const qint64 answer = moToolbox::Interface_ShowAlert(
        1, GenericStrings::kCaution(),
        TextCatalog::fill(answers ? kGenericAlerts::kAlert_SaveRunning() : kGenericAlerts::kAlert_SaveWaiting(),
                          QFileInfo(path).fileName(), QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
        kGenericAlerts::kAlert_SaveWaiting_Explanation(), kStandardButtons::kWaitBtn(), kStandardButtons::kCancelBtn(),
        kStandardButtons::kSaveAsBtn(), true, true, this, true);
    switch (answer) {
    case 1:
        // The window closes once a save has written it; a quit that closed the waiting window meanwhile
        // has it shown again. A save that ended while the question was up has done so already: written,
        // the window closes now; failed, its alert has said so and the window stays.
        if (!Status_Saving_Document) {
            if (!m_changed)
                return true;
            setCloseAfterSave(false);
            return false;
        }
        setCloseAfterSave(true);
        QTimer::singleShot(0, this, [this, path] {
            if (SaveUnderWay *still = saveUnderWay(path))
                showSaveWaiting(*still);
        });
        return false;
    case 2: {
        const QString elsewhere = saveDialog()(this, defaultFileName(Title()));
        if (elsewhere.isEmpty())
            break;
        QuorvaneFile = elsewhere;
        setCloseAfterSave(true);
        // Written at once, it closes the window the turn after; else once it is written.
        Document_Save();
        return false;
    }
    default:
        break;
    }
    // The window stays open, as the answer asks.
    setCloseAfterSave(false);
    return false;
}

bool Dlg_Main::worksRunning() const
{
    return m_exportJob || m_printing || isReading();
}

bool Dlg_Main::askAboutRunningWorks()
{
    QString text;
    if (m_exportJob) {
        const QString path = m_exportJob->path();
        text = TextCatalog::fill(kGenericAlerts::kAlert_ExportRunning(), QFileInfo(path).fileName(),
                                 QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    } else if (m_printing) {
        text = TextCatalog::fill(kGenericAlerts::kAlert_PrintRunning(), Title());
    } else {
        text = TextCatalog::fill(kGenericAlerts::kAlert_ReadRunning(), Title(), readingStatus());
    }
    // Wait, which keeps every work, is the default.
    const qint64 answer = moToolbox::Interface_ShowAlert(
        1, GenericStrings::kCaution(), text, kGenericAlerts::kAlert_WorkRunning_Explanation(),
        kStandardButtons::kWaitBtn(), kStandardButtons::kCancelBtn(), kStandardButtons::kStopBtn(), true, true, this, true);
    switch (answer) {
    case 1:
        // Ended while the question was up: the window closes now.
        if (!worksRunning())
            return true;
        m_closeAfterWorks = true;
        // A quit waits for it, as for a window that closes once it is saved.
        Menu().setClosesLater(this, true);
        return false;
    case 2:
        stopWorks();
        return true;
    default:
        m_closeAfterWorks = false;
        setCloseAfterSave(false);
        return false;
    }
}

void Dlg_Main::stopWorks()
{
    m_closeAfterWorks = false;
    // A stopped export removes its new file once its folder answers; a print stopped writes none.
    if (m_exportJob)
        m_exportJob->cancel();
    if (m_printRun)
        m_printRun->cancel();
    cancelReads();
}

void Dlg_Main::workEnded()
{
    if (!m_closeAfterWorks || worksRunning())
        return;
    m_closeAfterWorks = false;
    QTimer::singleShot(0, this, &QWidget::close);
}

bool Dlg_Main::Event_CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting);
    if (!m_changed)
        return false;
    const qint64 answer = moToolbox::Interface_ShowAlert(
        3, GenericStrings::kCaution(), kGenericAlerts::kAlert_SaveChangesBeforeClosing(),
        kGenericAlerts::kAlert_SaveChangesBeforeClosing_Explanation(), kStandardButtons::kSaveBtn(),
        kStandardButtons::kCancelBtn(), QStringLiteral("&") + kStandardButtons::kDoNotSaveBtn(), true, true, this, false);
    switch (answer) {
    case 1:
        saveBeforeClosing();
        break;
    case 2:
        Document_HasChanged(false);
        break;
    default:
        Document_HasChanged(true);
        break;
    }
    return m_changed;
}

void Dlg_Main::saveBeforeClosing()
{
    if (QuorvaneFile.isEmpty())
        QuorvaneFile = saveDialog()(this, Title());
    if (QuorvaneFile.isEmpty())
        return;
    setTitle(QFileInfo(QuorvaneFile).fileName());
    // A save that fails keeps the window changed, and so open; a long one closes it once it is saved.
    saveKeepingFileInfo();
    setCloseAfterSave(Status_Saving_Document);
}

void Dlg_Main::setCloseAfterSave(bool close)
{
    m_closeAfterSave = close;
    // A quit waits for a window that closes once it is saved, and ends where it stays open.
    Menu().setClosesLater(this, close);
}

void Dlg_Main::Event_Close()
{
    Main *app = App();
    app->Prefs_Window_Left = pos().x();
    app->Prefs_Window_Top = pos().y();
    app->Prefs_Window_Height = Height();
    app->Prefs_Window_Width = Width();
    app->Prefs_BounceSkipBySize = CK_Skip()->isChecked() ? 1 : 0;
    app->Prefs_BounceSkipBySizeValue = qint64(std::trunc(TextUtil::value(ED_Skip()->text())));
    app->Prefs_DeleteBounces = CK_Delete()->isChecked() ? 1 : 0;
    app->Prefs_CheckBouncesInList = CK_BounceLimit()->isChecked() ? 1 : 0;
    app->Prefs_CheckBouncesInListValue = Popup_BounceLimit()->listIndex();
    app->Prefs_Save();
    leaveBooks();
}

void Dlg_Main::Document_Discard()
{
    QuorvaneFile.clear();
    leaveBooks();
    m_builder.setHandlers({});
    hide();
    deleteLater();
}

void Dlg_Main::leaveBooks()
{
    Main *app = App();
    app->MainWindowCount -= 1;
    if (WindowNumber > 0 && WindowNumber < app->WindowMenuItem.size() && app->WindowMenuItem[WindowNumber])
        app->WindowMenuItem[WindowNumber]->close();
    else if (WindowNumber == 0)
        WindowMenuUntitled(-1)->setVisible(false);
    app->QuorvaneDlg = nullptr;
    if (DocumentNumber > 0 && DocumentNumber < app->OpenedDoc.size())
        app->OpenedDoc[DocumentNumber] = nullptr;
    if (WindowNumber >= 0 && WindowNumber < app->WindowPtr.size())
        app->WindowPtr[WindowNumber] = nullptr;
}

cWindowMenuItem *Dlg_Main::windowMenuEntry() const
{
    Main *app = App();
    if (WindowNumber > 0 && WindowNumber < app->WindowMenuItem.size() && app->WindowMenuItem[WindowNumber])
        return app->WindowMenuItem[WindowNumber];
    return WindowMenuUntitled(-1);
}

void Dlg_Main::Event_Activate()
{
    App()->QuorvaneDlg = this;
    if (cWindowMenuItem *entry = windowMenuEntry()) {
        entry->setCheckable(true);
        entry->setChecked(true);
    }
}

void Dlg_Main::Event_Deactivate()
{
    if (cWindowMenuItem *entry = windowMenuEntry())
        entry->setChecked(false);
}

void Dlg_Main::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Event_Activate();
        else
            Event_Deactivate();
    } else if (event->type() == QEvent::WindowStateChange && !m_opening) {
        Prefs_WindowMaximized = isMaximized();
    }
}

bool Dlg_Main::Event_KeyDown(const QString &key)
{
    if (!key.isEmpty() && (key.at(0).unicode() == 8 || key.at(0).unicode() == 127) && TabPanel1()->value() == 0)
        Bounce_Remove();
    return false;
}

void Dlg_Main::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        Event_KeyDown(QString(QChar(8)));
    else if (event->key() == Qt::Key_Delete)
        Event_KeyDown(QString(QChar(127)));
    QMainWindow::keyPressEvent(event);
}
