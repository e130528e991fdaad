#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWindow>
#include <QProcess>
#include <QProgressBar>
#include <QClipboard>
#include <QScreen>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

#include "app/Main.h"
#include "base/FileLook.h"
#include "base/LogWriter.h"
#include "base/SafeFile.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/DailyBounceLog.h"
#include "dialogs/Dlg_Export.h"
#include "document/DocumentStore.h"
#include "export/ExportJob.h"
#include "dredge/DredgeJob.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/TabPanel.h"
#include "printing/PrintJob.h"
#include "printing/PrintRun.h"
#include "support/FileSizeLimit.h"
#include "support/RowGuard.h"
#include "support/SampleBounces.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"
#include "support/WindowDoors.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/Dlg_Progress.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/Toolbar_Main.h"
#include "ui/cRecentMenuItem.h"
#include "ui/cWindowMenuItem.h"

namespace {

const QDateTime kWhen(QDate(2026, 2, 3), QTime(4, 5, 6));
// Each row's time (RowGuard); the test's time-out in CMakeLists.txt is above the sum of its rows'.
constexpr qint64 kRowBound = 30000;
// A wait's hang guard, inside the row's own: what a row waits for comes far sooner, or the row fails.
constexpr qint64 kWaitBound = 20000;

// A save file that fails its first write, as on a full disk.
class FailingSaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char *, qint64) override
    {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

// A save file that stops at its first write until the test lets it go on, so that a save on a thread
// of its own is met halfway.
class HeldSaveFile : public QSaveFile {
public:
    struct Hold {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> reached{false};
        std::atomic<bool> gone{false}; // the save is over, written or not
        void release()
        {
            {
                const std::lock_guard lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
    };
    HeldSaveFile(const QString &path, Hold &hold) : QSaveFile(path), m_hold(hold) {}
    ~HeldSaveFile() override { m_hold.gone = true; }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        m_hold.reached = true;
        {
            std::unique_lock lock(m_hold.mutex);
            // A hang guard only: the test lets it go on.
            m_hold.opened.wait_for(lock, std::chrono::minutes(2), [this] { return m_hold.open; });
        }
        return QSaveFile::writeData(data, len);
    }

private:
    Hold &m_hold;
};

// Holds the save's look at one path, as a folder whose server stopped holds it, until released.
class HeldPath {
public:
    explicit HeldPath(const QString &path)
    {
        FileLook::setStandIn([gate = m_gate, reached = m_reached, path](const QString &looked) {
            if (looked != path)
                return;
            *reached = true;
            // A hang guard only: the test lets it go on.
            gate->tryAcquire(1, int(TimeBound::ms(120000)));
        });
    }
    ~HeldPath()
    {
        FileLook::setStandIn({});
        release();
    }
    bool reached() const { return *m_reached; }
    void release() { m_gate->release(100); }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<bool>> m_reached = std::make_shared<std::atomic<bool>>(false);
};

// Holds every read of the files given, as a share whose server stopped holds them, until released; never
// on the window's thread, which would not come back to say so.
class HeldRead {
public:
    explicit HeldRead(const QString &path) : HeldRead(QStringList{path}) {}
    explicit HeldRead(const QStringList &paths)
    {
        FileLook::setReadStandIn([gate = m_gate, reached = m_reached, paths](const QString &read) {
            if (!paths.contains(read) || QThread::currentThread() == qApp->thread())
                return;
            *reached = true;
            // A hang guard only: the test lets it go on.
            gate->tryAcquire(1, int(TimeBound::ms(120000)));
        });
    }
    ~HeldRead()
    {
        FileLook::setReadStandIn({});
        release();
    }
    bool reached() const { return *m_reached; }
    void release() { m_gate->release(1000); }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<bool>> m_reached = std::make_shared<std::atomic<bool>>(false);
};

// The progress windows shown with Cancel.
QList<class Dlg_Progress *> cancellableProgresses()
{
    QList<class Dlg_Progress *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = dynamic_cast<class Dlg_Progress *>(w); p && p->isVisible() && p->PB_Cancel()->isVisible())
            shown << p;
    return shown;
}

// The progress window shown with Cancel that names file, if one does.
class Dlg_Progress *progressNaming(const QString &file)
{
    const QString name = QLatin1Char('"') + QFileInfo(file).fileName() + QLatin1Char('"');
    for (class Dlg_Progress *p : cancellableProgresses())
        if (p->ST_Status()->text().contains(name))
            return p;
    return nullptr;
}

// What the progress window says, where one is shown.
QString progressSays()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = dynamic_cast<class Dlg_Progress *>(w); p && p->isVisible())
            return p->ST_Status()->text();
    return QString();
}

// What a save held at its write says while its folder answers.
QString stillSaving(const QString &path)
{
    return TextCatalog::fill(GenericStatus::kStatus_SavingCustom(), QFileInfo(path).fileName());
}

QString waitingFor(const QString &path)
{
    return TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), QFileInfo(path).fileName(),
                             QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers every message box with the button of that caption, and records the boxes' texts.
struct Answers {
    QStringList asked;
    explicit Answers(const QString &caption)
    {
        moToolbox::AlertSeam::get().beep = [] {};
        moToolbox::AlertSeam::get().beforeShow = [this, caption](QMessageBox *box) {
            asked << box->text() + QLatin1Char('|') + box->informativeText();
            QTimer::singleShot(0, box, [box, caption] {
                for (QAbstractButton *b : box->buttons())
                    if (b->text().remove(QLatin1Char('&')) == caption) {
                        b->click();
                        return;
                    }
                box->reject();
            });
        };
    }
    ~Answers() { moToolbox::AlertSeam::get().beforeShow = nullptr; }
};

// Saves the window's document and waits for the save's end, however long a busy machine takes: true
// when the file was written.
bool saveToTheEnd(Dlg_Main *w)
{
    auto ended = std::make_shared<std::optional<bool>>();
    w->Document_Save([ended](bool saved) { *ended = saved; });
    // A row that has failed (or run out of time) waits no longer.
    return QTest::qWaitFor([&] { return ended->has_value() || QTest::currentTestFailed(); }, int(TimeBound::ms(kWaitBound)))
        && ended->has_value() && **ended;
}

MenuItem *item(const char *name)
{
    return Menu().find(QString::fromLatin1(name));
}

} // namespace

class TestDocumentCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString chosen; // what the save dialog answers
    // Far above the longest row (a print of thousands of rows, sanitized, on a busy core).
    RowGuard m_guard{kRowBound};

    Dlg_Main *newWindow()
    {
        App()->Document_Create(QString(), true, QString());
        return App()->QuorvaneDlg;
    }
    Dlg_Main *openWindow(const QString &file)
    {
        App()->Document_Create(file, false, QString());
        Dlg_Main *w = App()->QuorvaneDlg;
        if (!w)
            return nullptr;
        QPointer<Dlg_Main> p = w;
        if (!QTest::qWaitFor([p] { return !p || !p->isOpeningDocument() || QTest::currentTestFailed(); },
                             int(TimeBound::ms(kWaitBound)))
            || QTest::currentTestFailed())
            return nullptr;
        return p;
    }
    // Rows enough for the save to run on a thread of its own; true once the listing has selected its
    // last row, as it does on the event loop.
    static bool listLong(Dlg_Main *w)
    {
        QList<BounceListModel::Listing> rows;
        for (int i = 0; i <= Dlg_Main::kSavedAtOnce; ++i)
            rows.append(
                {QStringLiteral("u%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"), kWhen, 1, true});
        w->bounceList()->Bounce_AddToList(rows);
        return QTest::qWaitFor([w] { return w->LB_BounceList()->selectionModel()->hasSelection() || QTest::currentTestFailed(); },
                               int(TimeBound::ms(kWaitBound)))
            && !QTest::currentTestFailed() && w->changed();
    }
    void fill(Dlg_Main *w)
    {
        w->ED_POPHostAddress()->setText(QStringLiteral("mail.example.com"));
        w->Popup_POPType()->setListIndex(2);
        w->ED_POPUserID()->setText(QStringLiteral("bounces"));
        w->ED_POPPassword()->setText(QStringLiteral("s3cret"));
        w->ED_IMAPMailBox()->setText(QStringLiteral("Reports"));
        w->CK_Delete()->setChecked(true);
        w->CK_SkipRules()->setChecked(true);
        w->bounceList()->Bounce_AddToList(QStringLiteral("a@example.com"), QStringLiteral("Hard\tUnknown user"), kWhen, 3,
                                          true, BounceListModel::DailyLog::Skip);
        w->bounceList()->Bounce_AddToList(QStringLiteral("b@example.org"), QStringLiteral("Soft\tMailbox full"), kWhen, 1,
                                          false, BounceListModel::DailyLog::Skip);
        w->setDocumentLog(QStringLiteral("first\r\nsecond"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        App()->Prefs_CheckForUpdatesAtLaunch = 0;
        App()->Event_Open();
        Dlg_Main::saveDialog() = [this](QWidget *, const QString &) { return chosen; };
    }
    void init() { m_guard.start(); }
    // A row that fails or runs out of time leaves no window behind.
    void cleanup()
    {
        m_guard.stop();
        DocumentStore::setSaveFileFactory(nullptr);
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        QList<QPointer<Dlg_Main>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Dlg_Main *>(w))
                windows << d;
        for (const QPointer<Dlg_Main> &d : windows)
            delete d.data();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        chosen.clear();
    }

    // Saved, closed and opened again, a window comes back as it was.
    void saveAndOpenAgain()
    {
        Dlg_Main *w = newWindow();
        fill(w);
        const int rules = w->rulesEditor()->ruleCount();
        QVERIFY(w->changed());
        chosen = dir.filePath("Reports.qrv");
        w->_FileSave_Action();
        QVERIFY(!w->changed());
        QCOMPARE(w->QuorvaneFile, chosen);
        QCOMPARE(w->Title(), QStringLiteral("Reports"));
        QVERIFY(contents(chosen).startsWith("FileVersion\t2\r\nHostAddress\tmail.example.com\r\nHostType\t2\r\n"));
        QCOMPARE(App()->RecentMenuItem.items().first()->tag(), QFileInfo(chosen).canonicalFilePath());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!App()->QuorvaneDlg, 30000);

        LogWriter::waitWritten();
        const qint64 dailyLogSize = QFileInfo(DailyBounceLog::filePath(QDate::currentDate())).size();
        Dlg_Main *back = openWindow(chosen);
        QVERIFY(back);
        QVERIFY(back->isVisible());
        QVERIFY(!back->changed());
        QCOMPARE(back->ED_POPHostAddress()->text(), QStringLiteral("mail.example.com"));
        QCOMPARE(back->Popup_POPType()->listIndex(), 2);
        QCOMPARE(back->ED_POPUserID()->text(), QStringLiteral("bounces"));
        QCOMPARE(back->ED_POPPassword()->text(), QStringLiteral("s3cret"));
        QCOMPARE(back->ED_IMAPMailBox()->text(), QStringLiteral("Reports"));
        QVERIFY(back->CK_Delete()->isChecked());
        QVERIFY(back->CK_SkipRules()->isChecked());
        QCOMPARE(back->bounceList()->rowCount(), 2);
        const BounceListModel::Row &a = back->bounceList()->row(0);
        QCOMPARE((QVariantList{a.kind, a.address, a.reason, a.count, a.marked, a.date}),
                 (QVariantList{"Hard", "a@example.com", "Unknown user", 3, true, kWhen}));
        QCOMPARE(back->bounceList()->row(1).kind, QStringLiteral("Soft"));
        QCOMPARE(back->bounceList()->hardBounceCount(), 3);
        QVERIFY(back->ToolbarMain()->ExportButton->isEnabled());
        QCOMPARE(back->ED_Log()->toPlainText(), QStringLiteral("first\nsecond"));
        // The saved rules, each once, in place of the default rules.
        QCOMPARE(back->rulesEditor()->ruleCount(), rules);
        QCOMPARE(back->Title(), QStringLiteral("Reports"));
        // Opening lists the rows without writing them to the day's bounce log again.
        LogWriter::waitWritten();
        QCOMPARE(QFileInfo(DailyBounceLog::filePath(QDate::currentDate())).size(), dailyLogSize);
    }

    // Hand-written documents: the window's size, place and pop-up rows are kept within what can be shown.
    void openedWindowIsPlaced_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("hostType");
        QTest::newRow("maximized") << QByteArray("FileVersion\t2\nWindowMaximized\t1\n") << true << -1 << -1 << 0;
        QTest::newRow("taller than the screen") << QByteArray("WindowWidth\t700\nWindowHeight\t5000\n") << false << 700 << 600 << 0;
        QTest::newRow("smaller than the minimum") << QByteArray("WindowWidth\t10\nWindowHeight\t-7\n") << false << 620 << 600 << 0;
        QTest::newRow("pop-up row out of range") << QByteArray("HostType\t7\r\n") << false << -1 << -1 << 0;
        QTest::newRow("pop-up row in range") << QByteArray("hosttype\t1\r") << false << -1 << -1 << 1;
    }
    void openedWindowIsPlaced()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, maximized);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, hostType);
        const QString file = TestFiles::write(dir.filePath("Placed.qrv"), header);
        Dlg_Main *w = openWindow(file);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->Prefs_WindowMaximized, maximized);
        QCOMPARE(w->isMaximized(), maximized);
        if (width >= 0)
            QCOMPARE(w->Width(), width);
        if (height >= 0)
            QCOMPARE(w->Height(), height);
        QCOMPARE(w->Popup_POPType()->listIndex(), hostType);
        QVERIFY(!w->changed());
    }

    void unreadableFileLeavesNoWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said"); // %1 the file
        QTest::newRow("missing") << "missing.qrv" << "" << "Selected file cannot be found.";
        // Reading a pipe would wait for a writer, with every window frozen.
        QTest::newRow("pipe") << "pipe.qrv" << "fifo" << "\u201c%1\u201d is a named pipe (FIFO), not a file.";
        QTest::newRow("folder") << "folder.qrv" << "folder" << "\u201c%1\u201d is a folder, not a file.";
    }

    void unreadableFileLeavesNoWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QString path = dir.filePath(name);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        const qint64 windows = App()->MainWindowCount;
        const int recent = int(App()->RecentMenuItem.items().size());
        Answers ok(kStandardButtons::kOkBtn());
        App()->Document_Create(path, false, QString());
        // Opened and read on a worker: said once it has answered.
        QTRY_COMPARE_WITH_TIMEOUT(ok.asked.size(), 1, TimeBound::ms(10000));
        QVERIFY2(ok.asked.first().contains(TextCatalog::fill(said, path)), qPrintable(ok.asked.first()));
        QTRY_COMPARE_WITH_TIMEOUT(App()->MainWindowCount, windows, 30000);
        QCOMPARE(int(App()->RecentMenuItem.items().size()), recent);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<Dlg_Main *>(w) || qobject_cast<Dlg_Main *>(w)->QuorvaneFile.isEmpty());
    }

    void failedSaveKeepsOldFileAndChanges()
    {
        const QByteArray old = "FileVersion\t2\r\nUserID\told\r\n";
        const QString file = TestFiles::write(dir.filePath("Full.qrv"), old);
        Dlg_Main *w = newWindow();
        w->QuorvaneFile = file;
        fill(w);
        DocumentStore::setSaveFileFactory([](const QString &p) { return std::make_unique<FailingSaveFile>(p); });
        {
            Answers ok(kStandardButtons::kOkBtn());
            QVERIFY(!w->Document_Save());
            QCOMPARE(ok.asked.size(), 1);
            QVERIFY(ok.asked.first().startsWith(GenericStrings::kError()));
            // The system's words come with the code's explanation.
            QVERIFY2(ok.asked.first().endsWith("\nNo space left on device"), qPrintable(ok.asked.first()));
        }
        QCOMPARE(contents(file), old);
        QVERIFY(w->changed());
        QVERIFY(!w->Status_Saving_Document);
        // Closing, asked to save, the failed save keeps the window open.
        Answers save(kStandardButtons::kSaveBtn());
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(w->changed());
    }

    // A long document is written from a snapshot on a thread of its own: the window answers meanwhile,
    // and what the user does during the save is done as meant.
    void longSaveLeavesTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("changedAfter");
        QTest::addColumn<int>("savedRows"); // beyond the long list
        QTest::newRow("nothing") << "" << false << 0;
        // The file holds the moment the save began; the row listed since keeps the window changed.
        QTest::newRow("a row listed") << "list" << true << 0;
        QTest::newRow("a row listed, then saved again") << "list, save" << false << 1;
        QTest::newRow("closed") << "close" << false << 0;
    }
    void longSaveLeavesTheWindowAnswering()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, changedAfter);
        QFETCH(int, savedRows);
        const QString file = dir.filePath("Long.qrv");
        QFile::remove(file);
        QPointer<Dlg_Main> w = newWindow();
        QVERIFY(listLong(w));
        w->QuorvaneFile = file;
        HeldSaveFile::Hold hold;
        DocumentStore::setSaveFileFactory(
            [&hold](const QString &p) { return std::make_unique<HeldSaveFile>(p, hold); });
        // What a look in the turn after the first save ends finds: a save asked for meanwhile has
        // begun or is about to, and the window is saving all along.
        std::optional<bool> savingAfterTheFirst;
        QVERIFY(!w->Document_Save([&savingAfterTheFirst, w](bool) {
            QTimer::singleShot(0, w, [&savingAfterTheFirst, w] { savingAfterTheFirst = w->Status_Saving_Document; });
        }));
        QVERIFY(w->Status_Saving_Document);
        QVERIFY(!w->POP3_ProgressBar()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(hold.reached, int(TimeBound::ms(kWaitBound)));

        // Halfway through the write, the window's thread handles what comes.
        bool answered = false;
        QTimer::singleShot(0, w, [&answered] { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, int(TimeBound::ms(kWaitBound)));
        if (meanwhile.contains(QLatin1String("list")))
            w->Bounce_Add(QStringLiteral("late@example.com"), QStringLiteral("Soft\tMailbox full"), kWhen, QString());
        if (meanwhile.contains(QLatin1String("save")))
            w->_FileSave_Action();
        if (meanwhile == QLatin1String("close")) {
            // A busy machine may leave the save quiet long enough to count as waiting: Wait closes alike.
            Answers wait(kStandardButtons::kWaitBtn());
            QVERIFY(!w->close());
            QVERIFY(w->isVisible());
        }
        QVERIFY(w->Status_Saving_Document);
        QVERIFY(!QFile::exists(file));

        hold.release();
        const qsizetype rows = Dlg_Main::kSavedAtOnce + 1 + savedRows;
        if (meanwhile == QLatin1String("close")) {
            QTRY_VERIFY_WITH_TIMEOUT(!w, int(TimeBound::ms(kWaitBound)));
        } else {
            // Every save asked for has written the file, and the window has taken in its end (and
            // looked the turn after the first one's).
            QTRY_VERIFY_WITH_TIMEOUT(savingAfterTheFirst && contents(file).count("/emailAddress\t") == rows
                                         && !w->Status_Saving_Document,
                                     60000);
            QCOMPARE(*savingAfterTheFirst, meanwhile.contains(QLatin1String("save")));
            QCOMPARE(w->changed(), changedAfter);
            QVERIFY(w->POP3_ProgressBar()->isHidden());
        }
        const QByteArray saved = contents(file);
        QCOMPARE(saved.count("/emailAddress\t"), rows);
        QCOMPARE(saved.contains("late@example.com"), savedRows > 0);
        QVERIFY(saved.contains("/Rule\t")); // the file whole: its rules come last
    }

    // Ctrl+S to a place that does not answer (a network folder whose server stopped): every look of the
    // save, its checks included, is made off the window's thread, so the window answers, stays changed
    // and saving, and is saved once the place answers.
    void saveToAPlaceThatDoesNotAnswer()
    {
        const QString file = dir.filePath("Stopped/Far.qrv");
        QVERIFY(QDir().mkpath(dir.filePath("Stopped")));
        Dlg_Main *w = newWindow();
        w->QuorvaneFile = file;
        fill(w);
        // The listing selects its last row on the event loop, which changes the window once more.
        QTRY_VERIFY(w->LB_BounceList()->selectionModel()->hasSelection());
        QVERIFY(w->changed());
        const auto gate = std::make_shared<QSemaphore>();
        const auto onWindowThread = std::make_shared<QAtomicInt>(0);
        QThread *window = QThread::currentThread();
        FileLook::setStandIn([gate, onWindowThread, window, file](const QString &looked) {
            if (looked != file)
                return;
            if (QThread::currentThread() == window)
                ++*onWindowThread;
            // Given up after a bound far above any machine: a look on the window's thread fails the row.
            gate->tryAcquire(1, int(TimeBound::ms(kWaitBound)));
        });
        const auto unstand = qScopeGuard([gate] {
            FileLook::setStandIn({});
            gate->release(100);
        });
        QElapsedTimer clock;
        clock.start();
        w->_FileSave_Action(); // what Ctrl+S runs
        QVERIFY2(clock.elapsed() < TimeBound::ms(kWaitBound), "the window waited on the place");
        QVERIFY(w->Status_Saving_Document);
        int ticks = 0;
        QTimer ticking;
        ticking.setInterval(0);
        connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
        ticking.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks > 20, int(TimeBound::ms(kWaitBound)));
        QVERIFY(w->Status_Saving_Document);
        QVERIFY(w->changed());
        QVERIFY(!QFile::exists(file));
        gate->release(100);
        QTRY_VERIFY_WITH_TIMEOUT(!w->Status_Saving_Document, int(TimeBound::ms(kWaitBound)));
        QVERIFY(!w->changed());
        QVERIFY(contents(file).contains("/emailAddress\ta@example.com"));
        QCOMPARE(onWindowThread->loadRelaxed(), 0);
    }

    // Each place is saved on its own: while the save to a folder that does not answer is held, a Save As
    // elsewhere is written; the held one's end comes later, and a failure names the file not saved.
    void saveElsewhereWhileOneWaits_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("the first written later") << false;
        QTest::newRow("the first fails") << true;
    }
    void saveElsewhereWhileOneWaits()
    {
        QFETCH(bool, firstFails);
        QVERIFY(QDir().mkpath(dir.filePath("Stopped")));
        const QString far = dir.filePath("Stopped/Far.qrv");
        const QString near = dir.filePath("Near.qrv");
        QFile::remove(far);
        QFile::remove(near);
        QPointer<Dlg_Main> w = newWindow();
        w->QuorvaneFile = far;
        fill(w);
        QTRY_VERIFY(w->LB_BounceList()->selectionModel()->hasSelection());
        if (firstFails)
            DocumentStore::setSaveFileFactory([far](const QString &p) -> std::unique_ptr<QSaveFile> {
                if (p == far)
                    return std::make_unique<FailingSaveFile>(p);
                return std::make_unique<QSaveFile>(p);
            });
        HeldPath held(far);
        w->_FileSave_Action();
        QTRY_VERIFY_WITH_TIMEOUT(held.reached(), int(TimeBound::ms(kWaitBound)));
        chosen = near;
        w->_FileSaveas_Action();
        QTRY_VERIFY_WITH_TIMEOUT(contents(near).contains("/emailAddress\ta@example.com"), int(TimeBound::ms(kWaitBound)));
        QVERIFY(!QFile::exists(far));
        QVERIFY(w->Status_Saving_Document);
        QVERIFY(!w->changed());
        QCOMPARE(w->Title(), QStringLiteral("Near"));

        Answers ok(kStandardButtons::kOkBtn());
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Status_Saving_Document, int(TimeBound::ms(kWaitBound)));
        QCOMPARE(QFile::exists(far), !firstFails);
        QCOMPARE(ok.asked.size(), firstFails ? 1 : 0);
        if (firstFails)
            QVERIFY2(ok.asked.first().contains(
                         TextCatalog::fill(GenericErrors::kError_FileNotSaved(), QDir::toNativeSeparators(far))),
                     qPrintable(ok.asked.first()));
        QVERIFY(!w->changed());
        QCOMPARE(w->QuorvaneFile, near);
        QVERIFY(contents(near).contains("/emailAddress\ta@example.com"));
    }

    // Quit while a change's save waits for a folder that does not answer: the question says so, and the
    // window goes only once the change is written somewhere.
    void quitWithASaveWaiting_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closedWhileHeld");
        QTest::addColumn<bool>("closedAfter");
        QTest::newRow("wait") << kStandardButtons::kWaitBtn() << false << true;
        QTest::newRow("save elsewhere") << kStandardButtons::kSaveAsBtn() << true << true;
        QTest::newRow("stay") << kStandardButtons::kCancelBtn() << false << false;
    }
    void quitWithASaveWaiting()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closedWhileHeld);
        QFETCH(bool, closedAfter);
        QVERIFY(QDir().mkpath(dir.filePath("Stopped")));
        const QString far = dir.filePath("Stopped/Far.qrv");
        const QString near = dir.filePath("Near.qrv");
        QFile::remove(far);
        QFile::remove(near);
        QPointer<Dlg_Main> w = newWindow();
        w->QuorvaneFile = far;
        fill(w);
        QTRY_VERIFY(w->LB_BounceList()->selectionModel()->hasSelection());
        HeldPath held(far);
        w->_FileSave_Action();
        // The save says what it waits for, in the window that asked and in the progress window.
        QTRY_COMPARE_WITH_TIMEOUT(progressSays(), waitingFor(far), int(TimeBound::ms(kWaitBound)));
        QTRY_COMPARE_WITH_TIMEOUT(w->StatusMessage()->text(), waitingFor(far), int(TimeBound::ms(kWaitBound)));
        chosen = near;
        {
            Answers a(answer);
            Menu().dispatch(item("FileQuit"));
            QCOMPARE(a.asked.size(), 1);
            QVERIFY2(a.asked.first().startsWith(TextCatalog::fill(kGenericAlerts::kAlert_SaveWaiting(), "Far.qrv",
                                                                  QDir::toNativeSeparators(dir.filePath("Stopped")))),
                     qPrintable(a.asked.first()));
        }
        if (closedWhileHeld) {
            QTRY_VERIFY_WITH_TIMEOUT(!w, int(TimeBound::ms(kWaitBound)));
            QVERIFY(contents(near).contains("/emailAddress\ta@example.com"));
            QVERIFY(!QFile::exists(far));
        } else {
            QVERIFY(w && w->isVisible());
            QVERIFY(w->changed());
            // The waiting window the quit closed is shown again.
            QTRY_COMPARE_WITH_TIMEOUT(progressSays(), waitingFor(far), int(TimeBound::ms(kWaitBound)));
        }
        held.release();
        // The save let go with its window lands too, once its folder answers.
        QTRY_VERIFY_WITH_TIMEOUT(contents(far).contains("/emailAddress\ta@example.com"), int(TimeBound::ms(kWaitBound)));
        if (closedAfter) {
            QTRY_VERIFY_WITH_TIMEOUT(!w, int(TimeBound::ms(kWaitBound)));
            // The quit goes on a turn after the window has gone, asking the windows there are then: it
            // has, once a call queued behind it has run, and so asks none of the next row's.
            const auto behind = std::make_shared<bool>(false);
            QMetaObject::invokeMethod(&Menu(), [behind] { *behind = true; }, Qt::QueuedConnection);
            QTRY_VERIFY_WITH_TIMEOUT(*behind, int(TimeBound::ms(kWaitBound)));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!w->Status_Saving_Document, int(TimeBound::ms(kWaitBound)));
            QVERIFY(w->isVisible());
            QVERIFY(!w->changed());
        }
        QTRY_VERIFY_WITH_TIMEOUT(progressSays().isEmpty(), int(TimeBound::ms(kWaitBound)));
    }

    // Cancel in the waiting window gives the save up: the old file stays whole and the window changed.
    void cancelledWaitingSaveKeepsTheOldFile()
    {
        QTemporaryDir own;
        const QByteArray old = "FileVersion\t2\r\nUserID\told\r\n";
        const QString file = TestFiles::write(own.filePath("Held.qrv"), old);
        QPointer<Dlg_Main> w = newWindow();
        w->QuorvaneFile = file;
        fill(w);
        QTRY_VERIFY(w->LB_BounceList()->selectionModel()->hasSelection());
        HeldSaveFile::Hold hold;
        DocumentStore::setSaveFileFactory(
            [&hold](const QString &p) { return std::make_unique<HeldSaveFile>(p, hold); });
        const auto released = qScopeGuard([&hold] { hold.release(); });
        std::optional<bool> saved;
        w->Document_Save([&saved](bool ok) { saved = ok; });
        // Held at its write, its folder answering: it says it is still saving, and offers Cancel.
        QTRY_COMPARE_WITH_TIMEOUT(progressSays(), stillSaving(file), int(TimeBound::ms(kWaitBound)));
        class Dlg_Progress *progress = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = dynamic_cast<class Dlg_Progress *>(top); p && p->isVisible())
                progress = p;
        QVERIFY(progress);
        progress->PB_Cancel()->click();
        QCOMPARE(saved, std::optional<bool>(false));
        QVERIFY(!w->Status_Saving_Document);
        QVERIFY(w->changed());
        hold.release();
        QTRY_VERIFY_WITH_TIMEOUT(hold.gone, int(TimeBound::ms(kWaitBound)));
        QCOMPARE(contents(file), old);
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList{"Held.qrv"});
        QTRY_VERIFY_WITH_TIMEOUT(progressSays().isEmpty(), int(TimeBound::ms(kWaitBound)));
    }

    // Works held at once, each shown with its own progress and Cancel, every progress window wholly
    // inside the screen, the first placed at its bottom edge as a window manager may place it: reads of
    // files whose share does not answer, a save whose place holds its write, an export whose folder does
    // not answer, and reads of local files asked meanwhile. The Cancel of one ends that work alone; every
    // other goes on to its end, in the same window or in another.
    void eachWorkHasItsOwnCancel_data()
    {
        QTest::addColumn<QStringList>("works"); // in the order asked
        QTest::addColumn<QString>("cancelled");
        QTest::addColumn<bool>("readElsewhere"); // the reads run in a second document window
        const QStringList readSave{"read", "save"};
        QTest::newRow("the save's Cancel, the read in the same window") << readSave << "save" << false;
        QTest::newRow("the save's Cancel, the read in another window") << readSave << "save" << true;
        QTest::newRow("the read's Cancel, the save goes on") << readSave << "read" << false;
        QTest::newRow("the read's Cancel in another window, the save goes on") << readSave << "read" << true;
        QTest::newRow("the read's Cancel, a local file read after it")
            << QStringList{"read", "local"} << "read" << false;
        QTest::newRow("the read's Cancel, a local file dropped after it")
            << QStringList{"read", "drop"} << "read" << false;
        QTest::newRow("the read's Cancel, a text pasted after it") << QStringList{"read", "paste"} << "read" << false;
        QTest::newRow("two reads held, the second's Cancel") << QStringList{"read", "read2"} << "read2" << false;
        QTest::newRow("two reads held, the first's Cancel") << QStringList{"read", "read2"} << "read" << false;
        const QStringList three{"read", "save", "export"};
        QTest::newRow("read, save and export, the save's Cancel") << three << "save" << false;
        QTest::newRow("read, save and export, the export's Cancel") << three << "export" << false;
        QTest::newRow("read, save and export, the read's Cancel") << three << "read" << true;
    }
    void eachWorkHasItsOwnCancel()
    {
        QFETCH(QStringList, works);
        QFETCH(QString, cancelled);
        QFETCH(bool, readElsewhere);
        QTemporaryDir own;
        const auto mailbox = [&own](const char *name, const QList<QByteArray> &to) {
            QByteArray text;
            for (const QByteArray &address : to)
                text += SampleBounces::dsn(address, "5.1.1");
            return TestFiles::write(own.filePath(name), text);
        };
        // Each work: what it reads or writes, and the addresses a read lists.
        const QHash<QString, QStringList> listed{{"read", {"one@example.com", "two@example.com"}},
                                                 {"read2", {"six@example.com", "seven@example.com"}},
                                                 {"local", {"four@example.com"}},
                                                 {"drop", {"five@example.com"}},
                                                 {"paste", {"eight@example.com"}}};
        QHash<QString, QString> files;
        for (const char *name : {"read", "read2", "local", "drop"}) {
            const QString work = QString::fromLatin1(name);
            QList<QByteArray> to;
            for (const QString &address : listed.value(work))
                to << address.toUtf8();
            files[work] = mailbox(qPrintable(work + QStringLiteral(".mbox")), to);
        }
        files["save"] = own.filePath("Saved.qrv");
        files["export"] = own.filePath("exp.txt");

        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        QPointer<Dlg_Main> saving = newWindow();
        saving->move(available.topLeft());
        saving->QuorvaneFile = files["save"];
        fill(saving);
        QTRY_VERIFY(saving->LB_BounceList()->selectionModel()->hasSelection());
        QPointer<Dlg_Main> reading = readElsewhere ? QPointer<Dlg_Main>(newWindow()) : saving;
        reading->move(available.topLeft());

        HeldRead heldRead({files["read"], files["read2"], files["export"]});
        HeldSaveFile::Hold heldSave;
        DocumentStore::setSaveFileFactory(
            [&heldSave](const QString &p) { return std::make_unique<HeldSaveFile>(p, heldSave); });
        const auto released = qScopeGuard([&heldSave, &heldRead] {
            heldSave.release();
            heldRead.release();
        });
        Dlg_Main::exportFileChooser() = [&files](QWidget *, const QString &) { return files["export"]; };
        const auto unchosen = qScopeGuard([] { Dlg_Main::exportFileChooser() = {}; });
        std::optional<bool> saved;
        QHash<QString, QPointer<class Dlg_Progress>> progress;
        for (const QString &work : works) {
            if (work == QLatin1String("read") || work == QLatin1String("read2") || work == QLatin1String("local"))
                reading->Dredge_File(files[work]); // what From a Text File does with the file chosen
            else if (work == QLatin1String("drop"))
                WindowDoors::drop(*reading, {files[work]});
            else if (work == QLatin1String("paste")) {
                QGuiApplication::clipboard()->setText(
                    QString::fromUtf8(SampleBounces::dsn(listed.value(work).first().toUtf8(), "5.1.1")));
                reading->Dredge_Clipboard(); // what From the Clipboard does
            }
            else if (work == QLatin1String("save"))
                saving->Document_Save([&saved](bool ok) { saved = ok; });
            else if (work == QLatin1String("export")) {
                WindowDoors::whenShown<Dlg_Export>([](Dlg_Export *d) {
                    d->CreateTargetField("E-mail Address", "2");
                    d->PB_Export()->click();
                });
                saving->List_Save();
            }
            if (!files.contains(work) || work == QLatin1String("local") || work == QLatin1String("drop"))
                continue; // read to its end at once
            QTRY_VERIFY_WITH_TIMEOUT(progressNaming(files[work]), int(TimeBound::ms(kWaitBound)));
            progress[work] = progressNaming(files[work]);
            if (progress.size() == 1) {
                // At the screen's bottom edge, as a window manager may place the first.
                progress[work]->move(progress[work]->x(), available.bottom() - 40);
            }
        }
        // Each held work shows a window of its own, wholly inside the screen.
        QCOMPARE(cancellableProgresses().size(), progress.size());
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(progress.cbegin(), progress.cend(),
                                             [&available](const auto &p) { return p && available.contains(p->frameGeometry()); }),
                                 int(TimeBound::ms(kWaitBound)));
        for (auto a = progress.cbegin(); a != progress.cend(); ++a)
            for (auto b = std::next(a); b != progress.cend(); ++b)
                QVERIFY2(!a.value()->frameGeometry().intersects(b.value()->frameGeometry()),
                         qPrintable(a.key() + QStringLiteral(" covers ") + b.key()));
        // Each is kept above the document window whose work it is, which it neither blocks nor belongs to.
        for (auto p = progress.cbegin(); p != progress.cend(); ++p) {
            const QPointer<Dlg_Main> &owner = p.key().startsWith(QLatin1String("read")) ? reading : saving;
            QVERIFY2(p.value()->windowHandle() && p.value()->windowHandle()->transientParent() == owner->windowHandle(),
                     qPrintable(p.key()));
            QVERIFY2(!p.value()->isModal() && !p.value()->parent(), qPrintable(p.key()));
        }

        progress[cancelled]->PB_Cancel()->click();
        if (cancelled == QLatin1String("save")) {
            QCOMPARE(saved, std::optional<bool>(false));
            QVERIFY(!saving->Status_Saving_Document);
            QVERIFY(saving->changed());
            // Said in its window, where no read shows its own status.
            if (readElsewhere || !works.contains(QLatin1String("read")))
                QCOMPARE(saving->statusText(), kStatus::kStatusOperationCancelled());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!progress[cancelled], int(TimeBound::ms(kWaitBound)));
        // Every other work goes on, still shown with its own Cancel.
        for (auto p = progress.cbegin(); p != progress.cend(); ++p)
            if (p.key() != cancelled)
                QVERIFY2(p.value() && p.value()->isVisible() && !p.value()->isCancelled(), qPrintable(p.key()));
        if (works.contains(QLatin1String("read")) && cancelled != QLatin1String("read"))
            QVERIFY(reading->isReading());
        if (works.contains(QLatin1String("save")) && cancelled != QLatin1String("save"))
            QVERIFY(saving->Status_Saving_Document && !saved);
        if (works.contains(QLatin1String("export")) && cancelled != QLatin1String("export"))
            QVERIFY(saving->exportJob());

        heldRead.release();
        heldSave.release();
        // What was asked and not cancelled comes to its end; what was cancelled lists or writes nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!reading->isReading() && !saving->Status_Saving_Document && !saving->exportJob(),
                                 int(TimeBound::ms(kWaitBound)));
        for (const QString &work : works)
            for (const QString &address : listed.value(work))
                QVERIFY2((reading->bounceList()->rowOf(address) >= 0) == (work != cancelled),
                         qPrintable(work + QLatin1Char(' ') + address));
        if (works.contains(QLatin1String("save"))) {
            QCOMPARE(saved, std::optional<bool>(cancelled != QLatin1String("save")));
            QTRY_VERIFY_WITH_TIMEOUT(heldSave.gone, int(TimeBound::ms(kWaitBound)));
            QCOMPARE(contents(files["save"]).contains("/emailAddress\ta@example.com"), cancelled != QLatin1String("save"));
        }
        if (works.contains(QLatin1String("export"))) {
            QCOMPARE(contents(files["export"]).contains("a@example.com"), cancelled != QLatin1String("export"));
            // A cancelled export's temporary goes once its folder answers; no file of the user's does.
            QTRY_COMPARE_WITH_TIMEOUT(QDir(own.path()).entryList({"exp.txt*"}, QDir::Files).size(),
                                      cancelled == QLatin1String("export") ? 0 : 1, int(TimeBound::ms(kWaitBound)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(cancellableProgresses().isEmpty(), int(TimeBound::ms(kWaitBound)));
        if (!works.contains(QLatin1String("save")))
            QCOMPARE(reading->statusText(), GenericStatus::kStatus_Idle());
    }

    // Close or Quit while an export or a print to a file is held as its folder does not answer: the
    // question names the work. Wait closes the window once the work has ended, its file whole; Stop ends
    // it and closes the window, and once the folder answers nothing of it is there, neither the file nor
    // its temporary (the program's end waits for that); Cancel keeps the window and its work.
    void closeWithAnExportOrAPrint_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<QString>("answer");
        for (const char *work : {"export", "print"})
            for (const bool quit : {false, true})
                for (const QString &answer :
                     {kStandardButtons::kWaitBtn(), kStandardButtons::kStopBtn(), kStandardButtons::kCancelBtn()})
                    QTest::addRow("%s, %s, %s", work, quit ? "Quit" : "Close", qPrintable(answer))
                        << QString::fromLatin1(work) << quit << answer;
    }
    void closeWithAnExportOrAPrint()
    {
        QFETCH(QString, work);
        QFETCH(bool, quit);
        QFETCH(QString, answer);
        QTemporaryDir own;
        const QString name = work == QLatin1String("export") ? QStringLiteral("exp.txt") : QStringLiteral("list.pdf");
        const QString target = own.filePath(name);
        QPointer<Dlg_Main> w = newWindow();
        fill(w);
        QTRY_VERIFY(w->LB_BounceList()->selectionModel()->hasSelection());
        // The file's folder does not answer until released.
        HeldRead held(target);
        const auto unheld = qScopeGuard([&held] {
            held.release();
            SafeFile::waitForWriters();
        });
        if (work == QLatin1String("export")) {
            Dlg_Main::exportFileChooser() = [target](QWidget *, const QString &) { return target; };
            WindowDoors::whenShown<Dlg_Export>([](Dlg_Export *d) {
                d->CreateTargetField("E-mail Address", "2");
                d->PB_Export()->click();
            });
            w->List_Save();
            Dlg_Main::exportFileChooser() = {};
        } else {
            PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return true; };
            PrintJob::Dialogs::get().print = [target](QPrinter &printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(target);
                return true;
            };
            w->List_Print();
            PrintJob::Dialogs::reset();
        }
        // Drawn or made, the work waits for its file's folder.
        QTRY_VERIFY_WITH_TIMEOUT(held.reached(), int(TimeBound::ms(kWaitBound)));
        QVERIFY(work == QLatin1String("export") ? bool(w->exportJob()) : w->isPrinting());
        w->Document_HasChanged(false);
        {
            Answers a(answer);
            if (quit)
                Menu().dispatch(item("FileQuit"));
            else
                w->close();
            QCOMPARE(a.asked.size(), 1);
            const QString asked = work == QLatin1String("export")
                ? TextCatalog::fill(kGenericAlerts::kAlert_ExportRunning(), "exp.txt", QDir::toNativeSeparators(own.path()))
                : TextCatalog::fill(kGenericAlerts::kAlert_PrintRunning(), w ? w->Title() : QString());
            QVERIFY2(a.asked.first().startsWith(asked + QLatin1Char('|')), qPrintable(a.asked.first()));
        }
        const bool stop = answer == kStandardButtons::kStopBtn();
        const bool wait = answer == kStandardButtons::kWaitBtn();
        if (stop)
            QTRY_VERIFY_WITH_TIMEOUT(!w, int(TimeBound::ms(kWaitBound)));
        else
            QVERIFY(w && w->isVisible());
        held.release();
        if (wait) {
            QTRY_VERIFY_WITH_TIMEOUT(!w, int(TimeBound::ms(kWaitBound)));
            // A quit goes on a turn after the window has gone: once a call queued behind it has run, it
            // asks none of the next row's windows.
            const auto behind = std::make_shared<bool>(false);
            QMetaObject::invokeMethod(&Menu(), [behind] { *behind = true; }, Qt::QueuedConnection);
            QTRY_VERIFY_WITH_TIMEOUT(*behind, int(TimeBound::ms(kWaitBound)));
        } else if (!stop)
            QTRY_VERIFY_WITH_TIMEOUT(!w->exportJob() && !w->isPrinting(), int(TimeBound::ms(kWaitBound)));
        // What the program's end waits for: the file's thread ends once its folder has answered, and a new
        // file given up is gone by then.
        SafeFile::waitForWriters();
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden), stop ? QStringList() : QStringList{name});
        if (work == QLatin1String("export"))
            QCOMPARE(contents(target).contains("a@example.com"), !stop);
        else if (!stop)
            QVERIFY(contents(target).startsWith("%PDF"));
        if (!stop && !wait)
            QVERIFY(w && w->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(cancellableProgresses().isEmpty(), int(TimeBound::ms(kWaitBound)));
    }

    // An export held at the create of its temporary, Quit and Stop, and its folder's server gone for good
    // (the create never comes back while the row runs, the server having made the file): the name was
    // noted before the create was asked, so the next export into that folder removes the temporary, and
    // nothing else there.
    void stoppedExportWhoseFolderWentLeavesItsTemporaryNoted()
    {
        QTemporaryDir own;
        const QString target = own.filePath("exp.txt");
        const auto exportTo = [](Dlg_Main *w, const QString &path) {
            Dlg_Main::exportFileChooser() = [path](QWidget *, const QString &) { return path; };
            WindowDoors::whenShown<Dlg_Export>([](Dlg_Export *d) {
                d->CreateTargetField("E-mail Address", "2");
                d->PB_Export()->click();
            });
            w->List_Save();
            Dlg_Main::exportFileChooser() = {};
        };
        QPointer<Dlg_Main> w = newWindow();
        fill(w);
        QTRY_VERIFY(w->LB_BounceList()->selectionModel()->hasSelection());
        // The create of the export's temporary waits as on a server that stopped at it.
        struct Create {
            QSemaphore gate;
            std::mutex lock;
            QString asked;
        };
        const auto create = std::make_shared<Create>();
        FileLook::setReadStandIn([create, prefix = target + QLatin1Char('.')](const QString &path) {
            if (!path.startsWith(prefix) || QThread::currentThread() == qApp->thread())
                return;
            {
                const std::lock_guard<std::mutex> held(create->lock);
                create->asked = path;
            }
            // A hang guard only: the row lets it go at its end.
            create->gate.tryAcquire(1, int(TimeBound::ms(120000)));
        });
        const auto unheld = qScopeGuard([create] {
            FileLook::setReadStandIn({});
            create->gate.release(100);
            SafeFile::waitForWriters();
        });
        const auto asked = [create] {
            const std::lock_guard<std::mutex> held(create->lock);
            return create->asked;
        };
        exportTo(w, target);
        QTRY_VERIFY_WITH_TIMEOUT(!asked().isEmpty(), int(TimeBound::ms(kWaitBound)));
        w->Document_HasChanged(false);
        {
            Answers a(kStandardButtons::kStopBtn());
            Menu().dispatch(item("FileQuit"));
            QCOMPARE(a.asked.size(), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w, int(TimeBound::ms(kWaitBound)));
        // The server made the file before it went: empty, named as the create asked.
        TestFiles::write(asked(), QByteArray());

        QPointer<Dlg_Main> next = newWindow();
        fill(next);
        QTRY_VERIFY(next->LB_BounceList()->selectionModel()->hasSelection());
        exportTo(next, own.filePath("next.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!next->exportJob(), int(TimeBound::ms(kWaitBound)));
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"next.txt"});
    }

    // A work's progress window closed by its frame (the window manager's close button) is its Cancel, as
    // Esc is: the work ends while its folder still does not answer, and writes or lists nothing.
    void workWindowClosedByItsFrameIsItsCancel_data()
    {
        QTest::addColumn<bool>("read"); // else an export
        QTest::newRow("an export's window") << false;
        QTest::newRow("a read's window") << true;
    }
    void workWindowClosedByItsFrameIsItsCancel()
    {
        QFETCH(bool, read);
        QTemporaryDir own;
        const QString file = read ? TestFiles::write(own.filePath("held.mbox"), SampleBounces::dsn("held@example.com", "5.1.1"))
                                  : own.filePath("exp.txt");
        QPointer<Dlg_Main> w = newWindow();
        fill(w);
        QTRY_VERIFY(w->LB_BounceList()->selectionModel()->hasSelection());
        HeldRead held(file);
        const auto unheld = qScopeGuard([&held] {
            held.release();
            SafeFile::waitForWriters();
        });
        if (read) {
            w->Dredge_File(file);
        } else {
            Dlg_Main::exportFileChooser() = [file](QWidget *, const QString &) { return file; };
            WindowDoors::whenShown<Dlg_Export>([](Dlg_Export *d) {
                d->CreateTargetField("E-mail Address", "2");
                d->PB_Export()->click();
            });
            w->List_Save();
            Dlg_Main::exportFileChooser() = {};
        }
        QTRY_VERIFY_WITH_TIMEOUT(progressNaming(file) && held.reached(), int(TimeBound::ms(kWaitBound)));
        QPointer<class Dlg_Progress> progress = progressNaming(file);
        // As the frame's close button closes it: a close the window system asks of the window.
        QCloseEvent byFrame;
        QCoreApplication::sendEvent(progress->windowHandle(), &byFrame);
        QTRY_VERIFY_WITH_TIMEOUT(!progress, int(TimeBound::ms(kWaitBound)));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isReading() && !w->exportJob(), int(TimeBound::ms(kWaitBound)));
        held.release();
        SafeFile::waitForWriters();
        if (read)
            QCOMPARE(w->bounceList()->rowOf(QStringLiteral("held@example.com")), -1);
        else
            QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(cancellableProgresses().isEmpty());
    }

    // Quit while a second window's export waits for its folder: that window is activated before its
    // question opens (the window manager brings it where the user is); a quit asked again while the
    // question waits asks nothing more; Wait, the folder answering, and the quit ends the program.
    void quitShowsTheWindowItAsksAbout_data()
    {
        QTest::addColumn<bool>("quitAgain");
        QTest::newRow("one quit") << false;
        QTest::newRow("a second quit while asked") << true;
    }
    void quitShowsTheWindowItAsksAbout()
    {
        QFETCH(bool, quitAgain);
        QTemporaryDir own;
        const QString target = own.filePath("exp.txt");
        QPointer<Dlg_Main> first = newWindow();
        QPointer<Dlg_Main> exporting = newWindow();
        fill(exporting);
        QTRY_VERIFY(exporting->LB_BounceList()->selectionModel()->hasSelection());
        exporting->Document_HasChanged(false);
        HeldRead held(target);
        const auto unheld = qScopeGuard([&held] {
            held.release();
            SafeFile::waitForWriters();
        });
        Dlg_Main::exportFileChooser() = [target](QWidget *, const QString &) { return target; };
        WindowDoors::whenShown<Dlg_Export>([](Dlg_Export *d) {
            d->CreateTargetField("E-mail Address", "2");
            d->PB_Export()->click();
        });
        exporting->List_Save();
        Dlg_Main::exportFileChooser() = {};
        QTRY_VERIFY_WITH_TIMEOUT(held.reached(), int(TimeBound::ms(kWaitBound)));
        first->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(first->isActiveWindow(), int(TimeBound::ms(kWaitBound)));

        QStringList asked;
        bool shownFirst = false;
        moToolbox::AlertSeam::get().beep = [] {};
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            asked << box->text();
            QWidget *about = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            // A hang guard only: the activation asked comes back as an event.
            shownFirst = about == exporting
                && QTest::qWaitFor([about] { return about->isActiveWindow(); }, int(TimeBound::ms(kWaitBound)));
            QTimer::singleShot(0, box, [&, box] {
                if (quitAgain)
                    Menu().dispatch(item("FileQuit"));
                for (QAbstractButton *b : box->buttons())
                    if (b->text().remove(QLatin1Char('&')) == kStandardButtons::kWaitBtn())
                        b->click();
                held.release();
            });
        };
        // The program's end is seen as its event loop ends; a quit that is lost ends it by the guard.
        QTimer::singleShot(0, App(), [] { Menu().dispatch(item("FileQuit")); });
        QTimer hangGuard;
        hangGuard.setSingleShot(true);
        connect(&hangGuard, &QTimer::timeout, App(), [] { App()->exit(42); });
        hangGuard.start(int(TimeBound::ms(kWaitBound)));
        QCOMPARE(App()->exec(), 0);
        QVERIFY(!first && !exporting);
        QCOMPARE(asked, QStringList{TextCatalog::fill(kGenericAlerts::kAlert_ExportRunning(), "exp.txt",
                                                      QDir::toNativeSeparators(own.path()))});
        QVERIFY(shownFirst);
        SafeFile::waitForWriters();
        QVERIFY(contents(target).contains("a@example.com"));
    }

    // Close or Quit while a save is being written (its place answers): the question says the file is
    // still being saved, without a place that does not answer, and Wait closes the window once the save
    // has ended, also where it ended while the question was up; a quit goes on then, and the program ends.
    void closeDuringARunningSave_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::addColumn<bool>("endsWhileAsked"); // the save ends before Wait is pressed
        QTest::addColumn<bool>("otherChanged"); // another window with a change, not saved when asked
        QTest::newRow("close, saved after Wait") << false << false << false;
        QTest::newRow("close, saved while asked") << false << true << false;
        QTest::newRow("quit, saved after Wait") << true << false << false;
        QTest::newRow("quit, saved while asked") << true << true << false;
        // The window that waits for its save does not keep the quit from asking the other.
        QTest::newRow("quit, another window asked too") << true << false << true;
    }
    void closeDuringARunningSave()
    {
        QFETCH(bool, quit);
        QFETCH(bool, endsWhileAsked);
        QFETCH(bool, otherChanged);
        QTemporaryDir own;
        const QString file = own.filePath("Running.qrv");
        QPointer<Dlg_Main> w = newWindow();
        w->QuorvaneFile = file;
        fill(w);
        QTRY_VERIFY(w->LB_BounceList()->selectionModel()->hasSelection());
        QPointer<Dlg_Main> other;
        if (otherChanged) {
            other = newWindow();
            other->ED_POPUserID()->setText(QStringLiteral("other"));
            QVERIFY(other->changed());
        }
        HeldSaveFile::Hold hold;
        DocumentStore::setSaveFileFactory(
            [&hold](const QString &p) { return std::make_unique<HeldSaveFile>(p, hold); });
        const auto released = qScopeGuard([&hold] { hold.release(); });
        w->Document_Save();
        // Held at its write past the bound, its folder answering: the save now shows its progress with
        // Cancel, and says it is still saving.
        QTRY_COMPARE_WITH_TIMEOUT(progressSays(), stillSaving(file), int(TimeBound::ms(kWaitBound)));
        QCOMPARE(w->statusText(), stillSaving(file));

        QStringList asked;
        moToolbox::AlertSeam::get().beep = [] {};
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            asked << box->text();
            QTimer::singleShot(0, box, [&, box] {
                if (endsWhileAsked) {
                    hold.release();
                    // The save's end is handed on while the question is up.
                    QTRY_VERIFY_WITH_TIMEOUT(!w->Status_Saving_Document, int(TimeBound::ms(kWaitBound)));
                }
                for (QAbstractButton *b : box->buttons())
                    if (b->text().remove(QLatin1Char('&')) == kStandardButtons::kWaitBtn()
                        || b->text().remove(QLatin1Char('&')) == kStandardButtons::kDoNotSaveBtn())
                        b->click();
            });
        };
        if (!quit) {
            // Written while asked, the window closes at once; else it stays until the save ends.
            QCOMPARE(w->close(), endsWhileAsked);
            hold.release();
            QTRY_VERIFY_WITH_TIMEOUT(!w, int(TimeBound::ms(kWaitBound)));
        } else {
            // The program's end is seen as its event loop ends; a quit that is lost ends it by the guard.
            QTimer::singleShot(0, App(), [&] {
                Menu().dispatch(item("FileQuit"));
                hold.release();
            });
            QTimer hangGuard;
            hangGuard.setSingleShot(true);
            connect(&hangGuard, &QTimer::timeout, App(), [] { App()->exit(42); });
            hangGuard.start(int(TimeBound::ms(kWaitBound)));
            QCOMPARE(App()->exec(), 0);
            QVERIFY(!w && !other);
        }
        QCOMPARE(asked.size(), otherChanged ? 2 : 1);
        QVERIFY2(asked.contains(TextCatalog::fill(kGenericAlerts::kAlert_SaveRunning(), QFileInfo(file).fileName(),
                                                  QDir::toNativeSeparators(own.path()))),
                 qPrintable(asked.join(QLatin1Char('\n'))));
        QVERIFY(contents(file).contains("/emailAddress\ta@example.com"));
    }

    // A long save that fails as the disk fills up says so, and leaves the old file and the window changed.
    void failedLongSaveKeepsTheWindowChanged()
    {
        const QByteArray old = "FileVersion\t2\r\nUserID\told\r\n";
        const QString file = TestFiles::write(dir.filePath("FullLong.qrv"), old);
        Dlg_Main *w = newWindow();
        QVERIFY(listLong(w));
        w->QuorvaneFile = file;
        Answers ok(kStandardButtons::kOkBtn());
        {
            const FileSizeLimit full(64 * 1024);
            QVERIFY(!w->Document_Save());
            QTRY_VERIFY_WITH_TIMEOUT(!w->Status_Saving_Document, int(TimeBound::ms(kWaitBound)));
        }
        QCOMPARE(ok.asked.size(), 1);
        QVERIFY2(ok.asked.first().startsWith(GenericStrings::kError()), qPrintable(ok.asked.first()));
        QVERIFY(w->changed());
        QCOMPARE(contents(file), old);
        QVERIFY(w->POP3_ProgressBar()->isHidden());
    }

    void saveChangesQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("chosenFile");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<bool>("written");
        QTest::newRow("save to its file") << kStandardButtons::kSaveBtn() << true << "" << false << true;
        QTest::newRow("save untitled, file chosen") << kStandardButtons::kSaveBtn() << false << "Chosen.qrv" << false << true;
        QTest::newRow("save untitled, dialog cancelled") << kStandardButtons::kSaveBtn() << false << "" << true << false;
        QTest::newRow("don't save") << kStandardButtons::kDoNotSaveBtn() << true << "" << false << false;
        QTest::newRow("cancel") << kStandardButtons::kCancelBtn() << true << "" << true << false;
    }
    void saveChangesQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, hasFile);
        QFETCH(QString, chosenFile);
        QFETCH(bool, staysOpen);
        QFETCH(bool, written);
        const QString own = TestFiles::write(dir.filePath("Own.qrv"), "old");
        QFile::remove(dir.filePath("Chosen.qrv"));
        chosen = chosenFile.isEmpty() ? QString() : dir.filePath(chosenFile);
        QPointer<Dlg_Main> w = newWindow();
        if (hasFile)
            w->QuorvaneFile = own;
        w->ED_POPUserID()->setText(QStringLiteral("changed"));
        Answers a(answer);
        w->close();
        QCOMPARE(a.asked.size(), 1);
        QVERIFY(a.asked.first().startsWith(kGenericAlerts::kAlert_SaveChangesBeforeClosing()));
        QCOMPARE(bool(w) && w->isVisible(), staysOpen);
        if (staysOpen)
            QVERIFY(w->changed());
        const QString target = hasFile ? own : chosen;
        QCOMPARE(!target.isEmpty() && contents(target).contains("UserID\tchanged"), written);
    }

    // Quitting closes every window in turn; each changed window asks, and Cancel stops the quit.
    void quitAsksEveryChangedWindow()
    {
        QPointer<Dlg_Main> first = newWindow();
        QPointer<Dlg_Main> second = newWindow();
        first->ED_POPUserID()->setText(QStringLiteral("one"));
        second->ED_POPUserID()->setText(QStringLiteral("two"));
        {
            Answers cancel(kStandardButtons::kCancelBtn());
            Menu().dispatch(item("FileQuit"));
            QCOMPARE(cancel.asked.size(), 1);
            QVERIFY(first && second);
        }
        Answers dontSave(kStandardButtons::kDoNotSaveBtn());
        Menu().dispatch(item("FileQuit"));
        QCOMPARE(dontSave.asked.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!first && !second, 30000);
    }

    void closingHandsSettingsToMainAndLeavesTheBooks()
    {
        Dlg_Main *w = newWindow();
        const qint64 count = App()->MainWindowCount;
        w->CK_Skip()->setChecked(true);
        w->ED_Skip()->setText(QStringLiteral("1234.9"));
        w->CK_Delete()->setChecked(false);
        w->CK_BounceLimit()->setChecked(true);
        w->Popup_BounceLimit()->setListIndex(4);
        w->setWidth(700);
        const qint64 number = w->WindowNumber;
        Answers dontSave(kStandardButtons::kDoNotSaveBtn());
        QVERIFY(w->close());
        QCOMPARE(App()->MainWindowCount, count - 1);
        QCOMPARE(App()->Prefs_BounceSkipBySize, 1);
        QCOMPARE(App()->Prefs_BounceSkipBySizeValue, 1234);
        QCOMPARE(App()->Prefs_DeleteBounces, 0);
        QCOMPARE(App()->Prefs_CheckBouncesInList, 1);
        QCOMPARE(App()->Prefs_CheckBouncesInListValue, 4);
        QCOMPARE(App()->Prefs_Window_Width, 700);
        QVERIFY(!App()->QuorvaneDlg);
        if (number > 0)
            QVERIFY(!App()->WindowMenuItem[number]->isVisible());
    }

    void defaultFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("untitled 2") << "untitled 2" << "untitled 2.qrv";
        QTest::newRow("blank") << "   " << "untitled.qrv";
        QTest::newRow("empty") << "" << "untitled.qrv";
        QTest::newRow("extension in capitals") << "Report.QRV" << "Report.qrv";
        QTest::newRow("blanks round the stem") << "  a b  " << "a b  .qrv";
    }
    void defaultFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(Dlg_Main::defaultFileName(title), name);
    }

    void saveAsAndLockedFiles()
    {
        Dlg_Main *w = newWindow();
        chosen = dir.filePath(" Spaced .qrv");
        w->_FileSaveas_Action();
        QCOMPARE(w->Title(), QStringLiteral("Spaced"));
        QVERIFY(QFile::exists(chosen));
        // Save As cancelled drops the file; the next Save asks again.
        chosen.clear();
        w->_FileSaveas_Action();
        QVERIFY(w->QuorvaneFile.isEmpty());
        QCOMPARE(w->Title(), QStringLiteral("Spaced"));

        // A name taken by something that cannot be written over, whatever the rights the test runs with.
        const QString locked = dir.filePath("Locked.qrv");
        QVERIFY(QDir().mkpath(locked));
        chosen = locked;
        Answers ok(kStandardButtons::kOkBtn());
        w->_FileSave_Action();
        QCOMPARE(ok.asked.size(), 1);
        QVERIFY(ok.asked.first().startsWith(GenericErrors::kError_CantSaveFile()));
        QCOMPARE(w->QuorvaneFile, locked);
        QCOMPARE(w->Title(), QStringLiteral("Spaced"));
        QVERIFY(QFileInfo(locked).isDir());
    }

    void closeIsIgnoredWhileSaving()
    {
        QPointer<Dlg_Main> w = newWindow();
        w->Status_Saving_Document = true;
        w->_FileClose_Action();
        QVERIFY(!w->close());
        QVERIFY(w && w->isVisible());
        w->Status_Saving_Document = false;
        w->_FileClose_Action();
        QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);
    }

    // Menu enabling by tab, focus and state.
    void menuEnabling_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("undoAvailable");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("find");
        QTest::newRow("bounces, empty") << 0 << false << false << true << false << true;
        QTest::newRow("bounces, rows") << 0 << true << false << true << true << true;
        QTest::newRow("bounces, rows, nothing to undo") << 0 << true << false << false << false << true;
        QTest::newRow("settings, unfocused") << 1 << false << false << true << false << false;
        QTest::newRow("settings, focused") << 1 << false << true << true << true << false;
        QTest::newRow("rules") << 2 << false << false << true << true << false;
        QTest::newRow("log, rows") << 3 << true << false << true << false << false;
    }
    void menuEnabling()
    {
        QFETCH(int, tab);
        QFETCH(bool, rows);
        QFETCH(bool, focused);
        QFETCH(bool, undoAvailable);
        QFETCH(bool, undo);
        QFETCH(bool, find);
        Dlg_Main *w = newWindow();
        w->TabPanel1()->setValue(tab);
        if (rows)
            w->bounceList()->Bounce_AddToList(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), kWhen, 1, true,
                                              BounceListModel::DailyLog::Skip);
        if (focused)
            w->ED_Log_GotFocus(w->ED_POPUserID());
        w->Undo_Available = undoAvailable;
        Menu().refresh();
        w->Event_EnableMenuItems();
        for (const char *always : {"FileClose", "FileSave", "FileSaveas", "FileExportAsText", "ConnectConnect",
                                   "DredgeMenuFromTextFile", "DredgeFromClipboard"})
            QVERIFY2(item(always)->isEnabled(), always);
        // No store of these mail programs exists on this platform.
        for (const char *never : {"DredgeFromAppleMail", "DredgeFromMicrosoftEntourage", "DredgeFromPowerMail"})
            QVERIFY2(!item(never)->isEnabled(), never);
        QCOMPARE(item("EditUndo")->isEnabled(), undo);
        QCOMPARE(item("EditFindMenu")->isEnabled(), find);
        QCOMPARE(w->ToolbarMain()->FindButton->isEnabled(), find);
        QVERIFY(!item("EditFindNextMenu")->isEnabled());
    }

    // A document's long log is shown, kept and saved whole; the next line logged brings it to the log's
    // bound, the dropped lines standing as the notice at the top, which a reopened document keeps as such.
    void longLogSurvivesOpenAndSaveUntilALineIsLogged()
    {
        QByteArray log;
        for (int i = 0; i < 600; ++i)
            log += "/log\tline " + QByteArray::number(i) + "\r\n";
        const QString file = TestFiles::write(dir.filePath("Long.qrv"), "FileVersion\t2\r\n" + log);
        Dlg_Main *w = openWindow(file);
        QVERIFY(w);
        const auto shown = [w] { return w->ED_Log()->toPlainText().split(QLatin1Char('\n')); };
        QCOMPARE(w->documentLog().count(QStringLiteral("\r\n")), 599);
        QCOMPARE(shown(), w->documentLog().split(QStringLiteral("\r\n")));
        QVERIFY(saveToTheEnd(w));
        QByteArray saved = contents(file);
        QCOMPARE(saved.count("/log\t"), 600);
        QVERIFY(saved.contains(log));

        // The document's last line has no line end: the new line starts its own.
        w->POP3_Log(QStringLiteral("new\r\n"), -1);
        QStringList lines = w->documentLog().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 1 + ConnectionLog::kKeptLines + 1); // the notice, the lines, "" after the last end
        QCOMPARE(lines.first(), Dlg_Main::keptLogNotice());
        QCOMPARE(lines.at(1), QStringLiteral("line 101"));
        QCOMPARE(lines.at(499), QStringLiteral("line 599"));
        QVERIFY(lines.at(500).endsWith(QStringLiteral(" new")));
        QTRY_COMPARE(shown(), lines);
        QVERIFY(saveToTheEnd(w));
        saved = contents(file);
        QCOMPARE(saved.count("/log\t"), 502);
        QVERIFY(!saved.contains("line 100\r\n"));

        const QString again = TestFiles::write(dir.filePath("Again.qrv"), saved);
        Dlg_Main *reopened = openWindow(again);
        QVERIFY(reopened && reopened != w);
        QCOMPARE(reopened->documentLog(), w->documentLog());
        reopened->POP3_Log(QStringLiteral("newer\r\n"), -1);
        lines = reopened->documentLog().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 1 + ConnectionLog::kKeptLines + 1);
        QCOMPARE(lines.first(), Dlg_Main::keptLogNotice());
        QCOMPARE(lines.at(1), QStringLiteral("line 102"));
        QTRY_COMPARE(reopened->ED_Log()->toPlainText().split(QLatin1Char('\n')), lines);
    }

    // A save runs in one pass, yet the status line is painted at once, naming the document saved.
    void savePaintsEachPart()
    {
        struct PaintedTexts : QObject {
            QStringList texts;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Paint) {
                    const QString text = static_cast<QLabel *>(o)->text();
                    if (texts.isEmpty() || texts.last() != text)
                        texts << text;
                }
                return false;
            }
        } painted;
        Dlg_Main *w = newWindow();
        fill(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->StatusMessage()->installEventFilter(&painted);
        w->QuorvaneFile = dir.filePath("Parts.qrv");
        QVERIFY(saveToTheEnd(w));
        w->StatusMessage()->removeEventFilter(&painted);
        QCOMPARE(painted.texts.value(0), TextCatalog::fill(GenericStatus::kStatus_SavingCustom(), "Parts.qrv"));
    }

    // The save shows the status bar's progress bar, busy while the settings are taken, then moving from 0
    // to 100 through the rows and the log, each step painted at once; afterwards the bar is hidden.
    void saveShowsAndMovesTheProgressBar()
    {
        struct PaintedSteps : QObject {
            QList<QPair<int, int>> steps; // maximum, value
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Paint) {
                    const auto *bar = static_cast<QProgressBar *>(o);
                    const QPair<int, int> step(bar->maximum(), bar->value());
                    if (steps.isEmpty() || steps.last() != step)
                        steps << step;
                }
                return false;
            }
        } painted;
        Dlg_Main *w = newWindow();
        QList<BounceListModel::Listing> rows;
        for (int i = 0; i < 1000; ++i)
            rows.append({QStringLiteral("u%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"), kWhen, 1, false});
        w->bounceList()->Bounce_AddToList(rows);
        QString log;
        for (int i = 0; i < 400; ++i)
            log += QStringLiteral("line %1\r\n").arg(i);
        w->setDocumentLog(log);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QProgressBar *bar = w->POP3_ProgressBar();
        QVERIFY(bar->isHidden());
        bar->installEventFilter(&painted);
        w->QuorvaneFile = dir.filePath("Progress.qrv");
        QVERIFY(saveToTheEnd(w));
        bar->removeEventFilter(&painted);
        QVERIFY(bar->isHidden());
        QVERIFY(!painted.steps.isEmpty());
        QCOMPARE(painted.steps.first(), qMakePair(0, 0));
        // The rows, then the log, each from 0 upwards.
        QList<int> starts;
        int moving = 0;
        for (qsizetype i = 1; i < painted.steps.size(); ++i) {
            QCOMPARE(painted.steps.at(i).first, 100);
            if (painted.steps.at(i).second == 0)
                starts << int(i);
            else
                ++moving;
            if (painted.steps.at(i).second != 0 && painted.steps.at(i - 1).first == 100)
                QVERIFY(painted.steps.at(i).second > painted.steps.at(i - 1).second);
        }
        QCOMPARE(starts.size(), 2);
        QVERIFY2(moving >= 10, qPrintable(QString::number(moving)));
    }

    void connectItemFollowsTheSession()
    {
        Dlg_Main *w = newWindow();
        w->PushConnect()->setText(QStringLiteral("CONNECT"));
        w->Event_EnableMenuItems();
        QCOMPARE(item("ConnectConnect")->text(), GenericMenus::kConnectMenu());
        QCOMPARE(item("ConnectConnect")->shortcutText(), QStringLiteral("Ctrl+K"));
        QVERIFY(w->ToolbarMain()->ResetButton->isEnabled());
        w->PushConnect()->setText(kStandardButtons::kCancelBtn());
        w->Event_EnableMenuItems();
        QCOMPARE(item("ConnectConnect")->text(), GenericMenus::kCancelMenu());
        QCOMPARE(item("ConnectConnect")->shortcutText(), QStringLiteral("Ctrl+."));
        QVERIFY(item("ConnectConnect")->isEnabled());
        QVERIFY(!w->ToolbarMain()->ResetButton->isEnabled());
        // Under Cancel the item ends the session, writing no log line; under Connect it starts one and,
        // unlike the toolbar's Start, keeps the Log tab.
        w->ED_Log()->setPlainText(QStringLiteral("kept"));
        w->_ConnectConnect_Action();
        QCOMPARE(w->PushConnect()->text(), kStandardButtons::kConnectBtn());
        QCOMPARE(w->StatusMessage()->text(), kStatus::kStatusOperationCancelled());
        QCOMPARE(w->ED_Log()->toPlainText(), QStringLiteral("kept"));
        w->Event_EnableMenuItems();
        w->ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:1"));
        w->_ConnectConnect_Action();
        QCOMPARE(w->PushConnect()->text(), kStandardButtons::kCancelBtn());
        QVERIFY(w->ED_Log()->toPlainText().startsWith(QStringLiteral("kept")));
    }

    void toolbarButtonsRunTheirCommands()
    {
        Dlg_Main *w = newWindow();
        QStringList ran;
        w->bindToolbarButton(QStringLiteral("ExportButton"), [&ran] { ran << "export"; });
        w->bindToolbarButton(QStringLiteral("HelpButton"), [&ran] { ran << "help"; });
        // Print is bound by the window itself; unbound here, its click must do nothing.
        w->bindToolbarButton(QStringLiteral("PrintButton"), nullptr);
        Toolbar_Main *bar = w->ToolbarMain();
        // Reset without a session object does nothing.
        for (ToolItem *button : {bar->ExportButton, bar->HelpButton, bar->PrintButton, bar->Separator1, bar->ResetButton})
            w->ToolbarMain_Action(bar, button);
        QCOMPARE(ran, (QStringList{"export", "help"}));
    }

    void goToTabs()
    {
        Dlg_Main *w = newWindow();
        const struct {
            bool (Dlg_Main::*command)();
            int tab;
        } rows[] = {{&Dlg_Main::_EditGoToLogMenu_Action, 3}, {&Dlg_Main::_EditGoToRulesMenu_Action, 2},
                    {&Dlg_Main::_EditGoToSettingsMenu_Action, 1}, {&Dlg_Main::_EditGoToBouncesMenu_Action, 0}};
        for (const auto &r : rows) {
            (w->*r.command)();
            QCOMPARE(w->TabPanel1()->value(), r.tab);
        }
    }

    // Undo swaps the field's text with its text when it got the focus.
    void undoOfTextFields()
    {
        Dlg_Main *w = newWindow();
        QLineEdit *user = w->ED_POPUserID();
        user->setText(QStringLiteral("before"));
        w->ED_Log_GotFocus(user);
        user->setText(QStringLiteral("after typing"));
        QVERIFY(w->Undo_Available);
        w->Document_HasChanged(false);
        w->_EditUndo_Action();
        QCOMPARE(user->text(), QStringLiteral("before"));
        QCOMPARE(user->cursorPosition(), 6);
        QVERIFY(w->changed());
        w->_EditUndo_Action();
        QCOMPARE(user->text(), QStringLiteral("after typing"));
        // Leaving the field ends it; with nothing focused Undo changes nothing.
        w->ED_Log_LostFocus(user);
        QVERIFY(!w->Undo_Available);
        w->_EditUndo_Action();
        QCOMPARE(user->text(), QStringLiteral("after typing"));
    }

    // Opening the Edit menu, or another window, borrows the keyboard from the field without moving the
    // focus: Undo stays enabled and gives back the text the field had when it got the focus. A real
    // move ends it.
    void undoFromTheEditMenu()
    {
        Dlg_Main *w = newWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->TabPanel1()->setValue(1);
        QLineEdit *user = w->ED_POPUserID();
        user->setText(QStringLiteral("before"));
        user->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(user->hasFocus(), 30000);
        QTest::keyClicks(user, QStringLiteral("-typed"));

        QMenu *edit = item("EditMenu")->submenu();
        w->menuBar()->setActiveAction(item("EditMenu"));
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible(), 30000);
        QVERIFY(item("EditUndo")->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(item("EditUndo")).center());
        QTRY_VERIFY_WITH_TIMEOUT(!edit->isVisible(), 30000);
        QCOMPARE(user->text(), QStringLiteral("before"));
        QTRY_VERIFY_WITH_TIMEOUT(user->hasFocus(), 30000);
        QVERIFY(w->Undo_Available);

        // Another window comes to the front and goes again: the field keeps its snapshot.
        Dlg_Main *other = newWindow();
        other->show();
        QVERIFY(QTest::qWaitForWindowActive(other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->FocusedControl.data(), user);
        QVERIFY(w->Undo_Available);
        QCOMPARE(w->Undo_Buffer, QStringLiteral("before-typed"));

        QTest::keyClick(user, Qt::Key_Tab);
        QVERIFY(!user->hasFocus());
        QVERIFY(!w->Undo_Available);
    }

    // The list and the log print from the window, each to the file the print dialog names.
    void printListAndLog()
    {
        // Enough rows and lines for more than one page, so that pages are really drawn.
        Dlg_Main *w = newWindow();
        QStringList lines;
        for (int i = 0; i < 200; ++i) {
            w->bounceList()->Bounce_AddToList(QStringLiteral("user%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"),
                                              kWhen, 1, true, BounceListModel::DailyLog::Skip);
            lines << QStringLiteral("line %1").arg(i);
        }
        w->ED_Log()->setPlainText(lines.join(QLatin1Char('\n')));
        QString target;
        PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return true; };
        PrintJob::Dialogs::get().print = [&target](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return true;
        };
        target = dir.filePath(QStringLiteral("list.pdf"));
        w->List_Print();
        target = dir.filePath(QStringLiteral("log.pdf"));
        w->Log_Print(w->ED_Log());
        PrintJob::Dialogs::reset();
        const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
        for (const char *name : {"list.pdf", "log.pdf"}) {
            // Written by a worker once drawn.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(dir.filePath(QString::fromLatin1(name))).size() > 0, TimeBound::ms(10000));
            const QString pdf = QString::fromLatin1(contents(dir.filePath(QString::fromLatin1(name))));
            QVERIFY2(pdf.count(page) >= 2, name);
        }
    }

    // A print of many pages is drawn a few pages a pass of the event loop, so the window's timers keep
    // firing, behind the progress window: finished, its PDF holds every row; cancelled there, it ends
    // and leaves no file, nor its temporary one.
    void longPrintLeavesTheWindowAnswering_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("to its end") << false;
        QTest::newRow("cancelled") << true;
    }
    void longPrintLeavesTheWindowAnswering()
    {
        QFETCH(bool, cancel);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QVERIFY2(cancel || !pdftotext.isEmpty(), "pdftotext missing: ./scripts/deps.sh test installs poppler-utils");
        QTemporaryDir temp;
        const QByteArray tmpWas = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        const auto restore = qScopeGuard([tmpWas] {
            if (tmpWas.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpWas);
        });
        Dlg_Main *w = newWindow();
        const int rows = 3000;
        QList<BounceListModel::Listing> listings;
        for (int i = 0; i < rows; ++i)
            listings.append({QStringLiteral("row%1@example.com").arg(i), QStringLiteral("Hard\tUnknown user"), kWhen, 1, true});
        w->bounceList()->Bounce_AddToList(listings);
        const QString target = dir.filePath(cancel ? QStringLiteral("cancelled.pdf") : QStringLiteral("whole.pdf"));
        PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return true; };
        PrintJob::Dialogs::get().print = [&target](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return true;
        };
        const auto printing = [w] {
            PrintRun *run = w->findChild<PrintRun *>();
            return run && run->isRunning();
        };
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (printing())
                ++ticks;
        });
        timer.start();
        w->List_Print();
        PrintJob::Dialogs::reset();
        const auto progress = [] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *p = dynamic_cast<class Dlg_Progress *>(t); p && p->isVisible())
                    return p;
            return static_cast<class Dlg_Progress *>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(progress(), TimeBound::ms(kWaitBound));
        if (cancel)
            progress()->PB_Cancel()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<PrintRun *>(), TimeBound::ms(kWaitBound));
        QVERIFY(!progress());
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        if (cancel) {
            QTRY_VERIFY_WITH_TIMEOUT(QDir(temp.path()).isEmpty(), TimeBound::ms(10000));
            QVERIFY(!QFile::exists(target));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() > 0 && QDir(temp.path()).isEmpty(), TimeBound::ms(kWaitBound));
        QProcess text;
        text.start(pdftotext, {target, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(int(TimeBound::ms(kWaitBound))));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QList<bool> seen(rows, false);
        static const QRegularExpression address(QStringLiteral("row(\\d+)@example\\.com"));
        for (auto it = address.globalMatch(printed); it.hasNext();) {
            const int row = it.next().captured(1).toInt();
            QVERIFY(row < rows && !seen.at(row));
            seen[row] = true;
        }
        QCOMPARE(seen.count(true), rows);
    }

    // A page range that starts after the last page of the list or the log prints no sheet at all and
    // says so.
    void printRangeBeyondTheEndPrintsNothing_data()
    {
        QTest::addColumn<bool>("log");
        QTest::newRow("bounce list") << false;
        QTest::newRow("connection log") << true;
    }
    void printRangeBeyondTheEndPrintsNothing()
    {
        QFETCH(bool, log);
        Dlg_Main *w = newWindow();
        for (int i = 0; i < 3; ++i)
            w->bounceList()->Bounce_AddToList(QStringLiteral("user%1@example.com").arg(i), QStringLiteral("Hard\tx"), kWhen,
                                              1, true, BounceListModel::DailyLog::Skip);
        w->ED_Log()->setPlainText(QStringLiteral("line 1\nline 2\nline 3"));
        const QString target = dir.filePath(QStringLiteral("beyond.pdf"));
        PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return true; };
        PrintJob::Dialogs::get().print = [&target](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        Answers answers(kStandardButtons::kOkBtn());
        if (log)
            w->Log_Print(w->ED_Log());
        else
            w->List_Print();
        PrintJob::Dialogs::reset();
        QVERIFY(!QFile::exists(target));
        QCOMPARE(answers.asked, QStringList{"Nothing was printed.|The chosen pages start after the last page (1)."});
    }

    // Two launches with a quit between them count two in the preferences file.
    void launchCountReachesThePreferences()
    {
        const QString prefs = QDir(App()->Folder_Prefs).filePath(QStringLiteral("Preferences.ini"));
        QFile::remove(prefs);
        for (int launch = 0; launch < 2; ++launch) {
            // A new process starts with nothing counted.
            App()->moReview.LaunchCount = 0;
            App()->Event_Open();
            QPointer<Dlg_Main> w = newWindow();
            Menu().dispatch(item("FileQuit"));
            QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);
        }
        // As the end of the program does.
        QVERIFY(App()->Prefs_WaitWritten());
        QVERIFY(contents(prefs).contains("LaunchCount=\t2\r\n"));
    }
};

int main(int argc, char **argv)
{
    // A screen of 1280x1024, on which the progress windows of the works held at once must all be seen.
    QTemporaryDir screens;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.isValid()) {
        const QString config = TestFiles::write(
            screens.filePath(QStringLiteral("screens.json")),
            R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96,
                "logicalBaseDpi": 96, "dpr": 1}]})");
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    Main app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestDocumentCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentcommands.moc"
