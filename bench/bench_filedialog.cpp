// The program's file chooser, opened as File > Open opens it, beside a folder of 1,000,000 files (an
// ordinary Maildir "cur" folder). For each way into that folder (its path typed a key at a time with
// Return, the accept button, a double-click on its row, Up from a folder inside it, Backspace, Back,
// Forward, Alt+Left, a place, a recent folder, and the start folder of the next chooser) it prints the
// window's longest pause from the step until the folder is listed and sorted, and how long that took.
// Then Open where the last chooser was left in a FUSE folder whose server is stopped (SIGSTOP): the
// pause until the chooser shows and says so. That needs root, /dev/fuse and bindfs; otherwise it is
// skipped and said. Then type-to-select in the folder listed and sorted: the longest pause of a key
// (the time the window's thread spends on it) typed in the list, for a name found far below, a name
// found again, and a name that none begins with. Meant for X (DISPLAY set, a window manager running);
// offscreen where no platform is set. The file count is the first argument (1,000,000); a second
// argument "keys" runs only type-to-select.
#include "BenchSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include "app/Main.h"
#include "app/MainCommands.h"
#include "mainwindow/Dlg_Main.h"
#include "ui/FileChooser.h"
#include "ui/FolderEntriesModel.h"

namespace {

// Maildir names, as a mail server writes them.
bool makeFolder(const QString &path, int count)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray base = QFile::encodeName(path) + '/';
    for (int i = 0; i < count; ++i) {
        const QByteArray name = base + QByteArray::number(1700000000 + i) + ".M" + QByteArray::number(100000 + i * 7)
            + "P" + QByteArray::number(2000 + i % 30000) + ".mail.example.org,S=" + QByteArray::number(2000 + i % 9000)
            + ",W=" + QByteArray::number(2100 + i % 9000) + ":2,S";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// Runs the event loop until done() holds or limit ms passed; whether it held.
bool waitFor(const std::function<bool()> &done, int limit)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit)
            return false;
        QTest::qWait(5);
    }
    return true;
}

FolderEntriesModel *entriesOf(FileChooser *chooser)
{
    return qobject_cast<FolderEntriesModel *>(chooser->findChild<QTableView *>(QStringLiteral("entries"))->model());
}

bool listedIn(FileChooser *chooser, const QString &folder, int entries)
{
    const FolderEntriesModel *model = entriesOf(chooser);
    return chooser->folder() == folder && model->ended() && !model->arranging() && model->listed() == entries;
}

// Goes into folder by its typed path, and waits until it is listed and sorted.
bool enter(FileChooser *chooser, const QString &folder, int entries)
{
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    name->setText(folder);
    QTest::keyClick(name, Qt::Key_Return);
    return waitFor([&] { return listedIn(chooser, folder, entries); }, 600000);
}

// Types text into field a key at a time, as a user does (30 ms apart), then Return.
void typeInto(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(field, c.toLatin1());
        QTest::qWait(30);
    }
    QTest::keyClick(field, Qt::Key_Return);
}

// Opens a chooser with open (which returns when it ends), hands it to step once it shows, and cancels it.
void withChooser(const std::function<void()> &open, const std::function<void(FileChooser *)> &step)
{
    std::function<void()> find = [&] {
        auto *chooser = qobject_cast<FileChooser *>(QApplication::activeModalWidget());
        if (!chooser) {
            QTimer::singleShot(10, find);
            return;
        }
        const QPointer<FileChooser> held = chooser;
        step(chooser);
        if (held)
            held->reject();
    };
    QTimer::singleShot(0, find);
    open();
}

void print(const char *way, qint64 pause, qint64 filled, bool listed)
{
    std::printf("%-28s longest pause %5lld ms, %s in %6.1f s\n", way, (long long)pause,
                listed ? "listed and sorted" : "NOT listed", filled / 1000.0);
    std::fflush(stdout);
}

// Open, where the last chooser was left in a FUSE folder whose server is stopped.
void stoppedMount(const QString &home, const std::function<void()> &open)
{
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/dev/fuse")) || bindfs.isEmpty()) {
        std::printf("Open, start folder on a stopped FUSE mount: skipped (needs root, /dev/fuse and bindfs)\n");
        return;
    }
    const QString source = QDir(home).filePath(QStringLiteral("served"));
    const QString mount = QDir(home).filePath(QStringLiteral("mount"));
    QDir().mkpath(source);
    QDir().mkpath(mount);
    makeFolder(source, 10);
    QProcess server;
    server.start(bindfs, {QStringLiteral("-f"), source, mount});
    if (!server.waitForStarted() || !waitFor([&] { return QDir(mount).entryList(QDir::Files).size() == 10; }, 10000)) {
        std::printf("Open, start folder on a stopped FUSE mount: skipped (bindfs did not mount)\n");
        return;
    }
    withChooser(open, [&](FileChooser *chooser) { enter(chooser, mount, 10); });
    ::kill(pid_t(server.processId()), SIGSTOP);
    PauseMeter pauses;
    QElapsedTimer took;
    took.start();
    QString said;
    withChooser(open, [&](FileChooser *chooser) {
        waitFor([&] { return chooser->findChild<QLabel *>(QStringLiteral("statusLine"))->isVisible(); }, 10000);
        said = chooser->findChild<QLabel *>(QStringLiteral("statusLine"))->text();
        QTest::qWait(1000);
    });
    std::printf("%-28s longest pause %5lld ms, said after %.2f s: %s\n", "Open, stopped FUSE mount",
                (long long)pauses.longest(), took.elapsed() / 1000.0 - 1.0, qPrintable(said));
    ::kill(pid_t(server.processId()), SIGCONT);
    QProcess::execute(QStringLiteral("umount"), {mount});
    server.waitForFinished(10000);
}

// Type-to-select in the list of folder, sorted: each key's pause, typed as a user types a name.
void typeToSelect(const std::function<void()> &open, const QString &folder, int entries, int count)
{
    withChooser(open, [&](FileChooser *chooser) {
        if (!enter(chooser, folder, entries) || !waitFor([&] { return listedIn(chooser, folder, entries); }, 600000)) {
            std::printf("type-to-select: the folder was not listed\n");
            return;
        }
        auto *view = chooser->findChild<QTableView *>(QStringLiteral("entries"));
        view->setFocus();
        view->setCurrentIndex(entriesOf(chooser)->index(0, 0));
        // The names of the files made: the last one's, a key at a time; then one no name begins with.
        const QString last = QString::number(1700000000 + count - 1);
        const QList<QPair<QString, QString>> typings{{QStringLiteral("a name far below, a key at a time"), last},
                                                     {QStringLiteral("the same name again"), last},
                                                     {QStringLiteral("a name none begins with"), QStringLiteral("zq")}};
        for (const auto &[what, typed] : typings) {
            // A pause between two typings starts a new search.
            QTest::qWait(QApplication::keyboardInputInterval() + 100);
            qint64 longest = 0;
            QStringList each;
            QElapsedTimer key;
            for (const QChar c : typed) {
                key.start();
                QTest::keyClick(view, c.toLatin1());
                longest = std::max(longest, key.elapsed());
                each << QString::number(key.elapsed());
            }
            const int row = view->currentIndex().row();
            std::printf("%-28s longest pause of a key %5lld ms (keys: %s ms), row %d: %s\n", "type-to-select",
                        (long long)longest, qPrintable(each.join(QLatin1Char(' '))), row,
                        qPrintable(what + QStringLiteral(", now at ") + entriesOf(chooser)->entry(row).name.left(24)));
        }
    });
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
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString big = home->filePath(QStringLiteral("Maildir/cur"));
    const QString inside = QDir(big).filePath(QStringLiteral("sub"));
    const QString small = home->filePath(QStringLiteral("Lists"));
    const int entries = count + 1;
    QElapsedTimer made;
    made.start();
    if (!makeFolder(big, count) || !QDir().mkpath(inside) || !QDir().mkpath(small))
        return 1;
    std::printf("%d files made in %.1f s\n", count, made.elapsed() / 1000.0);

    Dlg_Main w;
    w.show();
    const auto open = [] { MainCommandLinks::get().chooseDocument(); };
    const QByteArray homeVariable = qgetenv("HOME");
    if (argc > 2 && QByteArray(argv[2]) == "keys") {
        typeToSelect(open, big, entries, count);
        w.close();
        QDir(big).removeRecursively();
        return 0;
    }
    const QStringList ways{"typed path, Return", "accept button", "double-click", "Up", "Backspace", "Back",
                           "Alt+Left", "Forward", "a place (Home)", "a recent folder", "the start folder"};
    for (const QString &way : ways) {
        if (way.startsWith(QLatin1String("a place")))
            qputenv("HOME", big.toUtf8());
        const auto timed = [&](FileChooser *chooser, PauseMeter &pauses, const QElapsedTimer &took) {
            const bool listed = waitFor([&] { return listedIn(chooser, big, entries); }, 600000);
            print(qPrintable(way), pauses.longest(), took.elapsed(), listed);
        };
        if (way == QLatin1String("the start folder")) {
            withChooser(open, [&](FileChooser *chooser) { enter(chooser, big, entries); });
            PauseMeter pauses;
            QElapsedTimer took;
            took.start();
            withChooser(open, [&](FileChooser *chooser) { timed(chooser, pauses, took); });
            continue;
        }
        withChooser(open, [&](FileChooser *chooser) {
            auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *view = chooser->findChild<QTableView *>(QStringLiteral("entries"));
            auto *places = chooser->findChild<QListWidget *>(QStringLiteral("places"));
            if (way == QLatin1String("Up") || way == QLatin1String("Backspace")) {
                enter(chooser, inside, 0);
            } else if (way == QLatin1String("double-click")) {
                enter(chooser, QFileInfo(big).path(), 1);
            } else if (way == QLatin1String("Back") || way == QLatin1String("Alt+Left")) {
                enter(chooser, big, entries);
                enter(chooser, small, 0);
            } else if (way == QLatin1String("Forward")) {
                enter(chooser, small, 0);
                enter(chooser, big, entries);
                chooser->findChild<QToolButton *>(QStringLiteral("back"))->click();
                waitFor([&] { return listedIn(chooser, small, 0); }, 600000);
            } else {
                enter(chooser, small, 0);
            }
            QElapsedTimer took;
            std::unique_ptr<PauseMeter> pauses;
            const auto begin = [&] {
                pauses = std::make_unique<PauseMeter>();
                took.start();
            };
            if (way == QLatin1String("typed path, Return")) {
                name->setFocus();
                name->clear();
                begin();
                typeInto(name, big);
            } else if (way == QLatin1String("accept button")) {
                name->setText(big);
                begin();
                chooser->findChild<QDialogButtonBox *>()->buttons().value(0)->click();
            } else if (way == QLatin1String("double-click")) {
                const QRect row = view->visualRect(entriesOf(chooser)->index(entriesOf(chooser)->rowOf(QStringLiteral("cur")), 0));
                begin();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
            } else if (way == QLatin1String("Up")) {
                begin();
                chooser->findChild<QToolButton *>(QStringLiteral("up"))->click();
            } else if (way == QLatin1String("Backspace")) {
                view->setFocus();
                begin();
                QTest::keyClick(view, Qt::Key_Backspace);
            } else if (way == QLatin1String("Back")) {
                begin();
                chooser->findChild<QToolButton *>(QStringLiteral("back"))->click();
            } else if (way == QLatin1String("Alt+Left")) {
                begin();
                QTest::keyClick(name, Qt::Key_Left, Qt::AltModifier);
            } else if (way == QLatin1String("Forward")) {
                begin();
                chooser->findChild<QToolButton *>(QStringLiteral("forward"))->click();
            } else {
                const bool placed = way.startsWith(QLatin1String("a place"));
                QListWidgetItem *item = placed ? places->item(0) : nullptr;
                for (int i = 1; i < places->count() && !item; ++i)
                    if (places->item(i)->data(Qt::UserRole).toString() == big)
                        item = places->item(i);
                if (!item) {
                    std::printf("%s: no place found\n", qPrintable(way));
                    return;
                }
                begin();
                QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualItemRect(item).center());
            }
            timed(chooser, *pauses, took);
        });
        qputenv("HOME", homeVariable);
    }
    stoppedMount(home->path(), open);
    typeToSelect(open, big, entries, count);
    w.close();
    // A million files are not left behind.
    QDir(big).removeRecursively();
    return 0;
}
