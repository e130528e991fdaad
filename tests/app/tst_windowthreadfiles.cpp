// The window's thread touches no file: every flow a user walks through, from the launch to the quit,
// driven through the real windows in one running program, while a watcher sees each file-system call
// of the C library (open, stat, access, mkdir, rename, unlink, write, fsync and their relatives) that
// the window's thread makes in the folders a user's files live in (the home folder, with Documents,
// the preferences and the test's files in it). Any such call fails the flow, named with its path and
// stack. What Qt does there by itself, and the program cannot move, is listed in kQtsOwn below; the
// start's own reads and makes in the settings and run folders before any window shows are told by
// g_startFlow.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "app/Main.h"
#include "app/SingleInstance.h"
#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/FileTypes.h"
#include "base/KeptLogLines.h"
#include "base/LogWriter.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/DailyBounceLog.h"
#include "dialogs/Dlg_About.h"
#include "dialogs/Dlg_Export.h"
#include "dialogs/Dlg_Prefs.h"
#include "dredge/DredgeJob.h"
#include "export/ExportJob.h"
#include "mailbox/MailTestSupport.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "printing/PrintJob.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/Menu.h"
#include "ui/cRecentMenuItem.h"
#include "support/FileCallWatcher.h"
#include "support/RowGuard.h"
#include "support/SampleBounces.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"
#include "support/WindowDoors.h"

namespace {

// Each row's time (RowGuard); the test's time-out in CMakeLists.txt is above the sum of its rows'.
constexpr qint64 kRowBound = 30000;

using WindowDoors::chooseInFileDialog;

// What Qt does on the window's thread by itself, that the program cannot move: a call whose stack
// passes through object (a library's file name), or made under the program's mark (WorkMark), is not
// the program's. A mark, not a function of the program's in the stack: a compiler may inline that away.
struct QtsOwn {
    const char *what;
    const char *object;
    const char *mark;
};
const QtsOwn kQtsOwn[] = {
    {"fonts: fontconfig reads its configuration and caches", "libfontconfig.so", nullptr},
    {"printing: a printer made asks the printing system, whose client reads its configuration (~/.cups)",
     "libcups.so", nullptr},
    // Qt makes a local server's socket, and removes it as the server goes, only on the server's own
    // thread; the look at the run folder, and the folder and lock made again, are a worker's.
    {"the single-instance socket made again, and the watch of its folders, once it or its folder went", nullptr,
     SingleInstance::kListeningMark},
};

QString home()
{
    return QDir::homePath();
}

// A function's name in a stack: its object, and its symbol where one is exported.
struct Frame {
    QString object;
    QString symbol;
};

Frame frameAt(void *address)
{
    Dl_info info{};
    Frame f;
    if (!dladdr(address, &info))
        return f;
    f.object = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    if (info.dli_sname) {
        int status = 0;
        char *demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        f.symbol = QString::fromLocal8Bit(status == 0 && demangled ? demangled : info.dli_sname);
        std::free(demangled);
    } else {
        f.symbol = QStringLiteral("0x%1").arg(quintptr(address) - quintptr(info.dli_fbase), 0, 16);
    }
    return f;
}

// The stack from the caller of the C library's function on.
QList<Frame> stackOf(const FileCallWatcher::Call &call)
{
    QList<Frame> frames;
    bool past = false;
    for (int i = 0; i < call.depth; ++i) {
        const Frame f = frameAt(call.frames[i]);
        if (!past) {
            past = f.symbol == QLatin1String(call.name);
            continue;
        }
        frames << f;
    }
    return frames;
}

// The flow of the start before its first window shows, while it may read and make what lives in the
// program's own settings and run folders: a home whose server stopped holds Qt itself there (its
// fonts, its platform files), so no window could show any sooner. Documents is not among them.
int g_startFlow = -1;
QStringList g_configFolders; // the settings folder, as named and as found
QStringList g_aboveConfig;    // the folders above it up to the home, looked at (not below) to make it

bool under(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && (path + QLatin1Char('/')).startsWith(folder + QLatin1Char('/'));
}

// Why Qt's own call passes, or empty for the program's.
QString qtsOwn(const FileCallWatcher::Call &call, const QList<Frame> &stack)
{
    const QString path = QString::fromLocal8Bit(call.path);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Qt's own look at the runtime folder; the program's (the mark that it runs) is held to the rule.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const bool programs = std::any_of(stack.cbegin(), stack.cend(), [&program](const Frame &f) {
        return f.object == program && !f.symbol.startsWith(QLatin1String("0x")) && f.symbol != QLatin1String("main")
            && !f.symbol.startsWith(QLatin1String("TestWindowThreadFiles::"));
    });
    if (under(path, runtime) && !programs)
        return QStringLiteral("Qt's look at the runtime folder");
    // Not a file the program writes there (the preferences): the writer of the preferences does that.
    const bool writesAFile = std::any_of(stack.cbegin(), stack.cend(), [](const Frame &f) {
        return f.symbol.startsWith(QLatin1String("SafeFile::"));
    });
    if (call.flow == g_startFlow && g_startFlow >= 0 && !writesAFile)
        for (const QString &config : std::as_const(g_configFolders))
            if (under(path, config) || g_aboveConfig.contains(path) || under(path, runtime))
                return QStringLiteral("the start, before its first window, in the settings, run and runtime folders");
    for (const QtsOwn &own : kQtsOwn)
        if (own.mark && call.mark && std::strcmp(own.mark, call.mark) == 0)
            return QLatin1String(own.what);
    for (const Frame &f : stack)
        for (const QtsOwn &own : kQtsOwn)
            if (own.object && f.object.startsWith(QLatin1String(own.object)))
                return QLatin1String(own.what);
    return {};
}

QStringList g_flows{QStringLiteral("(before the first flow)")};

// The calls the window's thread made since the last look, told by the place in the program that made
// them: its flow, the calls with their counts, the paths (~ for the home folder) and the stack.
QStringList takeCalls()
{
    struct Place {
        QString stack;
        QMap<QString, int> calls;
        QStringList paths;
    };
    QStringList order;
    QHash<QString, Place> places;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (int i = 0; i < FileCallWatcher::count(); ++i) {
        const FileCallWatcher::Call &call = FileCallWatcher::at(i);
        const QList<Frame> stack = stackOf(call);
        if (!qtsOwn(call, stack).isEmpty())
            continue;
        // The place: the program's three innermost named functions.
        QStringList named;
        QString shown;
        int depth = 0;
        for (const Frame &f : stack) {
            // Past the test's own frames, the event loop's say nothing of where the call came from.
            if (f.symbol.startsWith(QLatin1String("TestWindowThreadFiles::"))
                || f.symbol.startsWith(QLatin1String("QCoreApplication::notifyInternal2")))
                break;
            if (f.object == program && !f.symbol.startsWith(QLatin1String("0x")) && named.size() < 3)
                named << f.symbol;
            if (depth++ < 14)
                shown += QStringLiteral("\n        ") + f.symbol + QStringLiteral("  [") + f.object + QLatin1Char(']');
        }
        const QString key = g_flows.value(call.flow) + QLatin1Char('|') + named.join(QLatin1Char('|'));
        if (!places.contains(key)) {
            order << key;
            places[key].stack = shown;
        }
        Place &place = places[key];
        ++place.calls[QLatin1String(call.name)];
        QString path = QString::fromLocal8Bit(call.path);
        if (path.startsWith(home()))
            path = QLatin1Char('~') + path.mid(home().size());
        if (!place.paths.contains(path))
            place.paths << path;
    }
    QStringList out;
    for (const QString &key : std::as_const(order)) {
        const Place &place = places.value(key);
        QStringList calls;
        for (auto it = place.calls.cbegin(); it != place.calls.cend(); ++it)
            calls << (it.value() > 1 ? QStringLiteral("%1 x%2").arg(it.key()).arg(it.value()) : it.key());
        const QStringList flowAndPlace = key.split(QLatin1Char('|'));
        QString line = QStringLiteral("in \"%1\", %2: %3 on %4").arg(flowAndPlace.first(),
                                                                      flowAndPlace.value(1, QStringLiteral("?")),
                                                                      calls.join(QStringLiteral(", ")),
                                                                      place.paths.mid(0, 6).join(QStringLiteral(", ")));
        if (place.paths.size() > 6)
            line += QStringLiteral(" and %1 more").arg(place.paths.size() - 6);
        out << line + QStringLiteral("\n      stack:") + place.stack;
    }
    if (FileCallWatcher::lost() > 0)
        out << QStringLiteral("and %1 calls more, past the watcher's buffer").arg(FileCallWatcher::lost());
    FileCallWatcher::clear();
    return out;
}

void setFlow(const QString &flow)
{
    g_flows << flow;
    FileCallWatcher::setFlow(int(g_flows.size() - 1));
}

// The window that holds file, read whole, with at least rows rows.
Dlg_Main *windowOf(const QString &file, int rows = 1)
{
    for (const QPointer<Dlg_Main> &w : std::as_const(App()->OpenedDoc))
        if (w && w->QuorvaneFile == file && !w->isOpeningDocument() && w->bounceList()->rowCount() >= rows)
            return w;
    return nullptr;
}

bool listed(Dlg_Main &w, const char *address)
{
    return !w.dredgeJob()->isRunning() && w.bounceList()->rowOf(QLatin1String(address)) >= 0;
}

QByteArray document(const char *address)
{
    return QByteArray("FileVersion\t2\r\n/emailAddress\t") + address + "\tUnknown user\t1\t1\t2026-12-14 11:00:00\t1\r\n";
}

// Whether the file is there and not empty, asked aside from the watch.
bool written(const QString &path)
{
    const FileCallWatcher::Aside aside;
    return QFileInfo(path).size() > 0;
}

bool there(const QString &path)
{
    const FileCallWatcher::Aside aside;
    return QFileInfo::exists(path);
}

QByteArray contents(const QString &path)
{
    const FileCallWatcher::Aside aside;
    return TestFiles::read(path);
}

// The button of an alert whose text is one of texts.
QAbstractButton *buttonOf(QMessageBox *box, const QStringList &texts)
{
    for (QAbstractButton *b : box->buttons())
        if (texts.contains(b->text().remove(QLatin1Char('&'))))
            return b;
    return nullptr;
}

// A folder whose server stops for the life of the guard: calls of the program's other threads there
// wait until it ends (or release()).
class Held {
public:
    explicit Held(const QString &folder) { FileCallWatcher::hold(QFile::encodeName(folder).constData()); }
    ~Held() { release(); }
    void release() { FileCallWatcher::release(); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
};

// Sees each event the application delivers, before its receiver.
class EventSpy : public QObject {
public:
    explicit EventSpy(std::function<void(QObject *, QEvent *)> seen) : m_seen(std::move(seen))
    {
        if (m_seen)
            qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_seen(watched, event);
        return false;
    }

private:
    std::function<void(QObject *, QEvent *)> m_seen;
};

// Counts the turns of the window's event loop: a window that answers goes on counting.
class Ticks {
public:
    Ticks()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_count; });
        m_timer.start(10);
    }
    int count() const { return m_count; }

private:
    QTimer m_timer;
    int m_count = 0;
};

// Where a program's path lies, asked aside from the watch (the Documents folder is looked up).
QString asidePath(QString (*place)())
{
    const FileCallWatcher::Aside aside;
    return place();
}

// Chooses the menu command name with w in front, as a user does.
bool command(QWidget *w, const char *name)
{
    w->activateWindow();
    // w itself, not a progress window kept above it, which counts as w's for QWindow::isActive.
    if (!QTest::qWaitFor([w] { return QApplication::activeWindow() == w->window(); }))
        return false;
    MenuItem *item = Menu().find(QLatin1String(name));
    if (!item)
        return false;
    Menu().dispatch(item);
    return true;
}

} // namespace

class TestWindowThreadFiles : public QObject {
    Q_OBJECT

    QString m_files;   // the test's own files
    QStringList m_alerts;
    QPointer<Dlg_Main> m_window; // the launch's window, where most flows run
    // A held folder is let go when a row runs out of time.
    RowGuard m_guard{kRowBound, [] { FileCallWatcher::release(); }};

    QString file(const QString &name) const { return QDir(m_files).filePath(name); }


    // Back to a list of one row, unchanged, so that each flow starts alike.
    void settle(Dlg_Main &w)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!w.dredgeJob()->isRunning() && !w.exportJob(), TimeBound::ms(30000));
        w.Document_HasChanged(false);
    }

private slots:
    void initTestCase()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        // Answers as a user would: Don't Save at a quit, no version check, OK to the rest.
        moToolbox::AlertSeam::get().beforeShow = [this](QMessageBox *box) {
            QAbstractButton *chosen = buttonOf(box, {kStandardButtons::kDoNotSaveBtn(), kStandardButtons::kDeactivateBtn()});
            // What else the program says (the questions to save and of the version check aside).
            if (!chosen)
                m_alerts << box->text();
            QTimer::singleShot(0, box, [box, chosen] {
                if (chosen)
                    chosen->click();
                else
                    box->accept();
            });
        };
        m_files = QDir(home()).filePath(QStringLiteral("files"));
        TestFiles::write(file("Launched.qrv"), document("launched@example.com"));
        TestFiles::write(file("Handed over.qrv"), document("handed@example.com"));
        TestFiles::write(file("Opened.qrv"), document("opened@example.com"));
        TestFiles::write(file("bounces.txt"), SampleBounces::dsn("ann@example.com", "5.1.1"));
        TestFiles::write(file("dropped.txt"), SampleBounces::dsn("dropped@example.com", "5.1.1"));
        for (const char *name : {"first", "second", "atquit"})
            TestFiles::write(file(QLatin1String(name) + QStringLiteral(".txt")),
                             SampleBounces::dsn(QByteArray(name) + "@example.com", "5.1.1"));
        TestFiles::write(file("maildir/1.eml"), SampleBounces::dsn("bo@example.com", "5.1.1"));
        TestFiles::write(file("maildir/2.eml"), SampleBounces::dsn("cyd@example.com", "5.1.1"));
        const QString config = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        g_configFolders = QStringList{config, QFileInfo(config).canonicalFilePath()};
        g_configFolders.removeAll(QString());
        for (const QString &c : std::as_const(g_configFolders))
            for (QString above = QFileInfo(c).path(); under(above, home()) || under(above, QFileInfo(home()).canonicalFilePath());
                 above = QFileInfo(above).path()) {
                g_aboveConfig << above;
                if (above == home() || above == QFileInfo(home()).canonicalFilePath())
                    break;
            }
        QStringList folders{home(), QFileInfo(home()).canonicalFilePath()};
        folders.removeDuplicates();
        QList<QByteArray> encoded;
        for (const QString &f : std::as_const(folders))
            encoded << QFile::encodeName(f);
        std::vector<const char *> raw;
        for (const QByteArray &e : std::as_const(encoded))
            raw.push_back(e.constData());
        FileCallWatcher::watch(raw.data(), int(raw.size()));
    }

    void init() { m_guard.start(); }
    // The flows go on from one row's windows to the next's; a row that fails or runs out of time leaves
    // no dialog or menu of its own behind.
    void cleanup()
    {
        m_guard.stop();
        FileCallWatcher::release();
        for (int left = 10; left > 0 && QApplication::activePopupWidget(); --left)
            QApplication::activePopupWidget()->close();
        for (int left = 10; left > 0 && QApplication::activeModalWidget(); --left) {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        }
        FileCallWatcher::setFlow(0);
        const QStringList calls = takeCalls();
        // Each on its own, as a failure's text is cut short.
        for (const QString &call : calls)
            qInfo().noquote() << "file call on the window's thread:" << call;
        QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("file calls on the window's thread from %1 places, above")
                                                 .arg(calls.size())));
    }

    void cleanupTestCase()
    {
        FileCallWatcher::stop();
        moToolbox::AlertSeam::get() = {};
    }

    // The first launch, with a document, while the Documents folder, where the program keeps its logs,
    // does not answer: the document shows all the same.
    void aLaunchWithTheDocumentsFolderHeld()
    {
        setFlow(QStringLiteral("a launch with the Documents folder held, before its first window"));
        g_startFlow = int(g_flows.size() - 1);
        // From the first window shown on, the launch is held to the rule as every flow is.
        bool shown = false;
        const EventSpy firstShow([&shown](QObject *watched, QEvent *event) {
            if (!shown && event->type() == QEvent::Show && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->isWindow()) {
                shown = true;
                setFlow(QStringLiteral("a launch with the Documents folder held"));
            }
        });
        Held documents(QDir(home()).filePath(QStringLiteral("Documents")));
        App()->Launch({file("Launched.qrv")});
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(file("Launched.qrv")), TimeBound::ms(30000));
        m_window = windowOf(file("Launched.qrv"));
        // The version question, when the start asks it, comes once the document is read.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), TimeBound::ms(30000));
    }

    // A later launch of the program hands its document to this one.
    void aDocumentHandedOver()
    {
        setFlow(QStringLiteral("a document handed over"));
        QProcess later;
        later.setWorkingDirectory(QDir::tempPath());
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        {
            const FileCallWatcher::Aside aside; // the child's own start, before it runs the program
            later.start(QStringLiteral(QUORVANE_PROGRAM), {file("Handed over.qrv")});
        }
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(file("Handed over.qrv")), TimeBound::ms(30000));
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, TimeBound::ms(30000));
        QCOMPARE(later.exitCode(), 0);
    }

    // Open while the preferences folder does not answer: the document shows, and its place in the
    // Open Recent entries reaches the preferences file once the folder answers.
    void openWithThePreferencesFolderHeld()
    {
        setFlow(QStringLiteral("Open with the preferences folder held"));
        const QString prefs = asidePath(&AppFolders::prefs);
        Held held(prefs);
        QTimer::singleShot(0, [this] { chooseInFileDialog(file("Opened.qrv")); });
        App()->_FileOpen_Action();
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(file("Opened.qrv")), TimeBound::ms(30000));
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(contents(QDir(prefs).filePath(QStringLiteral("Preferences.ini")))
                                     .contains(file("Opened.qrv").toUtf8().toBase64()),
                                 TimeBound::ms(30000));
    }

    void aRecentDocument()
    {
        setFlow(QStringLiteral("a recent document"));
        Dlg_Main *opened = windowOf(file("Opened.qrv"));
        QVERIFY(opened);
        opened->close();
        QTRY_VERIFY_WITH_TIMEOUT(!windowOf(file("Opened.qrv")), TimeBound::ms(30000));
        cRecentMenuItem *recent = nullptr;
        for (cRecentMenuItem *item : App()->RecentMenuItem.items())
            if (item->isVisible() && item->text().contains(QLatin1String("Opened")))
                recent = item;
        QVERIFY(recent);
        recent->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(file("Opened.qrv")), TimeBound::ms(30000));
    }

    void save()
    {
        setFlow(QStringLiteral("Save"));
        Dlg_Main *w = windowOf(file("Opened.qrv"));
        QVERIFY(w);
        w->bounceList()->Bounce_AddToList(QStringLiteral("saved@example.com"), QStringLiteral("Hard\tUnknown user"),
                                          Clock::now(), 1, true, BounceListModel::DailyLog::Skip);
        w->Document_HasChanged(true);
        QVERIFY(command(w, "FileSave"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->changed() && contents(file("Opened.qrv")).contains("saved@example.com"),
                                 TimeBound::ms(30000));
    }

    void saveAs()
    {
        setFlow(QStringLiteral("Save As"));
        Dlg_Main *w = windowOf(file("Opened.qrv"));
        QVERIFY(w);
        QTimer::singleShot(0, [this] { chooseInFileDialog(file("Saved as.qrv")); });
        QVERIFY(command(w, "FileSaveas"));
        QTRY_VERIFY_WITH_TIMEOUT(w->QuorvaneFile == file("Saved as.qrv") && !w->changed()
                                     && written(file("Saved as.qrv")),
                                 TimeBound::ms(30000));
        w->close();
    }

    // A save held by a folder that does not answer, and what a user does meanwhile: Ctrl+S again, Save
    // As elsewhere (written while the first waits), or closing the window and answering the question
    // of the waiting save. Once the folder answers, the first save lands.
    void aSaveHeld_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("save again while held") << "save";
        QTest::newRow("save as elsewhere while held") << "save as";
        QTest::newRow("close with a save held: wait") << "close: wait";
        QTest::newRow("close with a save held: save as") << "close: save as";
    }
    void aSaveHeld()
    {
        QFETCH(QString, meanwhile);
        setFlow(QString::fromLatin1(QTest::currentDataTag()));
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(':'), QLatin1Char(','));
        const QString folder = file("held saves");
        const QString held = QDir(folder).filePath(tag + QStringLiteral(".qrv"));
        const QString elsewhere = file(tag + QStringLiteral(", elsewhere.qrv"));
        {
            const FileCallWatcher::Aside aside;
            TestFiles::write(held, document("old@example.com"));
        }
        QTimer::singleShot(0, [held] { chooseInFileDialog(held); });
        App()->_FileOpen_Action();
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(held), TimeBound::ms(30000));
        QPointer<Dlg_Main> w = windowOf(held);
        const auto list = [&w](const char *address) {
            w->bounceList()->Bounce_AddToList(QLatin1String(address), QStringLiteral("Hard\tUnknown user"),
                                              Clock::now(), 1, true, BounceListModel::DailyLog::Skip);
            w->Document_HasChanged(true);
        };
        list("first@example.com");

        Held stopped(folder);
        QVERIFY(command(w, "FileSave"));
        QTRY_VERIFY_WITH_TIMEOUT(FileCallWatcher::heldCalls() > 0, TimeBound::ms(30000));
        // The window answers, and says what it waits for.
        QTRY_COMPARE_WITH_TIMEOUT(w->StatusMessage()->text(),
                                  TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), QFileInfo(held).fileName(),
                                                    QDir::toNativeSeparators(folder)),
                                  TimeBound::ms(30000));
        QVERIFY(w->Status_Saving_Document);
        const bool closing = meanwhile.startsWith(QLatin1String("close"));
        if (meanwhile == QLatin1String("save")) {
            list("second@example.com");
            QVERIFY(command(w, "FileSave"));
        } else if (meanwhile == QLatin1String("save as")) {
            QTimer::singleShot(0, [elsewhere] { chooseInFileDialog(elsewhere); });
            QVERIFY(command(w, "FileSaveas"));
        } else {
            // The question of the waiting save, answered.
            const QString answer = meanwhile.endsWith(QLatin1String("wait")) ? kStandardButtons::kWaitBtn()
                                                                             : kStandardButtons::kSaveAsBtn();
            QStringList asked;
            const auto answers = moToolbox::AlertSeam::get().beforeShow;
            moToolbox::AlertSeam::get().beforeShow = [&asked, answer](QMessageBox *box) {
                asked << box->text();
                QAbstractButton *chosen = buttonOf(box, {answer});
                QTimer::singleShot(0, box, [box, chosen] {
                    if (chosen)
                        chosen->click();
                    else
                        box->reject();
                });
            };
            const auto reset = qScopeGuard([answers] { moToolbox::AlertSeam::get().beforeShow = answers; });
            if (answer == kStandardButtons::kSaveAsBtn())
                QTimer::singleShot(0, [elsewhere] { chooseInFileDialog(elsewhere); });
            QVERIFY(command(w, "FileClose"));
            QCOMPARE(asked.size(), 1);
            QVERIFY2(asked.first().startsWith(TextCatalog::fill(kGenericAlerts::kAlert_SaveWaiting(),
                                                                QFileInfo(held).fileName(),
                                                                QDir::toNativeSeparators(folder))),
                     qPrintable(asked.first()));
        }
        const bool savedElsewhere = meanwhile.endsWith(QLatin1String("save as"));
        if (savedElsewhere) {
            // Written while the first waits.
            QTRY_VERIFY_WITH_TIMEOUT(contents(elsewhere).contains("first@example.com"), TimeBound::ms(30000));
            if (closing)
                QTRY_VERIFY_WITH_TIMEOUT(!w, TimeBound::ms(30000));
            else
                QTRY_VERIFY_WITH_TIMEOUT(w->QuorvaneFile == elsewhere && !w->changed(), TimeBound::ms(30000));
        } else {
            const Ticks ticks;
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 10, TimeBound::ms(30000));
            QVERIFY(w && w->isVisible());
            QVERIFY(w->Status_Saving_Document);
            QVERIFY(w->changed());
        }
        QVERIFY(!contents(held).contains("first@example.com"));

        stopped.release();
        // The first lands, with what it was asked for (and the save asked since, the newest content).
        QTRY_VERIFY_WITH_TIMEOUT(contents(held).contains("first@example.com"), TimeBound::ms(30000));
        if (meanwhile == QLatin1String("save"))
            QTRY_VERIFY_WITH_TIMEOUT(contents(held).contains("second@example.com"), TimeBound::ms(30000));
        if (closing) {
            QTRY_VERIFY_WITH_TIMEOUT(!w, TimeBound::ms(30000));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!w->Status_Saving_Document && !w->changed(), TimeBound::ms(30000));
            QCOMPARE(w->QuorvaneFile, savedElsewhere ? elsewhere : held);
            w->close();
            QTRY_VERIFY_WITH_TIMEOUT(!w, TimeBound::ms(30000));
        }
    }

    void exportTheList_data()
    {
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<bool>("headers");
        QTest::addColumn<bool>("held"); // into a folder that does not answer until the export is under way
        QTest::newRow("tab") << 0 << false << false;
        QTest::newRow("comma, with headers") << 1 << true << false;
        QTest::newRow("colon") << 2 << false << false;
        QTest::newRow("semicolon") << 3 << false << false;
        QTest::newRow("tab, into a held folder") << 0 << false << true;
    }
    void exportTheList()
    {
        QFETCH(int, delimiter);
        QFETCH(bool, headers);
        QFETCH(bool, held);
        setFlow(QStringLiteral("Export (%1)").arg(QTest::currentDataTag()));
        QVERIFY2(m_window, "the launch's window is gone");
        Dlg_Main &w = *m_window;
        settle(w);
        const QString folder = held ? file("held") : m_files;
        const QString target = QDir(folder).filePath(QStringLiteral("export %1.txt").arg(delimiter));
        if (held) {
            const FileCallWatcher::Aside aside;
            QVERIFY(QDir().mkpath(folder));
        }
        // The folder stops answering as the file chooser closes, its choice made: as the export begins.
        std::optional<Held> stopped;
        const auto holdAtClose = [&](QObject *watched, QEvent *event) {
            if (event->type() == QEvent::Hide && qobject_cast<FileChooser *>(watched) && !stopped)
                stopped.emplace(folder);
        };
        EventSpy spy(held ? holdAtClose : std::function<void(QObject *, QEvent *)>());
        WindowDoors::whenShown<Dlg_Export>([delimiter, headers, target](Dlg_Export *d) {
            d->Popup_FieldDelimiter()->setCurrentIndex(delimiter);
            d->CK_ColumnHeaders()->setChecked(headers);
            d->CreateTargetField(QStringLiteral("E-mail Address"), QStringLiteral("2"));
            d->CreateTargetField(QStringLiteral("Bounce Type"), QStringLiteral("1"));
            d->CK_RemoveFromList()->setChecked(false);
            QTimer::singleShot(0, [target] { chooseInFileDialog(target); });
            d->PB_Export()->click();
        });
        QVERIFY(command(&w, "FileExportAsText"));
        if (held) {
            // The export waits for its folder, and the window answers meanwhile.
            QVERIFY(stopped);
            QTRY_VERIFY_WITH_TIMEOUT(FileCallWatcher::heldCalls() > 0 || !w.exportJob(), TimeBound::ms(30000));
            if (FileCallWatcher::heldCalls() > 0) {
                const Ticks ticks;
                QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 10, TimeBound::ms(30000));
                QVERIFY(!written(target));
            }
            stopped.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w.exportJob() && contents(target).contains("launched@example.com"),
                                 TimeBound::ms(30000));
    }

    void printToAFile()
    {
        setFlow(QStringLiteral("Print to a file"));
        QVERIFY2(m_window, "the launch's window is gone");
        Dlg_Main &w = *m_window;
        const QString target = file("list.pdf");
        PrintJob::Dialogs::get().pageSetup = [](QPrinter &) { return true; };
        PrintJob::Dialogs::get().print = [target](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return true;
        };
        const auto reset = qScopeGuard([] { PrintJob::Dialogs::reset(); });
        w.List_Print();
        QTRY_VERIFY_WITH_TIMEOUT(written(target), TimeBound::ms(30000));
    }

    void dredgeATextFile()
    {
        setFlow(QStringLiteral("From a Text File"));
        QVERIFY2(m_window, "the launch's window is gone");
        Dlg_Main &w = *m_window;
        settle(w);
        QTimer::singleShot(0, [this] { chooseInFileDialog(file("bounces.txt")); });
        w.Dredge_Handler(Multilingua::kFromTextFileMenu());
        QTRY_VERIFY_WITH_TIMEOUT(listed(w, "ann@example.com"), TimeBound::ms(30000));
    }

    void dropFilesAndFolders()
    {
        setFlow(QStringLiteral("a drop of a file and a folder"));
        QVERIFY2(m_window, "the launch's window is gone");
        Dlg_Main &w = *m_window;
        settle(w);
        WindowDoors::drop(w, {file("dropped.txt"), file("maildir")});
        QTRY_VERIFY_WITH_TIMEOUT(listed(w, "dropped@example.com") && listed(w, "bo@example.com")
                                     && listed(w, "cyd@example.com"),
                                 TimeBound::ms(30000));
    }

    void paste()
    {
        setFlow(QStringLiteral("a paste"));
        QVERIFY2(m_window, "the launch's window is gone");
        Dlg_Main &w = *m_window;
        settle(w);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(SampleBounces::dsn("pasted@example.com", "5.1.1")));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(command(&w, "EditPasteSpecial"));
        QTRY_VERIFY_WITH_TIMEOUT(listed(w, "pasted@example.com"), TimeBound::ms(30000));
    }

    // A session that lists a bounce and writes the connection log, the pointer log and the day's list.
    void aSessionWithItsLogs()
    {
        setFlow(QStringLiteral("a session with its logs"));
        QVERIFY2(m_window, "the launch's window is gone");
        Dlg_Main &w = *m_window;
        settle(w);
        ScriptServer server;
        FakePop3 pop(server);
        QByteArray bounce = SampleBounces::dsn("session@example.com", "5.1.1");
        // As a mailbox stores it: no separator line, lines ended by CR LF.
        bounce = bounce.mid(bounce.indexOf('\n') + 1).replace("\r\n", "\n").replace("\n", "\r\n");
        pop.messages = {bounce};
        w.ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        w.Popup_POPType()->setListIndex(0);
        w.Popup_POPSSL()->setListIndex(0);
        w.ED_POPUserID()->setText(QStringLiteral("bob"));
        w.ED_POPPassword()->setText(QStringLiteral("secret"));
        w.CK_Skip()->setChecked(false);
        w.CK_Delete()->setChecked(false);
        w.CheckLogOutput()->setChecked(true);
        w.PushConnect()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.PushConnect()->text() == QLatin1String("Connect") && listed(w, "session@example.com"),
                                 TimeBound::ms(30000));
        LogWriter::waitWritten();
        QVERIFY(contents(DailyBounceLog::filePath(Clock::now().date())).contains("session@example.com"));
    }

    void thePreferences()
    {
        setFlow(QStringLiteral("the preferences"));
        App()->_EditPreferences_Action();
        class Dlg_Prefs *prefs = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((prefs = qobject_cast<class Dlg_Prefs *>(QApplication::activeWindow())), TimeBound::ms(30000));
        QPointer<class Dlg_Prefs> shown = prefs;
        prefs->Push_Ok()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!shown, TimeBound::ms(30000));
    }

    // Restore Factory Settings from the about box while the preferences folder does not answer: the
    // settings are the factory ones at once, the window answers, and the file goes once the folder answers.
    void restoreFactorySettingsWithThePreferencesFolderHeld()
    {
        setFlow(QStringLiteral("Restore Factory Settings with the preferences folder held"));
        QVERIFY2(m_window, "the launch's window is gone");
        const QString prefs = QDir(asidePath(&AppFolders::prefs)).filePath(QStringLiteral("Preferences.ini"));
        QVERIFY(written(prefs));
        App()->Prefs_KnowledgeBaseWindow_Left = 321;
        // OK to the question.
        const auto answers = moToolbox::AlertSeam::get().beforeShow;
        moToolbox::AlertSeam::get().beforeShow = [](QMessageBox *box) {
            QTimer::singleShot(0, box, [box] { box->defaultButton()->click(); });
        };
        Dlg_About::menuChooser() = [](QMenu *) { return kStandardButtons::kRestoreFactorySettingsBtn(); };
        const auto reset = qScopeGuard([answers] {
            moToolbox::AlertSeam::get().beforeShow = answers;
            Dlg_About::menuChooser() = {};
        });
        Held held(QFileInfo(prefs).path());
        QVERIFY(command(m_window, "AppleAboutMenu"));
        QPointer<class Dlg_About> about;
        QTRY_VERIFY_WITH_TIMEOUT((about = dynamic_cast<class Dlg_About *>(QApplication::activeWindow())),
                                 TimeBound::ms(30000));
        QTest::mouseClick(about->CV_Tools(), Qt::LeftButton);
        QCOMPARE(App()->Prefs_KnowledgeBaseWindow_Left, 0);
        QTRY_VERIFY_WITH_TIMEOUT(FileCallWatcher::heldCalls() > 0, TimeBound::ms(30000));
        const Ticks ticks;
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 10, TimeBound::ms(30000));
        QVERIFY(written(prefs));
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(!there(prefs), TimeBound::ms(30000));
        about->close();
    }

    // A tidy-up removes the run folder while the program runs: it makes the folder and its lock again
    // and listens there anew.
    void theRunFolderRemoved()
    {
        setFlow(QStringLiteral("the run folder removed"));
        const QString folder = asidePath(&SingleInstance::userFolder);
        const auto there = [&folder](const char *name) {
            const FileCallWatcher::Aside aside;
            return QFileInfo::exists(QDir(folder).filePath(QLatin1String(name)));
        };
        QVERIFY(there("socket"));
        {
            const FileCallWatcher::Aside aside;
            QVERIFY(QDir(folder).removeRecursively());
        }
        QTRY_VERIFY_WITH_TIMEOUT(there("lock") && there("socket"), TimeBound::ms(30000));
    }

    // A user tidies Documents while the program runs: the day's list has each line all the same.
    void theProgramsFolderRemovedBetweenTwoBounces()
    {
        setFlow(QStringLiteral("the program's folder removed between two bounces"));
        QVERIFY2(m_window, "the launch's window is gone");
        Dlg_Main &w = *m_window;
        settle(w);
        const QString dayList = asidePath([] { return DailyBounceLog::filePath(Clock::now().date()); });
        WindowDoors::drop(w, {file("first.txt")});
        QTRY_VERIFY_WITH_TIMEOUT(listed(w, "first@example.com"), TimeBound::ms(30000));
        LogWriter::waitWritten();
        QVERIFY(contents(dayList).contains("first@example.com"));
        {
            const FileCallWatcher::Aside aside;
            QVERIFY(QDir(AppFolders::data()).removeRecursively());
        }
        WindowDoors::drop(w, {file("second.txt")});
        QTRY_VERIFY_WITH_TIMEOUT(listed(w, "second@example.com"), TimeBound::ms(30000));
        LogWriter::waitWritten();
        QVERIFY2(contents(dayList).contains("second@example.com"), "the line after the folder was removed is lost");
    }

    // The quit while the start of the lines an earlier run kept is held by the folder of the lists (it
    // landed the first, the second waits there), with a changed document left unsaved, a line of the
    // day's list and a line of the error log behind it: the windows close, the program's end comes
    // back within its one wait, and lets its lock go without waiting for the held append, so that a
    // launch right after opens its document while the folder still holds it. Once the folder answers,
    // the launch's start lands every line once: none the held start landed again.
    void quitWithTheStartOfKeptLinesHeld()
    {
        setFlow(QStringLiteral("the quit with the start of kept lines held"));
        QVERIFY2(m_window, "the launch's window is gone");
        Dlg_Main &w = *m_window;
        settle(w);
        const QString dayList = asidePath([] { return DailyBounceLog::filePath(Clock::now().date()); });
        const QString errorLog = QDir(asidePath(&AppFolders::errorLogs)).filePath(QStringLiteral("2026-12-14.log"));
        const QString earlierLog = QDir(asidePath(&AppFolders::errorLogs)).filePath(QStringLiteral("2026-12-13.log"));
        const QString prefs = asidePath(&AppFolders::prefs);
        const QString later = file("Later.qrv");
        QByteArray opened; // as the preferences file names a document opened
        {
            const FileCallWatcher::Aside aside;
            TestFiles::write(later, document("later@example.com"));
            opened = QFileInfo(later).canonicalFilePath().toUtf8().toBase64();
            const QList<KeptLogLines::Append> kept{
                {earlierLog, "2026-12-13 18:00:00 [Test] X - landed by the held start\n", true, false},
                {dayList, "0\theldstart@example.com\tx\t2026-12-14\t1\r\n", true, false},
                {earlierLog, "2026-12-13 18:00:01 [Test] X - after the held one\n", true, false}};
            TestFiles::write(QDir(prefs).filePath(KeptLogLines::fileName()),
                             KeptLogLines::header() + KeptLogLines::encode(kept));
        }
        Held stopped(asidePath(&AppFolders::bounceLists));
        // As a start hands them over.
        LogWriter::keepIn(prefs, asidePath(&AppFolders::data));
        QTRY_VERIFY_WITH_TIMEOUT(FileCallWatcher::heldCalls() > 0, TimeBound::ms(30000));
        QTRY_VERIFY_WITH_TIMEOUT(contents(earlierLog).contains("landed by the held start"), TimeBound::ms(30000));
        WindowDoors::drop(w, {file("atquit.txt")});
        QTRY_VERIFY_WITH_TIMEOUT(listed(w, "atquit@example.com"), TimeBound::ms(30000));
        App()->Log_Exception(QStringLiteral("[Test] at the quit"), QStringLiteral("kept for the next start"));
        w.Document_HasChanged(true);
        QVERIFY(command(&w, "FileQuit"));
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(App()->OpenedDoc.cbegin(), App()->OpenedDoc.cend(),
                                              [](const QPointer<Dlg_Main> &d) { return !d.isNull(); }),
                                 TimeBound::ms(30000));

        setFlow(QStringLiteral("the program's end with the start of kept lines held, and a launch right after"));
        App()->End();
        QVERIFY(FileCallWatcher::heldCalls() > 0);
        QProcess launch;
        launch.setWorkingDirectory(QDir::tempPath());
        launch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        {
            const FileCallWatcher::Aside aside; // the child's own start, before it runs the program
            launch.start(QStringLiteral(QUORVANE_PROGRAM), {later});
            QVERIFY(launch.waitForStarted(TimeBound::ms(30000)));
        }
        const auto ended = qScopeGuard([&launch] {
            launch.terminate();
            launch.waitForFinished(TimeBound::ms(30000));
        });
        // It runs as the program and opens its document, the folder of the lists still held here.
        QTRY_VERIFY_WITH_TIMEOUT(contents(QDir(prefs).filePath(QStringLiteral("Preferences.ini"))).contains(opened),
                                 TimeBound::ms(60000));
        QCOMPARE(launch.state(), QProcess::Running);
        QVERIFY(!contents(dayList).contains("heldstart@example.com"));

        stopped.release();
        // The launch's start lands what this one kept once the held append has run, each line once.
        QTRY_VERIFY_WITH_TIMEOUT(contents(errorLog).contains("[Test] at the quit - kept for the next start"),
                                 TimeBound::ms(60000));
        QTRY_VERIFY_WITH_TIMEOUT(contents(dayList).contains("atquit@example.com"), TimeBound::ms(60000));
        QCOMPARE(contents(earlierLog).count("landed by the held start"), 1);
        QCOMPARE(contents(earlierLog).count("after the held one"), 1);
        QCOMPARE(contents(dayList).count("heldstart@example.com"), 1);
        QCOMPARE(contents(dayList).count("atquit@example.com"), 1);
        QCOMPARE(contents(errorLog).count("kept for the next start"), 1);
        QCOMPARE(launch.state(), QProcess::Running);
    }
};

int main(int argc, char **argv)
{
    // Run by hand, outside CTest's throw-away home, it writes in a home of its own all the same.
    QTemporaryDir ownHome;
    if (qEnvironmentVariableIsEmpty("QUORVANE_TEST_HOME")) {
        qputenv("HOME", QFile::encodeName(ownHome.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ownHome.path() + QStringLiteral("/.config")));
    }
    // As the program's main() starts.
    gFileTypes::_Initialize();
    AppFolders::ignoreRelativeXdgFolders();
    Main app(argc, argv);
    TestWindowThreadFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowthreadfiles.moc"
