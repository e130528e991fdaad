/*
 * Drives the preferences window through its widgets and checks three places a setting can be: the
 * controls, the fields of the application object and the preferences file. Before each test the
 * same settings are seeded and written out; openPrefs() then opens the window, so a test that
 * needs other settings changes them before that call. Tests edit controls, press OK or Cancel and
 * compare the application's fields, and in some cases the file, with what is expected. Closing
 * destroys the window, which tests detect when the guarded pointer w turns null. Cleanup closes
 * what is still open and puts the alert hook back.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "app/Main.h"
#include "app/MainCommands.h"
#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "dialogs/Dlg_Prefs.h"
#include "mainwindow/Dlg_Main.h"
#include "rules/BuiltInRules.h"
#include "support/CountingClipboard.h"
#include "support/FieldMenuCheck.h"
#include "support/SelectAllMenuCheck.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "ui/Alerts.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/MenuAccessors.h"
#include "ui/Toolbar_Main.h"
#include "ui/Toolbar_Prefs.h"

namespace {

// Discards what the error log would send to the system log; initTestCase() installs it.
void quietSystemLog(const QString &) {}

// A rule line is tab-separated. The field after the search text is the rule's on/off flag and the
// last one is its result. This rule is on, and the next is off and has no result field at all, so
// together they cover the mixed check state and the missing field.
const QString kRuleA = QStringLiteral("/Rule\t0\t0\tfailure\t1\t0\tMailbox full");
const QString kRuleB = QStringLiteral("/Rule\t2\t3\tbounce\t0\t5");

// Waits for a pending write first, so the bytes are those of the last save and not of the one
// before. A file that cannot be opened reads as empty, just like an empty file.
QByteArray prefsFile()
{
    App()->Prefs_WaitWritten();
    QFile f(AppFolders::prefs() + QStringLiteral("/Preferences.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lines in the file end with CR LF. Splitting on the line feed leaves the carriage return on each
// line, which hasLine() allows for.
QList<QByteArray> prefsLines()
{
    return prefsFile().split('\n');
}

// Matches a whole line, not a part of one: the text must be followed directly by the carriage
// return, so a longer line that merely starts with it does not count.
bool hasLine(const QString &line)
{
    return prefsLines().contains(line.toUtf8() + '\r');
}

// The separator is a row of its own here and reads as an empty string.
QStringList popupRows(QComboBox *box)
{
    QStringList rows;
    for (int i = 0; i < box->count(); ++i)
        rows << box->itemText(i);
    return rows;
}

} // namespace

// Fixture for the tests. The word class in front of Dlg_Prefs is needed because a function of the
// same name, the accessor that returns the window, hides the type. w is guarded, so it becomes
// null once the window is destroyed, and waiting for !w means waiting for the close to finish.
class TestDlgPrefs : public QObject {
    Q_OBJECT

    QPointer<class Dlg_Prefs> w;
    // Document windows a test created, deleted in cleanup(). The pointers are guarded, so one
    // already destroyed is null and deleting it does nothing.
    QList<QPointer<Dlg_Main>> documents;
    QStringList alerts; // those answerAlerts() answered

    // Each alert shown is kept in alerts and answered, until the test's cleanup: an alert the window
    // raises after a failed check has someone to close it, and the test fails rather than hangs.
    void answerAlerts(bool withWindow)
    {
        // With withWindow the text is prefixed with the title of the window the alert belongs to,
        // so a comparison also proves which window raised it. An alert without a parent gets no
        // prefix.
        moToolbox::AlertSeam::get().beforeShow = [this, withWindow](QMessageBox *box) {
            alerts << (withWindow && box->parentWidget() ? box->parentWidget()->window()->windowTitle() + ": " : QString())
                    + box->text();
            // The click is queued, because the box is not on screen yet when this hook runs. With
            // the box as context, the timer is dropped if the box is destroyed first.
            QTimer::singleShot(0, box, [box] { box->defaultButton()->click(); });
        };
    }

    // The settings a test starts from, stored in the file too.
    void seed()
    {
        Main *app = App();
        // Entry 0 of both lists is an empty placeholder; the real entries start at 1. Table rows
        // start at 0, so row 0 shows entry 1.
        app->Default_Rules = {QString(), kRuleA, kRuleB};
        // The second entry has no flag on purpose: it must load as active and be saved with an
        // explicit 1.
        app->Email_Exclusion = {QString(), QStringLiteral("boss@example.com\t1"), QStringLiteral("old@example.com")};
        app->POP_Accounts.clear();
        // The names are added out of order and in mixed case, and the default below is spelled
        // WORK, so that sorting and matching have to ignore case.
        app->POP_Accounts.add(QStringLiteral("Work"), QStringLiteral("Work\tpop.example.com\tjoe"));
        app->POP_Accounts.add(QStringLiteral("home"), QStringLiteral("home\tpop.example.net\tjoe"));
        app->Prefs_DefaultAccount = QStringLiteral("WORK");
        // The blanks around the address are dropped by the window, while those around the password
        // below belong to it and must survive.
        app->Prefs_RemoteListManagerAddress = QStringLiteral(" https://lists.example.org/ ");
        app->Prefs_RemoteListManagerUserID = QStringLiteral("list-user");
        app->Prefs_RemoteListManagerPassword = QStringLiteral(" s3cret ");
        // -1 means that the user is still to be asked; a ticked box is saved as 1.
        app->Prefs_CheckForUpdatesAtLaunch = -1;
        app->Prefs_Save();
        QVERIFY(app->Prefs_WaitWritten());
    }
    // The accessor creates the window when there is none and fills it from the settings, so
    // settings have to be in place before this call. The rules editor's question is answered with
    // yes, so that no dialog stops a test; a test that cares about the question puts in its own
    // function.
    class Dlg_Prefs *openPrefs()
    {
        w = Dlg_Prefs();
        w->rulesEditor()->confirm = [](const QString &, const QString &) { return true; };
        return w;
    }
    // A press and release on a list's rows, in the rows' own coordinates.
    static void clickRows(ListBox *list, int row, int x)
    {
        // Item views receive mouse events on their viewport, and visualRect() is in the viewport's
        // coordinates, so the point needs no conversion.
        const int y = list->visualRect(list->model()->index(row, 0)).center().y();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    }
    // The settings this window edits, together with the raw bytes of the file, so that one
    // comparison shows whether either has changed.
    struct Snapshot {
        QStringList rules, exclusions;
        QString account, address, user, password;
        qint64 check;
        QByteArray file;
        bool operator==(const Snapshot &) const = default;
    };
    static Snapshot snapshot()
    {
        const Main *a = App();
        // The values are matched to the members by position, so a new member must be added at the
        // same place in both lists.
        return {a->Default_Rules, a->Email_Exclusion, a->Prefs_DefaultAccount, a->Prefs_RemoteListManagerAddress,
                a->Prefs_RemoteListManagerUserID, a->Prefs_RemoteListManagerPassword, a->Prefs_CheckForUpdatesAtLaunch,
                prefsFile()};
    }

private slots:
    void initTestCase()
    {
        // The log sink and the fixed time go in before Event_Open(), so that the application's
        // start already runs with them.
        ErrorLog::setSystemLogSink(&quietSystemLog);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
        App()->Event_Open();
    }
    // QtTest calls this before each row of a data-driven test too, so no row sees what another one
    // saved.
    void init() { seed(); }
    void cleanup()
    {
        // The window is still open when a test failed half way or simply left it so. Waiting for
        // its destruction makes the next openPrefs() build a new window from the newly seeded
        // settings.
        if (w)
            w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);
        // An alert still waiting to be shown is shown and answered before the seam is put back.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        moToolbox::AlertSeam::get() = {};
        alerts.clear();
        for (auto &d : documents)
            delete d.data();
        documents.clear();
    }

    void opensFilledOnTheGeneralPage()
    {
        openPrefs();
        QVERIFY(w->isVisible());
        QCOMPARE(w->TabPanel1()->currentIndex(), int(Dlg_Prefs::GeneralPage));
        QVERIFY(w->ToolbarPrefs()->GeneralButton->isChecked());
        QVERIFY(!w->ToolbarPrefs()->RulesButton->isChecked());
        // OK and Cancel swapped, all three buttons raised to the shared height.
        QCOMPARE(w->Push_Ok()->geometry(), QRect(344, 523, 92, 24));
        QCOMPARE(w->Push_Cancel()->geometry(), QRect(448, 523, 92, 24));
        QCOMPARE(w->PB_FactorySettings()->y(), 523);
        QCOMPARE(w->PB_FactorySettings()->height(), 24);

        // The second rule was stored without a result field. It comes back with a trailing tab,
        // since the editor writes the field even when it is empty.
        QCOMPARE(w->rulesEditor()->ruleLines(), (QStringList{kRuleA, kRuleB + "\t"}));
        // Two rules and the add row, which is counted as a row and is the last one.
        QCOMPARE(w->LB_Rules()->rowCount(), 3);
        QCOMPARE(w->LB_Rules()->listIndex(), 1); // the last loaded rule is selected
        // One rule is on and the other off, so the box is neither ticked nor clear.
        QCOMPARE(w->CK_ActivateAllRules()->checkState(), Qt::PartiallyChecked);
        QCOMPARE(w->LB_ExclusionEmail()->rowCount(), 3);
        QCOMPARE(w->LB_ExclusionEmail()->cell(1, 1), QStringLiteral("old@example.com"));
        QVERIFY(w->LB_ExclusionEmail()->cellCheck(1, 2)); // an entry without a flag is active

        // Accounts sorted ignoring case; the default matched ignoring case.
        QCOMPARE(popupRows(w->Popup_Accounts()), (QStringList{"None", "Automatic", "", "home", "Work"}));
        QCOMPARE(w->Popup_Accounts()->currentText(), QStringLiteral("Work"));
        QCOMPARE(w->ED_RemoteListServerURL()->text(), QStringLiteral("https://lists.example.org/"));
        QCOMPARE(w->ED_RemoteListServerPassword()->text(), QStringLiteral(" s3cret "));
        QCOMPARE(w->ED_RemoteListServerPassword()->echoMode(), QLineEdit::Password);
        QVERIFY(!w->CK_CheckUpdatesAtLaunch()->isChecked()); // "ask" shows unticked
        QVERIFY(w->ED_RemoteListServerUserID()->isEnabled());

        // The accessor while the window is open: the same window, edits and page kept.
        w->ToolbarPrefs_Action(w->ToolbarPrefs()->RulesButton);
        w->ED_RemoteListServerUserID()->setText(QStringLiteral("typed"));
        Dlg_Prefs::openWindow();
        QCOMPARE(Dlg_Prefs(), w.data());
        QCOMPARE(w->TabPanel1()->currentIndex(), int(Dlg_Prefs::RulesPage));
        QCOMPARE(w->ED_RemoteListServerUserID()->text(), QStringLiteral("typed"));
    }

    void toolbarSwitchesPages()
    {
        openPrefs();
        Toolbar_Prefs *bar = w->ToolbarPrefs();
        // The Rules button is pressed twice in a row: pressing the button of the page already
        // shown must leave it checked and not toggle it off.
        const struct {
            ToolItem *pressed;
            int page;
        } steps[] = {{bar->RulesButton, Dlg_Prefs::RulesPage},
                     {bar->RulesButton, Dlg_Prefs::RulesPage},
                     {bar->GeneralButton, Dlg_Prefs::GeneralPage}};
        for (const auto &step : steps) {
            step.pressed->trigger();
            QCOMPARE(w->TabPanel1()->currentIndex(), step.page);
            QCOMPARE(bar->RulesButton->isChecked(), step.page == Dlg_Prefs::RulesPage);
            QCOMPARE(bar->GeneralButton->isChecked(), step.page == Dlg_Prefs::GeneralPage);
        }
        // isVisibleTo() ignores whether the window itself is on screen and tells only whether the
        // controls are hidden within it, as those on the other page of the stack are.
        QVERIFY(w->LB_ExclusionEmail()->isVisibleTo(w));
        QVERIFY(!w->LB_Rules()->isVisibleTo(w) && !w->CK_ActivateAllRules()->isVisibleTo(w));
    }

    void okStoresEverySettingAndRewritesTheFile()
    {
        openPrefs();
        // Column 6 holds the rule's check and column 5 its result. In the stored line the flag
        // comes before the result, so the column numbers are not the field numbers.
        w->LB_Rules()->setCellCheck(1, 6, true);
        w->LB_Rules()->setCell(0, 5, QString()); // an emptied result is no result
        // With two exclusions the add row is row 2. The click puts the new entry there and pushes
        // the add row to 3, which makes four rows; the new entry starts out active, as the saved
        // flag below shows.
        clickRows(w->LB_ExclusionEmail(), 2, 10); // the add button
        QCOMPARE(w->LB_ExclusionEmail()->rowCount(), 4);
        w->LB_ExclusionEmail()->setCell(2, 1, QStringLiteral("new@example.com"));
        w->LB_ExclusionEmail()->setCellCheck(0, 2, false);
        w->Popup_Accounts()->setCurrentIndex(Dlg_Prefs::AutomaticRow);
        w->ED_RemoteListServerURL()->setText(QStringLiteral("  https://other.example.org/x.php "));
        w->ED_RemoteListServerPassword()->setText(QStringLiteral(" new pass "));
        QTest::mouseClick(w->Push_Ok(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);

        const Main *a = App();
        const QString ruleA = QStringLiteral("/Rule\t0\t0\tfailure\t1\t0\t");
        const QString ruleB = QStringLiteral("/Rule\t2\t3\tbounce\t1\t5\t");
        QCOMPARE(a->Default_Rules, (QStringList{QString(), ruleA, ruleB}));
        QCOMPARE(a->Email_Exclusion, (QStringList{QString(), "boss@example.com\t0", "old@example.com\t1",
                                                  "new@example.com\t1"}));
        // Automatic is stored as a marker and not as the row's text, so it cannot be confused with
        // an account of that name.
        QCOMPARE(a->Prefs_DefaultAccount, QStringLiteral("<!--Automatic--!>"));
        QCOMPARE(a->Prefs_RemoteListManagerAddress, QStringLiteral("https://other.example.org/x.php"));
        QCOMPARE(a->Prefs_RemoteListManagerUserID, QStringLiteral("list-user"));
        QCOMPARE(a->Prefs_RemoteListManagerPassword, QStringLiteral(" new pass "));
        // The box shows -1 as unticked, but leaving it alone must not turn the open question into
        // a no.
        QCOMPARE(a->Prefs_CheckForUpdatesAtLaunch, -1); // the box was left alone

        for (const QString &line : {ruleA, ruleB, QStringLiteral("/EmailExclusion\tboss@example.com\t0"),
                                    QStringLiteral("/EmailExclusion\tnew@example.com\t1"),
                                    QStringLiteral("DefaultAccount=\t<!--Automatic--!>"),
                                    QStringLiteral("RemoteListManagerAddress=\thttps://other.example.org/x.php"),
                                    QStringLiteral("RemoteListManagerPassword=\t new pass "),
                                    QStringLiteral("CheckForUpdatesAtLaunch=\t-1")})
            QVERIFY2(hasLine(line), qPrintable(line));
        // The old form of the first rule must be gone, which shows that the file is rewritten and
        // not added to.
        QVERIFY(!prefsFile().contains("/Rule\t0\t0\tfailure\t1\t0\tMailbox full"));
    }

    void cancelAndEscapeStoreNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelAndEscapeStoreNothing()
    {
        QFETCH(bool, escape);
        // Taken before the window opens, so that a change made by opening alone would be noticed
        // as well.
        const Snapshot before = snapshot();
        openPrefs();
        w->ToolbarPrefs_Action(w->ToolbarPrefs()->RulesButton);
        // One edit for each kind of control: a table cell, a text field, a check box and a popup.
        w->LB_Rules()->setCell(0, 3, QStringLiteral("edited"));
        w->ED_RemoteListServerURL()->clear();
        w->CK_CheckUpdatesAtLaunch()->setChecked(true);
        w->Popup_Accounts()->setCurrentIndex(Dlg_Prefs::NoneRow);
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            QTest::mouseClick(w->Push_Cancel(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);
        QVERIFY(snapshot() == before);

        // Opened again: what the settings hold, on the General page.
        openPrefs();
        QCOMPARE(w->TabPanel1()->currentIndex(), int(Dlg_Prefs::GeneralPage));
        QCOMPARE(w->LB_Rules()->cell(0, 3), QStringLiteral("failure"));
        QCOMPARE(w->ED_RemoteListServerURL()->text(), QStringLiteral("https://lists.example.org/"));
    }

    void factorySettings_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("then Cancel") << false;
        QTest::newRow("then OK") << true;
    }
    void factorySettings()
    {
        QFETCH(bool, confirm);
        // Used only by the row that cancels: the factory values shown in the window must then have
        // reached neither the settings nor the file.
        const Snapshot before = snapshot();
        openPrefs();
        QTest::mouseClick(w->PB_FactorySettings(), Qt::LeftButton);
        // 33 built-in rules and the add row.
        QCOMPARE(w->LB_Rules()->rowCount(), 34);
        QCOMPARE(w->CK_ActivateAllRules()->checkState(), Qt::Checked);
        // Only the add row is left, so it is row 0 for the click below.
        QCOMPARE(w->LB_ExclusionEmail()->rowCount(), 1);
        QVERIFY(w->CK_CheckUpdatesAtLaunch()->isChecked());
        // The add row survives: entries can be added again.
        clickRows(w->LB_ExclusionEmail(), 0, 10);
        QCOMPARE(w->LB_ExclusionEmail()->rowCount(), 2);
        w->LB_ExclusionEmail()->setCell(0, 1, QStringLiteral("after@example.com"));

        QTest::mouseClick(confirm ? w->Push_Ok() : w->Push_Cancel(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);
        if (!confirm) {
            QVERIFY(snapshot() == before);
            return;
        }
        const Main *a = App();
        QStringList builtIn{QString()};
        for (const QString &line : BuiltInRules::lines())
            builtIn << line + "\t"; // a rule without result keeps an empty result field
        QCOMPARE(a->Default_Rules, builtIn);
        QCOMPARE(a->Email_Exclusion, (QStringList{QString(), "after@example.com\t1"}));
        QCOMPARE(a->Prefs_CheckForUpdatesAtLaunch, 1);
        // The seed said WORK. The factory button leaves the account alone, and OK stores the name
        // as the matching account spells it.
        QCOMPARE(a->Prefs_DefaultAccount, QStringLiteral("Work"));
        QCOMPARE(a->Prefs_RemoteListManagerAddress, QStringLiteral("https://lists.example.org/"));
        QCOMPARE(a->Prefs_RemoteListManagerPassword, QStringLiteral(" s3cret "));
        QVERIFY(hasLine(QStringLiteral("CheckForUpdatesAtLaunch=\t1")));
    }

    // The button is the pixels 1 to 19 of a row; the release must come on the pressed row's button.
    void inlineButtonHitZone_data()
    {
        QTest::addColumn<int>("pressX");
        QTest::addColumn<int>("releaseX");
        QTest::addColumn<int>("releaseRow");
        QTest::addColumn<int>("rows");
        // rows is the count afterwards: 4 when the add button was hit, 3 when nothing happened.
        // The press is made on row 2, the add row, and releaseRow tells where the button is let
        // go. For example, x 19 is the last pixel that adds an entry, and x 20 already misses.
        QTest::newRow("x 1") << 1 << 1 << 2 << 4;
        QTest::newRow("x 19") << 19 << 19 << 2 << 4;
        QTest::newRow("x 0") << 0 << 0 << 2 << 3;
        QTest::newRow("x 20") << 20 << 20 << 2 << 3;
        QTest::newRow("add row beside its button") << 100 << 100 << 2 << 3;
        QTest::newRow("released beside") << 10 << 30 << 2 << 3;
        QTest::newRow("released on another row") << 10 << 10 << 1 << 3;
    }
    void inlineButtonHitZone()
    {
        QFETCH(int, pressX);
        QFETCH(int, releaseX);
        QFETCH(int, releaseRow);
        QFETCH(int, rows);
        openPrefs();
        ListBox *list = w->LB_ExclusionEmail();
        // Clears the selection, so that the last check sees only what this press selected.
        list->setListIndex(-1);
        const auto y = [list](int row) { return list->visualRect(list->model()->index(row, 0)).center().y(); };
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(pressX, y(2)));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(releaseX, y(releaseRow)));
        QCOMPARE(list->rowCount(), rows);
        // A press anywhere on the add row is the buttons' own: it never selects the add row.
        QVERIFY(!list->isRowSelected(list->rowCount() - 1));
    }

    void removeButtonsAskOnlyForRules()
    {
        openPrefs();
        QStringList questions;
        bool answer = false;
        // Replaces the yes that openPrefs() put in. answer is captured by reference, so changing
        // the variable changes the reply to the next question.
        w->rulesEditor()->confirm = [&](const QString &, const QString &message) {
            questions << message;
            return answer;
        };
        // The question is answered with no, so both rules and the add row stay; the second click
        // is answered with yes and removes the first rule.
        clickRows(w->LB_Rules(), 0, 10);
        QCOMPARE(w->LB_Rules()->rowCount(), 3);
        answer = true;
        clickRows(w->LB_Rules(), 0, 10);
        QCOMPARE(w->rulesEditor()->ruleLines(), QStringList{kRuleB + "\t"});
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions[0], QStringLiteral("Are you sure you want to remove selected rule(s)?"));
        clickRows(w->LB_ExclusionEmail(), 0, 10);
        QCOMPARE(w->LB_ExclusionEmail()->rowCount(), 2);
        QCOMPARE(w->LB_ExclusionEmail()->cell(0, 1), QStringLiteral("old@example.com"));
        // Still two: the exclusion above went without a question.
        QCOMPARE(questions.size(), 2);
    }

    void checkAllBoxFollowsTheRules()
    {
        openPrefs();
        QCheckBox *box = w->CK_ActivateAllRules();
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        // A check box reacts only to clicks on its indicator or label, and the middle of a wide
        // one may be neither, so the click is aimed near the left edge.
        const QPoint indicator(8, box->height() / 2);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator); // mixed: every rule on
        QCOMPARE(box->checkState(), Qt::Checked);
        QVERIFY(w->LB_Rules()->cellCheck(0, 6) && w->LB_Rules()->cellCheck(1, 6));
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
        QCOMPARE(box->checkState(), Qt::Unchecked);
        QVERIFY(!w->LB_Rules()->cellCheck(0, 6) && !w->LB_Rules()->cellCheck(1, 6));
        // A toggled rule check updates the box.
        w->LB_Rules()->setCellCheck(0, 6, true);
        // The list's action handler is called directly for the cell just changed, which is what
        // makes the box follow. One rule of two is on now, hence the mixed state.
        w->LB_Rules()->onCellAction(w->LB_Rules(), 0, 6);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        QVERIFY(!w->LB_Rules()->cellCheck(1, 6)); // not spread to other rows
    }

    void emptyRulesListShowsTheBoxChecked()
    {
        // Only the placeholder entry, so there are no rules and the list shows just the add row.
        App()->Default_Rules = {QString()};
        openPrefs();
        QCheckBox *box = w->CK_ActivateAllRules();
        QCOMPARE(w->LB_Rules()->rowCount(), 1);
        QCOMPARE(box->checkState(), Qt::Checked);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        // With no rule to switch off, the click must not leave the box clear.
        QCOMPARE(box->checkState(), Qt::Checked);
        w->Push_Ok_Action();
        // The placeholder is written even when no rules follow it.
        QCOMPARE(App()->Default_Rules, QStringList{QString()});
    }

    void selectAllWorksOnTheFocusedField()
    {
        openPrefs();
        w->activateWindow();
        // Keyboard focus exists only in an active window, so the check has to wait until the
        // window system has activated this one.
        QVERIFY(QTest::qWaitForWindowActive(w));
        checkSelectAllMenu(w->ED_RemoteListServerURL());
    }

    // The window's fields, the exclusion list's cell editor too (made when editing starts), open the
    // program's field menu without asking the clipboard's owner; Paste chosen reads once. The window has
    // no status line: an owner that does not answer is said in an alert on it.
    void fieldMenusAskOnlyWhenPasted()
    {
        openPrefs();
        answerAlerts(true);
        HeldClipboard clipboard(QStringLiteral("list.example.org"));
        QLineEdit *url = w->ED_RemoteListServerURL();
        url->clear();
        ListBox *exclusions = w->LB_ExclusionEmail();
        // The editor exists only while a cell is being edited, and it is created as a child of the
        // viewport, which is where it is looked for.
        exclusions->edit(exclusions->model()->index(1, 1));
        auto *cell = exclusions->viewport()->findChild<QLineEdit *>();
        QVERIFY(cell);
        // Both menus are opened and closed before anything is pasted, so the check after the loop
        // covers the opening alone.
        for (QLineEdit *field : {url, cell}) {
            QMenu *menu = FieldMenuCheck::open(field);
            QVERIFY(menu);
            QVERIFY(FieldMenuCheck::items(menu).contains(QStringLiteral("Paste")));
            menu->close();
        }
        QVERIFY(clipboard.askedNothing());

        QVERIFY(FieldMenuCheck::choose(FieldMenuCheck::open(url), QStringLiteral("Paste")));
        QCOMPARE(url->text(), QStringLiteral("list.example.org"));
        QCOMPARE(clipboard.held->reads, 1);
        // From here on the clipboard's owner does not answer. The second paste must leave the cell
        // empty, and the count of reads must stay at the one made for the first.
        clipboard.held->silent = true;
        cell->clear();
        QVERIFY(FieldMenuCheck::choose(FieldMenuCheck::open(cell), QStringLiteral("Paste")));
        QCOMPARE(cell->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(alerts, QStringList{w->windowTitle() + ": " + kStatus::kStatusClipboardNotAnswered()}, 30000);
        QCOMPARE(clipboard.held->reads, 1);
    }

    // A megabyte pasted into each field (a list of addresses the program exported) puts in what the
    // field takes: a web address, an ID, a password, an exclusion entry. The window lays no megabyte
    // out, and says the cut in an alert on it.
    void bigPasteIsCutToEachField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("held");
        // held is the number of leading characters that must remain in the field; for an exclusion
        // entry that is 64 + 1 + 255 = 320.
        QTest::newRow("address") << "address" << 2048;
        QTest::newRow("ID") << "ID" << 1024;
        QTest::newRow("password") << "password" << 1024;
        QTest::newRow("exclusion entry") << "exclusion" << 64 + 1 + 255;
    }
    void bigPasteIsCutToEachField()
    {
        QFETCH(QString, field);
        QFETCH(int, held);
        openPrefs();
        answerAlerts(false);
        QLineEdit *edit = field == "address" ? w->ED_RemoteListServerURL()
                          : field == "ID"    ? w->ED_RemoteListServerUserID()
                                             : w->ED_RemoteListServerPassword();
        // The choice above falls through to the password field for this row, so edit is replaced
        // here by the cell's editor.
        if (field == "exclusion") {
            ListBox *exclusions = w->LB_ExclusionEmail();
            exclusions->edit(exclusions->model()->index(1, 1));
            edit = exclusions->viewport()->findChild<QLineEdit *>();
            QVERIFY(edit);
        }
        edit->clear();
        QString megabyte;
        // The number makes each line different, so text taken from the wrong place would not
        // match. The line breaks stay in the fields and count towards their limits.
        for (int i = 0; megabyte.size() < 1024 * 1024; ++i)
            megabyte += QStringLiteral("member%1@example.org\n").arg(i);
        HeldClipboard clipboard(megabyte);
        QElapsedTimer clock;
        // Started after the text has been built, so that only opening the menu and pasting are
        // timed.
        clock.start();
        QVERIFY(FieldMenuCheck::choose(FieldMenuCheck::open(edit), QStringLiteral("Paste")));
        QVERIFY2(clock.elapsed() < TimeBound::ms(30000), qPrintable(QString::number(clock.elapsed()) + " ms"));
        QCOMPARE(edit->text(), megabyte.left(held));
        QTRY_COMPARE_WITH_TIMEOUT(alerts, QStringList{kStatus::kStatusTextCutToField()}, 30000);
    }

    // A kept address, ID or password longer than its field takes (saved before fields had limits)
    // opens whole and is saved back as it was.
    void longKeptSettingsOpenWhole()
    {
        Main *app = App();
        // 26 + 3000 characters against the 2048 that a paste may fill, and 1500 against 1024 for
        // the other two. The limits must not be applied when the window loads or saves a kept
        // value.
        app->Prefs_RemoteListManagerAddress = QStringLiteral("https://lists.example.org/") + QStringLiteral("a").repeated(3000);
        app->Prefs_RemoteListManagerUserID = QStringLiteral("u").repeated(1500);
        app->Prefs_RemoteListManagerPassword = QStringLiteral("p").repeated(1500);
        const QString address = app->Prefs_RemoteListManagerAddress;
        openPrefs();
        QCOMPARE(w->ED_RemoteListServerURL()->text(), address);
        QCOMPARE(w->ED_RemoteListServerUserID()->text().size(), 1500);
        QCOMPARE(w->ED_RemoteListServerPassword()->text().size(), 1500);
        w->Push_Ok_Action();
        QCOMPARE(app->Prefs_RemoteListManagerAddress, address);
        QCOMPARE(app->Prefs_RemoteListManagerUserID, QStringLiteral("u").repeated(1500));
        QCOMPARE(app->Prefs_RemoteListManagerPassword, QStringLiteral("p").repeated(1500));
    }

    void accountPopupRows_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("written");
        // stored and accounts are set before the window opens and shown is the row expected then.
        // choose is a row to pick, with -1 leaving the popup alone, and written is what OK must
        // store.
        QTest::newRow("empty") << "" << QStringList{"Work"} << "None" << -1 << "";
        QTest::newRow("automatic") << "<!--Automatic--!>" << QStringList{"Work"} << "Automatic" << -1
                                   << "<!--Automatic--!>";
        // A default whose account no longer exists shows as None, and OK then clears the stored
        // name.
        QTest::newRow("gone") << "Old" << QStringList{"Work"} << "None" << -1 << "";
        QTest::newRow("separator goes to None") << "Work" << QStringList{"Work"} << "Work"
                                                << int(Dlg_Prefs::SeparatorRow) << "";
        // Row 3 is the first one after the separator, so an account called none is told apart from
        // the None row by its position and not by its text.
        QTest::newRow("account called None") << "" << QStringList{"none"} << "None" << 3 << "none";
        // The stored name is not the marker, so it selects the account and not the Automatic row.
        QTest::newRow("account called Automatic") << "automatic" << QStringList{"automatic"} << "automatic" << -1
                                                  << "automatic";
    }
    void accountPopupRows()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, accounts);
        QFETCH(QString, shown);
        QFETCH(int, choose);
        QFETCH(QString, written);
        Main *a = App();
        // Replaces the seeded accounts; the popup is filled when the window opens, so this has to
        // come first.
        a->POP_Accounts.clear();
        for (const QString &name : accounts)
            a->POP_Accounts.add(name, name + "\tpop.example.com");
        a->Prefs_DefaultAccount = stored;
        openPrefs();
        QCOMPARE(w->Popup_Accounts()->currentText(), shown);
        if (choose >= 0)
            w->Popup_Accounts()->setCurrentIndex(choose);
        w->Push_Ok_Action();
        QCOMPARE(a->Prefs_DefaultAccount, written);
    }

    void addressEnablesUserAndPassword_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        // An address made of blanks only counts as empty.
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("address") << "https://lists.example.org/" << true;
    }
    void addressEnablesUserAndPassword()
    {
        QFETCH(QString, address);
        QFETCH(bool, enabled);
        App()->Prefs_RemoteListManagerAddress = address;
        openPrefs();
        // The casts give the list a single element type, since fields and labels are different
        // widget classes.
        for (QWidget *c : {static_cast<QWidget *>(w->ED_RemoteListServerUserID()),
                           static_cast<QWidget *>(w->ED_RemoteListServerPassword()),
                           static_cast<QWidget *>(w->ST_RemoteListServerUserID()),
                           static_cast<QWidget *>(w->ST_RemoteListServerPassword())})
            QCOMPARE(c->isEnabled(), enabled);
        // Typing an address enables them; blanks disable them again.
        w->ED_RemoteListServerURL()->setText(QStringLiteral("x"));
        QVERIFY(w->ED_RemoteListServerPassword()->isEnabled());
        w->ED_RemoteListServerURL()->setText(QStringLiteral("  "));
        QVERIFY(!w->ED_RemoteListServerUserID()->isEnabled());
        QVERIFY(!w->ST_RemoteListServerPassword()->isEnabled());
    }

    void linkOpensTheScriptPage()
    {
        QList<QUrl> opened;
        // Records the address in place of opening a browser, and reports success to the caller.
        MainCommandLinks::get().openUrl = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        openPrefs();
        QTest::mouseClick(w->StaticText13(), Qt::LeftButton);
        // Put back before the comparisons: a failed one returns at once and would leave the hook
        // pointing at the local list.
        MainCommandLinks::reset();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].path(), QStringLiteral("/scripts/list_manager/index.html"));
        QCOMPARE(opened[0].scheme(), QStringLiteral("https"));
    }

    void opensFromTheMenuAndTheToolbar()
    {
        MainCommandLinks::reset();
        Menu().dispatch(EditPreferences());
        w = Dlg_Prefs();
        QVERIFY(w->isVisible());
        w->close();
        // Waits until the window is gone, so that the toolbar button below has to open a new one.
        QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);

        App()->Document_Create(QString(), true, QString());
        // The document just created; keeping it in the list lets cleanup() delete it.
        documents << App()->QuorvaneDlg;
        documents.last()->ToolbarMain()->PreferencesButton->trigger();
        w = Dlg_Prefs();
        QVERIFY(w->isVisible());
    }

    // Windows opened later start from the new defaults; an open window keeps its rules.
    void newDocumentStartsFromTheNewDefaults()
    {
        App()->Document_Create(QString(), true, QString());
        // Kept in a local, because the application's pointer moves on to the next document created
        // below.
        Dlg_Main *open = App()->QuorvaneDlg;
        documents << open;
        const QStringList before = open->rulesEditor()->ruleLines();

        openPrefs();
        w->LB_Rules()->setCell(1, 3, QStringLiteral("undeliverable"));
        w->LB_ExclusionEmail()->setCell(0, 1, QStringLiteral("chief@example.com"));
        w->Push_Ok_Action();
        QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);

        App()->Document_Create(QString(), true, QString());
        Dlg_Main *later = App()->QuorvaneDlg;
        documents << later;
        // mid(1) drops the placeholder, which the editor's own lines do not contain.
        QCOMPARE(later->rulesEditor()->ruleLines(), App()->Default_Rules.mid(1));
        QCOMPARE(later->rulesEditor()->ruleLines().at(1), QStringLiteral("/Rule\t2\t3\tundeliverable\t0\t5\t"));
        QCOMPARE(open->rulesEditor()->ruleLines(), before);
        // The edited entry had a flag of 1, and changing its address keeps it.
        QCOMPARE(App()->Email_Exclusion.value(1), QStringLiteral("chief@example.com\t1"));
    }

    // The preferences folder cannot be written: OK says so, naming the folder, and the file is left alone.
    void okTellsOfAFolderThatCannotBeWritten()
    {
        const QByteArray before = prefsFile();
        const QString folder = App()->Folder_Prefs;
        QTemporaryDir dir;
        // A folder under a plain file cannot be made, whatever rights the test runs with.
        const QString blocked = TestFiles::write(dir.filePath("plain")) + QStringLiteral("/Quorvane");
        openPrefs();
        w->ED_RemoteListServerUserID()->setText(QStringLiteral("someone else"));
        QStringList shown;
        // A hook of its own and not answerAlerts(), because the informative text, which names the
        // folder, has to be checked as well.
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            shown << box->text() + QLatin1Char('|') + box->informativeText();
            QTimer::singleShot(0, box, [box] { box->accept(); });
        };
        // The folder is swapped only around OK. The save made by OK must still be reported as
        // failed after the real folder is back, and later reads and saves must not meet the
        // blocked one.
        App()->Folder_Prefs = blocked;
        w->Push_Ok_Action();
        App()->Folder_Prefs = folder;
        // The writer of the preferences says so when it has failed.
        QVERIFY(!App()->Prefs_WaitWritten());
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), TimeBound::ms(20000));
        // The hook holds a reference to the local list, so it is taken out before the test ends.
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        // Comparing with a one-entry list also proves that the failure is told once and not
        // repeated.
        QCOMPARE(shown, QStringList{GenericErrors::kError_Unexpected() + QLatin1Char('|')
                                    + TextCatalog::fill(GenericErrors::kError_DirectoryHasWrongPrivileges(),
                                                        QDir::toNativeSeparators(blocked))});
        QCOMPARE(prefsFile(), before);
    }
};

int main(int argc, char **argv)
{
    // The application object has to exist before any widget. Being declared before the test
    // object, it is also destroyed after it.
    Main app(argc, argv);
    TestDlgPrefs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dlgprefs.moc"
