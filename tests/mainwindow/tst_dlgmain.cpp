/*
 * Tests the main window, Dlg_Main, from the outside: the controls it builds, their first state and
 * layout, and how it reacts to edits, resizing, focus and mailbox events. The window reads its
 * preferences, default rules and accounts from the object behind App() while it is being
 * constructed, so a test fills those in first and builds the window afterwards. Before every test
 * the shared preferences are put back to known values; the saved accounts are not among them. Most
 * expected numbers are pixels in window coordinates at the design size of 620 by 650. The
 * application object in main has to exist before the first window does.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "app/Main.h"
#include "mainwindow/Canvas.h"
#include "ui/cColoredCountLabel.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PagePanel.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/TabPanel.h"
#include "ui/Toolbar_Main.h"
#include "mainwindow/WindowEventChannel.h"
#include "mainwindow/WindowTimer.h"
#include "rules/BuiltInRules.h"
#include "rules/RuleLine.h"
#include "ui/ListBox.h"
#include "ui/RulesEditor.h"

namespace {

// The order matters as well as the names: the list is compared with the builder's own record and
// with the accessor table, so a new control has to go in at the same place in all of them.
const QStringList kCreationOrder = {
    "TabPanel1", "CheckLogOutput", "ED_Log", "CK_ActivateAllRules", "CK_SkipRules", "LB_Rules", "BevelButton1",
    "LB_BounceList", "BB_Delete", "ST_BounceCount", "PagePanel_Settings", "Push_Update", "StaticText6",
    "StaticText13", "ProgressBar1", "StaticText2", "StaticText1", "StaticText3", "Popup_Accounts",
    "ED_POPHostAddress", "Popup_POPType", "Popup_POPSSL", "ED_POPUserID", "ED_POPPassword", "ED_IMAPMailBox",
    "ST_MailBox", "StaticText4", "StaticText12", "StaticText7", "StaticText8", "StaticText9", "ST_RequiredMailBox",
    "Label2", "Popup_BouncesPerConnection", "Label1", "StaticText5", "Popup_Schedule", "CK_Schedule",
    "Popup_BounceLimit", "ED_Skip", "CK_BounceLimit", "CK_Delete", "CK_Skip", "Label3", "Label4", "Label5",
    "Separator1", "Separator2", "Separator3", "POP3Booster", "PushConnect", "Timer_Schedule", "Timer_UpdateStatus",
    "ToolbarMain", "ToolbarSeparator", "InterfaceHandler", "POP3_ProgressBar", "StatusMessage",
    "CV_ConnectionStatus", "PagePanel_Results", "Label_Valid2", "Label_Valid", "CV_GoodMails_Icon",
    "CV_SoftBounces", "CV_Duplicates_Icon", "CV_HardBounces", "CV_BadMails_Icon", "CV_Duplicates", "Label_Valid1"};

// Separator rows come back as "-" and keep their place, so a position in the result is also the
// index to pass to setListIndex.
QStringList rows(const PopupMenu *p)
{
    QStringList out;
    for (int i = 0; i < p->listCount(); ++i)
        out << p->rowText(i);
    return out;
}

// QRect::right() gives the last pixel inside, left + width - 1. This gives the first pixel past
// the edge, so a gap can be added directly: for QRect(334, 160, 89, 24) it returns 423, where
// right() would return 422.
int right(const QRect &r)
{
    return r.left() + r.width();
}

} // namespace

// QTest runs each private slot as a test, except init and the slots ending in _data, which supply
// the rows for the test of the same name. A failed QCOMPARE or QVERIFY returns from the slot at
// once, so clean-up placed after one may not run.
class TestDlgMain : public QObject {
    Q_OBJECT

    // Every accessor, in creation order, by the name it answers to.
    static QList<QPair<QString, QObject *>> accessors(Dlg_Main &w)
    {
        // InterfaceHandler is the one entry that needs a cast to get a QObject. The cast yields
        // null if the object behind it is not a QObject, and the caller's null check would then
        // report it by name.
        return {{"TabPanel1", w.TabPanel1()}, {"CheckLogOutput", w.CheckLogOutput()}, {"ED_Log", w.ED_Log()},
                {"CK_ActivateAllRules", w.CK_ActivateAllRules()}, {"CK_SkipRules", w.CK_SkipRules()},
                {"LB_Rules", w.LB_Rules()}, {"BevelButton1", w.BevelButton1()}, {"LB_BounceList", w.LB_BounceList()},
                {"BB_Delete", w.BB_Delete()}, {"ST_BounceCount", w.ST_BounceCount()},
                {"PagePanel_Settings", w.PagePanel_Settings()}, {"Push_Update", w.Push_Update()},
                {"StaticText6", w.StaticText6()}, {"StaticText13", w.StaticText13()}, {"ProgressBar1", w.ProgressBar1()},
                {"StaticText2", w.StaticText2()}, {"StaticText1", w.StaticText1()}, {"StaticText3", w.StaticText3()},
                {"Popup_Accounts", w.Popup_Accounts()}, {"ED_POPHostAddress", w.ED_POPHostAddress()},
                {"Popup_POPType", w.Popup_POPType()}, {"Popup_POPSSL", w.Popup_POPSSL()},
                {"ED_POPUserID", w.ED_POPUserID()}, {"ED_POPPassword", w.ED_POPPassword()},
                {"ED_IMAPMailBox", w.ED_IMAPMailBox()}, {"ST_MailBox", w.ST_MailBox()},
                {"StaticText4", w.StaticText4()}, {"StaticText12", w.StaticText12()}, {"StaticText7", w.StaticText7()},
                {"StaticText8", w.StaticText8()}, {"StaticText9", w.StaticText9()},
                {"ST_RequiredMailBox", w.ST_RequiredMailBox()}, {"Label2", w.Label2()},
                {"Popup_BouncesPerConnection", w.Popup_BouncesPerConnection()}, {"Label1", w.Label1()},
                {"StaticText5", w.StaticText5()}, {"Popup_Schedule", w.Popup_Schedule()},
                {"CK_Schedule", w.CK_Schedule()}, {"Popup_BounceLimit", w.Popup_BounceLimit()}, {"ED_Skip", w.ED_Skip()},
                {"CK_BounceLimit", w.CK_BounceLimit()}, {"CK_Delete", w.CK_Delete()}, {"CK_Skip", w.CK_Skip()},
                {"Label3", w.Label3()}, {"Label4", w.Label4()}, {"Label5", w.Label5()},
                {"Separator1", w.Separator1()}, {"Separator2", w.Separator2()}, {"Separator3", w.Separator3()},
                {"POP3Booster", w.POP3Booster()}, {"PushConnect", w.PushConnect()},
                {"Timer_Schedule", w.Timer_Schedule()}, {"Timer_UpdateStatus", w.Timer_UpdateStatus()},
                {"ToolbarMain", w.ToolbarMain()}, {"ToolbarSeparator", w.ToolbarSeparator()},
                {"InterfaceHandler", dynamic_cast<QObject *>(w.InterfaceHandler())}, {"POP3_ProgressBar", w.POP3_ProgressBar()},
                {"StatusMessage", w.StatusMessage()}, {"CV_ConnectionStatus", w.CV_ConnectionStatus()},
                {"PagePanel_Results", w.PagePanel_Results()}, {"Label_Valid2", w.Label_Valid2()},
                {"Label_Valid", w.Label_Valid()}, {"CV_GoodMails_Icon", w.CV_GoodMails_Icon()},
                {"CV_SoftBounces", w.CV_SoftBounces()}, {"CV_Duplicates_Icon", w.CV_Duplicates_Icon()},
                {"CV_HardBounces", w.CV_HardBounces()}, {"CV_BadMails_Icon", w.CV_BadMails_Icon()},
                {"CV_Duplicates", w.CV_Duplicates()}, {"Label_Valid1", w.Label_Valid1()}};
    }

    // Leaves the preferences so that a new window starts with the size and delete boxes checked,
    // the bounce limit on at its first row, and no rules.
    static void resetPrefs()
    {
        Main *app = App();
        // Entry 0 gives no row in the rules list; rules start at entry 1. With this entry alone
        // the list still shows one row, the extra one that follows the last rule.
        app->Default_Rules = {QString()};
        app->Prefs_BounceSkipBySize = 1;
        // The captions test expects this same number in the size field after the box is checked
        // again.
        app->Prefs_BounceSkipBySizeValue = 25000;
        app->Prefs_DeleteBounces = 1;
        app->Prefs_CheckBouncesInList = 1;
        // This is a row index in Popup_BounceLimit, not a number of bounces: row 0 reads "1".
        app->Prefs_CheckBouncesInListValue = 0;
    }

private slots:
    // QTest calls this before each test and again before each data row, so preferences changed by
    // one row do not reach the next.
    void init() { resetPrefs(); }

    void buildsItsControlsInOrderEachReachableByItsAccessor()
    {
        Dlg_Main a;
        // The second window is there to show that accessors return the window's own controls: a
        // control shared between windows would give equal pointers in the loop below.
        Dlg_Main b;
        QCOMPARE(a.builder().creationOrder(), kCreationOrder);
        const auto first = accessors(a);
        const auto second = accessors(b);
        QCOMPARE(first.size(), 69);
        QStringList names;
        for (int i = 0; i < first.size(); ++i) {
            names << first[i].first;
            // This has to come before the name check, which dereferences the pointer. On failure
            // it prints which accessor returned null.
            QVERIFY2(first[i].second, qPrintable(first[i].first));
            QCOMPARE(first[i].second->objectName(), first[i].first);
            QVERIFY(first[i].second != second[i].second);
        }
        QCOMPARE(names, kCreationOrder);
        // Asking twice gives the same control, so an accessor does not build a new one per call.
        QCOMPARE(a.LB_Rules(), a.LB_Rules());
        QVERIFY(!a.isVisible());
        // These are the design dimensions that the layout tests take as their starting point,
        // written there as 620 and as a height of 650 grown to 750.
        QCOMPARE(a.Width(), 620);
        QCOMPARE(a.Height(), 650);
        QCOMPARE(a.Title(), QStringLiteral("untitled"));
    }

    void firstStateOfTheBouncesRulesAndLogTabs()
    {
        Dlg_Main w;
        TabPanel *tabs = w.TabPanel1();
        QCOMPARE(tabs->value(), 0);
        QCOMPARE(tabs->tabCount(), 4);
        QStringList captions;
        for (int i = 0; i < 4; ++i)
            captions << tabs->tabCaption(i);
        QCOMPARE(captions, (QStringList{"Bounces", "Settings", "Rules", "Log"}));

        QCOMPARE(w.CheckLogOutput()->text(), QStringLiteral("Output connection log to a file"));
        QVERIFY(w.CheckLogOutput()->isChecked());
        QCOMPARE(w.CK_ActivateAllRules()->text(), QStringLiteral("Check All"));
        QVERIFY(w.CK_ActivateAllRules()->isChecked());
        QCOMPARE(w.CK_SkipRules()->text(), QStringLiteral("Skip all rules"));
        QVERIFY(!w.CK_SkipRules()->isChecked());
        QVERIFY(w.LB_Rules()->isEnabled());
        QVERIFY(w.ED_Log()->isReadOnly());
        QCOMPARE(w.ED_Log()->palette().color(QPalette::Base), QColor(0xF5F5F5));
        QCOMPARE(w.BevelButton1()->text(), QStringLiteral("Select"));
        QVERIFY(!w.BB_Delete()->isEnabled());
        QCOMPARE(w.BB_Delete()->toolTip(), QStringLiteral("Remove selected recipient from current list"));
        QCOMPARE(w.ST_BounceCount()->text(), QStringLiteral("List empty"));

        ListBox *rules = w.LB_Rules();
        QCOMPARE(rules->columnCount(), 7);
        QCOMPARE(rules->heading(1), QStringLiteral("Header name"));
        // With no default rules the one row is the extra row at the end, and the tag "1" marks it.
        // Rule counts in the later tests are therefore one less than row counts.
        QCOMPARE(rules->rowCount(), 1);
        QCOMPARE(rules->rowTag(0).toString(), QStringLiteral("1"));
        QVERIFY(rules->allowRowReordering());

        ListBox *bounces = w.LB_BounceList();
        QCOMPARE(bounces->columnCount(), 16);
        QStringList headings;
        for (int c = 0; c < 5; ++c)
            headings << bounces->heading(c);
        QCOMPARE(headings, (QStringList{"Type", "E-mail Address", "Bounce Reason", "Date", "Count"}));
        // Columns 0 to 4 are shown and 5 to 15 are hidden. The hidden ones still count, which is
        // why columnCount is 16 while only five headings are checked.
        for (int c = 0; c < 16; ++c)
            QCOMPARE(bounces->isColumnHidden(c), c >= 5);
        QCOMPARE(bounces->rowCount(), 0);
        QVERIFY(!bounces->allowRowReordering());
    }

    void firstStateOfTheSettingsPanel()
    {
        Dlg_Main w;
        QVERIFY(!w.Push_Update()->isEnabled());
        QCOMPARE(w.windowRect(w.Push_Update()), QRect(334, 160, 89, 24));
        // isHidden() is used because the window is never shown here: isVisible() would be false
        // for every control, while isHidden() tells whether the control itself was hidden.
        QVERIFY(w.ProgressBar1()->isHidden());
        // With its minimum at 0 too, a QProgressBar draws a moving busy bar instead of a
        // percentage.
        QCOMPARE(w.ProgressBar1()->maximum(), 0);
        QCOMPARE(rows(w.Popup_POPType()), (QStringList{"POP3", "APOP", "IMAP"}));
        QCOMPARE(w.Popup_POPType()->listIndex(), 0);
        // The separator takes up index 1, so "SSL v2" is index 2 and "TLS v1.2" is index 5.
        QCOMPARE(rows(w.Popup_POPSSL()), (QStringList{"None", "-", "SSL v2", "SSL v2/3", "SSL v3", "TLS v1.2"}));
        QCOMPARE(w.Popup_POPSSL()->listIndex(), 0);
        QVERIFY(!w.ST_MailBox()->isEnabled());
        QVERIFY(!w.ED_IMAPMailBox()->isEnabled());
        QVERIFY(w.ST_RequiredMailBox()->isHidden());
        for (QLabel *note : {w.StaticText7(), w.StaticText8(), w.StaticText9()}) {
            QVERIFY(!note->isHidden());
            QCOMPARE(note->text(), QStringLiteral("Required"));
        }
        QCOMPARE(rows(w.Popup_Schedule()), (QStringList{"1", "2", "3", "4", "5", "10", "15", "20", "25", "30", "45", "60"}));
        QCOMPARE(w.Popup_Schedule()->listIndex(), 0);
        QVERIFY(!w.Popup_Schedule()->isEnabled());
        QVERIFY(!w.CK_Schedule()->isChecked());
        QCOMPARE(rows(w.Popup_BouncesPerConnection()),
                 (QStringList{"1", "2", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "75", "100", "150",
                              "300", "500", "700", "1000", "2500", "5000"}));
        // "5000" is the last of the 21 rows, so this popup starts at its largest value while the
        // schedule popup starts at its first.
        QCOMPARE(w.Popup_BouncesPerConnection()->text(), QStringLiteral("5000"));
        // There are 13 rows, so the valid indexes run from 0 to 12. The preferences test relies on
        // that upper end.
        QCOMPARE(rows(w.Popup_BounceLimit()),
                 (QStringList{"1", "2", "3", "4", "5", "10", "15", "20", "25", "30", "35", "45", "50"}));
        QCOMPARE(rows(w.Popup_Accounts()), (QStringList{"-", "Save new account as...", "Delete...", "Rename..."}));
        // Nothing is selected while no account has been chosen; -1 is the popup's value for no
        // row, and CurrentAccountRow starts at the same value.
        QCOMPARE(w.Popup_Accounts()->listIndex(), -1);
        // Without saved accounts the popup holds just its four fixed rows, the separator included,
        // and RowLimit matches that number.
        QCOMPARE(w.RowLimit, 4);
        QVERIFY(w.ED_POPPassword()->echoMode() == QLineEdit::Password);
        QCOMPARE(w.Label3()->text(), QStringLiteral("Account"));
        QVERIFY(w.Label3()->font().bold());
        QCOMPARE(w.POP3_MailBoxPointer, 1);
        QCOMPARE(w.CurrentAccountRow, -1);
        QCOMPARE(w.crlf, QStringLiteral("\r\n"));
    }

    // The accounts are added with "work" before "Home", so a popup filled in the order of adding
    // would fail the comparison.
    void accountNamesAreListedSorted()
    {
        App()->POP_Accounts.add("work", "work\thost");
        App()->POP_Accounts.add("Home", "Home\thost");
        Dlg_Main w;
        // Cleared before the first check, because a failing check would leave the slot and init
        // does not empty the accounts, so they would show up in later tests. It also shows that
        // the popup took its rows while the window was built.
        App()->POP_Accounts.clear();
        QCOMPARE(rows(w.Popup_Accounts()),
                 (QStringList{"Home", "work", "-", "Save new account as...", "Delete...", "Rename..."}));
        QCOMPARE(w.Popup_Accounts()->listIndex(), -1);
    }

    // The last column is the row that Popup_BounceLimit should end up on, which differs from the
    // stored row when that one is out of range.
    void processingSettingsFollowThePreferences_data()
    {
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("del");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("limitRow");
        QTest::addColumn<int>("expectedRow");
        QTest::newRow("all on, row 5") << 1 << 30000 << 1 << 1 << 5 << 5;
        QTest::newRow("all off") << 0 << 0 << 0 << 0 << 0 << 0;
        // 12 is the highest index of the 13 rows, so it is kept as it is; the next two rows step
        // just outside the range at either end and fall back to row 0.
        QTest::newRow("last row") << 1 << 100 << 0 << 1 << 12 << 12;
        QTest::newRow("row 13 is past the rows") << 1 << 100 << 0 << 1 << 13 << 0;
        QTest::newRow("negative row") << 1 << 100 << 0 << 1 << -1 << 0;
    }
    void processingSettingsFollowThePreferences()
    {
        QFETCH(int, skip);
        QFETCH(int, size);
        QFETCH(int, del);
        QFETCH(int, limit);
        QFETCH(int, limitRow);
        QFETCH(int, expectedRow);
        // The preferences must be set before the window is constructed, because it applies them
        // then and the checks below look at that first state.
        Main *app = App();
        app->Prefs_BounceSkipBySize = skip;
        app->Prefs_BounceSkipBySizeValue = size;
        app->Prefs_DeleteBounces = del;
        app->Prefs_CheckBouncesInList = limit;
        app->Prefs_CheckBouncesInListValue = limitRow;
        Dlg_Main w;
        QCOMPARE(w.CK_Skip()->isChecked(), skip == 1);
        QCOMPARE(w.ED_Skip()->text(), QString::number(size));
        QCOMPARE(w.ED_Skip()->isEnabled(), skip == 1);
        QCOMPARE(w.CK_Delete()->isChecked(), del == 1);
        QCOMPARE(w.CK_BounceLimit()->isChecked(), limit == 1);
        QCOMPARE(w.Popup_BounceLimit()->isEnabled(), limit == 1);
        QCOMPARE(w.Popup_BounceLimit()->listIndex(), expectedRow);
        // Filling the controls from the preferences must not count as an edit, or a new window
        // would be marked changed before the user did anything.
        QVERIFY(!w.changed());
        // A box left checked keeps the size row where it is stored; one turned off lines it up.
        const QRect box = w.windowRect(w.CK_Skip());
        // The two positions chain when the box is off: the field starts 5 pixels past the box, and
        // the label after it 5 pixels past the field. With the box on, 264 and 352 are fixed
        // numbers that do not depend on the caption.
        const int fieldLeft = skip == 1 ? 264 : right(box) + 5;
        QCOMPARE(w.windowRect(w.ED_Skip()).left(), fieldLeft);
        QCOMPARE(w.windowRect(w.StaticText13()).left(), skip == 1 ? 352 : right(w.windowRect(w.ED_Skip())) + 5);
    }

    void captionsSizeTheirControlsAndLineUpTheRow()
    {
        Dlg_Main w;
        // Expected widths are measured at run time because the width of a text depends on the font
        // in use. The cast drops any fraction, so the sums below compare whole pixels.
        auto measured = [](QWidget *c, const QString &text) { return int(Dlg_Main::captionWidth(c, text)); };
        const QRect label1 = w.windowRect(w.Label1());
        // A label gets its text width plus 5 pixels, while the check boxes below get 22, since
        // they also have to hold the box itself.
        QCOMPARE(label1.width(), measured(w.Label1(), "Download") + 5);
        const QRect perConnection = w.windowRect(w.Popup_BouncesPerConnection());
        // Each control in a row is placed from the right edge of the one before it, so a longer
        // caption pushes the rest of the row along. Here the popup follows the label by 5 pixels
        // and the next label follows the popup by 7.
        QCOMPARE(perConnection.left(), right(label1) + 5);
        QCOMPARE(w.windowRect(w.Label2()).left(), right(perConnection) + 7);

        const QRect schedule = w.windowRect(w.CK_Schedule());
        QCOMPARE(schedule.width(), measured(w.CK_Schedule(), "Check Mailbox Every") + 22);
        const QRect minutes = w.windowRect(w.Popup_Schedule());
        QCOMPARE(minutes.left(), right(schedule) + 6);
        QCOMPARE(w.windowRect(w.StaticText5()).left(), right(minutes) + 7);

        const QRect limit = w.windowRect(w.CK_BounceLimit());
        QCOMPARE(limit.width(), measured(w.CK_BounceLimit(), "Mark addresses with more than") + 22);
        const QRect limitPopup = w.windowRect(w.Popup_BounceLimit());
        QCOMPARE(limitPopup.left(), right(limit) + 5);
        QCOMPARE(w.windowRect(w.StaticText6()).left(), right(limitPopup) + 5);
        QCOMPARE(w.windowRect(w.ProgressBar1()).left(), 484);

        QCOMPARE(w.windowRect(w.CK_Skip()).width(), measured(w.CK_Skip(), "Skip the messages greater than") + 22);
        // This box is not sized to its caption; its width is a fixed number, unlike the other
        // check boxes in this test.
        QCOMPARE(w.windowRect(w.CK_Delete()).width(), 402);

        const QRect skipRules = w.windowRect(w.CK_SkipRules());
        QCOMPARE(skipRules.width(), measured(w.CK_SkipRules(), "Skip all rules") + 22);
        // This box is held by its right edge, 10 pixels inside the window, so a wider caption
        // makes it grow to the left.
        QCOMPARE(right(skipRules), 620 - 10);

        // Checking the size box again lines the size row up behind it.
        w.CK_Skip()->setChecked(false);
        w.ED_Skip()->setText("000");
        w.CK_Skip()->setChecked(true);
        // The 000 put in while the box was off does not survive checking it; the field shows 25000
        // again.
        QCOMPARE(w.ED_Skip()->text(), QStringLiteral("25000"));
        QCOMPARE(w.windowRect(w.ED_Skip()).left(), right(w.windowRect(w.CK_Skip())) + 5);
        QVERIFY(w.ED_Skip()->isEnabled());
    }

    void toolbarTimersStatusBarAndResultsStrip()
    {
        Dlg_Main w;
        // Each timer knows its window and has not started, even where its period is already set,
        // as the two period checks after the loop show.
        for (WindowTimer *t : {w.POP3Booster(), w.Timer_Schedule(), w.Timer_UpdateStatus()}) {
            QVERIFY(!t->isActive());
            QCOMPARE(t->runMode(), 0);
            QCOMPARE(t->Window(), &w);
        }
        QCOMPARE(w.POP3Booster()->period(), 10);
        QCOMPARE(w.Timer_UpdateStatus()->period(), 1000);
        QVERIFY(w.PushConnect()->isHidden());
        QCOMPARE(w.PushConnect()->text(), QStringLiteral("Connect"));
        QVERIFY(w.POP3_ProgressBar()->isHidden());
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Idle..."));
        QCOMPARE(w.windowRect(w.StatusMessage()), QRect(32, 630, 452, 16));
        // The line starts one pixel outside the left edge and is one pixel wider than the window,
        // so it ends exactly at the right edge: -1 + 621 = 620.
        QCOMPARE(w.windowRect(w.ToolbarSeparator()), QRect(-1, -1, 621, 2));
        QVERIFY(!w.ToolbarSeparator()->isHidden());
        // A null backdrop would mean that the picture was not loaded, which would leave the canvas
        // empty without any other error.
        QVERIFY(!w.CV_ConnectionStatus()->backdrop().isNull());
        QVERIFY(!w.CV_GoodMails_Icon()->backdrop().isNull());
        QCOMPARE(w.Label_Valid()->text(), QStringLiteral("Temporary (Soft)"));
        QCOMPARE(w.Label_Valid2()->text(), QStringLiteral("Permanent (Hard)"));
        QCOMPARE(w.Label_Valid1()->text(), QStringLiteral("Repeating"));
        // The colours are compared as plain 0xRRGGBB numbers; the u suffix makes the literals
        // unsigned.
        QCOMPARE(w.CV_SoftBounces()->BackColor(), 0xFF9A00u);
        QCOMPARE(w.CV_HardBounces()->BackColor(), 0xF64641u);
        QCOMPARE(w.CV_Duplicates()->BackColor(), 0x21C817u);
        for (cColoredCountLabel *b : {w.CV_SoftBounces(), w.CV_HardBounces(), w.CV_Duplicates()})
            QCOMPARE(b->FormattedCount(), QStringLiteral("0"));
        // Pressing a counter does nothing.
        QTest::mouseClick(w.CV_HardBounces(), Qt::LeftButton);
        QVERIFY(!w.changed());

        // Switching the schedule on runs both timers at the chosen period.
        w.Popup_Schedule()->setListIndex(5);
        w.CK_Schedule()->setChecked(true);
        QVERIFY(w.Timer_Schedule()->isActive());
        // The row is read as minutes and the period is in milliseconds, so 10 becomes 600000.
        QCOMPARE(w.Timer_Schedule()->period(), 10 * 60000);
        QVERIFY(w.Timer_UpdateStatus()->isActive());
        // The status timer runs along with the schedule but keeps its one second, whatever row was
        // chosen.
        QCOMPARE(w.Timer_UpdateStatus()->period(), 1000);
        w.CK_Schedule()->setChecked(false);
        QVERIFY(!w.Timer_Schedule()->isActive());
        QVERIFY(!w.Timer_UpdateStatus()->isActive());
    }

    // Positions are half of the spare width, rounded down. At 625 the results panel gets (625 -
    // 620) / 2 = 2, and the settings panel, 616 wide, gets (625 - 616) / 2 = 4. At 500 the panels
    // stay where they are at 620 and do not go negative.
    void panelsStayCentredAndControlsFollowTheirAnchors_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("resultsLeft");
        QTest::addColumn<int>("settingsLeft");
        QTest::newRow("620") << 620 << 0 << 2;
        QTest::newRow("621") << 621 << 0 << 2;
        QTest::newRow("625") << 625 << 2 << 4;
        QTest::newRow("700") << 700 << 40 << 42;
        QTest::newRow("below the minimum") << 500 << 0 << 2;
    }
    void panelsStayCentredAndControlsFollowTheirAnchors()
    {
        QFETCH(int, width);
        QFETCH(int, resultsLeft);
        QFETCH(int, settingsLeft);
        Dlg_Main w;
        // Taken before resizing, because this position depends on the caption's width and cannot
        // be written down as a number.
        const int skipRulesLeft = w.windowRect(w.CK_SkipRules()).left();
        w.setWidth(width);
        w.setHeight(750);
        // Computed from the width the window really has, not from the one asked for, since a
        // request below the minimum is not granted in full.
        const int dx = w.Width() - 620;
        QCOMPARE(w.windowRect(w.PagePanel_Results()).left(), resultsLeft);
        QCOMPARE(w.windowRect(w.PagePanel_Settings()).left(), settingsLeft);
        QCOMPARE(w.windowRect(w.PagePanel_Settings()).width(), 616);
        // Children move with their panel.
        QCOMPARE(w.windowRect(w.CV_SoftBounces()).left(), 81 + resultsLeft);
        // 27 is the popup's position at the design width, where the panel itself stands at 2, so
        // its place inside the panel is 25. At width 700 that gives 42 + 25 = 67.
        QCOMPARE(w.windowRect(w.Popup_Accounts()).left(), 27 + settingsLeft - 2);
        // Anchored controls follow the edges.
        QCOMPARE(w.windowRect(w.TabPanel1()), QRect(-5, 81, 630 + dx, 643));
        QCOMPARE(w.windowRect(w.LB_Rules()), QRect(20, 147, 580 + dx, 557));
        QCOMPARE(w.windowRect(w.CK_SkipRules()).left(), skipRulesLeft + dx);
        QCOMPARE(w.windowRect(w.ST_BounceCount()).left(), 500 + dx);
        // Held to the left edge only, this button stays at 20 at every width.
        QCOMPARE(w.windowRect(w.BevelButton1()).left(), 20);
        // The window has grown from 650 to 750, so the text moves down by 100 from 630 while its
        // height stays 16; its width takes the change in width.
        QCOMPARE(w.windowRect(w.StatusMessage()), QRect(32, 730, 452 + dx, 16));
        QCOMPARE(w.windowRect(w.POP3_ProgressBar()), QRect(494 + dx, 731, 119, 10));
        QCOMPARE(w.windowRect(w.CV_ConnectionStatus()).top(), 732);
        QCOMPARE(w.windowRect(w.ToolbarSeparator()).width(), w.Width() + 1);
        QVERIFY(w.Height() >= 600);
    }

    // The engine is handed the rules as the list holds them at that moment, whatever changed since the
    // last message: a cell's text, what a cell stands for, a rule turned off, rules added, removed or
    // loaded.
    void rulesHandedOnFollowEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        // Each name selects one branch in the test below; a name without a branch would change
        // nothing and fail at the check that the rules differ.
        for (const char *change : {"value", "field", "action", "active", "add", "remove", "load", "move"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void rulesHandedOnFollowEveryChange()
    {
        QFETCH(QString, change);
        App()->Default_Rules = {QString(), "/Rule\t0\t0\tfailure\t1\t0", "/Rule\t0\t0\treturned\t1\t0"};
        Dlg_Main w;
        ListBox *list = w.LB_Rules();
        RulesEditor *editor = w.rulesEditor();
        // Reads the editor's lines anew at each call and parses them, without going through
        // rulesSnapshot, so it serves as the independent answer to compare with.
        const auto fresh = [editor] {
            QList<RuleLine> rules;
            for (const QString &line : editor->ruleLines())
                rules << RuleLines::fromLine(line);
            return rules;
        };
        // Asking once before the change is essential: if the window keeps a copy of the rules,
        // this call fills it, and a change that fails to renew the copy shows up in the last
        // comparison.
        const QList<RuleLine> before = w.rulesSnapshot();
        QCOMPARE(before, fresh());
        if (change == "value")
            list->setCell(0, RulesEditor::ColValue, QStringLiteral("over quota"));
        else if (change == "field")
            list->setCellTag(0, RulesEditor::ColField, 2);
        else if (change == "action")
            list->setCellTag(1, RulesEditor::ColProcess, 1);
        else if (change == "active")
            list->setCellCheck(1, RulesEditor::ColActive, false);
        else if (change == "add")
            editor->addRow(1, QStringLiteral("/Rule\t1\t0\tmailbox full\t1\t1"));
        else if (change == "remove")
            list->removeRow(0);
        else if (change == "load")
            editor->loadRules({QStringLiteral("/Rule\t0\t0\tunknown user\t1\t0")});
        else if (change == "move")
            list->moveRow(0, 1);
        // Makes sure the change really altered the rules; without it the last check could pass on
        // an unchanged list. Lists compare in order, so moving a row counts as a difference.
        QVERIFY(fresh() != before);
        QCOMPARE(w.rulesSnapshot(), fresh());
    }

    void rulesListStartsFromTheDefaultRules()
    {
        App()->Default_Rules = QStringList{QString()} + BuiltInRules::lines();
        Dlg_Main w;
        ListBox *list = w.LB_Rules();
        // The 33 built-in rules take rows 0 to 32, and the extra row marked "1" is row 33. The
        // leading entry of Default_Rules adds no row.
        QCOMPARE(list->rowCount(), 34);
        QCOMPARE(w.rulesEditor()->ruleCount(), 33);
        const RuleLine first = RuleLines::fromLine(BuiltInRules::lines().first());
        QCOMPARE(list->cell(0, RulesEditor::ColValue), first.value);
        QCOMPARE(list->cellTag(0, RulesEditor::ColField).toLongLong(), first.field);
        QCOMPARE(list->rowTag(33).toString(), QStringLiteral("1"));
        // The last rule is selected, not the extra row after it.
        QCOMPARE(list->listIndex(), 32);
        QVERIFY(!w.changed());
    }

    void userEditsMarkTheDocumentChanged_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("add a rule") << "add";
        QTest::newRow("remove a rule") << "remove";
        QTest::newRow("toggle a rule") << "check";
        QTest::newRow("Check All") << "checkall";
        QTest::newRow("Restore Defaults") << "restore";
        QTest::newRow("Skip all rules") << "skip";
        QTest::newRow("type in the host") << "host";
        QTest::newRow("server type") << "type";
        QTest::newRow("delete box") << "delete";
        QTest::newRow("bounce limit") << "limit";
        QTest::newRow("backspace in the log") << "log";
    }
    // Every branch makes one edit on a freshly shown window with two rules, checks its direct
    // effect where there is one to see, and leaves the check of the changed mark to the end.
    void userEditsMarkTheDocumentChanged()
    {
        QFETCH(QString, edit);
        App()->Default_Rules = {QString(), "/Rule\t0\t0\tfailure\t1\t0", "/Rule\t0\t0\treturned\t1\t0"};
        Dlg_Main w;
        // Answers yes to any question the editor asks, so that a confirmation box cannot stop the
        // test while it waits for a click.
        w.rulesEditor()->confirm = [](const QString &, const QString &) { return true; };
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Without this check a window that is marked changed merely by being shown would let every
        // branch pass.
        QVERIFY(!w.changed());
        ListBox *list = w.LB_Rules();
        // visualRect gives viewport coordinates, so the clicks below are sent to the viewport and
        // not to the list. Without x the point is the middle of the cell; with x it lies that many
        // pixels from the cell's left edge.
        auto cellPoint = [list](int row, int column, int x = -1) {
            const QRect r = list->visualRect(list->model()->index(row, column));
            return QPoint(x < 0 ? r.center().x() : r.left() + x, r.center().y());
        };
        if (edit == "add") {
            w.TabPanel1()->setValue(2);
            // Row 2 is the extra row behind the two rules. A click near its left edge adds a rule,
            // taking the list from 3 rows to 4, while the same spot on a rule's row, as in the
            // next branch, removes that rule.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(2, 0, 10));
            QCOMPARE(list->rowCount(), 4);
        } else if (edit == "remove") {
            w.TabPanel1()->setValue(2);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(0, 0, 10));
            QCOMPARE(list->rowCount(), 2);
        } else if (edit == "check") {
            w.TabPanel1()->setValue(2);
            // Column 6, the last of the seven, holds the rule's check box, which is hit at the
            // middle of the cell.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(1, 6));
            QVERIFY(!list->cellCheck(1, 6));
        } else if (edit == "checkall") {
            w.TabPanel1()->setValue(2);
            // The box starts out checked, so one click clears it and with it the check of both
            // rules.
            QTest::mouseClick(w.CK_ActivateAllRules(), Qt::LeftButton, {}, QPoint(5, 10));
            QVERIFY(!list->cellCheck(0, 6) && !list->cellCheck(1, 6));
        } else if (edit == "restore") {
            w.rulesEditor()->restoreDefaults();
            // Two default rules and the extra row make 3, as many as before. The changed mark
            // therefore has to come from restoring, not from a different row count.
            QCOMPARE(list->rowCount(), 3);
        } else if (edit == "skip") {
            w.TabPanel1()->setValue(2);
            QTest::mouseClick(w.CK_SkipRules(), Qt::LeftButton, {}, QPoint(5, 10));
            QVERIFY(!list->isEnabled());
        } else if (edit == "host") {
            w.TabPanel1()->setValue(1);
            w.ED_POPHostAddress()->setFocus();
            QTest::keyClicks(w.ED_POPHostAddress(), "mail.example.com");
        } else if (edit == "type") {
            // Choosing a row from code marks the document just as a choice by the user does, so
            // this needs neither a click nor a change of tab.
            w.Popup_POPType()->setListIndex(2);
        } else if (edit == "delete") {
            w.TabPanel1()->setValue(1);
            QTest::mouseClick(w.CK_Delete(), Qt::LeftButton, {}, QPoint(5, 10));
        } else if (edit == "limit") {
            w.Popup_BounceLimit()->setListIndex(3);
        } else if (edit == "log") {
            w.TabPanel1()->setValue(3);
            w.ED_Log()->setPlainText("a line");
            // Clears whatever filling the log did to the mark, so that the Backspace alone has to
            // set it again.
            w.Document_HasChanged(false);
            w.ED_Log()->setFocus();
            // A read-only QTextEdit ignores Backspace by itself; here one press empties the whole
            // log, not just its last character.
            QTest::keyClick(w.ED_Log(), Qt::Key_Backspace);
            QCOMPARE(w.ED_Log()->toPlainText(), QString());
        }
        QVERIFY(w.changed());
    }

    // Each expected text starts with the 7 that the test puts in the field before typing.
    void keysRefusedByTheSettingsFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("host refuses blanks and brackets") << "host" << "a b<c>d" << "7abcd";
        QTest::newRow("user ID keeps blanks") << "user" << "a b<c>" << "7a bc";
        QTest::newRow("password keeps blanks") << "password" << "p w>" << "7p w";
        // The letter is refused, and the nine places include the 7 already there: 7 and then
        // 12345678 fit, and the remaining 901 is dropped.
        QTest::newRow("size takes nine digits only") << "size" << "12a345678901" << "712345678";
    }
    void keysRefusedByTheSettingsFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Dlg_Main w;
        w.TabPanel1()->setValue(1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *e = field == "host" ? w.ED_POPHostAddress()
                       : field == "user" ? w.ED_POPUserID()
                       : field == "password" ? w.ED_POPPassword()
                                             : w.ED_Skip();
        // Set before the field gets the focus, because the undo snapshot is taken at that moment
        // and is expected to hold "7".
        e->setText("7");
        w.Document_HasChanged(false);
        e->setFocus();
        // The focus handler snapshots the field it is given, for the undo.
        QCOMPARE(w.FocusedControl.data(), e);
        QCOMPARE(w.Undo_Buffer, QStringLiteral("7"));
        // Puts the cursor behind the 7 and drops any selection, so that the typed keys are added
        // and do not replace it.
        e->end(false);
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), kept);
        QVERIFY(w.changed());
        QVERIFY(w.Undo_Available);
        // Moving on to a control that is not a text field ends the undo: the window forgets the
        // field.
        w.Popup_POPType()->setFocus();
        QVERIFY(!w.FocusedControl);
        QVERIFY(!w.Undo_Available);
    }

    void mailboxEventsReachTheirBoundHandlers()
    {
        WindowEventChannel bare;
        // Without a handler the answer is false, so a caller can tell that nobody took the
        // message.
        QVERIFY(!bare.Send_NewMessage("Subject: x"));
        bare.Send_Finish(); // nothing bound: nothing happens

        WindowEventChannel channel;
        QVariantList seen;
        // The handler's return value travels back through the channel and becomes the result of
        // Send_NewMessage.
        channel.bind("NewMessage", [&](const QVariantList &a) { seen = a; return QVariant(true); });
        channel.bind("PointerUpdate", [&](const QVariantList &a) { seen = a; return QVariant(); });
        QVERIFY(channel.Send_NewMessage("raw"));
        QCOMPARE(seen.value(0).toByteArray(), QByteArray("raw"));
        MailboxPointerState state;
        state.pointer = 7;
        state.skipped = 2;
        state.downloaded = 5;
        state.deleted = 3;
        state.fruitlessReconnects = 2;
        state.pendingDeletions = {{4, "u4", ""}, {6, "u6", ""}};
        channel.Send_PointerUpdate(state);
        // The state is handed over as separate arguments in a fixed order: pointer, skipped,
        // downloaded, deleted, fruitless reconnects, then the pending deletions as a list. A
        // handler that reads them by position depends on this order.
        QCOMPARE(seen.mid(0, 5), (QVariantList{7, 2, 5, 3, 2}));
        QCOMPARE(seen.value(5).value<QList<PendingDeletion>>(), state.pendingDeletions);

        Dlg_Main w;
        auto *windowChannel = dynamic_cast<WindowEventChannel *>(w.InterfaceHandler());
        QVERIFY(windowChannel);
        QCOMPARE(windowChannel->Window(), &w);
        // A newly built window answers false as well, so building it is not enough for a message
        // to be accepted.
        QVERIFY(!w.InterfaceHandler()->Send_NewMessage("raw"));
    }

    // The expected order differs from the order of creation: the tab order has to be set on its
    // own after the controls are built.
    void settingsFocusOrderFollowsTheTabIndexes()
    {
        Dlg_Main w;
        const QList<QWidget *> expected = {w.Push_Update(), w.Popup_Accounts(), w.ED_POPHostAddress(), w.Popup_POPType(),
                                           w.Popup_POPSSL(), w.ED_POPUserID(), w.ED_POPPassword(), w.ED_IMAPMailBox(),
                                           w.Popup_BouncesPerConnection(), w.Popup_Schedule(), w.CK_Schedule(),
                                           w.Popup_BounceLimit(), w.ED_Skip(), w.CK_BounceLimit(), w.CK_Delete(),
                                           w.CK_Skip()};
        QList<QWidget *> seen;
        QWidget *next = w.Push_Update();
        // The focus chain is a ring through all widgets of the window, so other controls are
        // passed over and only the first meeting with an expected one counts. The limit of 500
        // steps ends the walk if one of them is missing from the ring.
        for (int guard = 0; guard < 500 && seen.size() < expected.size(); ++guard) {
            if (expected.contains(next) && !seen.contains(next))
                seen.append(next);
            next = next->nextInFocusChain();
        }
        QCOMPARE(seen, expected);
    }

    // A disabled control is drawn in the style's disabled colours: the colours the window sets are for
    // the active and inactive window only.
    void disabledControlsLookDisabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        // The names are object names, looked up with findChild, and the roles travel as int and
        // are cast back in the test.
        QTest::newRow("label") << "ST_MailBox" << int(QPalette::WindowText);
        QTest::newRow("field text") << "ED_Skip" << int(QPalette::Text);
        QTest::newRow("field background") << "ED_Skip" << int(QPalette::Base);
        QTest::newRow("check box") << "CK_Delete" << int(QPalette::WindowText);
        QTest::newRow("text area") << "ED_Log" << int(QPalette::Base);
    }
    void disabledControlsLookDisabled()
    {
        QFETCH(QString, name);
        QFETCH(int, role);
        Dlg_Main w;
        auto *control = w.findChild<QWidget *>(name);
        QVERIFY(control);
        control->setEnabled(false);
        const auto r = QPalette::ColorRole(role);
        // The palette of the application for this kind of control is the measure, so the test
        // holds for whichever style is in use.
        QCOMPARE(control->palette().color(QPalette::Disabled, r), QApplication::palette(control).color(QPalette::Disabled, r));
        // The colours must also be equal for the inactive window, or the control would change its
        // look when the window loses the focus.
        QCOMPARE(control->palette().color(QPalette::Inactive, r), control->palette().color(QPalette::Active, r));
    }

    // The connection icon is drawn whole in its canvas, in its proportions.
    void connectionIconFitsItsCanvas()
    {
        Dlg_Main w;
        Canvas *canvas = w.CV_ConnectionStatus();
        // The picture has to be wider than the canvas is high; otherwise it would fit without
        // being scaled and the test would prove nothing.
        QVERIFY(canvas->backdrop().width() > canvas->height());
        QImage shot(canvas->size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        // Leaving out the DrawWindowBackground flag keeps the background out of the image, so that
        // the pixels found below come from what the canvas paints.
        canvas->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        QRect drawn;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qAlpha(shot.pixel(x, y)) > 0)
                    drawn |= QRect(x, y, 1, 1);
        // An empty rectangle has a width of 0 and would pass the width check below, so a canvas
        // that draws nothing has to be caught here.
        QVERIFY(!drawn.isEmpty());
        // The square picture, scaled to the canvas's height: no wider than that.
        QVERIFY2(drawn.width() <= canvas->height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(drawn.width()).arg(drawn.height()).arg(canvas->width()).arg(canvas->height())));
    }

    void serverTypeEnablesTheMailboxForImapOnly()
    {
        Dlg_Main w;
        // Any value other than 1 will do; it makes the reset to 1 visible when the server type
        // changes.
        w.POP3_MailBoxPointer = 7;
        w.Popup_POPType()->setListIndex(2);
        QVERIFY(w.ED_IMAPMailBox()->isEnabled());
        QVERIFY(w.ST_MailBox()->isEnabled());
        QVERIFY(!w.ST_RequiredMailBox()->isHidden());
        QCOMPARE(w.ED_IMAPMailBox()->text(), QStringLiteral("Inbox"));
        QCOMPARE(w.POP3_MailBoxPointer, 1);
        w.ED_IMAPMailBox()->setText("Bounces");
        w.Popup_POPType()->setListIndex(1);
        QVERIFY(!w.ED_IMAPMailBox()->isEnabled());
        QVERIFY(w.ST_RequiredMailBox()->isHidden());
        w.Popup_POPType()->setListIndex(2);
        // A name entered by the user survives switching to APOP and back, so "Inbox" is not
        // written over it.
        QCOMPARE(w.ED_IMAPMailBox()->text(), QStringLiteral("Bounces"));
        // The security separator is never kept.
        w.Popup_POPSSL()->setListIndex(1);
        QCOMPARE(w.Popup_POPSSL()->listIndex(), 0);
    }
};

// Qt needs its application object before any widget is made, so Main comes first. qExec returns
// the number of failed tests, which makes the exit code 0 only when all pass.
int main(int argc, char **argv)
{
    Main app(argc, argv);
    TestDlgMain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dlgmain.moc"
