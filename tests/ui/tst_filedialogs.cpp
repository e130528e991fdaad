#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "base/Clock.h"
#include "base/FileLook.h"
#include "printing/PrintJob.h"
#include "support/CountingClipboard.h"
#include "support/TimeBound.h"
#include "ui/FieldEditing.h"
#include "ui/FileDialogs.h"
#include "ui/NameCompleter.h"

namespace {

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
template <class Dialog = QFileDialog>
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

// A completer's rows come from a file system model: Qt's, which adds a listed folder's every entry on
// the window's thread.
bool listsFolders(const QAbstractItemModel *model)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<const QFileSystemModel *>(model);
}

// A file whose name tells no type and whose content says PDF.
QString contentTyped(const QString &folder)
{
    const QString mail = QDir(folder).filePath(QStringLiteral("1700000000.M1P2.host,S=2:2,S"));
    QFile file(mail);
    if (file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4\n");
    return mail;
}

} // namespace

// The program's file dialogs hold the window neither on another program nor on a large folder.
class TestFileDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString big() const { return m_dir.filePath(QStringLiteral("Maildir/cur")); }
    QString small() const { return m_dir.filePath(QStringLiteral("Lists/new")); }

    // The rules of the program's dialogs, on one found shown.
    void checkChooser(QFileDialog *dialog)
    {
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 0, 0));
        Clock::setFixed(now);
        CountingClipboard data;
        data.offered = QStringList{QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
        data.links = {QUrl::fromLocalFile(small())};
        data.silent = true;
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (!w->acceptDrops() || qobject_cast<QLineEdit *>(w))
                continue;
            QVERIFY2(!dragAndDrop(w, &data), qPrintable(w->objectName()));
            QVERIFY2(data.asked == 0 && data.reads == 0, qPrintable(w->objectName()));
        }
        QCOMPARE(Clock::now(), now);

        const QAbstractFileIconProvider *icons = dialog->iconProvider();
        QVERIFY(icons);
        QCOMPARE(icons->type(QFileInfo(contentTyped(m_dir.path()))), QStringLiteral("File"));

        const QString before = dialog->directory().absolutePath();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(big());
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(dialog->directory().absolutePath(), before);
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        QCOMPARE(model->rowCount(model->index(big())), 0);
        name->clear();
    }

private slots:
    void initTestCase()
    {
        FieldEditing::install();
        QVERIFY(makeFolder(big(), FileDialogs::kQuickEntries + 1));
        QVERIFY(makeFolder(small(), FileDialogs::kQuickEntries));
    }

    // Qt's side bar reads a drag's links as it enters and at the drop, each a wait of seconds on a
    // program that stopped: no part of the dialog but its name field takes a drag from another program,
    // nor asks it anything. The name field reads a dropped text once, as every field does.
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
        std::unique_ptr<QFileDialog> dialog(FileDialogs::make(nullptr, m_dir.path(), {}));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *sideBar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        QVERIFY(sideBar);
        const int places = sideBar->model()->rowCount();
        CountingClipboard data;
        data.offered = QStringList{QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
        data.links = {QUrl::fromLocalFile(small())};
        data.text = small();
        data.silent = stopped;
        int targets = 0;
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (!w->acceptDrops() || qobject_cast<QLineEdit *>(w))
                continue;
            ++targets;
            QVERIFY2(!dragAndDrop(w, &data), qPrintable(w->objectName()));
            QVERIFY2(data.asked == 0 && data.reads == 0,
                     qPrintable(QStringLiteral("%1: asked %2, read %3").arg(w->objectName()).arg(data.asked).arg(data.reads)));
        }
        QVERIFY(targets >= 2); // the side bar's rows, and the list's
        QCOMPARE(sideBar->model()->rowCount(), places);
        QCOMPARE(Clock::now(), QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));

        if (stopped)
            return;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->clear();
        QVERIFY(dragAndDrop(name, &data));
        QCOMPARE(data.reads, 1);
        QCOMPARE(name->text(), small());
    }

    // A file's type in the list comes from its name: Qt's own asks the MIME database, which reads the
    // file when its name does not tell (a mail file's), on the window's thread for each file.
    void typesComeFromNames()
    {
        std::unique_ptr<QFileDialog> dialog(FileDialogs::make(nullptr, m_dir.path(), {}));
        const QAbstractFileIconProvider *icons = dialog->iconProvider();
        QVERIFY(icons);
        QCOMPARE(icons->type(QFileInfo(contentTyped(m_dir.path()))), QStringLiteral("File"));
        QCOMPARE(icons->type(QFileInfo(m_dir.filePath(QStringLiteral("Maildir/cur/1.eml")))), QStringLiteral("eml File"));
    }

    // An Open dialog opens where the last dialog was left, or where Qt kept it from an earlier run,
    // unless that folder lists slowly: then in the nearest folder above it, with that folder chosen.
    void opensWhereTheListingIsQuick()
    {
        // From an earlier run, before any dialog of this one.
        {
            QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
            qt.setValue(QStringLiteral("FileDialog/lastVisited"), QUrl::fromLocalFile(big()).toString());
        }
        QString passedOver;
        QCOMPARE(FileDialogs::openFolder(&passedOver), QFileInfo(big()).absolutePath());
        QCOMPARE(passedOver, big());

        const auto leaveIn = [](const QString &folder) {
            whileOpen<QFileDialog>([] { FileDialogs::openFile(nullptr, {}); },
                                  [&](QFileDialog *dialog) { dialog->setDirectory(folder); });
        };
        leaveIn(big());
        whileOpen<QFileDialog>([] { FileDialogs::openFile(nullptr, {}); }, [&](QFileDialog *dialog) {
            QCOMPARE(dialog->directory().absolutePath(), QFileInfo(big()).absolutePath());
            QCOMPARE(dialog->selectedFiles(), QStringList{big()});
        });
        leaveIn(small());
        QCOMPARE(FileDialogs::openFolder(&passedOver), small());
        QCOMPARE(passedOver, QString());
        whileOpen<QFileDialog>([] { FileDialogs::openFile(nullptr, {}); },
                               [&](QFileDialog *dialog) { QCOMPARE(dialog->directory().absolutePath(), small()); });
    }

    // Every file dialog and file-name completer the windows show, Qt's own print dialog's included,
    // found as they show: no completer lists a folder into a file system model (which adds each entry
    // on the window's thread), and every dialog takes no drag from another program, types files by
    // their names and does not go into a large folder.
    void everyFileChooserAndCompleterHoldsToTheRules()
    {
        QSet<QObject *> seen;
        int choosers = 0;
        int completers = 0;
        const auto checkShown = [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                for (QCompleter *completer : top->findChildren<QCompleter *>()) {
                    if (!completer->widget() || seen.contains(completer))
                        continue;
                    seen << completer;
                    ++completers;
                    QVERIFY2(!listsFolders(completer->model()), qPrintable(completer->widget()->objectName()));
                }
                QList<QFileDialog *> dialogs = top->findChildren<QFileDialog *>();
                if (auto *dialog = qobject_cast<QFileDialog *>(top))
                    dialogs << dialog;
                for (QFileDialog *dialog : dialogs) {
                    if (seen.contains(dialog))
                        continue;
                    seen << dialog;
                    ++choosers;
                    checkChooser(dialog);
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
            whileOpen<QFileDialog>([&] { browse->click(); }, [&](QFileDialog *) { checkShown(); });
        });
        whileOpen<QFileDialog>([] { FileDialogs::openFile(nullptr, {}); }, [&](QFileDialog *) { checkShown(); });
        whileOpen<QFileDialog>([&] { FileDialogs::saveFile(nullptr, m_dir.filePath(QStringLiteral("Bounces.txt")), {}); },
                               [&](QFileDialog *) { checkShown(); });
        QCOMPARE(choosers, 3);
        QVERIFY(completers >= 4); // the Output file field's and each dialog's name field's
    }

    // A step into a folder goes in, unless the folder holds more than kQuickEntries entries: then the
    // dialog stays, says why, and lists nothing of it; a file in it is still chosen by its typed name.
    void stepsIntoNoLargeFolder_data()
    {
        QTest::addColumn<QString>("door");
        QTest::newRow("its path typed, Return") << QStringLiteral("name");
        QTest::newRow("its path typed, the accept button") << QStringLiteral("button");
        QTest::newRow("its row in the list") << QStringLiteral("row");
        QTest::newRow("a side bar place") << QStringLiteral("side bar");
    }
    void stepsIntoNoLargeFolder()
    {
        QFETCH(QString, door);
        // Steps into folder; where the dialog was just before.
        const auto step = [&](QFileDialog *dialog, const QString &folder) {
            if (door == QLatin1String("row"))
                dialog->setDirectory(QFileInfo(folder).path());
            const QString before = dialog->directory().absolutePath();
            if (door == QLatin1String("name") || door == QLatin1String("button")) {
                // As the user types it: the dialog selects what the field names, in place of the last.
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                name->setFocus();
                name->setText(folder);
                if (door == QLatin1String("name"))
                    QTest::keyClick(name, Qt::Key_Return);
                else
                    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->buttons().value(0)->click();
            } else if (door == QLatin1String("row")) {
                auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
                const auto *model = qobject_cast<const QFileSystemModel *>(list->model());
                emit list->activated(model->index(folder));
            } else {
                dialog->setSidebarUrls({QUrl::fromLocalFile(folder)});
                auto *sideBar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
                sideBar->setCurrentIndex(sideBar->model()->index(0, 0));
            }
            return before;
        };
        const QString inBig = QDir(big()).filePath(QStringLiteral("1.eml"));
        QString chosen;
        whileOpen<QFileDialog>([&] { chosen = FileDialogs::openFile(nullptr, {}); }, [&](QFileDialog *dialog) {
            dialog->setDirectory(m_dir.path());
            step(dialog, small());
            QCOMPARE(dialog->directory().absolutePath(), small());
            const QString before = step(dialog, big());
            QCOMPARE(dialog->directory().absolutePath(), before);
            auto *model = dialog->findChild<QFileSystemModel *>();
            QCOMPARE(model->rowCount(model->index(big())), 0);
            auto *line = dialog->findChild<QLabel *>(QStringLiteral("statusLine"));
            QVERIFY(line && line->isVisible());
            QVERIFY2(line->text().contains(QStringLiteral("cur")), qPrintable(line->text()));

            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(name->hasFocus(), TimeBound::ms(20000));
            name->setText(inBig);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QCOMPARE(chosen, inBig);
    }

    // A folder the dialog opens in by itself (where the last one was left, a document's folder) that
    // does not answer, as on a network mount whose server stopped: the dialog opens at once in the
    // documents folder and says why.
    void opensAtOnceWhereTheFolderDoesNotAnswer_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("Open, where the last dialog was left") << true;
        QTest::newRow("Save As, beside the document") << false;
    }
    void opensAtOnceWhereTheFolderDoesNotAnswer()
    {
        QFETCH(bool, open);
        const QString network = m_dir.filePath(QStringLiteral("Network"));
        QVERIFY(QDir().mkpath(network));
        whileOpen<QFileDialog>([] { FileDialogs::openFile(nullptr, {}); },
                               [&](QFileDialog *dialog) { dialog->setDirectory(network); });
        const auto gate = std::make_shared<QSemaphore>();
        FileLook::setStandIn([network, gate](const QString &path) {
            if (path.startsWith(network)) {
                gate->acquire();
                gate->release();
            }
        });
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(documents).isDir())
            documents = QDir::homePath();
        QElapsedTimer shown;
        shown.start();
        whileOpen<QFileDialog>(
            [&] {
                if (open)
                    FileDialogs::openFile(nullptr, {});
                else
                    FileDialogs::saveFile(nullptr, QDir(network).filePath(QStringLiteral("Bounces.qrv")), {});
            },
            [&](QFileDialog *dialog) {
                QVERIFY(shown.elapsed() < TimeBound::ms(20000)); // not held until the look ends
                QCOMPARE(dialog->directory().absolutePath(), QDir(documents).absolutePath());
                auto *line = dialog->findChild<QLabel *>(QStringLiteral("statusLine"));
                QVERIFY(line && line->isVisible());
                QVERIFY2(line->text().contains(network), qPrintable(line->text()));
            });
        FileLook::setStandIn({});
        gate->release();
    }

    // The completer a dialog's name field gets offers the names of the folder typed, read off the
    // window's thread.
    void completesNamesOfTheTypedFolder()
    {
        QLineEdit field;
        auto *completer = new NameCompleter(&field, {});
        field.show();
        field.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, small() + QStringLiteral("/12"));
        QTRY_VERIFY_WITH_TIMEOUT(completer->completionCount() > 0, TimeBound::ms(20000));
        QVERIFY2(completer->currentCompletion().startsWith(small() + QStringLiteral("/12")),
                 qPrintable(completer->currentCompletion()));
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
