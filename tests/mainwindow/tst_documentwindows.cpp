/*
 * Checks how the application object creates, numbers, titles, places and closes document windows,
 * and how it fills them with defaults. The tests share one application object, so its counters,
 * lists and window preferences are put back to a start-of-run state before each test function and
 * each data row. Most tests then make windows through a helper, which goes through the real
 * creation call and remembers the result for later deletion. The checks read both the window and
 * the application's own lists, since the two have to agree.
 */
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Main.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "ui/Menu.h"
#include "ui/MenuAccessors.h"
#include "ui/WindowMenuUntitled.h"

// The list holds QPointers, so a window destroyed in the meantime reads as null instead of
// dangling. Q_OBJECT in a .cpp file is also why the generated .moc is included at the bottom.
class TestDocumentWindows : public QObject {
    Q_OBJECT

    QList<QPointer<Dlg_Main>> made;

    // A fresh run: no window made yet.
    void freshRun()
    {
        // Deleting null is harmless, so windows that were closed and destroyed during a test need
        // no special case.
        for (auto &w : made)
            delete w.data();
        made.clear();
        Main *app = App();
        // Numbering starts one below zero, so the first window made gets number 0.
        app->Window_Number = -1;
        app->WindowPtr = {nullptr};
        // The entries are closed while the list still refers to them; after the reset below they
        // could not be reached from here.
        for (auto &entry : app->WindowMenuItem)
            if (entry)
                entry->close();
        app->WindowMenuItem = {nullptr};
        // The template entry is not in the list, so the loop above misses it and it has to be
        // hidden separately.
        WindowMenuUntitled(-1)->setVisible(false);
        // Slot 0 is a placeholder, because document numbers start at 1: one open document gives a
        // size of 2.
        app->OpenedDoc = {nullptr};
        app->QuorvaneDlg = nullptr;
        app->MainWindowCount = 0;
        app->Startingup = true;
        app->Default_Rules = {QString()};
        app->Prefs_Window_Left = 0;
        app->Prefs_Window_Top = 0;
        app->Prefs_Window_Width = 0;
        app->Prefs_Window_Height = 0;
    }
    Dlg_Main *create(const QString &file = QString())
    {
        // The second argument is true only when there is no file. An empty file name with false
        // makes no window at all.
        App()->Document_Create(file, file.isEmpty(), QString());
        Dlg_Main *w = App()->QuorvaneDlg;
        made.append(w);
        return w;
    }

private slots:
    void init() { freshRun(); }
    void cleanupTestCase() { freshRun(); }

    void newWindowsAreNumberedAndTitled()
    {
        QStringList titles;
        QList<qint64> numbers, documents;
        for (int i = 0; i < 3; ++i) {
            Dlg_Main *w = create();
            titles << w->Title();
            numbers << w->WindowNumber;
            documents << w->DocumentNumber;
            QVERIFY(w->isVisible());
        }
        QCOMPARE(titles, (QStringList{"untitled", "untitled 1", "untitled 2"}));
        // Window 0's entry is the template; every later window has its own, tagged with its number.
        cWindowMenuItem *templ = WindowMenuUntitled(-1);
        QVERIFY(templ->isVisible());
        QCOMPARE(templ->text(), QStringLiteral("untitled"));
        QCOMPARE(templ->tag(), QStringLiteral("0"));
        QVERIFY(!App()->WindowMenuItem[0]);
        QCOMPARE(App()->WindowMenuItem[2]->text(), QStringLiteral("untitled 2"));
        QCOMPARE(App()->WindowMenuItem[2]->tag(), QStringLiteral("2"));
        QVERIFY(App()->WindowMenuItem[2]->isEnabled());
        // Choosing an entry brings its window to the front.
        made[1]->hide();
        App()->WindowMenuItem[1]->Action();
        QVERIFY(made[1]->isVisible());
        QCOMPARE(numbers, (QList<qint64>{0, 1, 2}));
        QCOMPARE(documents, (QList<qint64>{1, 2, 3}));
        QCOMPARE(App()->WindowPtr.size(), 3);
        QCOMPARE(App()->WindowPtr[1].data(), made[1].data());
        QVERIFY(!App()->Startingup);

        // Numbers are never given out twice: a closed window leaves its gap.
        made[2]->close();
        // The window is destroyed some time after close() returns, so this keeps the event loop
        // running until the QPointer turns null.
        QTRY_VERIFY_WITH_TIMEOUT(!made[2], 30000);
        QCOMPARE(create()->Title(), QStringLiteral("untitled 3"));
        QCOMPARE(made.last()->DocumentNumber, 4);
    }

    void documentTitles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/d/Report.qrv" << "Report";
        QTest::newRow("upper case") << "/d/Report.QRV" << "Report";
        // The title ends where the extension starts, in either case, and what follows is dropped:
        // "a.qrv.bak" gives "a". Other extensions stay in the title.
        QTest::newRow("more after") << "/d/a.qrv.bak" << "a";
        QTest::newRow("other type") << "/d/notes.txt" << "notes.txt";
    }
    void documentTitles()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(Main::Document_Title(file), title);
    }

    void aFileOpensOnceAndKeepsItsTitle()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Bounces.qrv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Dlg_Main *first = create(file);
        QCOMPARE(first->Title(), QStringLiteral("Bounces"));
        QCOMPARE(WindowMenuUntitled(-1)->text(), QStringLiteral("Bounces"));
        QCOMPARE(first->WindowNumber, 0);
        QCOMPARE(first->QuorvaneFile, file);
        // The same file through another path: the open window comes to the front, nothing is made.
        App()->Document_Create(dir.path() + "/./Bounces.qrv", false, QString());
        // The placeholder plus one document; a second window for the same file would make this 3.
        QCOMPARE(App()->OpenedDoc.size(), 2);
        QCOMPARE(App()->Window_Number, 0);
        // A new document after it is number 1.
        QCOMPARE(create()->Title(), QStringLiteral("untitled 1"));
        // An untitled window is open at this point, and an empty path must still not match it.
        QVERIFY(!App()->Document_AlreadyOpened(QString()));
        QVERIFY(!App()->Document_AlreadyOpened(dir.filePath("Other.qrv")));
    }

    void noFileMakesNoWindow()
    {
        App()->Document_Create(QString(), false, QString());
        QCOMPARE(App()->OpenedDoc.size(), 1);
        QCOMPARE(App()->Window_Number, -1);
    }

    void secondWindowIsStaggered()
    {
        Main *app = App();
        app->Prefs_Window_Left = 100;
        app->Prefs_Window_Top = 100;
        app->Prefs_Window_Width = 640;
        app->Prefs_Window_Height = 560;
        Dlg_Main *first = create();
        QCOMPARE(first->pos(), QPoint(100, 100));
        QCOMPARE(first->Width(), 640);
        // The preferred height of 560 comes out as 600, while the width of 640 is kept.
        QCOMPARE(first->Height(), 600);
        Dlg_Main *second = create();
        QCOMPARE(second->pos(), QPoint(125, 125));
        // The shifted position, 100 + 25, is written back to the preferences, as is the height
        // actually used.
        QCOMPARE(app->Prefs_Window_Left, 125);
        QCOMPARE(app->Prefs_Window_Height, 600);
    }

    void defaultAccountIsSelected_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("lastSelected");
        QTest::addColumn<QString>("selected");
        // Account names match without regard to case, and the popup shows the account's own
        // spelling.
        QTest::newRow("named") << "home" << "" << "Home";
        QTest::newRow("automatic") << "<!--Automatic--!>" << "Work" << "Work";
        QTest::newRow("automatic, none yet") << "<!--Automatic--!>" << "" << "";
        QTest::newRow("gone") << "Old" << "" << "";
        // With an empty setting the last selected account is ignored; only the automatic setting
        // uses it.
        QTest::newRow("none") << "" << "Work" << "";
    }
    void defaultAccountIsSelected()
    {
        QFETCH(QString, setting);
        QFETCH(QString, lastSelected);
        QFETCH(QString, selected);
        Main *app = App();
        app->POP_Accounts.add("Home", "Home\thost");
        app->POP_Accounts.add("Work", "Work\thost");
        app->Prefs_DefaultAccount = setting;
        app->Prefs_LastSelectedAccount = lastSelected;
        Dlg_Main *w = create();
        // The window is made dirty first, so the checks below show that setting the defaults
        // really clears both states.
        w->Push_Update()->setEnabled(true);
        w->Document_HasChanged(true);
        app->Document_SetDefaults();
        // Cleared before the checks, because a failing check returns at once and freshRun() does
        // not reset the accounts or this setting.
        app->POP_Accounts.clear();
        app->Prefs_DefaultAccount.clear();
        QCOMPARE(w->Popup_Accounts()->text(), selected);
        QVERIFY(!w->Push_Update()->isEnabled());
        QVERIFY(!w->changed());
        QVERIFY(!app->Status_SettingDefaults);
    }

    // File > New (the menu or Ctrl+N) and the New Document event make the same window: the default
    // account chosen, nothing to update, nothing changed.
    void fileNewGetsTheDocumentDefaults_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("New Document event") << false;
        QTest::newRow("File > New") << true;
    }
    void fileNewGetsTheDocumentDefaults()
    {
        QFETCH(bool, byMenu);
        Main *app = App();
        app->POP_Accounts.add("Home", "Home\thost");
        app->POP_Accounts.add("Work", "Work\thost");
        app->Prefs_DefaultAccount = QStringLiteral("work");
        app->Prefs_CheckForUpdatesAtLaunch = 0;
        // With window 0 taken, the number 1 checked below shows that a further window was made.
        create(); // a window already open
        if (byMenu)
            FileNew()->trigger();
        else
            app->Event_NewDocument();
        // Neither path goes through create(), so the window is fetched and recorded by hand for
        // freshRun() to delete.
        Dlg_Main *w = app->QuorvaneDlg;
        made.append(w);
        app->POP_Accounts.clear();
        app->Prefs_DefaultAccount.clear();
        QCOMPARE(w->WindowNumber, 1);
        QCOMPARE(w->Popup_Accounts()->text(), QStringLiteral("Work"));
        QVERIFY(!w->Push_Update()->isEnabled());
        QVERIFY(!w->changed());
    }

    void dialogsAreCentredOverTheirParent_data()
    {
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<QSize>("dialog");
        QTest::addColumn<QPoint>("expected");
        // Down: 100 + (501 - 200) / 2 = 100 + 150 = 250, the half being dropped.
        QTest::newRow("halves truncated") << QRect(0, 100, 400, 501) << QSize(200, 200) << QPoint(100, 250);
        // A dialog larger than its parent gives negative offsets: -99 / 2 is -49, so x is -300 -
        // 49 = -349; -101 / 2 is -50, so y is -350. Rounding down would give -350 and -351.
        QTest::newRow("negative toward zero") << QRect(-300, -300, 101, 100) << QSize(200, 201) << QPoint(-349, -350);
    }
    void dialogsAreCentredOverTheirParent()
    {
        QFETCH(QRect, parent);
        QFETCH(QSize, dialog);
        QFETCH(QPoint, expected);
        QWidget p;
        p.setGeometry(parent);
        QWidget d;
        d.resize(dialog);
        // The parent is never shown; its geometry alone decides the position. With false the call
        // returns while the dialog is still open.
        App()->ShowDialog(&d, &p, false);
        QCOMPARE(d.pos(), expected);
        QVERIFY(d.isVisible());
    }
};

int main(int argc, char **argv)
{
    // Constructed before the test object, since Qt needs its application object before any widget
    // exists, and therefore destroyed after it.
    Main app(argc, argv);
    TestDocumentWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentwindows.moc"
