// Every door through which the user gives the program a file to read or write, driven as the user does,
// with the one place standing in for a file whose reads never return: each must leave the window's
// event loop running (a timer keeps firing) while the file holds its worker, and end once the file
// answers. A read on the window's thread is caught where it happens, so the test fails instead of hanging.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "app/Main.h"
#include "base/Clock.h"
#include "base/FileLook.h"
#include "base/FileTypes.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/DailyBounceLog.h"
#include "dialogs/Dlg_Export.h"
#include "dredge/DredgeJob.h"
#include "mainwindow/Dlg_Main.h"
#include "printing/PrintJob.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "ui/Dlg_Progress.h"
#include "ui/FileChooser.h"
#include "ui/ListBox.h"
#include "support/SampleBounces.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"
#include "support/WindowDoors.h"

namespace {

// A file system whose reads under one folder wait until released. The worker threads it holds may
// outlive the test's frame, so they share it.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool released = false;
    int held = 0;
    int passed = 0;
    QStringList onWindowThread;

    void pass(const QString &path)
    {
        std::unique_lock<std::mutex> l(lock);
        if (QThread::currentThread() == qApp->thread()) {
            // Not held: the window would never come back to say so.
            onWindowThread << path;
            return;
        }
        ++held;
        opened.wait(l, [this] { return released; });
        ++passed;
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> l(lock);
            released = true;
        }
        opened.notify_all();
    }
    int heldCount()
    {
        const std::lock_guard<std::mutex> l(lock);
        return held;
    }
    int passedCount()
    {
        const std::lock_guard<std::mutex> l(lock);
        return passed;
    }
    QStringList caught()
    {
        const std::lock_guard<std::mutex> l(lock);
        return onWindowThread;
    }
};

using WindowDoors::chooseInFileDialog;

void drop(Dlg_Main &w, const QString &path)
{
    WindowDoors::drop(w, {path});
}

// The window that holds file, read whole and listed.
Dlg_Main *openedWindow(const QString &file)
{
    for (const QPointer<Dlg_Main> &w : std::as_const(App()->OpenedDoc))
        if (w && w->QuorvaneFile == file && !w->isOpeningDocument() && w->bounceList()->rowCount() == 1)
            return w;
    return nullptr;
}

bool listed(Dlg_Main &w, const QString &address)
{
    return !w.dredgeJob()->isRunning() && w.bounceList()->rowOf(address) >= 0;
}

// What a door is given, and where the window lives.
struct Fixture {
    QString folder;    // everything under it is held
    QString document;  // a document of one row
    QString bounces;   // a text file of one bounce
    QString maildir;   // a folder of one bounce
    QString printed;   // where a print to a file goes
    QString exported;  // where an export goes
    Dlg_Main *window;  // for the doors of a window
};

// A door: how the user walks through it, and whether it has ended.
struct Door {
    Door() = default;
    Door(std::function<void(Fixture &)> open_, std::function<bool(Fixture &)> ended_, QString held_ = {})
        : open(std::move(open_)), ended(std::move(ended_)), held(std::move(held_))
    {
    }
    std::function<void(Fixture &)> open;
    std::function<bool(Fixture &)> ended;
    // The folder of the file it reads or writes, where that is not the fixture's own.
    QString held;
};

// Where the preferences are written in this test.
QString prefsFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

// The day's list of the fixed day.
QString dayList()
{
    return DailyBounceLog::filePath(Clock::now().date());
}

Door doorNamed(const QString &name)
{
    if (name == QLatin1String("Open"))
        return {[](Fixture &f) {
                    QTimer::singleShot(0, [f] { chooseInFileDialog(f.document); });
                    App()->_FileOpen_Action();
                },
                [](Fixture &f) { return openedWindow(f.document) != nullptr; }};
    if (name == QLatin1String("a document given at launch"))
        return {[](Fixture &f) { App()->Event_DocumentsHandedOver({f.document}); },
                [](Fixture &f) { return openedWindow(f.document) != nullptr; }};
    if (name == QLatin1String("From a Text File"))
        return {[](Fixture &f) {
                    QTimer::singleShot(0, [f] { chooseInFileDialog(f.bounces); });
                    f.window->Dredge_Handler(Multilingua::kFromTextFileMenu());
                },
                [](Fixture &f) { return listed(*f.window, QStringLiteral("ann@example.com")); }};
    if (name == QLatin1String("a dropped file"))
        return {[](Fixture &f) { drop(*f.window, f.bounces); },
                [](Fixture &f) { return listed(*f.window, QStringLiteral("ann@example.com")); }};
    if (name == QLatin1String("a dropped folder"))
        return {[](Fixture &f) { drop(*f.window, f.maildir); },
                [](Fixture &f) { return listed(*f.window, QStringLiteral("bo@example.com")); }};
    if (name == QLatin1String("Print to a file"))
        return {[](Fixture &f) {
                    PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return true; };
                    PrintJob::Dialogs::get().print = [target = f.printed](QPrinter &printer) {
                        printer.setOutputFormat(QPrinter::PdfFormat);
                        printer.setOutputFileName(target);
                        return true;
                    };
                    f.window->List_Print();
                },
                [](Fixture &f) { return QFileInfo(f.printed).size() > 0; }};
    if (name == QLatin1String("Export"))
        return {[](Fixture &f) {
                    Dlg_Main::exportFileChooser() = [target = f.exported](QWidget *, const QString &) { return target; };
                    QTimer::singleShot(0, [] {
                        auto *window = qobject_cast<Dlg_Export *>(QApplication::activeModalWidget());
                        QVERIFY(window);
                        window->CreateTargetField(QStringLiteral("E-mail Address"), QStringLiteral("2"));
                        window->PB_Export()->click();
                    });
                    f.window->List_Save();
                },
                [](Fixture &f) { return TestFiles::read(f.exported).contains("dee@example.com"); }};
    if (name == QLatin1String("a document opened, its preferences held"))
        return {[](Fixture &f) {
                    App()->Folder_Prefs = prefsFolder();
                    App()->Event_DocumentsHandedOver({f.document});
                },
                [](Fixture &f) {
                    return openedWindow(f.document) != nullptr
                        && TestFiles::read(QDir(prefsFolder()).filePath(QStringLiteral("Preferences.ini")))
                               .contains("/Recent_Document=\t" + f.document.toUtf8().toBase64());
                },
                prefsFolder()};
    if (name == QLatin1String("a bounce listed"))
        return {[](Fixture &f) {
                    f.window->bounceList()->Bounce_AddToList(QStringLiteral("eve@example.com"),
                                                             QStringLiteral("Hard\tUnknown user"), Clock::now(), 1,
                                                             true, BounceListModel::DailyLog::Write);
                },
                [](Fixture &) { return TestFiles::read(dayList()).contains("eve@example.com"); },
                QFileInfo(dayList()).absolutePath()};
    return {};
}

// The files of every door in dir, and window, shown with a row to print.
Fixture fixtureIn(const QTemporaryDir &dir, Dlg_Main &window)
{
    Fixture f;
    f.folder = dir.path();
    f.document = TestFiles::write(dir.filePath("Bounces.qrv"),
                                  "FileVersion\t2\r\n/emailAddress\tcy@example.com\tUnknown user\t1\t1\t"
                                  "2026-12-14 11:00:00\t1\r\n");
    f.bounces = TestFiles::write(dir.filePath("bounces.txt"), SampleBounces::dsn("ann@example.com", "5.1.1"));
    f.maildir = dir.filePath("maildir");
    TestFiles::write(dir.filePath("maildir/1.eml"), SampleBounces::dsn("bo@example.com", "5.1.1"));
    f.printed = dir.filePath("list.pdf");
    f.exported = dir.filePath("Results.txt");
    window.bounceList()->Bounce_AddToList(QStringLiteral("dee@example.com"), QStringLiteral("Hard\tUnknown user"),
                                          Clock::now(), 1, true, BounceListModel::DailyLog::Skip);
    window.show();
    f.window = &window;
    return f;
}

// Holds every read under folder until the gate is released; the guard returned lets it go.
auto holdReads(const std::shared_ptr<Gate> &gate, const Fixture &f, const QString &folder)
{
    FileLook::setReadStandIn([gate, held = folder + QLatin1Char('/')](const QString &path) {
        if (path.startsWith(held))
            gate->pass(path);
    });
    return qScopeGuard([gate, window = f.window] {
        FileLook::setReadStandIn({});
        gate->release();
        PrintJob::Dialogs::reset();
        window->Document_HasChanged(false);
        for (const QPointer<Dlg_Main> &w : std::as_const(App()->OpenedDoc))
            if (w && w != window) {
                w->Document_HasChanged(false);
                delete w.data();
            }
    });
}

// The progress window that offers Cancel, once it shows.
class Dlg_Progress *cancellableProgress()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = dynamic_cast<class Dlg_Progress *>(top); p && p->isVisible() && p->PB_Cancel()->isVisible())
            return p;
    return nullptr;
}

} // namespace

class TestFileReadDoors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gFileTypes::_Initialize();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        App()->Prefs_CheckForUpdatesAtLaunch = 0;
        App()->Prefs_PrinterSettings.clear();
    }

    void everyDoorLeavesTheWindowRunning_data()
    {
        QTest::addColumn<QString>("door");
        for (const char *door : {"Open", "From a Text File", "a dropped file", "a dropped folder", "Print to a file",
                                 "a document given at launch", "a bounce listed", "Export",
                                 "a document opened, its preferences held"})
            QTest::newRow(door) << QString::fromLatin1(door);
    }
    void everyDoorLeavesTheWindowRunning()
    {
        QFETCH(QString, door);
        const Door walk = doorNamed(door);
        QVERIFY2(walk.open, "a door of the table not made below it");
        QTemporaryDir dir;
        Dlg_Main window;
        Fixture f = fixtureIn(dir, window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto gate = std::make_shared<Gate>();
        const auto unseam = holdReads(gate, f, walk.held.isEmpty() ? f.folder : walk.held);
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();

        QTimer::singleShot(0, [&] { walk.open(f); });
        QTRY_VERIFY_WITH_TIMEOUT(gate->heldCount() > 0 || !gate->caught().isEmpty(), TimeBound::ms(20000));
        QVERIFY2(gate->caught().isEmpty(), qPrintable("read on the window's thread: " + gate->caught().join(", ")));
        // Held, the window answers: its timer goes on firing.
        const int before = ticks;
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= before + 10, TimeBound::ms(20000));
        QVERIFY(!walk.ended(f));
        gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(walk.ended(f), TimeBound::ms(30000));
        QVERIFY2(gate->caught().isEmpty(), qPrintable("read on the window's thread: " + gate->caught().join(", ")));
    }

    // A held file is said in the progress window, which offers Cancel; Cancel gives it up at once: no
    // window is left for a document, the dredge ends, and once the file answers its worker hands
    // nothing on.
    void cancelGivesAHeldFileUp_data()
    {
        QTest::addColumn<QString>("door");
        QTest::newRow("Open") << "Open";
        QTest::newRow("a dropped file") << "a dropped file";
        // Held as the chosen file is first opened.
        QTest::newRow("From a Text File") << "From a Text File";
        QTest::newRow("Export") << "Export";
    }
    void cancelGivesAHeldFileUp()
    {
        QFETCH(QString, door);
        const Door walk = doorNamed(door);
        QTemporaryDir dir;
        Dlg_Main window;
        Fixture f = fixtureIn(dir, window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto gate = std::make_shared<Gate>();
        const auto unseam = holdReads(gate, f, f.folder);
        const int rows = window.bounceList()->rowCount();
        QTimer::singleShot(0, [&] { walk.open(f); });
        QTRY_VERIFY_WITH_TIMEOUT(gate->heldCount() > 0, TimeBound::ms(20000));
        QTRY_VERIFY_WITH_TIMEOUT(cancellableProgress(), TimeBound::ms(20000));
        const QString file = door == QLatin1String("Open")     ? f.document
                           : door == QLatin1String("Export") ? f.exported
                                                             : f.bounces;
        const QString waiting = TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), QFileInfo(file).fileName(),
                                                  QDir::toNativeSeparators(f.folder));
        QTRY_COMPARE_WITH_TIMEOUT(cancellableProgress() ? cancellableProgress()->ST_Status()->text() : QString(), waiting,
                                  TimeBound::ms(20000));
        cancellableProgress()->PB_Cancel()->click();
        const auto givenUp = [&] {
            if (door == QLatin1String("Export"))
                return !window.exportJob();
            if (door == QLatin1String("Open"))
                return std::none_of(App()->OpenedDoc.cbegin(), App()->OpenedDoc.cend(),
                                    [&](const QPointer<Dlg_Main> &w) { return w && w->QuorvaneFile == f.document; });
            return !window.dredgeJob()->isRunning();
        };
        QTRY_VERIFY_WITH_TIMEOUT(givenUp(), TimeBound::ms(20000));
        gate->release();
        QTRY_COMPARE_WITH_TIMEOUT(gate->passedCount(), gate->heldCount(), TimeBound::ms(20000));
        // What a worker let go might still post would come within a few turns of the loop.
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, TimeBound::ms(20000));
        QVERIFY(givenUp());
        QVERIFY(!walk.ended(f));
        // No new file is left beside the old one, put in place or not.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(f.folder).entryList({QStringLiteral("Results.txt*")}, QDir::Files | QDir::Hidden).isEmpty(),
                                 TimeBound::ms(20000));
        QCOMPARE(window.bounceList()->rowCount(), rows);
        QVERIFY(gate->caught().isEmpty());
    }

    // Two documents given, the first held as it is read: the second opens, and the first's own progress
    // window stays, saying it is still read, with its Cancel; the first opens once its file answers.
    // (The second is given once the first is held, so that it is always read second.)
    void aHeldDocumentKeepsItsProgress()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        Dlg_Main window;
        Fixture f = fixtureIn(dir, window);
        const QByteArray row = "FileVersion\t2\r\n/emailAddress\tdi@example.com\tUnknown user\t1\t1\t2026-12-14 11:00:00\t1\r\n";
        const QString held = TestFiles::write(dir.filePath("Held at launch.qrv"), row);
        const QString other = TestFiles::write(elsewhere.filePath("Other.qrv"), row);
        QVERIFY(!cancellableProgress());
        auto gate = std::make_shared<Gate>();
        const auto unseam = holdReads(gate, f, f.folder);
        QTimer::singleShot(0, [&] { App()->Event_DocumentsHandedOver({held}); });
        QTRY_VERIFY_WITH_TIMEOUT(gate->heldCount() > 0, TimeBound::ms(20000));
        App()->Event_DocumentsHandedOver({other});
        QTRY_VERIFY_WITH_TIMEOUT(openedWindow(other), TimeBound::ms(20000));
        const QString name = QFileInfo(held).fileName();
        const auto sayingTheFirst = [&] {
            class Dlg_Progress *p = cancellableProgress();
            return p && p->ST_Status()->text().contains(name);
        };
        QTRY_VERIFY_WITH_TIMEOUT(sayingTheFirst(), TimeBound::ms(20000));
        // Still so once the second's end has long been handled.
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, TimeBound::ms(20000));
        QVERIFY(sayingTheFirst());
        gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(openedWindow(held), TimeBound::ms(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!cancellableProgress(), TimeBound::ms(20000));
        QVERIFY(gate->caught().isEmpty());
    }
};

int main(int argc, char **argv)
{
    Main app(argc, argv);
    TestFileReadDoors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filereaddoors.moc"
