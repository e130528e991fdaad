#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "base/ExceptionGuard.h"
#include "base/FileLook.h"
#include "base/KeptLogLines.h"
#include "base/LogWriter.h"
#include "base/ProgramTemporary.h"
#include "app/FolderOwners.h"
#include "app/LaunchMessage.h"
#include "app/Main.h"
#include "app/SingleInstance.h"
#include "mainwindow/Dlg_Main.h"
#include "prefs/PrefsFile.h"
#include "rules/BuiltInRules.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "ui/Alerts.h"
#include "ui/Dlg_Progress.h"
#include "ui/cRecentMenuItem.h"
#include "support/FifoInTheWay.h"
#include "support/FileSizeLimit.h"
#include "support/HeldLock.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"

namespace {

QStringList g_boxes;
void captureBox(const QString &text)
{
    g_boxes << text;
}

void quietSystemLog(const QString &) {}

QString todaysLog()
{
    return QDir(AppFolders::errorLogs()).filePath(QStringLiteral("2026-12-14.log"));
}

QStringList logLines()
{
    LogWriter::waitWritten();
    QFile f(todaysLog());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

Dlg_Main *windowOf(const QString &file)
{
    for (Dlg_Main *w : std::as_const(App()->OpenedDoc))
        if (w && w->QuorvaneFile == file && w->isVisible())
            return w;
    return nullptr;
}

QWidget *progressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && dynamic_cast<class Dlg_Progress *>(w))
            return w;
    return nullptr;
}

// Every alert is answered at once; its texts are kept, the message and the explanation a line apart.
void keepAlerts(QStringList &alerts)
{
    moToolbox::AlertSeam::get().beforeShow = [&alerts](QMessageBox *box) {
        alerts << box->text() + QLatin1Char('\n') + box->informativeText();
        QTimer::singleShot(0, box, [box] { box->done(0); });
    };
}

// The home (and its configuration folder) in folder until the guard ends; then the test's own home
// is back and the Open event runs again in it.
auto homeIn(const QString &folder)
{
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(folder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(folder).filePath(QStringLiteral(".config"))));
    return qScopeGuard([savedHome, savedConfig] {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        App()->Event_Open();
    });
}

// A launch of one document under other folders (the variables hold only while it decides where it
// runs), to its end: its exit code and the alerts it showed.
std::pair<int, QStringList> launchUnder(const QList<std::pair<const char *, QString>> &environment)
{
    QList<std::pair<const char *, QByteArray>> saved;
    for (const auto &[name, value] : environment) {
        saved.append({name, qgetenv(name)});
        qputenv(name, QFile::encodeName(value));
    }
    QStringList alerts;
    keepAlerts(alerts);
    QSignalSpy ended(App(), &Main::launchEnded);
    App()->Launch({QStringLiteral("/home/u/a.qrv")});
    for (const auto &[name, value] : saved)
        qputenv(name, value);
    if (!QTest::qWaitFor([&ended] { return ended.size() == 1; }, 30000))
        qFatal("the launch did not end");
    moToolbox::AlertSeam::get().beforeShow = nullptr;
    return {ended.first().first().toInt(), alerts};
}

// A folder from which nothing can be removed while the guard lives, whoever runs the test: closed by
// its bits, and for root, whom the bits do not stop, by the file system's immutable flag. closed() is
// false where neither holds.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString &folder) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_closed = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_closed = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ClosedFolder()
    {
        if (m_fd >= 0) {
            int flags = 0;
            if (m_closed && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(m_fd);
        } else if (m_closed) {
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    bool closed() const { return m_closed; }
    ClosedFolder(const ClosedFolder &) = delete;
    ClosedFolder &operator=(const ClosedFolder &) = delete;

private:
    QString m_folder;
    int m_fd = -1;
    bool m_closed = false;
};

} // namespace

class TstMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Main::setPlainMessageBox(&captureBox);
        ErrorLog::setSystemLogSink(&quietSystemLog);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
    }

    // A row that fails leaves no window behind: the next one starts as a launch does, with none.
    void cleanup()
    {
        const QList<QPointer<Dlg_Main>> documents(App()->OpenedDoc.cbegin(), App()->OpenedDoc.cend());
        for (const QPointer<Dlg_Main> &w : documents)
            if (w && w->isVisible()) {
                w->Document_HasChanged(false);
                w->close();
            }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
    }

    // Runs before the Open event has made the folders.
    void logBeforeFoldersShowsABox()
    {
        App()->Log_Exception(QStringLiteral("[Main] Prefs_CreateFolders (method)"), QStringLiteral("Nil Object Exception"));
        QCOMPARE(g_boxes, QStringList{QStringLiteral("[Log_Exception] Nil Object Exception.")});
        QVERIFY(!QFileInfo::exists(todaysLog()));
    }

    void openEvent()
    {
        App()->Event_Open();
        QVERIFY(App()->Startingup);
        QVERIFY(!App()->Status_RTL);
        QCOMPARE(App()->Prefs_AppVersion, QStringLiteral("4.0.1-US (4)"));
        QCOMPARE(App()->Window_Number, -1);
        QCOMPARE(App()->Prefs_DefaultCharset, QStringLiteral("ISO-8859-1"));
        QCOMPARE(App()->Folder_ErrorLogs, AppFolders::errorLogs());
        QCOMPARE(App()->Folder_Prefs, AppFolders::prefs());
        QCOMPARE(App()->Default_Rules.size(), 34);
        QCOMPARE(App()->Default_Rules_Temp.size(), 34);
        QCOMPARE(App()->moReview.LaunchCount, 1);
        QCOMPARE(App()->RecentMenuItem.size(), 0);
        // Written by the writer of the preferences, not the start itself.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(AppFolders::prefs() + QStringLiteral("/Preferences.ini")), 30000);
        QCOMPARE(logLines(), QStringList());
    }

    void guardedErrorsReachTheDaysLog()
    {
        ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_Add (method)"), [] { throw OutOfBoundsException(QString()); });
        QCOMPARE(logLines(), QStringList{QStringLiteral("2026-12-14 09:00:00 [Dlg_Main] Bounce_Add (method) - Out of Bounds Exception")});
        QFile::remove(todaysLog());
    }

    void restartKeepsEverySetting()
    {
        const QString older = QDir(AppFolders::data()).filePath(QStringLiteral("older.qrv"));
        const QString newer = QDir(AppFolders::data()).filePath(QStringLiteral("newer.qrv"));
        QVERIFY(QDir().mkpath(AppFolders::data()));
        touch(older);
        touch(newer);
        Main *app = App();
        app->Prefs_DeleteBounces = 0;
        app->Prefs_Window_Width = 700;
        app->Prefs_PrinterSettings = QStringLiteral("paper=A4");
        app->POP_Accounts.add(QStringLiteral("Work"), QStringLiteral("Work\tmail.example.com\tjoe"));
        app->Email_Exclusion << QStringLiteral("boss@example.com\t1");
        app->moReview.Review_Title = QStringLiteral("Fine");
        app->Interface_UpdateRecentItemMenu(older);
        app->Interface_UpdateRecentItemMenu(newer);
        app->Prefs_Save();
        QVERIFY(app->Prefs_WaitWritten());

        // A second start: the object as constructed, then the Open event.
        static_cast<StoredSettings &>(*app) = StoredSettings();
        app->RecentMenuItem.clear();
        app->Event_Open();
        QCOMPARE(app->Prefs_DeleteBounces, 0);
        QCOMPARE(app->Prefs_Window_Width, 700);
        QCOMPARE(app->Prefs_PrinterSettings, QStringLiteral("paper=A4"));
        QCOMPARE(app->POP_Accounts.value(QStringLiteral("Work")), QStringLiteral("Work\tmail.example.com\tjoe"));
        QCOMPARE(app->Email_Exclusion.value(1), QStringLiteral("boss@example.com\t1"));
        QCOMPARE(app->moReview.Review_Title, QStringLiteral("Fine"));
        QCOMPARE(app->moReview.LaunchCount, 2);
        QCOMPARE(app->Default_Rules.size(), 34);
        QCOMPARE(app->RecentMenuItem.size(), 2);
        QCOMPARE(app->RecentMenuItem.items().at(0)->tag(), newer);
        QCOMPARE(app->RecentMenuItem.items().at(1)->tag(), older);
    }

    void secondLoadKeepsRecentDocumentsOnce()
    {
        // The export window reloads the file; the entries read again must not be stored twice.
        App()->Prefs_Load();
        App()->Prefs_Save();
        QVERIFY(App()->Prefs_WaitWritten());
        QFile prefs(AppFolders::prefs() + QStringLiteral("/Preferences.ini"));
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QCOMPARE(prefs.readAll().count("/Recent_Document="), 2);
    }

    // Restore Factory Settings: the file goes and the running settings go with it, so a later save
    // cannot write the old values back.
    void restoreFactorySettingsResetsRunningSettings()
    {
        StoredSettings defaults;
        PrefsFile::setDefaults(defaults);
        App()->Prefs_DeleteBounces = defaults.Prefs_DeleteBounces + 1;
        App()->Prefs_KnowledgeBaseWindow_Left = 321;
        App()->Prefs_Save();
        QVERIFY(App()->Prefs_WaitWritten());
        App()->Prefs_RestoreFactorySettings();
        QCOMPARE(App()->Prefs_DeleteBounces, defaults.Prefs_DeleteBounces);
        QCOMPARE(App()->Prefs_KnowledgeBaseWindow_Left, 0);
        QCOMPARE(App()->RecentMenuItem.size(), 0);
        App()->Prefs_Save();
        QVERIFY(App()->Prefs_WaitWritten());
        QFile file(QDir(App()->Folder_Prefs).filePath(QStringLiteral("Preferences.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("KnowledgeBaseWindow_Left=\t0"));
    }

    // Restore Factory Settings while the writer is still in an earlier save: the running settings are
    // the first start's at once, the file goes behind that save, and a save handed over after the
    // restore lands after the removal.
    void restoreFactorySettingsRemovesTheFileInTurn_data()
    {
        QTest::addColumn<bool>("saveAfter");
        QTest::newRow("the file gone") << false;
        QTest::newRow("a save after it") << true;
    }
    void restoreFactorySettingsRemovesTheFileInTurn()
    {
        QFETCH(bool, saveAfter);
        QTemporaryDir fresh;
        const QString path = fresh.filePath(QStringLiteral("Preferences.ini"));
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool letGo = false;
        const auto release = [&] {
            const std::lock_guard<std::mutex> held(lock);
            letGo = true;
            changed.notify_all();
        };
        // The writer stays in the first save until let go (a hang guard lets it go where the window's
        // thread would wait for it).
        FileLook::setReadStandIn([&](const QString &at) {
            std::unique_lock<std::mutex> held(lock);
            if (at != path || std::exchange(entered, true))
                return;
            changed.notify_all();
            changed.wait_for(held, std::chrono::milliseconds(TimeBound::ms(60000)), [&] { return letGo; });
        });
        const QString folder = App()->Folder_Prefs;
        const auto restore = qScopeGuard([&] {
            release();
            FileLook::setReadStandIn({});
            App()->Prefs_WaitWritten();
            App()->Folder_Prefs = folder;
        });
        App()->Folder_Prefs = fresh.path();
        App()->Prefs_KnowledgeBaseWindow_Left = 321;
        App()->Default_Rules = {QString(), QStringLiteral("/Rule\t2\t3\tmine\t0\t5\t")};
        App()->Prefs_Save();
        {
            std::unique_lock<std::mutex> held(lock);
            QVERIFY(changed.wait_for(held, std::chrono::milliseconds(TimeBound::ms(60000)), [&] { return entered; }));
        }
        App()->Prefs_RestoreFactorySettings();
        QCOMPARE(App()->Prefs_KnowledgeBaseWindow_Left, 0);
        QCOMPARE(App()->Default_Rules.mid(1), BuiltInRules::lines());
        QCOMPARE(App()->RecentMenuItem.size(), 0);
        QVERIFY(App()->Prefs_Busy());
        if (saveAfter) {
            App()->Prefs_KnowledgeBaseWindow_Left = 77;
            App()->Prefs_Save();
        }
        release();
        QVERIFY(App()->Prefs_WaitWritten());
        if (saveAfter)
            QVERIFY(TestFiles::read(path).contains("KnowledgeBaseWindow_Left=\t77"));
        else
            QVERIFY(!QFileInfo::exists(path));
    }

    // A file Restore Factory Settings cannot remove is said as a save that fails is; the running
    // settings stay the factory ones.
    void restoreFactorySettingsThatCannotRemoveIsSaid_data()
    {
        QTest::addColumn<bool>("folderInPlace");
        QTest::newRow("a folder in the file's place") << true;
        QTest::newRow("a folder that may not be written") << false;
    }
    void restoreFactorySettingsThatCannotRemoveIsSaid()
    {
        QFETCH(bool, folderInPlace);
        QTemporaryDir fresh;
        const QString path = fresh.filePath(QStringLiteral("Preferences.ini"));
        TestFiles::write(folderInPlace ? path + QStringLiteral("/inside") : path, "FileVersion=\t2\r\n");
        std::optional<ClosedFolder> closed;
        if (!folderInPlace) {
            closed.emplace(fresh.path());
            if (!closed->closed())
                QSKIP("the file system keeps no folder from root");
        }
        QStringList alerts;
        keepAlerts(alerts);
        const QString folder = App()->Folder_Prefs;
        const auto restore = qScopeGuard([&] {
            moToolbox::AlertSeam::get().beforeShow = nullptr;
            App()->Folder_Prefs = folder;
            // The failure's line in the day's error log lands before the next test looks at it.
            LogWriter::waitWritten();
        });
        App()->Folder_Prefs = fresh.path();
        App()->Prefs_KnowledgeBaseWindow_Left = 321;
        App()->Prefs_RestoreFactorySettings();
        QVERIFY(!App()->Prefs_WaitWritten());
        QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), 1, TimeBound::ms(30000));
        QCOMPARE(alerts.first(), GenericErrors::kError_Unexpected() + QLatin1Char('\n')
                                     + TextCatalog::fill(GenericErrors::kError_DirectoryHasWrongPrivileges(),
                                                         QDir::toNativeSeparators(fresh.path())));
        QCOMPARE(App()->Prefs_KnowledgeBaseWindow_Left, 0);
        QVERIFY(QFileInfo::exists(path));
    }

    void throwingSlotIsLoggedOnceAndTheProgramRunsOn()
    {
        QFile::remove(todaysLog());
        bool ranAfter = false;
        QTimer::singleShot(0, App(), [] { throw std::runtime_error("boom"); });
        QTimer::singleShot(0, App(), [] { throw TypeMismatchException(QStringLiteral("wrong kind")); });
        QTimer::singleShot(0, App(), [&ranAfter] { ranAfter = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ranAfter, 30000);
        QCOMPARE(logLines(), (QStringList{
                                 QStringLiteral("2026-12-14 09:00:00 [Main] UnhandledException (event) - Error #0 - boom"),
                                 QStringLiteral("2026-12-14 09:00:00 [Main] UnhandledException (event) - Error #0 - wrong kind"),
                             }));
    }

    void newDocumentOpensAWindow()
    {
        // The daily version check has tests of its own; here it asks nothing.
        App()->Prefs_CheckForUpdatesAtLaunch = 0;
        App()->Event_NewDocument();
        QMainWindow *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMainWindow *>(w); m && m->isVisible())
                window = m;
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("untitled"));
        QVERIFY(!App()->Startingup);
        window->close();
    }

    // The later launch names the document whose window is behind: that window ends in front.
    void handedOverOpenDocumentComesToTheFront()
    {
        App()->Prefs_CheckForUpdatesAtLaunch = 0;
        const QString behind = QDir(AppFolders::data()).filePath(QStringLiteral("Behind.qrv"));
        const QString front = QDir(AppFolders::data()).filePath(QStringLiteral("Front.qrv"));
        for (const QString &file : {behind, front}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("FileVersion\t2\r\nUserID\tbounces\r\n");
        }
        const qsizetype made = App()->OpenedDoc.size();
        App()->Event_DocumentsHandedOver({behind});
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(behind), 30000);
        App()->Event_DocumentsHandedOver({front});
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(front), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), windowOf(front), 30000);

        App()->Event_DocumentsHandedOver({behind});
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), windowOf(behind), 30000);
        QTest::qWait(200);
        QCOMPARE(QApplication::activeWindow(), windowOf(behind));
        QCOMPARE(App()->QuorvaneDlg, windowOf(behind));
        QCOMPARE(App()->OpenedDoc.size(), made + 2);
        windowOf(behind)->close();
        windowOf(front)->close();
    }

    // A program of this user runs and listens but does not take the documents yet: after a moment the launch says
    // so in a small window, whose Cancel ends the launch.
    void waitingLaunchCanBeCancelled()
    {
        const QString folder = SingleInstance::userFolder();
        QVERIFY(!folder.isEmpty() && QDir().mkpath(folder));
        HeldLock running(folder, true);
        QSignalSpy ended(App(), &Main::launchEnded);
        App()->Launch({QStringLiteral("/home/u/later.qrv")});
        QTRY_VERIFY_WITH_TIMEOUT(progressWindow(), 30000);
        QCOMPARE(ended.size(), 0);
        auto *status = progressWindow()->findChild<QLabel *>();
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("Quorvane is already running and busy. Waiting for it\u2026"));
        auto *cancel = progressWindow()->findChild<QPushButton *>();
        QVERIFY(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
        QCOMPARE(ended.first().first().toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!progressWindow(), 30000);
    }

    // More documents than one launch hands over: the first ones go to the running program, the rest
    // are refused with one alert.
    void launchRefusesDocumentsBeyondTheCap_data()
    {
        QTest::addColumn<int>("beyond");
        QTest::addColumn<QString>("alert");
        QTest::newRow("one") << 1 << "1 document was not opened.";
        QTest::newRow("two") << 2 << "2 documents were not opened.";
    }

    void launchRefusesDocumentsBeyondTheCap()
    {
        QFETCH(int, beyond);
        QFETCH(QString, alert);
        SingleInstance program(SingleInstance::userFolder());
        QCOMPARE(program.start({}), SingleInstance::Outcome::First);
        QSignalSpy received(&program, &SingleInstance::documentsReceived);
        QStringList files;
        for (qsizetype i = 0; i < LaunchMessage::kMaxDocuments + beyond; ++i)
            files << QStringLiteral("/home/u/%1.qrv").arg(i);
        QStringList alerts;
        moToolbox::AlertSeam::get().beforeShow = [&alerts](QMessageBox *box) {
            // Above the windows of the documents, which open after it.
            if (box->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                alerts << box->text();
            QTimer::singleShot(0, box, [box] { box->done(0); });
        };
        QSignalSpy ended(App(), &Main::launchEnded);
        App()->Launch(files);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        QCOMPARE(ended.first().first().toInt(), 0);
        QCOMPARE(alerts, QStringList{alert});
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
        QCOMPARE(received.first().first().toStringList(), files.first(LaunchMessage::kMaxDocuments));
    }

    // Many documents handed over open one a pass of the event loop: a later launch is confirmed while
    // they still open, and each document opens once.
    void laterLaunchIsConfirmedWhileDocumentsOpen()
    {
        App()->Prefs_CheckForUpdatesAtLaunch = 0;
        QTemporaryDir run;
        TestFiles::write(run.filePath(QStringLiteral("lock")));
        SingleInstance program(run.path());
        QCOMPARE(program.start({}), SingleInstance::Outcome::First);
        connect(&program, &SingleInstance::documentsReceived, App(), &Main::Event_DocumentsHandedOver);
        QStringList files;
        for (int i = 0; i < 40; ++i) {
            files << QDir(AppFolders::data()).filePath(QStringLiteral("Many %1.qrv").arg(i));
            QFile f(files.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("FileVersion\t2\r\nUserID\tbounces\r\n");
        }
        const QString later = files.takeLast();
        auto opened = [&files] {
            return std::count_if(files.cbegin(), files.cend(), [](const QString &f) { return windowOf(f); });
        };
        const qsizetype made = App()->OpenedDoc.size();

        SingleInstance first(run.path());
        QSignalSpy firstEnded(&first, &SingleInstance::finished);
        QCOMPARE(first.start(files), SingleInstance::Outcome::Pending);
        QVERIFY(firstEnded.wait(30000));
        QCOMPARE(firstEnded.first().first().value<SingleInstance::Outcome>(), SingleInstance::Outcome::HandedOver);
        SingleInstance second(run.path());
        // Windows made, read or not.
        qsizetype madeWhenConfirmed = -1;
        connect(&second, &SingleInstance::finished, this, [&] { madeWhenConfirmed = App()->OpenedDoc.size() - made; });
        QSignalSpy secondEnded(&second, &SingleInstance::finished);
        QCOMPARE(second.start({later}), SingleInstance::Outcome::Pending);
        QVERIFY(secondEnded.wait(30000));
        QCOMPARE(secondEnded.first().first().value<SingleInstance::Outcome>(), SingleInstance::Outcome::HandedOver);
        QVERIFY2(madeWhenConfirmed < files.size(), qPrintable(QString::number(madeWhenConfirmed)));

        QTRY_COMPARE_WITH_TIMEOUT(opened(), files.size(), 120000);
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(later), 30000);
        QCOMPARE(App()->OpenedDoc.size(), made + files.size() + 1);
        for (const QString &f : std::as_const(files) + QStringList{later})
            windowOf(f)->close();
    }

    // A run folder this user cannot trust, or a file where a folder above it belongs: the launch names
    // it in an alert and ends; no program of its own starts beside one that may run.
    void runFolderInTheWayIsSaid_data()
    {
        QTest::addColumn<QString>("place"); // under the configuration folder
        QTest::addColumn<bool>("link");     // else a file
        QTest::newRow("a link for the run folder") << "Tellisk/Quorvane-run" << true;
        QTest::newRow("a file for the settings folder") << "Tellisk" << false;
    }

    void runFolderInTheWayIsSaid()
    {
        QFETCH(QString, place);
        QFETCH(bool, link);
        QTemporaryDir config;
        QTemporaryDir elsewhere;
        const QString inTheWay = config.filePath(place);
        QVERIFY(QDir().mkpath(QFileInfo(inTheWay).path()));
        if (link)
            QVERIFY(QFile::link(elsewhere.path(), inTheWay));
        else
            TestFiles::write(inTheWay);
        const qsizetype made = App()->OpenedDoc.size();
        const auto [code, alerts] = launchUnder({{"XDG_CONFIG_HOME", config.path()}});
        QCOMPARE(code, 1);
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().startsWith(QStringLiteral("Quorvane cannot make sure that it runs only once: \u201c%1\u201d is in the way.\n").arg(inTheWay)),
                 qPrintable(alerts.first()));
        QVERIFY(alerts.first().contains(QStringLiteral("Quit Quorvane if it runs, remove or mend \u201c%1\u201d").arg(inTheWay)));
        QCOMPARE(App()->OpenedDoc.size(), made);
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // The owner that counts is the home's. Started as root with a user's home (su without "-",
    // sudo -E), whatever is already in it, or with HOME naming no home: the launch says so and ends. In
    // a home of the user's own, something of the program's that another user owns is named with the
    // command that gives it back, and a link to another user's file with the command that removes it.
    // Either way the launch ends having written nothing, not even its run folder.
    void placesOfAnotherUserAreSaid_data()
    {
        QTest::addColumn<QString>("foreign"); // what belongs to another user, under the temporary folder
        QTest::addColumn<QString>("config");  // the configuration folder, under the temporary folder
        QTest::addColumn<QString>("made");    // made before the launch, under the configuration folder
        QTest::addColumn<QString>("advice");  // "home" (write nothing there), "chown", "rm" or "no home"
        QTest::addColumn<QString>("home");    // what HOME names, under the temporary folder; with "no home" as given
        QTest::newRow("home, nothing in it yet") << "home" << "home/.config" << "-" << "home" << "home";
        QTest::newRow("home, its configuration folder root's")
            << "home" << "home/.config" << "Tellisk/Quorvane/Preferences.ini" << "home" << "home";
        QTest::newRow("home, configuration folder elsewhere") << "home" << "config" << "Tellisk/Quorvane" << "home" << "home";
        QTest::newRow("configuration folder in the home") << "home/.config" << "home/.config" << "" << "chown" << "home";
        QTest::newRow("configuration folder outside the home") << "config" << "config" << "" << "home" << "home";
        QTest::newRow("preferences file") << "home/.config/Tellisk/Quorvane/Preferences.ini" << "home/.config"
                                          << "Tellisk/Quorvane/Preferences.ini" << "chown" << "home";
        QTest::newRow("run folder") << "home/.config/Tellisk/Quorvane-run" << "home/.config" << "Tellisk/Quorvane-run"
                                    << "chown" << "home";
        QTest::newRow("preferences file a link to another's") << "other.ini" << "home/.config"
                                                              << "Tellisk/Quorvane/Preferences.ini" << "rm" << "home";
        QTest::newRow("HOME is /") << "" << "home/.config" << "" << "no home" << "/";
        // Started in the temporary folder, where "home" is a folder of the user's own.
        QTest::newRow("HOME is relative") << "" << "home/.config" << "" << "no home" << "home";
    }

    void placesOfAnotherUserAreSaid()
    {
        QFETCH(QString, foreign);
        QFETCH(QString, config);
        QFETCH(QString, made);
        QFETCH(QString, advice);
        QFETCH(QString, home);
        QTemporaryDir fresh;
        if (advice != QLatin1String("no home"))
            home = fresh.filePath(home);
        const QString configFolder = fresh.filePath(config);
        QString place = foreign.isEmpty() ? QString() : fresh.filePath(foreign);
        const bool root = ::geteuid() == 0;
        QVERIFY(QDir().mkpath(fresh.filePath(QStringLiteral("home"))));
        if (!made.isEmpty() && made != QLatin1String("-")) {
            const QString path = QDir(configFolder).filePath(made);
            if (made.endsWith(QLatin1String(".ini")))
                TestFiles::write(path, "FileVersion=\t2\r\nDeleteBounces\t0\r\n");
            else
                QVERIFY(QDir().mkpath(path));
        } else if (made.isEmpty()) {
            QVERIFY(QDir().mkpath(configFolder));
        }
        if (foreign == QLatin1String("home") && made != QLatin1String("-") && root) {
            // Her own Documents folder is there.
            const QByteArray documents = QFile::encodeName(fresh.filePath(QStringLiteral("home/Documents")));
            QVERIFY(QDir().mkpath(QFile::decodeName(documents)));
            QCOMPARE(::chown(documents.constData(), 65534, 65534), 0);
        }
        if (foreign == QLatin1String("other.ini")) {
            // Preferences.ini names another user's file: root's where the test cannot give one away.
            const QString link = QDir(configFolder).filePath(made);
            const QString target = root ? TestFiles::write(fresh.filePath(foreign)) : QStringLiteral("/etc/passwd");
            QVERIFY(QFile::remove(link) && QFile::link(target, link));
            if (root)
                QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
            place = link;
        } else if (foreign == QLatin1String("config") && !root) {
            // A folder of root's stands for a configuration folder outside the home.
            place = QDir::rootPath();
            if (QFileInfo(place).ownerId() == ::geteuid())
                QSKIP("needs a folder of another user");
        } else if (!foreign.isEmpty()) {
            if (!root)
                QSKIP("needs root to give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(place).constData(), 65534, 65534), 0);
        }
        const QString configUsed = foreign == QLatin1String("config") && !root ? place : configFolder;
        const QFileInfo owned(advice == QLatin1String("rm") ? (root ? fresh.filePath(foreign) : QStringLiteral("/etc/passwd")) : place);
        const QString owner = owned.owner().isEmpty() ? QString::number(owned.ownerId()) : owned.owner();
        auto snapshot = [&fresh] {
            QStringList entries;
            QDirIterator it(fresh.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info(it.next());
                entries << QStringLiteral("%1 %2 %3 %4").arg(info.filePath()).arg(info.size()).arg(info.ownerId())
                               .arg(info.lastModified().toMSecsSinceEpoch());
            }
            entries.sort();
            return entries;
        };
        const QStringList before = snapshot();

        const qsizetype opened = App()->OpenedDoc.size();
        const QString started = QDir::currentPath();
        QVERIFY(QDir::setCurrent(fresh.path()));
        const auto [code, alerts] = launchUnder({{"HOME", home}, {"XDG_CONFIG_HOME", configUsed}});
        QVERIFY(QDir::setCurrent(started));
        QCOMPARE(code, 1);
        QCOMPARE(alerts.size(), 1);
        const QString &alert = alerts.first();
        if (advice == QLatin1String("no home")) {
            QVERIFY2(alert.startsWith(QStringLiteral("Quorvane does not start: it has no home folder to keep your settings in.\n")),
                     qPrintable(alert));
        } else {
            QVERIFY2(alert.startsWith(QStringLiteral("Quorvane does not start: \u201c%1\u201d belongs to %2.\n").arg(place, owner)),
                     qPrintable(alert));
        }
        // Never "start as" the other user: those are the user's own settings.
        QVERIFY2(!alert.contains(QStringLiteral("Start Quorvane as")), qPrintable(alert));
        if (advice == QLatin1String("chown"))
            QVERIFY2(alert.endsWith(QStringLiteral("sudo chown -R %1: '%2'").arg(FolderOwners::userName(), place)),
                     qPrintable(alert));
        else if (advice == QLatin1String("rm"))
            QVERIFY2(alert.endsWith(QStringLiteral("rm '%1'").arg(place)), qPrintable(alert));
        else
            QVERIFY2(alert.endsWith(QStringLiteral("as \u201csu -\u201d and \u201csudo -i\u201d do.")), qPrintable(alert));
        QCOMPARE(App()->OpenedDoc.size(), opened);
        QCOMPARE(snapshot(), before);
        if (!root)
            QVERIFY(!QFileInfo::exists(QDir(configUsed).filePath(QStringLiteral("Tellisk/Quorvane-run"))));
        if (root && foreign == QLatin1String("home/.config")) {
            // The same as an ordinary user in her own home, her configuration folder root's.
            QVERIFY(QFile::setPermissions(fresh.path(), QFileDevice::Permissions(0x7755)));
            QCOMPARE(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);
            QCOMPARE(::chown(QFile::encodeName(configFolder).constData(), 0, 0), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                const bool asHer = ::setgid(65534) == 0 && ::setuid(65534) == 0;
                const auto found = FolderOwners::check(configFolder, QDir(home).filePath(QStringLiteral("Documents")), home);
                ::_exit(asHer && found.kind == FolderOwners::Finding::Kind::Inside && found.path == configFolder ? 0 : 1);
            }
            int status = -1;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }

    // A preferences file that is there but cannot be read is said once; the program goes on with
    // factory settings and never writes them over the file.
    void unreadablePreferencesAreSaid()
    {
        QTemporaryDir fresh;
        const auto restore = homeIn(fresh.path());
        // Not even root reads a folder as a file.
        const QString prefs = fresh.filePath(QStringLiteral(".config/Tellisk/Quorvane/Preferences.ini"));
        TestFiles::write(prefs + QStringLiteral("/inside"), "FileVersion=\t2\r\n");
        QStringList alerts;
        keepAlerts(alerts);
        App()->Event_Open();
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().startsWith(QStringLiteral("Your settings in \u201c%1\u201d could not be read (").arg(prefs)),
                 qPrintable(alerts.first()));
        QVERIFY2(alerts.first().contains(QStringLiteral("Quorvane goes on with factory settings and saves none over that file.")),
                 qPrintable(alerts.first()));
        App()->Prefs_Load();
        App()->Prefs_Save();
        QVERIFY(!App()->Prefs_WaitWritten());
        QCOMPARE(alerts.size(), 1);
        QVERIFY(QFileInfo(prefs).isDir());
        QCOMPARE(QDir(prefs).entryList(QDir::Files), QStringList{QStringLiteral("inside")});
    }

    // An alert at start after which the program goes on (unreadable preferences, a full disk at the
    // first start, a document given that cannot be opened) lets it go on: once the user has closed it,
    // the document given opens, or the empty document window of a start with none, and the program
    // runs until its last window closes.
    void startGoesOnAfterItsAlert_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("byWindowSystem"); // the alerts closed as its close button does, else with Esc
        const QString notFound = QStringLiteral("An unexpected error has occurred.\nSelected file cannot be found.");
        QTest::newRow("unreadable preferences") << "preferences" << "Your settings in \u201c%1\u201d could not be read (" << false;
        // A sync tool's special file: read without waiting for a writer, and said as unreadable.
        QTest::newRow("a FIFO for the preferences") << "preferences FIFO"
                                                    << "Your settings in \u201c%1\u201d could not be read (not a regular file)."
                                                    << false;
        QTest::newRow("full disk at the first start") << "full disk" << "Error " << false;
        QTest::newRow("a missing document") << "missing" << notFound << true;
        // The empty window once both alerts are closed, as for one.
        QTest::newRow("a missing document, another handed over during its alert") << "missing, another" << notFound << true;
        QTest::newRow("a document of mode 000") << "mode 000"
                                                << "An unexpected error has occurred.\n\u201c%1\u201d cannot be read (" << true;
        // What stands there is said (%1 the document, %2 where a link leads).
        QTest::newRow("a folder named .qrv") << "folder"
                                             << "An unexpected error has occurred.\n\u201c%1\u201d is a folder, not a file."
                                             << false;
        QTest::newRow("a FIFO named .qrv")
            << "FIFO" << "An unexpected error has occurred.\n\u201c%1\u201d is a named pipe (FIFO), not a file." << true;
        QTest::newRow("a socket named .qrv") << "socket"
                                             << "An unexpected error has occurred.\n\u201c%1\u201d is a socket, not a file."
                                             << false;
        QTest::newRow("a link to a device") << "device"
                                            << "An unexpected error has occurred.\n\u201c%1\u201d is a device, not a file."
                                            << true;
        QTest::newRow("a link to nothing")
            << "dangling link"
            << "An unexpected error has occurred.\n\u201c%1\u201d is a link to \u201c%2\u201d, which cannot be found." << false;
    }

    void startGoesOnAfterItsAlert()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, alert);
        QFETCH(bool, byWindowSystem);
        if (trouble == QLatin1String("mode 000") && ::geteuid() == 0)
            QSKIP("root reads a file of mode 000");
        QTemporaryDir fresh;
        const auto restore = homeIn(fresh.path());
        const QString prefs = fresh.filePath(QStringLiteral(".config/Tellisk/Quorvane/Preferences.ini"));
        if (trouble == QLatin1String("preferences"))
            TestFiles::write(prefs + QStringLiteral("/inside"), "FileVersion=\t2\r\n");
        std::optional<FifoInTheWay> fifo;
        if (trouble == QLatin1String("preferences FIFO")) {
            QVERIFY(QDir().mkpath(QFileInfo(prefs).path()));
            fifo.emplace(prefs);
        }
        const QString document = QDir(fresh.path()).canonicalPath() + QStringLiteral("/Given.qrv");
        const bool handOver = trouble == QLatin1String("missing, another");
        const QStringList special{"folder", "socket", "device", "dangling link"};
        if (special.contains(trouble))
            TestFiles::special(document, trouble);
        else if (trouble == QLatin1String("FIFO"))
            fifo.emplace(document);
        else if (!trouble.startsWith(QLatin1String("missing")))
            TestFiles::write(document, "FileVersion\t2\r\nUserID\tbounces\r\n");
        if (trouble == QLatin1String("mode 000"))
            QVERIFY(QFile::setPermissions(document, {}));
        std::optional<FileSizeLimit> full;
        if (trouble == QLatin1String("full disk"))
            full.emplace(0);
        const bool opens = trouble.startsWith(QLatin1String("preferences")) || trouble == QLatin1String("full disk");
        const QString shown = opens ? document : QString();

        // The user closes every alert, the one in front first (the daily version check's question too,
        // which then checks nothing); once the document's window, or the empty one, shows with no alert
        // above it, the test ends the program itself. Where another launch comes, it hands its document
        // over while the first alert shows.
        QStringList alerts;
        QList<QPointer<QMessageBox>> seen;
        bool handedOver = false;
        QTimer user;
        user.setInterval(50);
        connect(&user, &QTimer::timeout, this, [&, byWindowSystem] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible() && !seen.contains(box)) {
                    seen << box;
                    alerts << box->text() + QLatin1Char('\n') + box->informativeText();
                }
            }
            const auto front = std::find_if(seen.crbegin(), seen.crend(), [](const QPointer<QMessageBox> &box) {
                return box && box->isVisible();
            });
            if (front == seen.crend()) {
                // The start is over once the preferences' writer has nothing left to say: the daily
                // question waits for it.
                if (windowOf(shown) && !App()->Prefs_Busy())
                    App()->exit(42);
                return;
            }
            if (handOver && !handedOver) {
                handedOver = true;
                App()->Event_DocumentsHandedOver({QFileInfo(document).path() + QStringLiteral("/Handed over.qrv")});
                return;
            }
            if (byWindowSystem)
                (*front)->windowHandle()->close();
            else
                QTest::keyClick(*front, Qt::Key_Escape);
        });
        user.start();
        // As in a program just started, whatever earlier launches of this test left.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QTimer::singleShot(0, App(), [&document] { App()->Launch({document}); });
        QTimer hangGuard;
        hangGuard.setSingleShot(true);
        connect(&hangGuard, &QTimer::timeout, App(), [] { App()->exit(-1); });
        // Well under the whole test's time-out: a row that hangs leaves the later rows their time.
        hangGuard.start(TimeBound::ms(30000));
        // In the application's own loop, as the program runs: a window closed there may end it.
        const int code = App()->exec();
        user.stop();
        full.reset();
        QCOMPARE(code, 42);
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        QVERIFY2(!alerts.isEmpty(), "no alert");
        const QString said = TextCatalog::fill(alert, trouble.startsWith(QLatin1String("preferences")) ? prefs : document,
                                               document + QStringLiteral(".gone"));
        QVERIFY2(alerts.first().startsWith(said), qPrintable(alerts.first()));
        if (fifo) {
            // The export presets are read from the file when an export window opens.
            App()->Prefs_LoadPresets();
            QVERIFY(!fifo->blocked());
            QVERIFY(fifo->inPlace());
        }
        if (handOver) {
            QVERIFY(handedOver);
            QVERIFY2(alerts.size() >= 2 && alerts.at(1).startsWith(alert), qPrintable(alerts.join(QLatin1Char('|'))));
        }
        windowOf(shown)->close();
    }

    // The Documents folder on a share whose server stopped: the start shows its window without waiting
    // for it, and makes nothing there on the window's thread; the writer of the logs makes the data
    // folders once the share answers, and a line logged meanwhile lands then.
    void startWaitsNotForDocuments()
    {
        QTemporaryDir fresh;
        const auto restore = homeIn(fresh.path());
        const QString documents = QDir(fresh.path()).filePath(QStringLiteral("Documents"));
        struct Gate {
            std::mutex lock;
            std::condition_variable opened;
            bool open = false;
            std::atomic<int> held{0};
        };
        auto gate = std::make_shared<Gate>();
        const auto hold = [gate, documents](const QString &path) {
            if (path != documents && !path.startsWith(documents + QLatin1Char('/')))
                return;
            ++gate->held;
            std::unique_lock<std::mutex> locked(gate->lock);
            gate->opened.wait_for(locked, std::chrono::milliseconds(TimeBound::ms(120000)), [&] { return gate->open; });
        };
        const auto release = [gate] {
            {
                const std::lock_guard<std::mutex> locked(gate->lock);
                gate->open = true;
            }
            gate->opened.notify_all();
        };
        FileLook::setStandIn(hold);
        FileLook::setReadStandIn(hold);
        const auto released = qScopeGuard([release] {
            release();
            FileLook::setStandIn({});
            FileLook::setReadStandIn({});
            LogWriter::waitWritten();
        });
        QStringList alerts;
        keepAlerts(alerts);
        QList<QPointer<Dlg_Main>> before(App()->OpenedDoc.cbegin(), App()->OpenedDoc.cend());
        QPointer<Dlg_Main> shown;
        bool madeMeanwhile = true;
        QTimer user;
        user.setInterval(20);
        connect(&user, &QTimer::timeout, this, [&] {
            for (const QPointer<Dlg_Main> &w : std::as_const(App()->OpenedDoc))
                if (w && w->isVisible() && !before.contains(w)) {
                    shown = w;
                    madeMeanwhile = QFileInfo::exists(AppFolders::data());
                    App()->exit(42);
                }
        });
        user.start();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QTimer::singleShot(0, App(), [] { App()->Launch({}); });
        QTimer hangGuard;
        hangGuard.setSingleShot(true);
        connect(&hangGuard, &QTimer::timeout, App(), [] { App()->exit(-1); });
        hangGuard.start(TimeBound::ms(60000));
        const int code = App()->exec();
        user.stop();
        QCOMPARE(code, 42);
        QVERIFY(gate->held.load() > 0);
        QVERIFY2(!madeMeanwhile, "the start made the data folders on the window's thread");

        App()->Log_Exception(QStringLiteral("[Test] held"), QStringLiteral("Documents does not answer"));
        release();
        QTRY_VERIFY_WITH_TIMEOUT(logLines().contains(QStringLiteral("2026-12-14 09:00:00 [Test] held - Documents does not answer")),
                                 TimeBound::ms(60000));
        shown->close();
    }

    // The lines the end of an earlier run could not write land in their logs at the next start, the one
    // the file system held then only where it did not land after all; the kept file goes. A line kept
    // for a place outside the data folder is not written there: it is put aside, and said.
    void keptLinesLandAtTheNextStart()
    {
        QTemporaryDir fresh;
        const auto restore = homeIn(fresh.path());
        QStringList alerts;
        keepAlerts(alerts);
        const auto quiet = qScopeGuard([] { moToolbox::AlertSeam::get().beforeShow = nullptr; });
        const QString list = QDir(AppFolders::bounceLists()).filePath(QStringLiteral("2026-12-13.list"));
        const QString errors = QDir(AppFolders::errorLogs()).filePath(QStringLiteral("2026-12-13.log"));
        const QString outside = fresh.filePath(QStringLiteral("elsewhere.log"));
        const QByteArray landed = "1\ta@b.org\tx\t2026-12-13\t1\r\n";
        TestFiles::write(list, landed);
        const QList<KeptLogLines::Append> kept{{list, landed, true, true},
                                               {list, "0\tc@d.org\ty\t2026-12-13\t1\r\n", true, false},
                                               {errors, "2026-12-13 18:00:00 [Main] X - y\n", true, false},
                                               {outside, "z\n", true, false}};
        const QString keptFile = QDir(AppFolders::prefs()).filePath(KeptLogLines::fileName());
        TestFiles::write(keptFile, KeptLogLines::header() + KeptLogLines::encode(kept));
        App()->Event_Open();
        QVERIFY(LogWriter::waitWritten(std::chrono::milliseconds(TimeBound::ms(60000))));
        QCOMPARE(TestFiles::read(list), landed + "0\tc@d.org\ty\t2026-12-13\t1\r\n");
        QCOMPARE(TestFiles::read(errors), QByteArray("2026-12-13 18:00:00 [Main] X - y\n"));
        QVERIFY(!QFile::exists(outside));
        QVERIFY(!QFile::exists(keptFile));
        const QString aside = QDir(AppFolders::prefs()).filePath(KeptLogLines::asideFileName());
        QCOMPARE(TestFiles::read(aside), KeptLogLines::encode({kept.last()}));
        QTRY_VERIFY_WITH_TIMEOUT(!alerts.filter(aside).isEmpty(), TimeBound::ms(30000));
    }

    // Lines kept at an earlier end land at the next start whatever their amount, read a record at a
    // time; what is not a record of the program's is put beside the kept file, said in the window,
    // and the kept file goes only then.
    void keptLinesLandWhateverTheirSize_data()
    {
        QTest::addColumn<int>("records"); // of 1 MiB of lines each
        QTest::addColumn<bool>("broken"); // then bytes that are no record, and one record more
        QTest::newRow("past 64 MiB") << 65 << false;
        QTest::newRow("a break after a record") << 1 << true;
    }
    void keptLinesLandWhateverTheirSize()
    {
        QFETCH(int, records);
        QFETCH(bool, broken);
        QTemporaryDir fresh;
        const auto restore = homeIn(fresh.path());
        QStringList alerts;
        keepAlerts(alerts);
        const auto quiet = qScopeGuard([] { moToolbox::AlertSeam::get().beforeShow = nullptr; });
        const QString list = QDir(AppFolders::bounceLists()).filePath(QStringLiteral("2026-12-13.list"));
        const QByteArray line = "1\ta@b.org\tx\t2026-12-13\t1\r\n";
        const QByteArray mebibyte = line.repeated(1024 * 1024 / line.size());
        QByteArray kept = KeptLogLines::header();
        for (int i = 0; i < records; ++i)
            kept += KeptLogLines::encode({{list, mebibyte, true, false}});
        const QByteArray rest = "not a record\n" + KeptLogLines::encode({{list, line, true, false}});
        if (broken)
            kept += rest;
        const QString keptFile = QDir(AppFolders::prefs()).filePath(KeptLogLines::fileName());
        const QString aside = QDir(AppFolders::prefs()).filePath(KeptLogLines::asideFileName());
        TestFiles::write(keptFile, kept);
        kept.clear();
        App()->Event_Open();
        QVERIFY(LogWriter::waitWritten(std::chrono::milliseconds(TimeBound::ms(60000))));
        QCOMPARE(QFileInfo(list).size(), qint64(records) * mebibyte.size());
        QVERIFY(!QFile::exists(keptFile));
        if (broken) {
            QCOMPARE(TestFiles::read(aside), rest);
            QTRY_VERIFY_WITH_TIMEOUT(!alerts.filter(aside).isEmpty(), TimeBound::ms(30000));
            QCOMPARE(alerts.filter(aside).size(), 1);
        } else {
            QVERIFY(!QFile::exists(aside));
        }
    }

    // One append the file system held at the end, past the most a record holds: the end keeps it as
    // records of at most that size, and the next start looks whether the whole of it landed, appending
    // it once where it did not and not again where it did.
    void aHeldAppendPastTheRecordCapLandsOnce_data()
    {
        QTest::addColumn<bool>("landed"); // the file system landed it after all
        QTest::newRow("landed after all") << true;
        QTest::newRow("not landed") << false;
    }
    void aHeldAppendPastTheRecordCapLandsOnce()
    {
        QFETCH(bool, landed);
        QTemporaryDir fresh;
        const auto restore = homeIn(fresh.path());
        QStringList alerts;
        keepAlerts(alerts);
        const auto quiet = qScopeGuard([] { moToolbox::AlertSeam::get().beforeShow = nullptr; });
        const QString list = QDir(AppFolders::bounceLists()).filePath(QStringLiteral("2026-12-13.list"));
        const QByteArray before = "0\tc@d.org\ty\t2026-12-13\t1\r\n";
        const QByteArray line = "1\ta@b.org\tx\t2026-12-13\t1\r\n";
        QByteArray held = line.repeated(int((KeptLogLines::kRecordCap + 1024 * 1024) / line.size()));
        TestFiles::write(list, landed ? before + held : before);
        const QString keptFile = QDir(AppFolders::prefs()).filePath(KeptLogLines::fileName());
        TestFiles::write(keptFile, KeptLogLines::header() + KeptLogLines::encode({{list, held, true, true}}));
        const qint64 heldSize = held.size();
        held.clear();
        App()->Event_Open();
        QVERIFY(LogWriter::waitWritten(std::chrono::milliseconds(TimeBound::ms(60000))));
        QCOMPARE(QFileInfo(list).size(), qint64(before.size()) + heldSize);
        QVERIFY(!QFile::exists(keptFile));
        QVERIFY(!QFile::exists(QDir(AppFolders::prefs()).filePath(KeptLogLines::asideFileName())));
    }

    // A start that appended some of the kept lines and was held or ended before it had appended them
    // all: the next start appends only those the header does not say landed, and looks whether the one
    // it says was begun landed.
    void keptLinesLandedByAStartHeldHalfWayLandOnce_data()
    {
        QTest::addColumn<bool>("begunLanded"); // the record the start had begun landed
        QTest::newRow("the begun one landed") << true;
        QTest::newRow("the begun one did not land") << false;
    }
    void keptLinesLandedByAStartHeldHalfWayLandOnce()
    {
        QFETCH(bool, begunLanded);
        QTemporaryDir fresh;
        const auto restore = homeIn(fresh.path());
        const QString list = QDir(AppFolders::bounceLists()).filePath(QStringLiteral("2026-12-13.list"));
        const QByteArray first = "1\ta@b.org\tx\t2026-12-13\t1\r\n";
        const QByteArray begun = "0\tc@d.org\ty\t2026-12-13\t1\r\n";
        const QByteArray last = "1\te@f.org\tz\t2026-12-13\t1\r\n";
        const QByteArray records = KeptLogLines::encode({{list, first, true, false}});
        const QByteArray rest = KeptLogLines::encode({{list, begun, true, false}, {list, last, true, false}});
        TestFiles::write(list, begunLanded ? first + begun : first);
        const QString keptFile = QDir(AppFolders::prefs()).filePath(KeptLogLines::fileName());
        TestFiles::write(keptFile, KeptLogLines::headerAt(KeptLogLines::kHeaderSize + records.size(), true) + records + rest);
        App()->Event_Open();
        QVERIFY(LogWriter::waitWritten(std::chrono::milliseconds(TimeBound::ms(60000))));
        QCOMPARE(TestFiles::read(list), first + begun + last);
        QVERIFY(!QFile::exists(keptFile));
    }

    // A print's temporary file that a killed run left goes at the next start; one another running
    // program draws into stays.
    void printTemporaryOfAKilledRunGoesAtTheStart()
    {
        QTemporaryDir fresh;
        const auto restore = homeIn(fresh.path());
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(fresh.path()));
        const auto tempBack = qScopeGuard([savedTemp] { qputenv("TMPDIR", savedTemp); });
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const auto drawing = ProgramTemporary::make(QStringLiteral("print"), QStringLiteral(".pdf"));
            const QByteArray path = drawing ? QFile::encodeName(drawing->path()) : QByteArray();
            if (::write(pipe[1], path.constData(), size_t(path.size())) < 0)
                ::_exit(1);
            ::kill(::getpid(), SIGKILL);
        }
        ::close(pipe[1]);
        char path[4096] = {};
        const ssize_t got = ::read(pipe[0], path, sizeof path - 1);
        ::close(pipe[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(got > 0);
        const QString left = QFile::decodeName(path);
        QVERIFY(QFile::exists(left));
        const auto drawn = ProgramTemporary::make(QStringLiteral("print"), QStringLiteral(".pdf"));
        QVERIFY(drawn);

        App()->Event_Open();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(left), TimeBound::ms(30000));
        QCOMPARE(ProgramTemporary::tidyLeft(), 0);
        QVERIFY(QFile::exists(drawn->path()));
        drawn->remove();
    }

    // A quit that comes just after a launch has handed over (the launch has ended, trusting its
    // documents shown, or its new window): they show, and the program goes on.
    void quitWaitsForHandedOverDocuments_data()
    {
        QTest::addColumn<QString>("name"); // the document handed over; empty for none
        QTest::newRow("a document") << "Handed over at the quit.qrv";
        QTest::newRow("no document") << "";
    }

    void quitWaitsForHandedOverDocuments()
    {
        QFETCH(QString, name);
        App()->Prefs_CheckForUpdatesAtLaunch = 0;
        const QString document = name.isEmpty() ? QString() : QDir(AppFolders::data()).filePath(name);
        if (!document.isEmpty())
            TestFiles::write(document, "FileVersion\t2\r\nUserID\tbounces\r\n");
        QVERIFY(!windowOf(document));
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QTimer::singleShot(0, App(), [&document] {
            App()->Event_DocumentsHandedOver(document.isEmpty() ? QStringList() : QStringList{document});
            QCoreApplication::quit();
        });
        QTimer shown;
        shown.setInterval(50);
        connect(&shown, &QTimer::timeout, this, [&document] {
            if (windowOf(document))
                App()->exit(42);
        });
        shown.start();
        QTimer hangGuard;
        hangGuard.setSingleShot(true);
        connect(&hangGuard, &QTimer::timeout, App(), [] { App()->exit(-1); });
        hangGuard.start(TimeBound::ms(30000));
        QCOMPARE(App()->exec(), 42);
        windowOf(document)->close();
    }

    void rightToLeft_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("he") << "he" << true;
        QTest::newRow("AR") << "AR" << true;
        QTest::newRow("US") << "US" << false;
    }

    void rightToLeft()
    {
        QFETCH(QString, code);
        QFETCH(bool, rtl);
        TextCatalog::installTranslation(QStringLiteral("XX"), {{QStringLiteral("Version.kLanguageCode"), code}});
        TextCatalog::setCurrentLanguage(QStringLiteral("XX"));
        App()->Event_Open();
        TextCatalog::setCurrentLanguage(QString());
        QCOMPARE(App()->Status_RTL, rtl);
    }
};

int main(int argc, char *argv[])
{
    // Every run starts as a first run on a fresh system.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    Main app(argc, argv);
    TstMain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main.moc"
