#include "Main.h"

#include "base/ErrorLog.h"
#include "app/MainCommands.h"
#include "base/ExceptionGuard.h"
#include "base/FileLook.h"
#include "base/LogWriter.h"
#include "base/OffThread.h"
#include "base/ProgramTemporary.h"
#include "base/RegularFile.h"
#include "base/SafeFile.h"
#include "app/FolderOwners.h"
#include "app/Migration.h"
#include "app/LaunchMessage.h"
#include "app/SingleInstance.h"
#include "app/VersionInfo.h"
#include "mainwindow/Dlg_Main.h"
#include "prefs/PrefsFile.h"
#include "rules/BuiltInRules.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"
#include "ui/Alerts.h"
#include "ui/DesktopLooks.h"
#include "ui/Dlg_Progress.h"
#include "ui/Menu.h"
#include "ui/MenuAccessors.h"
#include "ui/Pictures.h"
#include "ui/Toolbar_Main.h"
#include "ui/WindowMenuUntitled.h"
#include "ui/cRecentMenuItem.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace {

Main::PlainMessageBox g_plainMessageBox = nullptr;

void showPlainMessage(const QString &text) noexcept
try {
    if (g_plainMessageBox) {
        g_plainMessageBox(text);
        return;
    }
    QMessageBox box;
    box.setText(text);
    box.exec();
} catch (...) {
}

// The stop box of a launch or start that cannot go on as asked: not tied to any window, with a beep.
void alertError(const QString &message, const QString &explanation)
{
    moToolbox::Interface_ShowAlert(2, GenericStrings::kError(), message, explanation, kStandardButtons::kOkBtn(),
                                   QString(), QString(), false, false, nullptr, true);
}

// Caught errors of every part reach Log_Exception once the start-up runs.
void logThroughApp(const QString &location, const QString &message)
{
    if (auto *app = qobject_cast<Main *>(QCoreApplication::instance()))
        app->Log_Exception(location, message);
}

// The shared progress window while the migration runs; an error that ends the migration closes it too.
class MigrationProgress : public Migration::Progress {
public:
    ~MigrationProgress() override { close(); }
    void show(int value) override
    {
        m_window = Dlg_Progress();
        m_window->show();
        m_window->ST_Status()->setText(GenericStatus::kStatus_UpdatingPreferences());
        m_window->ProgressBar1()->setMaximum(3);
        m_window->ProgressBar1()->setValue(value);
    }
    void setValue(int value) override
    {
        if (!m_window)
            return;
        m_window->ProgressBar1()->setValue(value);
        m_window->ProgressBar1()->repaint();
    }
    void close() override
    {
        if (m_window)
            m_window->close();
        m_window = nullptr;
    }

private:
    QPointer<class Dlg_Progress> m_window;
};

} // namespace

Main *App()
{
    auto *app = qobject_cast<Main *>(QCoreApplication::instance());
    if (!app)
        throw NilObjectException(QStringLiteral("There is no application object."));
    return app;
}

Main::Main(int &argc, char **argv) : QApplication(argc, argv)
{
    const AppVersion v;
    setApplicationName(QStringLiteral("Quorvane"));
    setApplicationVersion(QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.patch).arg(v.nonRelease));
    // Qt fills a painted area taller than about a hundred lines on the threads of the global pool,
    // waking them for every fill: for a window's scroll bars and panes that costs more processor time
    // than it saves. One thread takes the fills in turn.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The shared menu bar is built here, before any window, and the application's handlers bound.
    Menu();
    _ApplicationAddMenuHandlers();
    connect(&m_prefsWriter, &PrefsWriter::written, this,
            [](PrefsStore::SaveResult, const SafeFile::Failure &failure) {
                // A save held back (the file was not read in full) has no failure to show.
                if (failure.failed())
                    moToolbox::Interface_ShowSaveAlert(failure);
            });
}

Main::~Main()
{
    ErrorLog::setHandler(nullptr);
}

// ---- Start-up -----------------------------------------------------------------------------------

void Main::Launch(const QStringList &files)
{
    // The running program works in another folder.
    QStringList absolute;
    for (const QString &file : files)
        if (!file.isEmpty())
            absolute << QFileInfo(file).absoluteFilePath();
    const qsizetype refused = std::max<qsizetype>(absolute.size() - LaunchMessage::kMaxDocuments, 0);
    absolute = absolute.first(absolute.size() - refused);
    auto begin = [this, absolute, refused] {
        Start(absolute);
        if (refused > 0)
            QTimer::singleShot(0, this, [refused] { alertRefused(refused); });
    };
    AppFolders::ignoreRelativeXdgFolders();
    // Another user's places: nothing is made or written there, not even the run folder.
    if (const FolderOwners::Finding foreign = FolderOwners::check(); foreign.found()) {
        setQuitOnLastWindowClosed(false);
        QTimer::singleShot(0, this, [this, foreign] {
            alertOtherUsers(foreign);
            emit launchEnded(1);
        });
        return;
    }
    m_launches = new SingleInstance(SingleInstance::userFolder(), SingleInstance::userBase(), this);
    connect(m_launches, &SingleInstance::documentsReceived, this, &Main::Event_DocumentsHandedOver);
    connect(m_launches, &SingleInstance::stillWaiting, this, [this] {
        m_waiting = Dlg_Progress();
        m_waiting->ST_Status()->setText(kLaunch::kLaunch_Waiting().replace(QLatin1String("%1"), applicationName()));
        m_waiting->ShowCancelButton(true);
        connect(m_waiting->PB_Cancel(), &QPushButton::clicked, m_launches, &SingleInstance::cancel);
    });
    // Out of the socket's signal before any alert runs its own loop.
    auto end = [this, refused, launches = m_launches](SingleInstance::Outcome outcome) {
        // Whose the place in the way is, as this session's folders say now.
        const QString problem = launches->problemPath();
        const FolderOwners::Finding foreign = problem.isEmpty() ? FolderOwners::Finding{} : FolderOwners::otherUsers(problem);
        QTimer::singleShot(0, this, [this, outcome, refused, problem, foreign] {
            const QString name = applicationName();
            int code = 1;
            switch (outcome) {
            case SingleInstance::Outcome::Undeliverable:
                alertError(kLaunch::kLaunch_NotTaken().replace(QLatin1String("%1"), name),
                      kLaunch::kLaunch_NotTakenExplanation());
                break;
            case SingleInstance::Outcome::Unanswered:
                alertError(TextCatalog::fill(kLaunch::kLaunch_NotAnswering(), name),
                      TextCatalog::fill(kLaunch::kLaunch_NotAnsweringExplanation(), name));
                break;
            case SingleInstance::Outcome::Unusable:
                if (foreign.found())
                    alertOtherUsers(foreign);
                else
                    alertError(TextCatalog::fill(kLaunch::kLaunch_Unusable(), name, problem),
                          TextCatalog::fill(kLaunch::kLaunch_UnusableExplanation(), name, problem));
                break;
            default:
                if (outcome == SingleInstance::Outcome::HandedOver && refused > 0)
                    alertRefused(refused);
                code = 0;
            }
            emit launchEnded(code);
        });
    };
    connect(m_launches, &SingleInstance::finished, this, [this, begin, end](SingleInstance::Outcome outcome) {
        if (m_waiting)
            m_waiting->close();
        if (outcome == SingleInstance::Outcome::First)
            return begin();
        end(outcome);
    });
    const SingleInstance::Outcome started = m_launches->start(absolute);
    if (started == SingleInstance::Outcome::First)
        return begin();
    // The waiting window and the alerts are not the program's windows: closing them ends nothing.
    if (m_launches->holdsLock())
        return;
    setQuitOnLastWindowClosed(false);
    if (started == SingleInstance::Outcome::Unusable)
        end(started);
}

void Main::alertOtherUsers(const FolderOwners::Finding &foreign)
{
    using Kind = FolderOwners::Finding::Kind;
    // The path as the command line takes it, whatever it holds.
    QString quoted = foreign.path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    const QStringList values{applicationName(), foreign.path, foreign.owner, FolderOwners::userName(),
                             QLatin1Char('\'') + quoted + QLatin1Char('\'')};
    if (foreign.kind == Kind::NoHome)
        return alertError(TextCatalog::fillAll(kLaunch::kLaunch_NoHome(), values),
                          TextCatalog::fillAll(kLaunch::kLaunch_NoHomeExplanation(), values));
    const QString explanation = foreign.kind == Kind::Link     ? kLaunch::kLaunch_OtherUsersLink()
                              : foreign.kind == Kind::Inside ? kLaunch::kLaunch_OtherUsersInside()
                                                             : kLaunch::kLaunch_OtherUsersHome();
    alertError(TextCatalog::fillAll(kLaunch::kLaunch_OtherUsers(), values), TextCatalog::fillAll(explanation, values));
}

void Main::alertKeptLinesAside(const QString &aside)
{
    const QStringList values{applicationName(), aside};
    moToolbox::Interface_ShowAlert(1, GenericStrings::kWarning(), TextCatalog::fillAll(kLaunch::kLaunch_KeptLinesAside(), values),
                                   TextCatalog::fillAll(kLaunch::kLaunch_KeptLinesAsideExplanation(), values),
                                   kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, false, true);
}

void Main::alertRefused(qsizetype refused)
{
    const QString message = refused == 1 ? kLaunch::kLaunch_TooManyOne()
                                         : kLaunch::kLaunch_TooMany().replace(QLatin1String("%1"), QString::number(refused));
    // Above the documents' windows, which open after it (here or in the running program) and come to
    // the front one by one.
    moToolbox::Interface_ShowAlert(
        1, GenericStrings::kWarning(), message,
        kLaunch::kLaunch_TooManyExplanation().replace(QLatin1String("%1"), QString::number(LaunchMessage::kMaxDocuments)),
        kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, false, true);
}

void Main::Start(const QStringList &files)
{
    // Until the start has made its windows, an alert it shows (an unreadable preferences file, a full
    // disk) is the only window, and the program goes on after it: closing it must not end the program.
    setQuitOnLastWindowClosed(false);
    m_starting = true;
    // Each event runs on its own, so an error in one still lets the next one come. The documents are
    // queued once the Open event is over, so that none opens above an alert it shows.
    QTimer::singleShot(0, this, [this, files] {
        const auto documents = qScopeGuard([this, files] {
            QTimer::singleShot(0, this, [this, files] { queueDocumentEvents(files); });
        });
        Event_Open();
    });
}

bool Main::documentsToShow() const
{
    const auto reading = [](const QPointer<Dlg_Main> &w) { return w && w->isOpeningDocument(); };
    return !m_toOpen.isEmpty() || m_newWindowsDue > 0 || std::ranges::any_of(OpenedDoc, reading);
}

void Main::startMadeItsWindows()
{
    // The start is over once its documents have been read, well or not.
    if (!m_starting || documentsToShow())
        return;
    m_starting = false;
    const auto made = qScopeGuard([] { setQuitOnLastWindowClosed(true); });
    // Documents that all failed to open, each with its alert, leave the start as one with none given;
    // else the program would run on with no window.
    if (std::ranges::none_of(OpenedDoc, [](const QPointer<Dlg_Main> &w) { return !w.isNull(); }))
        Event_NewDocument();
}

void Main::queueDocumentEvents(const QStringList &files)
{
    if (files.isEmpty()) {
        ++m_newWindowsDue;
        QTimer::singleShot(0, this, [this] {
            const auto made = qScopeGuard([this] { startMadeItsWindows(); });
            --m_newWindowsDue;
            Event_NewDocument();
        });
        return;
    }
    m_toOpen += files;
    if (!m_opener) {
        m_opener = new QTimer(this);
        m_opener->setInterval(0);
        connect(m_opener, &QTimer::timeout, this, &Main::openNextDocument);
    }
    if (!m_opener->isActive())
        m_opener->start();
}

void Main::openNextDocument()
{
    if (m_toOpen.isEmpty())
        return m_opener->stop();
    // Taken before it opens: one that fails lets the next one come.
    const QString file = m_toOpen.takeFirst();
    if (m_toOpen.isEmpty())
        m_opener->stop();
    const auto dispatched = qScopeGuard([this] { startMadeItsWindows(); });
    Event_OpenDocument(file);
}

// ---- Application events -------------------------------------------------------------------------

void Main::Event_Open()
{
    ErrorLog::setHandler(&logThroughApp);

    Startingup = true;
    const QString language = Version::kLanguageCode();
    Status_RTL = TextUtil::equalsNoCase(language, QStringLiteral("AR"))
        || TextUtil::equalsNoCase(language, QStringLiteral("HE"));
    Prefs_AppVersion = moToolbox::Application_GetLongVersion();
    Prefs_CreateFolders();
    // What a print that crashed left in the temporary folder; another program's, still drawing, stays.
    OffThread::then<int>(this, [] { return ProgramTemporary::tidyLeft(); }, [](int) {});
    Prefs_CopyOldFiles();
    Interface_InitIcons();
    // Before any window: a theme in a home that does not answer holds the start here, not an alert later.
    DesktopLooks::resolve();
    POP_Accounts.clear();
    Prefs_DefaultCharset = QStringLiteral("ISO-8859-1");
    Window_Number = -1;
    WindowMenuUntitled(-1)->setVisible(false);
    const QString product = QStringLiteral("Quorvane");
    AppleAboutMenu()->setText(StandardMenus::kAppleAboutMenu().replace(QLatin1String("%1"), product));
    HelpAppMenu()->setText(StandardMenus::kHelpAppHelpMenu().replace(QLatin1String("%1"), product));
    HelpHomePageMenu()->setText(
        StandardMenus::kHelpHomePageMenu().replace(QLatin1String("%1"), QStringLiteral("Tellisk")));
    Prefs_Load();
    moReview.LaunchCount += 1;
}

void Main::Event_NewDocument()
{
    Document_New();
    Prefs_CheckForUpdates();
}

void Main::Event_OpenDocument(const QString &file)
{
    // The daily question comes once the document is read, never above the alert of one that is not.
    Document_Create(file, false, QString(), [this] { Prefs_CheckForUpdates(); });
}

bool Main::Event_UnhandledException(qint64 number, const QString &message)
{
    Log_Exception(QStringLiteral("[Main] UnhandledException (event)"),
                  QStringLiteral("Error #") + QString::number(number) + QStringLiteral(" - ") + message);
    return true;
}

bool Main::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const RuntimeError &e) {
        Event_UnhandledException(e.number(), e.message().isEmpty() ? e.kindName() : e.message());
    } catch (const std::exception &e) {
        Event_UnhandledException(0, QString::fromUtf8(e.what()));
    } catch (...) {
        Event_UnhandledException(0, QStringLiteral("Unknown error"));
    }
    return false;
}

bool Main::event(QEvent *event)
{
    if (event->type() != QEvent::Quit)
        return QApplication::event(event);
    if (documentsToShow()) {
        event->ignore();
        return true;
    }
    // A launch that comes while the windows close (each may ask to save first) waits, and runs in this
    // program's place once it has ended; if a window stays open after all, this program takes it.
    if (m_launches)
        m_launches->setServing(false);
    const bool handled = QApplication::event(event);
    if (m_launches && !event->isAccepted())
        m_launches->setServing(true);
    return handled;
}

void Main::End()
{
    using std::chrono::milliseconds;
    const auto deadline = std::chrono::steady_clock::now() + LogWriter::kQuitBound;
    // The last of it is for keeping what the file system did not take.
    const auto beforeKeeping = [deadline] {
        return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now())
                                             - LogWriter::kKeepBound);
    };
    if (!Prefs_WaitWritten(beforeKeeping()) && Prefs_Busy())
        ErrorLog::toSystemLog(QStringLiteral("The preferences were not written: their folder did not answer."));
    LogWriter::finish(beforeKeeping(), m_launches ? m_launches->letGo() : std::function<void()>());
    // A launch runs meanwhile: an export or a print stopped at the quit removes its new file once its
    // folder answers, which a thread ended with the program would leave there.
    SafeFile::waitForWriters();
}

// ---- Folders and migration ----------------------------------------------------------------------

void Main::Prefs_CreateFolders()
{
    ExceptionGuard(QStringLiteral("[Main] Prefs_CreateFolders (method)"), [this] {
        AppFolders::makePrefsFolder(*this, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        // Only named here: the writer of the logs makes each when first used, so a Documents folder on a
        // share whose server stopped holds no start. Lines an earlier run could not write come first.
        // A save's or an export's temporary that a killed run or a dead folder leaves is known as ours.
        SafeFile::writingNotedIn(Folder_Prefs);
        LogWriter::keepIn(Folder_Prefs, AppFolders::recordDataFolders(*this, AppFolders::nameDocuments()),
                          [this](const QString &aside) {
                              QMetaObject::invokeMethod(this, [aside] { alertKeptLinesAside(aside); }, Qt::QueuedConnection);
                          });
    });
}

QString Main::Prefs_GetAppSupportFolder()
{
    return AppFolders::documentsBase();
}

void Main::Prefs_CopyOldFiles()
{
    ExceptionGuard(QStringLiteral("[Main] Prefs_CopyOldFiles (method)"), [this] {
        Migration::Places places;
        places.userConfigFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        places.programFolder = applicationDirPath();
        places.prefsFolder = Folder_Prefs;
        places.connectionLogs = Folder_ConnectionLogs;
        places.errorLogs = Folder_ErrorLogs;
        places.trash = Folder_Trash;
        MigrationProgress progress;
        Migration::copyOldFiles(places, progress);
    });
}

// ---- Error log ----------------------------------------------------------------------------------

void Main::Log_Exception(const QString &location, const QString &message) noexcept
{
    try {
        if (Folder_ErrorLogs.isEmpty())
            throw NilObjectException(QStringLiteral("The error log folder is not set."));
        ErrorLog::write(Folder_ErrorLogs, location, message, true);
    } catch (const RuntimeError &e) {
        showPlainMessage(QStringLiteral("[Log_Exception] ") + e.kindName() + QLatin1Char('.'));
    } catch (...) {
    }
}

void Main::setPlainMessageBox(PlainMessageBox box)
{
    g_plainMessageBox = box;
}

// ---- Preferences file ---------------------------------------------------------------------------

void Main::Prefs_Load()
{
    ExceptionGuard(QStringLiteral("[Main] Prefs_Load (method)"), [this] {
        const PrefsStore::LoadResult result = m_prefsWriter.load(Folder_Prefs, *this, [this] {
            SetDefaultRules();
            return Default_Rules_Temp;
        });
        // Looked at off the window's thread: one on a network mount whose server stopped holds no start.
        RecentMenuItem.addKept(result.recentDocuments);
        if (RecentMenuItem.size() > 0)
            Menu().refresh();
        if (result.needsRewrite)
            Prefs_Save();
        // Saving is held back silently from here on; without a word the user would lose every change.
        if (!result.unreadable.isEmpty()) {
            alertError(TextCatalog::fill(kLaunch::kLaunch_PrefsUnreadable(),
                                         QDir(Folder_Prefs).filePath(PrefsStore::fileName()), result.unreadable),
                       TextCatalog::fillAll(kLaunch::kLaunch_PrefsUnreadableExplanation(), {applicationName()}));
        }
    });
}

QList<ExportPresetRow> Main::Prefs_LoadPresets()
{
    ExceptionGuard(QStringLiteral("[Main] Prefs_LoadPresets (method)"), [this] {
        // While a state waits to be written, the presets in memory are newer than the file's.
        if (m_prefsWriter.busy())
            return;
        // Read off the window's thread: a folder that does not answer within the bound leaves the
        // presets in memory.
        const QString path = QDir(Folder_Prefs).filePath(PrefsStore::fileName());
        const std::optional<std::optional<QByteArray>> read =
            FileLook::within<std::optional<QByteArray>>(path, [path]() -> std::optional<QByteArray> {
                QByteArray bytes;
                if (!RegularFile::read(path, bytes))
                    return std::nullopt;
                return bytes;
            });
        if (!read || !*read)
            return;
        StoredSettings fresh;
        PrefsFile::read(**read, fresh);
        ExportPreset = fresh.ExportPreset;
    });
    return ExportPreset;
}

void Main::Prefs_Save()
{
    ExceptionGuard(QStringLiteral("[Main] Prefs_Save (method)"), [this] {
        if (Folder_Prefs.isEmpty())
            throw NilObjectException(QStringLiteral("The preferences folder is not set."));
        m_prefsWriter.save(Folder_Prefs, *this, recentDocumentsToStore());
    });
}

bool Main::Prefs_WaitWritten(std::chrono::milliseconds bound)
{
    return m_prefsWriter.waitWritten(bound);
}

void Main::Prefs_RestoreFactorySettings()
{
    ExceptionGuard(QStringLiteral("[Main] Prefs_RestoreFactorySettings (method)"), [this] {
        if (Folder_Prefs.isEmpty())
            throw NilObjectException(QStringLiteral("The preferences folder is not set."));
        // The running program takes the first run's settings at once, from memory as a start with no
        // file does, so nothing it saves later brings the old ones back.
        StoredSettings factory;
        SetDefaultRules();
        PrefsFile::readFirstRun(factory, Default_Rules_Temp);
        static_cast<StoredSettings &>(*this) = std::move(factory);
        RecentMenuItem.clear();
        // The writer removes the file in turn: behind the states handed over before, ahead of any saved
        // later. A failure comes back as a failed save's, with its alert.
        m_prefsWriter.remove(Folder_Prefs);
    });
}

QStringList Main::recentDocumentsToStore() const
{
    QStringList out;
    const auto &items = RecentMenuItem.items();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const cRecentMenuItem *item = items.at(i);
        if (item && item->isVisible() && !item->tag().isEmpty())
            out << item->tag();
    }
    return out;
}

// ---- Rules --------------------------------------------------------------------------------------

void Main::SetDefaultRules()
{
    Default_Rules_Temp = QStringList{QString()} + BuiltInRules::lines();
}

// ---- Pictures -----------------------------------------------------------------------------------

void Main::Interface_InitIcons()
{
    if (const Picture *icon = Icon_App_128x128())
        Prefs_AppIcon = icon->pixmap(devicePixelRatio());
}

// ---- Document windows: MainDocuments.cpp --------------------------------------------------------

