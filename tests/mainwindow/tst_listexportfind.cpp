#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/Main.h"
#include "base/Clock.h"
#include "base/FileTypes.h"
#include "bouncelist/BounceListModel.h"
#include "dialogs/Dlg_Export.h"
#include "dialogs/Dlg_Find.h"
#include "dialogs/Dlg_NewAccount.h"
#include "dialogs/Dlg_Prefs.h"
#include "dialogs/Dlg_SavePreset.h"
#include "dialogs/ExportFieldList.h"
#include "export/ExportJob.h"
#include "mainwindow/BounceListView.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "ui/Alerts.h"
#include "ui/ListBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cerrno>

#include "support/FileSizeLimit.h"
#include "support/ModalMenuCheck.h"
#include "support/PrefsSaveAlertCheck.h"
#include "support/TestFiles.h"

namespace {
const QDateTime kWhen(QDate(2026, 3, 14), QTime(9, 0, 0));

void list(Dlg_Main &w, const QStringList &addresses, const QList<bool> &marks)
{
    for (int i = 0; i < addresses.size(); ++i)
        w.bounceList()->Bounce_AddToList(addresses.at(i), i % 2 ? "Soft\tMailbox full" : "Hard\tUnknown user", kWhen,
                                         -1, marks.at(i), BounceListModel::DailyLog::Skip);
}

// Runs body on the modal window of type T as soon as it is the active one: on a busy machine another
// window may still be in front on the first pass of the event loop, so it is looked for on each pass.
template <typename T>
void whenShown(const std::function<void(T *)> &body, int passes = 0)
{
    QTimer::singleShot(passes == 0 ? 0 : 10, [body, passes] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window && passes < 3000) {
            whenShown<T>(body, passes + 1);
            return;
        }
        QVERIFY2(window, qPrintable(QStringLiteral("in front: %1").arg(QApplication::activeModalWidget()
                                                                           ? QApplication::activeModalWidget()->windowTitle()
                                                                           : QStringLiteral("nothing"))));
        body(window);
    });
}
} // namespace

// The document window's export, Find and Find Again, end to end through their windows.
class TestListExportFind : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gFileTypes::_Initialize();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        moToolbox::AlertSeam::get().beep = [this] { ++m_beeps; };
        QVERIFY(m_prefs.isValid());
        App()->Folder_Prefs = m_prefs.path();
        App()->Prefs_Load();
    }

    void noMarkedRowCautionsAndOpensNothing()
    {
        Dlg_Main w;
        list(w, {"a@example.com"}, {false});
        QString message;
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            message = box->text();
            QTimer::singleShot(0, box, [box] { box->accept(); });
        };
        Dlg_Main::exportFileChooser() = [](QWidget *, const QString &) -> QString {
            qFatal("no file may be asked for");
            return {};
        };
        w.List_Save();
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        QCOMPARE(message, QString("The list doesn't contain any marked entry."));
        QVERIFY(!w.exportJob());
    }

    void exportWritesMarkedRowsAndRemovesThem()
    {
        QTemporaryDir dir;
        Dlg_Main w;
        list(w, {"a@example.com", "b@example.org", "c@example.net"}, {true, false, true});
        QTest::qWait(20); // what the window queued while it opened and listed runs first
        w.Document_HasChanged(false);
        QString proposed;
        Dlg_Main::exportFileChooser() = [&](QWidget *, const QString &name) {
            proposed = name;
            return dir.filePath("out.csv");
        };
        whenShown<Dlg_Export>([](Dlg_Export *d) {
            d->Popup_FieldDelimiter()->setCurrentIndex(1);
            d->CreateTargetField("E-mail Address", "2");
            d->CreateTargetField("Bounce Type", "1");
            d->CK_RemoveFromList()->setChecked(true);
            d->PB_Export()->click();
        });
        w.List_Save();
        QVERIFY(w.exportJob());
        QSignalSpy done(w.exportJob(), &ExportJob::finished);
        QVERIFY(done.wait(30000));
        QCOMPARE(proposed, QString("Results.csv"));
        QFile f(dir.filePath("out.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\"E-mail Address\",\"Bounce Type\"\r\n\"a@example.com\",\"Hard\"\r\n"
                                         "\"c@example.net\",\"Hard\"\r\n"));
        QCOMPARE(w.bounceList()->rowCount(), 1);
        QCOMPARE(w.bounceList()->hardBounceCount(), 0);
        QCOMPARE(w.bounceList()->rowOf("b@example.org"), 0);
        QVERIFY(w.changed());
        QCOMPARE(App()->ExportationOrder, QString("2\t1"));
        // The choice is in the preferences file with the export that used it.
        QVERIFY(prefsFile().contains("\nRemoveExportedEntries=\t1\r\n"));
    }

    // The disk fills up while the rows are written: the save alert with the system's reason, the old
    // file byte for byte, every row still listed and the window unchanged.
    void fullDiskKeepsTheFileAndTheRows()
    {
        QTemporaryDir dir;
        const QByteArray old = "\"old\"\r\n";
        const QString path = TestFiles::write(dir.filePath("Results.csv"), old);
        Dlg_Main w;
        QStringList addresses;
        for (int i = 0; i < 200; ++i)
            addresses << QStringLiteral("user%1@example.com").arg(i);
        list(w, addresses, QList<bool>(addresses.size(), true));
        QTest::qWait(20); // what the window queued while it opened and listed runs first
        w.Document_HasChanged(false);
        Dlg_Main::exportFileChooser() = [&](QWidget *, const QString &) { return path; };
        whenShown<Dlg_Export>([](Dlg_Export *d) {
            d->CreateTargetField("E-mail Address", "2");
            d->CK_RemoveFromList()->setChecked(true);
            d->PB_Export()->click();
        });
        QStringList shown;
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            shown << box->text() + QLatin1Char('|') + box->informativeText();
            QTimer::singleShot(0, box, [box] { box->accept(); });
        };
        w.List_Save();
        QVERIFY(w.exportJob());
        QSignalSpy done(w.exportJob(), &ExportJob::finished);
        // The export window's choices are in the preferences before the disk fills up.
        QVERIFY(App()->Prefs_WaitWritten());
        {
            const FileSizeLimit full(1024);
            QVERIFY(done.wait(30000));
        }
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith("Error 2 - Error creating file!|"), qPrintable(shown.first()));
        QVERIFY2(shown.first().endsWith("\n" + qt_error_string(EFBIG)), qPrintable(shown.first()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(w.bounceList()->rowCount(), 200);
        QVERIFY(!w.changed());
    }

    void cancelledSaveDialogWritesAndRemovesNothing()
    {
        Dlg_Main w;
        list(w, {"a@example.com"}, {true});
        QTest::qWait(20); // what the window queued while it opened and listed runs first
        w.Document_HasChanged(false);
        Dlg_Main::exportFileChooser() = [](QWidget *, const QString &) { return QString(); };
        whenShown<Dlg_Export>([](Dlg_Export *d) {
            d->CreateTargetField("E-mail Address", "2");
            d->CK_RemoveFromList()->setChecked(true);
            d->PB_Export()->click();
        });
        w.List_Save();
        QVERIFY(!w.exportJob());
        QCOMPARE(w.bounceList()->rowCount(), 1);
        QVERIFY(!w.changed());
    }

    void findAndFindAgain()
    {
        Dlg_Main w;
        list(w, {"ann@example.com", "bob@example.org", "cy@example.com"}, {true, true, true});
        ListBox *view = w.LB_BounceList();
        auto find = [&](const QString &typed) {
            whenShown<Dlg_Find>([typed](Dlg_Find *d) {
                d->ED_Find()->setText(typed);
                d->PB_Find()->click();
            });
            w.List_Find();
        };
        m_beeps = 0;
        find("EXAMPLE.COM");
        QCOMPARE(view->listIndex(), 0);
        QVERIFY(w.findNextAvailable());
        w.List_FindNext();
        QCOMPARE(view->listIndex(), 2);
        QCOMPARE(m_beeps, 0);
        // No wrap-around: the selection stays and the beep sounds.
        w.List_FindNext();
        QCOMPARE(view->listIndex(), 2);
        QVERIFY(!w.findNextAvailable());
        QCOMPARE(m_beeps, 1);
        // Not found: no row stays selected.
        find("nobody");
        QCOMPARE(view->listIndex(), -1);
        QCOMPARE(m_beeps, 2);
        // Cancel: no search, no beep.
        whenShown<Dlg_Find>([](Dlg_Find *d) { d->PB_Cancel()->click(); });
        w.List_Find();
        QCOMPARE(App()->Find_String, QString());
        QVERIFY(!w.findNextAvailable());
        QCOMPARE(m_beeps, 2);
        // A row a session still holds back from the view is found, and shown, too.
        w.bounceListView()->holdNewRows(true);
        list(w, {"dan@example.com"}, {false});
        find("dan@");
        QCOMPARE(view->listIndex(), 3);
        QCOMPARE(view->cell(3, 1), QStringLiteral("dan@example.com"));
    }

    // A modal window of the document window offers on its menu bar only what acts on it.
    void modalWindowsOfferOnlyTheirOwnCommands_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("find") << "find";
        QTest::newRow("account name") << "account";
        QTest::newRow("export") << "export";
        QTest::newRow("preferences") << "preferences";
    }
    void modalWindowsOfferOnlyTheirOwnCommands()
    {
        QFETCH(QString, window);
        Dlg_Main w;
        list(w, {"ann@example.com"}, {true});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        bool checked = false;
        const auto check = [&checked](QDialog *d) {
            checkModalMenuBar(d);
            checked = true;
            d->reject();
        };
        if (window == "find") {
            whenShown<Dlg_Find>(check);
            w.List_Find();
        } else if (window == "account") {
            whenShown<Dlg_NewAccount>(check);
            PopupMenu *accounts = w.Popup_Accounts();
            for (int row = 0; row < accounts->listCount(); ++row) {
                if (accounts->rowText(row) == QLatin1String("Save new account as..."))
                    accounts->setListIndex(row);
            }
        } else if (window == "export") {
            whenShown<Dlg_Export>([&check](Dlg_Export *d) {
                check(d);
                d->PB_Cancel()->click();
            });
            w.List_Save();
        } else {
            Dlg_Prefs::openWindow();
            auto *prefs = qobject_cast<class Dlg_Prefs *>(QApplication::activeModalWidget());
            QVERIFY(prefs);
            QVERIFY(QTest::qWaitForWindowActive(prefs));
            checkModalMenuBar(prefs);
            checked = true;
            prefs->close();
        }
        QVERIFY(checked);
    }

    // Saving and removing an export preset tell the user when the preferences could not be written.
    void failedWriteOfThePresetsIsShown_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("save preset") << "save";
        QTest::newRow("remove preset") << "remove";
    }
    void failedWriteOfThePresetsIsShown()
    {
        QFETCH(QString, command);
        Dlg_Main w;
        list(w, {"ann@example.com"}, {true});
        const auto saveAs = [](Dlg_Export *d, const QString &name) {
            whenShown<Dlg_SavePreset>([name](Dlg_SavePreset *s) {
                s->ED_PresetName()->setText(name);
                s->PB_Save()->click();
            });
            d->Popup_Presets_Choose(d->Popup_Presets()->count() - 2);
        };
        bool ran = false;
        whenShown<Dlg_Export>([&](Dlg_Export *d) {
            d->CreateTargetField("Email", "1");
            saveAs(d, QStringLiteral("Mine"));
            QVERIFY(d->presetMenu().currentListRow() >= 0);
            checkPrefsSaveAlert([&] {
                if (command == "save")
                    saveAs(d, QStringLiteral("Other"));
                else
                    d->Popup_Presets_Choose(d->Popup_Presets()->count() - 1);
            });
            ran = true;
            d->PB_Cancel()->click();
        });
        w.List_Save();
        QVERIFY(ran);
    }

private:
    QByteArray prefsFile() const
    {
        App()->Prefs_WaitWritten();
        QFile f(QDir(m_prefs.path()).filePath("Preferences.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int m_beeps = 0;
    QTemporaryDir m_prefs;
};

int main(int argc, char **argv)
{
    // The program saves its preferences as it ends, after the test's folder for them went: made again
    // there, that folder is removed once the program has ended.
    QString prefs;
    int status = 0;
    {
        Main app(argc, argv);
        TestListExportFind test;
        status = QTest::qExec(&test, argc, argv);
        prefs = App()->Folder_Prefs;
    }
    QDir(prefs).removeRecursively();
    return status;
}

#include "tst_listexportfind.moc"
