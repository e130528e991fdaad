#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "base/Clock.h"
#include "support/CountingClipboard.h"
#include "ui/FieldEditing.h"
#include "ui/FileDialogs.h"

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

// Runs open (which shows a dialog and returns when it ends) and hands the dialog to look, then cancels it.
void whileOpen(const std::function<void()> &open, const std::function<void(QFileDialog *)> &look)
{
    bool looked = false;
    std::function<void()> find = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, find);
            return;
        }
        look(dialog);
        looked = true;
        dialog->reject();
    };
    QTimer::singleShot(0, find);
    open();
    QVERIFY(looked);
}

} // namespace

// The program's file dialogs hold the window neither on another program nor on a large folder.
class TestFileDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString big() const { return m_dir.filePath(QStringLiteral("Maildir/cur")); }
    QString small() const { return m_dir.filePath(QStringLiteral("Lists/new")); }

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
        const QString mail = m_dir.filePath(QStringLiteral("1700000000.M1P2.host,S=2:2,S"));
        QFile file(mail);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        QCOMPARE(icons->type(QFileInfo(mail)), QStringLiteral("File"));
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
            whileOpen([] { FileDialogs::openFile(nullptr, {}); },
                      [&](QFileDialog *dialog) { dialog->setDirectory(folder); });
        };
        leaveIn(big());
        whileOpen([] { FileDialogs::openFile(nullptr, {}); }, [&](QFileDialog *dialog) {
            QCOMPARE(dialog->directory().absolutePath(), QFileInfo(big()).absolutePath());
            QCOMPARE(dialog->selectedFiles(), QStringList{big()});
        });
        leaveIn(small());
        QCOMPARE(FileDialogs::openFolder(&passedOver), small());
        QCOMPARE(passedOver, QString());
        whileOpen([] { FileDialogs::openFile(nullptr, {}); },
                  [&](QFileDialog *dialog) { QCOMPARE(dialog->directory().absolutePath(), small()); });
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
