#include <atomic>
#include <memory>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include "base/Clock.h"
#include "base/FileLook.h"
#include "printing/PrintJob.h"
#include "support/CountingClipboard.h"
#include "support/TimeBound.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "ui/Alerts.h"
#include "ui/FieldEditing.h"
#include "ui/FileChooser.h"
#include "ui/FileDialogs.h"
#include "ui/FolderEntriesModel.h"
#include "ui/NameCompleter.h"

namespace {

// Entries of the large folder: enough for many batches.
constexpr int kLargeEntries = 12000;

// The bound of every wait here, a guard against a hang alone: far above what the largest work waited
// for (the large folder listed and sorted) costs on a slow shared core, sanitized, while the process is
// stopped for seconds now and then. The test's time-out stands above it.
qint64 hangGuard()
{
    return TimeBound::ms(120000);
}

// A folder of count empty files.
bool makeFolder(const QString &path, int count)
{
    if (!QDir().mkpath(path))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/%2.eml").arg(path).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

bool writeFile(const QString &path, int size, const QDateTime &modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size || !file.flush())
        return false;
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// A drag from another program over target: it enters, moves, and is dropped. Whether the drop was taken.
bool dragAndDrop(QWidget *target, const QMimeData *data)
{
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Runs open (which shows a dialog of type Dialog and returns when it ends) and hands the dialog to look,
// then cancels it (unless look ended it).
template <class Dialog>
void whileOpen(const std::function<void()> &open, const std::function<void(Dialog *)> &look)
{
    bool looked = false;
    std::function<void()> find = [&] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, find);
            return;
        }
        const QPointer<Dialog> held = dialog;
        look(dialog);
        looked = true;
        if (held && held->isVisible())
            held->reject();
    };
    QTimer::singleShot(0, find);
    open();
    QVERIFY(looked);
}

void whileOpen(const std::function<void()> &open, const std::function<void(FileChooser *)> &look)
{
    whileOpen<FileChooser>(open, look);
}

bool listsFolders(const QAbstractItemModel *model)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<const QFileSystemModel *>(model);
}

FolderEntriesModel *entriesOf(FileChooser *chooser)
{
    return qobject_cast<FolderEntriesModel *>(chooser->findChild<QTableView *>(QStringLiteral("entries"))->model());
}

QString footOf(FileChooser *chooser)
{
    auto *line = chooser->findChild<QLabel *>(QStringLiteral("statusLine"));
    return line && line->isVisible() ? line->text() : QString();
}

QStringList shownNames(FileChooser *chooser)
{
    QStringList names;
    const FolderEntriesModel *model = entriesOf(chooser);
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->entry(row).name;
    return names;
}

// Goes into folder by its typed path, and waits until its entries are listed and sorted.
bool enter(FileChooser *chooser, const QString &folder, int entries)
{
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    name->setText(folder);
    QTest::keyClick(name, Qt::Key_Return);
    const FolderEntriesModel *model = entriesOf(chooser);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < hangGuard()) {
        if (chooser->folder() == folder && model->ended() && !model->arranging() && model->listed() == entries)
            return true;
        QTest::qWait(5);
    }
    return false;
}

void click(FileChooser *chooser, const char *button)
{
    chooser->findChild<QToolButton *>(QLatin1String(button))->click();
}

// Stands in for a file system where looks at one folder (and below) hang until released. A look on the
// window's thread is not held (the window would never come back to say so) but noted, so a fault fails
// its row and later rows run; a held look goes on only once the row releases it, however long a busy
// machine takes. What the looking threads share with the test: a thread still held when the test's
// frame is gone keeps it alive.
struct HangingState {
    QString folder;
    std::atomic<bool> armed{false};
    std::atomic<bool> seen{false};
    std::atomic<bool> passed{false};
    std::atomic<bool> onWindowThread{false};
    QSemaphore gate;
};

struct HangingFolder {
    std::shared_ptr<HangingState> state = std::make_shared<HangingState>();
    QString &folder = state->folder;
    std::atomic<bool> &armed = state->armed;
    std::atomic<bool> &seen = state->seen;
    std::atomic<bool> &onWindowThread = state->onWindowThread;

    explicit HangingFolder(const QString &path)
    {
        folder = path;
        QThread *windowThread = QThread::currentThread();
        FileLook::setStandIn([state = state, windowThread](const QString &path) {
            if (!state->armed || !(path == state->folder || path.startsWith(state->folder + QLatin1Char('/'))))
                return;
            state->seen = true;
            if (QThread::currentThread() == windowThread) {
                state->onWindowThread = true;
                return;
            }
            state->gate.acquire();
            state->gate.release();
            state->passed = true;
        });
    }
    ~HangingFolder()
    {
        FileLook::setStandIn({});
        state->gate.release(1000);
    }
    // True while no look at the folder was made on the window's thread or let through before its release.
    bool held() const { return !state->onWindowThread && !state->passed; }
    void release() { state->gate.release(1000); }
};

} // namespace

// The program's file chooser never looks at the file system on the window's thread, and does what a
// file chooser is expected to.
class TestFileDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString large() const { return m_dir.filePath(QStringLiteral("Maildir/cur")); }
    QString small() const { return m_dir.filePath(QStringLiteral("Lists/new")); }
    QString elsewhere() const { return m_dir.filePath(QStringLiteral("Lists")); }
    // Entries of small(): its files and its hidden file.
    static constexpr int kSmallEntries = 5;

private slots:
    void initTestCase()
    {
        FieldEditing::install();
        QVERIFY(makeFolder(large(), kLargeEntries));
        QVERIFY(QDir().mkpath(QDir(large()).filePath(QStringLiteral("sub"))));
        QVERIFY(QDir().mkpath(small()));
        const QDateTime day(QDate(2026, 1, 10), QTime(9, 0));
        QVERIFY(writeFile(QDir(small()).filePath(QStringLiteral("b.txt")), 300, day.addDays(2)));
        QVERIFY(writeFile(QDir(small()).filePath(QStringLiteral("a.txt")), 200, day.addDays(3)));
        QVERIFY(writeFile(QDir(small()).filePath(QStringLiteral("c.csv")), 100, day.addDays(1)));
        QVERIFY(writeFile(QDir(small()).filePath(QStringLiteral(".kept.txt")), 10, day));
        QVERIFY(writeFile(QDir(small()).filePath(QStringLiteral("notes")), 50, day));
    }

    // Every way into a folder goes through the one place that looks at the file system, off the
    // window's thread: where the folder never answers, the way returns at once, the chooser says so at
    // its foot and stays usable; where it is large, the way returns before the folder is listed, and
    // its entries come in batches.
    void everyWayIntoAFolderReturnsAtOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("answers");
        const QStringList ways{"typed path, Return", "accept button", "double-click", "Up", "Backspace",
                               "Alt+Up", "Back", "Alt+Left", "Forward", "Alt+Right", "a place",
                               "a recent folder", "the start folder"};
        for (const QString &way : ways) {
            QTest::newRow(qPrintable(way + QStringLiteral(", never answers"))) << way << false;
            QTest::newRow(qPrintable(way + QStringLiteral(", large"))) << way << true;
        }
    }
    void everyWayIntoAFolderReturnsAtOnce()
    {
        QFETCH(QString, way);
        QFETCH(bool, answers);
        const QString target = large();
        const int targetEntries = kLargeEntries + 1;
        const QByteArray home = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        if (way == QLatin1String("a place"))
            qputenv("HOME", target.toUtf8());
        if (way == QLatin1String("a recent folder"))
            FileChooser::keepRecent(target);
        if (way == QLatin1String("the start folder"))
            whileOpen([] { FileDialogs::openFile(nullptr, {}); },
                      [&](FileChooser *chooser) { QVERIFY(enter(chooser, target, targetEntries)); });
        else
            whileOpen([] { FileDialogs::openFile(nullptr, {}); },
                      [&](FileChooser *chooser) { QVERIFY(enter(chooser, elsewhere(), 1)); });

        HangingFolder hanging(target);
        const auto checkWay = [&](FileChooser *chooser) {
            // Returned while the look still hangs: the window did not wait on it.
            QVERIFY2(hanging.held(), "the way waited on the folder");
            QCOMPARE(entriesOf(chooser)->rowCount(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(hanging.seen, hangGuard());
            QVERIFY(!hanging.onWindowThread);
            if (!answers) {
                QTRY_VERIFY2_WITH_TIMEOUT(footOf(chooser).contains(target),
                                          qPrintable(chooser->folder() + QStringLiteral(": ") + footOf(chooser)),
                                          hangGuard());
                // Still usable: another folder is gone into and listed.
                QVERIFY(enter(chooser, small(), kSmallEntries));
                QVERIFY(hanging.held());
                return;
            }
            QSignalSpy inserted(entriesOf(chooser), &QAbstractItemModel::rowsInserted);
            hanging.release();
            // A typed path is looked at before it is gone into.
            QTRY_COMPARE_WITH_TIMEOUT(chooser->folder(), target, hangGuard());
            QTRY_VERIFY_WITH_TIMEOUT(entriesOf(chooser)->ended(), hangGuard());
            QCOMPARE(entriesOf(chooser)->listed(), targetEntries);
            QVERIFY2(inserted.count() >= 2, qPrintable(QString::number(inserted.count())));
            QTRY_VERIFY_WITH_TIMEOUT(!entriesOf(chooser)->arranging(), hangGuard());
            QCOMPARE(entriesOf(chooser)->rowCount(), targetEntries);
            QCOMPARE(entriesOf(chooser)->entry(0).name, QStringLiteral("sub")); // folders first, once sorted
        };

        if (way == QLatin1String("the start folder")) {
            hanging.armed = true;
            whileOpen([] { FileDialogs::openFile(nullptr, {}); }, [&](FileChooser *chooser) {
                checkWay(chooser);
                if (!answers)
                    QVERIFY2(footOf(chooser).isEmpty() || chooser->folder() != target, qPrintable(chooser->folder()));
            });
            if (!answers) {
                // Said where it opened instead: in the Documents folder.
                hanging.release();
            }
            return;
        }
        whileOpen([] { FileDialogs::openFile(nullptr, {}); }, [&](FileChooser *chooser) {
            auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *view = chooser->findChild<QTableView *>(QStringLiteral("entries"));
            auto *places = chooser->findChild<QListWidget *>(QStringLiteral("places"));
            // Where the way starts from.
            if (way.contains(QLatin1String("Up")) || way == QLatin1String("Backspace")) {
                QVERIFY(enter(chooser, QDir(target).filePath(QStringLiteral("sub")), 0));
            } else if (way == QLatin1String("double-click")) {
                QVERIFY(enter(chooser, QFileInfo(target).path(), 1));
            } else if (way == QLatin1String("Back") || way == QLatin1String("Alt+Left")) {
                QVERIFY(enter(chooser, target, targetEntries));
                QVERIFY(enter(chooser, small(), kSmallEntries));
            } else if (way == QLatin1String("Forward") || way == QLatin1String("Alt+Right")) {
                QVERIFY(enter(chooser, target, targetEntries));
                QVERIFY(enter(chooser, small(), kSmallEntries));
                click(chooser, "back");
                QTRY_VERIFY_WITH_TIMEOUT(chooser->folder() == target && !entriesOf(chooser)->arranging()
                                             && entriesOf(chooser)->listed() == targetEntries,
                                         hangGuard());
                click(chooser, "back");
                QTRY_VERIFY_WITH_TIMEOUT(chooser->folder() == elsewhere(), hangGuard());
            }
            hanging.armed = true;
            if (way == QLatin1String("typed path, Return") || way == QLatin1String("accept button")) {
                name->setText(target);
                if (way == QLatin1String("accept button"))
                    chooser->findChild<QDialogButtonBox *>()->buttons().value(0)->click();
                else
                    QTest::keyClick(name, Qt::Key_Return);
            } else if (way == QLatin1String("double-click")) {
                const QModelIndex row = view->model()->index(entriesOf(chooser)->rowOf(QStringLiteral("cur")), 0);
                QVERIFY(row.isValid());
                // As a mouse double-clicks: a click, then a click that is a double one.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
            } else if (way == QLatin1String("Up")) {
                click(chooser, "up");
            } else if (way == QLatin1String("Backspace")) {
                view->setFocus();
                QTest::keyClick(view, Qt::Key_Backspace);
            } else if (way == QLatin1String("Alt+Up")) {
                QTest::keyClick(name, Qt::Key_Up, Qt::AltModifier);
            } else if (way == QLatin1String("Back")) {
                click(chooser, "back");
            } else if (way == QLatin1String("Alt+Left")) {
                QTest::keyClick(name, Qt::Key_Left, Qt::AltModifier);
            } else if (way == QLatin1String("Forward")) {
                click(chooser, "forward");
            } else if (way == QLatin1String("Alt+Right")) {
                QTest::keyClick(name, Qt::Key_Right, Qt::AltModifier);
            } else {
                QListWidgetItem *place = nullptr;
                for (int i = 0; i < places->count(); ++i)
                    if (places->item(i)->data(Qt::UserRole).toString() == target && !place)
                        place = places->item(i);
                QVERIFY(place);
                if (way == QLatin1String("a place"))
                    QCOMPARE(places->row(place), 0); // Home
                QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualItemRect(place).center());
            }
            if (!way.startsWith(QLatin1String("typed")) && way != QLatin1String("accept button"))
                QCOMPARE(chooser->folder(), target);
            checkWay(chooser);
        });
    }

    // A chooser opens where the last one was left in this run, before a proposed document's folder
    // (Qt's remembered folder is not read). Where that folder never answers, it opens at once in the
    // Documents folder and says why.
    void opensInTheDocumentsFolderWhereTheStartFolderDoesNotAnswer_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("Open, where the last chooser was left") << true;
        QTest::newRow("Save As, a document proposed elsewhere") << false;
    }
    void opensInTheDocumentsFolderWhereTheStartFolderDoesNotAnswer()
    {
        QFETCH(bool, open);
        const QString network = m_dir.filePath(QStringLiteral("Network"));
        QVERIFY(QDir().mkpath(network));
        whileOpen([] { FileDialogs::openFile(nullptr, {}); }, [&](FileChooser *chooser) { QVERIFY(enter(chooser, network, 0)); });
        HangingFolder hanging(network);
        hanging.armed = true;
        whileOpen(
            [&] {
                if (open)
                    FileDialogs::openFile(nullptr, {});
                else
                    FileDialogs::saveFile(nullptr, QDir(elsewhere()).filePath(QStringLiteral("Bounces.qrv")), {});
            },
            [&](FileChooser *chooser) {
                QVERIFY(hanging.held());
                QTRY_VERIFY_WITH_TIMEOUT(footOf(chooser).contains(network), hangGuard());
                QCOMPARE(chooser->folder(), QDir::cleanPath(FileChooser::documentsFolder()));
                QVERIFY(hanging.held());
            });
    }

    // A typed path: "~/" is the home folder, a relative one is in the folder shown.
    void typedPathsGoWhereTheySay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::newRow("~/") << QStringLiteral("~/Lists/new") << QStringLiteral("Lists/new");
        QTest::newRow("relative") << QStringLiteral("new") << QStringLiteral("Lists/new");
        QTest::newRow("absolute") << QStringLiteral("@/Lists/new") << QStringLiteral("Lists/new");
        QTest::newRow("..") << QStringLiteral("..") << QString();
    }
    void typedPathsGoWhereTheySay()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        const QByteArray home = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        qputenv("HOME", m_dir.path().toUtf8());
        typed.replace(QLatin1Char('@'), m_dir.path());
        whileOpen([] { FileDialogs::openFile(nullptr, {}); }, [&](FileChooser *chooser) {
            QVERIFY(enter(chooser, elsewhere(), 1));
            auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(chooser->folder(), QDir::cleanPath(m_dir.filePath(folder)), hangGuard());
            QVERIFY(name->text().isEmpty());
        });
    }

    // Save asks before a file is replaced, and adds the chosen type's extension to a name typed without
    // one; Open takes only a file that is there.
    void choosesAFileAsAChooserDoes_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // to the replace question: -1 none asked, else the button
        QTest::addColumn<int>("key"); // pressed in place of the button's click: 0 none
        QTest::addColumn<QString>("chosen");
        const QString text = QStringLiteral("Text (*.txt)");
        const QString all = QStringLiteral("All files (*)");
        QTest::newRow("save, a new name, extension added") << true << text << "report" << -1 << 0 << "report.txt";
        QTest::newRow("save, a name with its extension") << true << text << "report.csv" << -1 << 0 << "report.csv";
        QTest::newRow("save, all files: no extension") << true << all << "report" << -1 << 0 << "report";
        QTest::newRow("save over a file, replaced") << true << text << "a" << int(QMessageBox::Ok) << 0 << "a.txt";
        QTest::newRow("save over a file, kept") << true << text << "a.txt" << int(QMessageBox::Cancel) << 0 << "";
        // Return twice over an existing name keeps the file: the question's default is to keep it.
        QTest::newRow("save over a file, Return keeps it") << true << text << "a" << 0 << int(Qt::Key_Return) << "";
        QTest::newRow("save over a file, Escape keeps it") << true << text << "a" << 0 << int(Qt::Key_Escape) << "";
        QTest::newRow("open a file") << false << text << "b.txt" << -1 << 0 << "b.txt";
        QTest::newRow("open a file that is not there") << false << text << "gone.txt" << -1 << 0 << "";
    }
    void choosesAFileAsAChooserDoes()
    {
        QFETCH(bool, save);
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(int, key);
        QFETCH(QString, chosen);
        QStringList asked;
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            asked << box->text();
            QTimer::singleShot(0, box, [box, answer, key] {
                if (key != 0)
                    QTest::keyClick(box, Qt::Key(key));
                else
                    box->button(QMessageBox::StandardButton(answer))->click();
            });
        };
        const auto noSeam = qScopeGuard([] { moToolbox::AlertSeam::get().beforeShow = {}; });
        QString got;
        const QStringList filters{QStringLiteral("Text (*.txt)"), QStringLiteral("Lists (*.csv)")};
        whileOpen(
            [&] {
                got = save ? FileDialogs::saveFile(nullptr, QDir(small()).filePath(QStringLiteral("x")), filters)
                           : FileDialogs::openFile(nullptr, filters);
            },
            [&](FileChooser *chooser) {
                QVERIFY(enter(chooser, small(), kSmallEntries));
                auto *types = chooser->findChild<QComboBox *>(QStringLiteral("fileTypes"));
                types->setCurrentText(type);
                QCOMPARE(types->currentText(), type);
                auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                name->setText(typed);
                QTest::keyClick(name, Qt::Key_Return);
                if (chosen.isEmpty()) {
                    if (answer < 0)
                        QTRY_VERIFY_WITH_TIMEOUT(!footOf(chooser).isEmpty(), hangGuard());
                    else
                        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, hangGuard());
                    QTest::qWait(50);
                    QVERIFY(chooser->isVisible());
                } else {
                    QTRY_VERIFY_WITH_TIMEOUT(!chooser->isVisible(), hangGuard());
                }
            });
        QCOMPARE(got, chosen.isEmpty() ? QString() : QDir(small()).filePath(chosen));
        QCOMPARE(asked.size(), answer < 0 ? 0 : 1);
        if (!asked.isEmpty())
            QVERIFY2(asked.first().contains(QStringLiteral("a.txt")), qPrintable(asked.first()));
    }

    // The list shows what the type filter takes (folders always), hidden files on request, sorted by
    // name, size or date as the header is clicked.
    void listsByTypeHiddenAndOrder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("shown");
        const QString text = QStringLiteral("Text (*.txt)");
        const QString all = QStringLiteral("All files (*)");
        QTest::newRow("text, by name") << text << false << -1 << QStringList{"a.txt", "b.txt"};
        QTest::newRow("text, hidden too") << text << true << -1 << QStringList{".kept.txt", "a.txt", "b.txt"};
        QTest::newRow("all, by name") << all << false << -1 << QStringList{"a.txt", "b.txt", "c.csv", "notes"};
        QTest::newRow("all, by size") << all << false << int(FolderEntriesModel::kSize)
                                      << QStringList{"notes", "c.csv", "a.txt", "b.txt"};
        QTest::newRow("all, by date") << all << false << int(FolderEntriesModel::kModified)
                                      << QStringList{"notes", "c.csv", "b.txt", "a.txt"};
        QTest::newRow("csv, by date, hidden") << QStringLiteral("Lists (*.csv)") << true << int(FolderEntriesModel::kModified)
                                              << QStringList{"c.csv"};
    }
    void listsByTypeHiddenAndOrder()
    {
        QFETCH(QString, type);
        QFETCH(bool, hidden);
        QFETCH(int, column);
        QFETCH(QStringList, shown);
        whileOpen([] { FileDialogs::openFile(nullptr, {QStringLiteral("Text (*.txt)"), QStringLiteral("Lists (*.csv)")}); },
                  [&](FileChooser *chooser) {
                      auto *types = chooser->findChild<QComboBox *>(QStringLiteral("fileTypes"));
                      QCOMPARE(types->count(), 3); // and "All files (*)"
                      QVERIFY(enter(chooser, small(), kSmallEntries));
                      types->setCurrentText(type);
                      chooser->findChild<QCheckBox *>(QStringLiteral("showHidden"))->setChecked(hidden);
                      if (column >= 0) {
                          auto *header = chooser->findChild<QTableView *>(QStringLiteral("entries"))->horizontalHeader();
                          QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
                          QCOMPARE(header->sortIndicatorSection(), column);
                      }
                      QTRY_COMPARE_WITH_TIMEOUT(shownNames(chooser), shown, hangGuard());
                  });
    }

    // A new folder is made off the window's thread, listed and chosen.
    void makesANewFolder()
    {
        const QString made = QDir(small()).filePath(QStringLiteral("Kept"));
        whileOpen([] { FileDialogs::saveFile(nullptr, QStringLiteral("x.txt"), {}); }, [&](FileChooser *chooser) {
            QVERIFY(enter(chooser, small(), kSmallEntries));
            whileOpen<QInputDialog>([&] { click(chooser, "newFolder"); }, [&](QInputDialog *ask) {
                ask->setTextValue(QStringLiteral("Kept"));
                ask->accept();
            });
            // The folder is listed again with the new one and sorted: the sort lands after the names.
            const FolderEntriesModel *model = entriesOf(chooser);
            QTRY_VERIFY_WITH_TIMEOUT(model->ended() && !model->arranging() && model->listed() == kSmallEntries + 1,
                                     hangGuard());
            QCOMPARE(shownNames(chooser).first(), QStringLiteral("Kept"));
        });
        QVERIFY(QFileInfo(made).isDir());
        QVERIFY(QDir().rmdir(made));
    }

    // Type-to-select goes to the next name that begins with what was typed, whatever its case, from the
    // row after the current one round to it, whichever cell of the row is current; nothing moves where
    // no name begins so.
    void typeToSelectFindsTheNextName_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("below") << "a.txt" << 0 << "c" << "c.csv";
        QTest::newRow("round from the end") << "notes" << 0 << "b" << "b.txt";
        QTest::newRow("another case") << "a.txt" << 0 << "NO" << "notes";
        QTest::newRow("from the size cell") << "a.txt" << 1 << "c" << "c.csv";
        QTest::newRow("none begins so") << "b.txt" << 0 << "x" << "b.txt";
    }
    void typeToSelectFindsTheNextName()
    {
        QFETCH(QString, from);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        whileOpen([] { FileDialogs::openFile(nullptr, {}); }, [&](FileChooser *chooser) {
            QVERIFY(enter(chooser, small(), kSmallEntries));
            const FolderEntriesModel *model = entriesOf(chooser);
            auto *view = chooser->findChild<QTableView *>(QStringLiteral("entries"));
            view->setFocus();
            view->setCurrentIndex(model->index(model->rowOf(from), column));
            // After the keyboard's interval, so that an earlier key is no part of this search.
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
            QTest::keyClicks(view, typed);
            QCOMPARE(model->entry(view->currentIndex().row()).name, found);
        });
    }

    // No part of the chooser but its name field takes a drag from another program, nor asks it
    // anything (a stopped program holds a drag's reader for seconds). The name field reads a dropped
    // text once, as every field does.
    void takesNoDragFromAnotherProgram_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("links to a folder") << false;
        QTest::newRow("a program that stopped") << true;
    }
    void takesNoDragFromAnotherProgram()
    {
        QFETCH(bool, stopped);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
        whileOpen([] { FileDialogs::openFile(nullptr, {}); }, [&](FileChooser *chooser) {
            QVERIFY(QTest::qWaitForWindowExposed(chooser));
            CountingClipboard data;
            data.offered = QStringList{QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
            data.links = {QUrl::fromLocalFile(small())};
            data.text = small();
            data.silent = stopped;
            int targets = 0;
            for (QWidget *w : chooser->findChildren<QWidget *>()) {
                if (qobject_cast<QLineEdit *>(w))
                    continue;
                ++targets;
                QVERIFY2(!dragAndDrop(w, &data), qPrintable(w->objectName()));
                QVERIFY2(data.asked == 0 && data.reads == 0,
                         qPrintable(QStringLiteral("%1: asked %2, read %3").arg(w->objectName()).arg(data.asked).arg(data.reads)));
            }
            QVERIFY(targets >= 2);
            QCOMPARE(Clock::now(), QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
            if (stopped)
                return;
            auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->clear();
            QVERIFY(dragAndDrop(name, &data));
            QCOMPARE(data.reads, 1);
            QCOMPARE(name->text(), small());
        });
    }

    // Every file chooser and file-name completer the windows show, Qt's own print dialog's included,
    // found as they show: the print dialog's "..." opens the program's chooser, and no completer lists
    // a folder into a file system model (which adds each entry on the window's thread).
    void everyFileChooserAndCompleterHoldsToTheRules()
    {
        QSet<QObject *> seen;
        int choosers = 0;
        int completers = 0;
        const auto checkShown = [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                QVERIFY2(!top->findChild<QDialog *>(QStringLiteral("QFileDialog")) && !top->inherits("QFileDialog"),
                         qPrintable(top->objectName()));
                for (QCompleter *completer : top->findChildren<QCompleter *>()) {
                    if (!completer->widget() || seen.contains(completer))
                        continue;
                    seen << completer;
                    ++completers;
                    QVERIFY2(!listsFolders(completer->model()), qPrintable(completer->widget()->objectName()));
                }
            }
        };

        // The print dialog as the print command shows it, and its "..." (Print To File).
        const auto printer = PrintJob::makePrinter();
        whileOpen<QPrintDialog>([&] { PrintJob::Dialogs::get().print(*printer); }, [&](QPrintDialog *print) {
            checkShown();
            auto *printers = print->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *browse = print->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
            QVERIFY(printers && browse);
            printers->setCurrentIndex(printers->count() - 1);
            QVERIFY(browse->isEnabled());
            whileOpen([&] { browse->click(); }, [&](FileChooser *) {
                ++choosers;
                checkShown();
            });
        });
        whileOpen([] { FileDialogs::openFile(nullptr, {}); }, [&](FileChooser *) {
                ++choosers;
                checkShown();
            });
        whileOpen([&] { FileDialogs::saveFile(nullptr, m_dir.filePath(QStringLiteral("Bounces.txt")), {}); },
                  [&](FileChooser *) {
                ++choosers;
                checkShown();
            });
        QCOMPARE(choosers, 3);
        QVERIFY(completers >= 4); // the Output file field's and each chooser's name field's
    }

    // Print in Qt's print dialog looks at the output file's folder through the one place first: one that
    // does not answer within the bound keeps the dialog open and is said; once it answers, Print prints.
    void printDialogSaysAFolderThatDoesNotAnswer()
    {
        HangingFolder hanging(m_dir.filePath(QStringLiteral("Stopped")));
        QVERIFY(QDir().mkpath(hanging.folder));
        const QString target = QDir(hanging.folder).filePath(QStringLiteral("list.pdf"));
        QStringList alerts;
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            alerts << box->text();
            QTimer::singleShot(0, box, [box] { box->defaultButton()->click(); });
        };
        const auto noSeam = qScopeGuard([] { moToolbox::AlertSeam::get().beforeShow = {}; });
        const auto printer = PrintJob::makePrinter();
        bool accepted = false;
        whileOpen<QPrintDialog>([&] { accepted = PrintJob::Dialogs::get().print(*printer); }, [&](QPrintDialog *print) {
            auto *printers = print->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *output = print->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(printers && output);
            printers->setCurrentIndex(printers->count() - 1);
            output->setText(target);
            QAbstractButton *printButton = print->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            hanging.armed = true;
            printButton->click();
            QCOMPARE(alerts, QStringList{TextCatalog::fill(GenericErrors::kError_FolderNotAnswering(),
                                                           QDir::toNativeSeparators(hanging.folder))});
            QVERIFY(print->isVisible());
            QVERIFY(!hanging.onWindowThread);
            hanging.armed = false;
            hanging.release();
            printButton->click();
            QCOMPARE(alerts.size(), 1);
        });
        QVERIFY(accepted);
        QCOMPARE(printer->outputFileName(), target);
    }

    // The completer a name field gets offers the names of the folder typed, read off the window's thread.
    void completesNamesOfTheTypedFolder()
    {
        QLineEdit field;
        auto *completer = new NameCompleter(&field, {});
        field.show();
        field.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, small() + QStringLiteral("/a"));
        QTRY_VERIFY_WITH_TIMEOUT(completer->completionCount() > 0, hangGuard());
        QCOMPARE(completer->currentCompletion(), QDir(small()).filePath(QStringLiteral("a.txt")));
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
