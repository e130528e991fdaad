// The document window's named accounts, schedule and status line, without a server: accounts saved,
// chosen, renamed and deleted, as stored and after a restart; the schedule's timers driven by hand; the
// status line's colours; the Log tab's bound; a port out of range.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "app/Main.h"
#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "base/LogWriter.h"
#include "dialogs/Dlg_NewAccount.h"
#include "mailbox/MAIL_Socket.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/WindowTimer.h"
#include "session/ConnectionLog.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"

#include "support/FileSizeLimit.h"
#include "support/PrefsSaveAlertCheck.h"

namespace {

// The pop-up's rows from top to bottom, including the separator and the command rows below the
// accounts.
QStringList rows(const PopupMenu *p)
{
    QStringList out;
    for (int i = 0; i < p->listCount(); ++i)
        out << p->rowText(i);
    return out;
}

// Answers the account-name dialog that the next command opens: OK with name, or Cancel for a null one.
void answerNameDialog(const QString &name)
{
    // The dialog blocks its caller in an event loop of its own, so the answer has to be queued
    // before the command is chosen. The timer then fires inside that loop, when the dialog is the
    // active modal widget.
    QTimer::singleShot(0, [name] {
        auto *d = qobject_cast<Dlg_NewAccount *>(QApplication::activeModalWidget());
        QVERIFY(d);
        // isNull(), not isEmpty(): QString() cancels, whereas an empty but non-null name would be
        // typed and confirmed with OK.
        if (name.isNull()) {
            d->PB_Cancel()->click();
        } else {
            d->ED_AccountName()->setText(name);
            d->PB_Ok()->click();
        }
    });
}

// Chooses the command row with this text in the account pop-up.
void choose(Dlg_Main &w, const QString &row)
{
    // The command rows stand below the accounts, so the last match is the command even when an
    // account bears the same text.
    w.Popup_Accounts()->setListIndex(int(rows(w.Popup_Accounts()).lastIndexOf(row)));
}

// The account records as the file holds them, in file order and without their key; empty as well
// when the file cannot be opened.
QStringList storedAccountLines()
{
    // Saving goes on in the background, so the file is read after the pending write is done.
    App()->Prefs_WaitWritten();
    QFile f(QDir(App()->Folder_Prefs).filePath(QStringLiteral("Preferences.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Lines end in "\r\n", and mid(9) cuts off "/Account" and its tab, which are nine characters.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("/Account\t")))
            out << line.mid(9);
    return out;
}

// A second start of the program as far as the accounts go: the settings as constructed, then the file.
void restart()
{
    // Assigns the settings base part of the application object alone; its other members keep their
    // values. Without this reset, a setting absent from the file would survive from before and
    // hide a missing save.
    static_cast<StoredSettings &>(*App()) = StoredSettings();
    App()->Prefs_Load();
}

// Error log entries as "location - message", filled by the handler that initTestCase() installs
// and emptied before each test by init().
QStringList g_logged;

} // namespace

// Drives the real window through its widgets and checks three places against each other: the
// panel, the records in memory (App()->POP_Accounts) and the lines in Preferences.ini. The tests
// share one application object and its folders, so init() empties the accounts on disk and in
// memory before each test. Timers are not waited for: tests call their actions directly, which
// makes a countdown of a minute take no time.
class TestAccountsWindow : public QObject {
    Q_OBJECT

    static void fillPanel(Dlg_Main &w)
    {
        // These values and kFilledRecord describe the same account; a change to one needs the same
        // change to the other.
        w.ED_POPHostAddress()->setText(QStringLiteral("mail.example.com:2110"));
        w.ED_POPUserID()->setText(QStringLiteral("joe"));
        w.ED_POPPassword()->setText(QString::fromUtf8("p\u00e4ss w\u00f6rd"));
        w.Popup_POPType()->setListIndex(2);
        w.ED_IMAPMailBox()->setText(QStringLiteral("Bounces"));
        w.Popup_POPSSL()->setListIndex(5);
        w.CK_Schedule()->setChecked(true);
        w.Popup_Schedule()->setListIndex(4);
        w.CK_Skip()->setChecked(true);
        w.ED_Skip()->setText(QStringLiteral("300"));
        w.CK_Delete()->setChecked(false);
        w.CK_BounceLimit()->setChecked(true);
        w.Popup_BounceLimit()->setListIndex(12);
        // This field is stored by its text, "500", while the schedule, type, SSL and bounce limit
        // pop-ups are stored by row index.
        w.Popup_BouncesPerConnection()->setListIndex(16); // "500"
    }

    // Tab-separated, in this order: name, host, user, password in its account-field form, schedule
    // on, schedule row, type row, mailbox, SSL row, skip on, skip value, delete, bounce limit on,
    // bounce limit row, bounces per connection. "1\t4\t2" is thus schedule on, row 4, type row 2.
    static constexpr const char *kFilledRecord =
        "Work\tmail.example.com:2110\tjoe\tpZBxp3Ztq8B2pzD=\t1\t4\t2\tBounces\t5\t1\t300\t0\t1\t12\t500";

private slots:
    void initTestCase()
    {
        // The fixed clock decides the "12/14 09:00:00" stamps and the name of the day's log file
        // that later tests expect.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
        ErrorLog::setHandler([](const QString &location, const QString &message) { g_logged << location + " - " + message; });
        App()->Prefs_CreateFolders();
        App()->Prefs_Load();
    }

    void init()
    {
        App()->POP_Accounts.clear();
        App()->Prefs_DeleteBounces = 1;
        App()->Prefs_Save();
        // The emptied settings must be on disk before the test starts, or a late write could
        // overwrite or mix with what the test stores.
        QVERIFY(App()->Prefs_WaitWritten());
        // Cleared last, so that messages from the saving above are not counted as the test's own.
        g_logged.clear();
    }

    // The hooks set by tests capture local variables by reference, so they must be gone before
    // another test can trigger an alert or a beep.
    void cleanup() { moToolbox::AlertSeam::get() = {}; }

    void newAccountStoresThePanel()
    {
        Dlg_Main w;
        fillPanel(w);
        // The blanks around the name are there on purpose: the record and the row must both read
        // "Work".
        answerNameDialog(QStringLiteral("  Work "));
        choose(w, QStringLiteral("Save new account as..."));
        QCOMPARE(rows(w.Popup_Accounts()), (QStringList{"Work", "-", "Save new account as...", "Delete...", "Rename..."}));
        QCOMPARE(w.Popup_Accounts()->listIndex(), 0);
        QCOMPARE(w.CurrentAccount, QStringLiteral("Work"));
        QCOMPARE(w.CurrentAccountRow, 0);
        // Saving leaves nothing to update, so the button is off until the next edit.
        QVERIFY(!w.Push_Update()->isEnabled());
        // The lookup in capitals finds the record, whose own name field keeps the case as typed.
        QCOMPARE(App()->POP_Accounts.value(QStringLiteral("WORK")), QString::fromLatin1(kFilledRecord));
        // The same record has to be in the file already: saving an account does not wait for the
        // program to end.
        QCOMPARE(storedAccountLines(), QStringList{QString::fromLatin1(kFilledRecord)});
        // The panel still shows what the user typed.
        QCOMPARE(w.ED_POPPassword()->text(), QString::fromUtf8("p\u00e4ss w\u00f6rd"));
        QCOMPARE(w.ED_IMAPMailBox()->text(), QStringLiteral("Bounces"));
    }

    void choosingAnAccountLoadsEveryFieldAfterARestart()
    {
        App()->POP_Accounts.add(QStringLiteral("Work"), QString::fromLatin1(kFilledRecord));
        // A record may stop early; this one has two of the fifteen fields.
        App()->POP_Accounts.add(QStringLiteral("Plain"), QStringLiteral("Plain\tpop.example.com"));
        App()->Prefs_Save();
        QVERIFY(App()->Prefs_WaitWritten());
        // From here on the accounts can come from nowhere but the file.
        restart();

        Dlg_Main w;
        // "Plain" was added second but is listed first: the rows are sorted, not in stored order.
        QCOMPARE(rows(w.Popup_Accounts()).mid(0, 2), (QStringList{"Plain", "Work"}));
        // An arbitrary position other than 1, so that the check below can tell that choosing an
        // account sets it back.
        w.POP3_MailBoxPointer = 9;
        w.Popup_Accounts()->setListIndex(1);
        QCOMPARE(w.ED_POPHostAddress()->text(), QStringLiteral("mail.example.com:2110"));
        QCOMPARE(w.ED_POPUserID()->text(), QStringLiteral("joe"));
        QCOMPARE(w.ED_POPPassword()->text(), QString::fromUtf8("p\u00e4ss w\u00f6rd"));
        QVERIFY(w.CK_Schedule()->isChecked());
        // The record holds row 4, and the text of that row is "5"; likewise row 12 of the bounce
        // limit reads "50".
        QCOMPARE(w.Popup_Schedule()->text(), QStringLiteral("5"));
        QCOMPARE(w.Popup_POPType()->text(), QStringLiteral("IMAP"));
        QCOMPARE(w.ED_IMAPMailBox()->text(), QStringLiteral("Bounces"));
        QVERIFY(w.ED_IMAPMailBox()->isEnabled());
        QCOMPARE(w.Popup_POPSSL()->text(), QStringLiteral("TLS v1.2"));
        QVERIFY(w.CK_Skip()->isChecked());
        QCOMPARE(w.ED_Skip()->text(), QStringLiteral("300"));
        QVERIFY(w.ED_Skip()->isEnabled());
        QVERIFY(!w.CK_Delete()->isChecked());
        QVERIFY(w.CK_BounceLimit()->isChecked());
        QCOMPARE(w.Popup_BounceLimit()->text(), QStringLiteral("50"));
        QCOMPARE(w.Popup_BouncesPerConnection()->text(), QStringLiteral("500"));
        QCOMPARE(w.POP3_MailBoxPointer, 1);
        QCOMPARE(App()->Prefs_LastSelectedAccount, QStringLiteral("Work"));
        // Loading a record with the schedule on also starts the timer, without a click on the box.
        QVERIFY(w.Timer_Schedule()->isActive());
        // Filling the fields from the record must not count as an edit.
        QVERIFY(!w.Push_Update()->isEnabled());

        // A record of a name and a host gives every other field its default.
        w.Popup_Accounts()->setListIndex(0);
        QCOMPARE(w.ED_POPHostAddress()->text(), QStringLiteral("pop.example.com"));
        QVERIFY(w.ED_POPUserID()->text().isEmpty() && w.ED_POPPassword()->text().isEmpty());
        QVERIFY(w.ED_IMAPMailBox()->text().isEmpty()); // not "Inbox": the stored mailbox comes after the type
        QVERIFY(!w.ED_IMAPMailBox()->isEnabled());
        // A missing delete field means off here, whereas deleting an account leaves the same box
        // checked (see deleteAsksAndResetsPartOfThePanel()).
        QVERIFY(!w.CK_Schedule()->isChecked() && !w.CK_Skip()->isChecked() && !w.CK_Delete()->isChecked());
        QVERIFY(!w.Timer_Schedule()->isActive());
        QCOMPARE(w.Popup_POPType()->listIndex(), 0);
        QCOMPARE(w.Popup_BouncesPerConnection()->text(), QStringLiteral("5000"));
        // The first edit offers Save.
        w.ED_POPUserID()->setText(QStringLiteral("ann"));
        QVERIFY(w.Push_Update()->isEnabled());
    }

    void saveMovesTheRecordLastAndLookupIgnoresCase()
    {
        // Mixed case and unsorted on purpose: stored order, display order and lookup are three
        // different things in this test.
        for (const char *name : {"beta", "Alpha", "gamma"})
            App()->POP_Accounts.add(QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral("\thost"));
        App()->Prefs_Save();
        QVERIFY(App()->Prefs_WaitWritten());
        restart();
        // The list keeps the order in which the records were added, also across a restart.
        QCOMPARE(App()->POP_Accounts.keys(), (QStringList{"beta", "Alpha", "gamma"}));
        QCOMPARE(App()->POP_Accounts.value(QStringLiteral("ALPHA")), QStringLiteral("Alpha\thost"));

        Dlg_Main w;
        // Sorted without regard to case; by character code "Alpha" would come first as well, but
        // "beta" would follow any capital.
        QCOMPARE(rows(w.Popup_Accounts()).mid(0, 3), (QStringList{"Alpha", "beta", "gamma"}));
        w.Popup_Accounts()->setListIndex(1);
        w.ED_POPHostAddress()->setText(QStringLiteral("new.example.com"));
        QVERIFY(w.Push_Update()->isEnabled());
        // The update rewrites the record under the current name and appends it, so "beta" goes
        // from first to last in the file.
        w.Push_Update()->click();
        QVERIFY(!w.Push_Update()->isEnabled());
        const QStringList stored = storedAccountLines();
        QCOMPARE(stored.size(), 3);
        // An update writes the whole panel, so the short record now carries its empty and zero
        // fields too.
        QVERIFY(stored.at(2).startsWith(QLatin1String("beta\tnew.example.com\t\t\t0\t0\t0\t\t0\t")));
        QCOMPARE(rows(w.Popup_Accounts()).mid(0, 3), (QStringList{"Alpha", "beta", "gamma"}));
    }

    void renameKeepsTheStoredSettings()
    {
        // Name, host and user are the same word, so a rename done by replacing text throughout the
        // record would show at once.
        App()->POP_Accounts.add(QStringLiteral("Work"), QStringLiteral("Work\tWork\tWork"));
        App()->POP_Accounts.add(QStringLiteral("Home"), QStringLiteral("Home\thome.example.com"));
        App()->Prefs_Save();
        QVERIFY(App()->Prefs_WaitWritten());
        Dlg_Main w;
        w.Popup_Accounts()->setListIndex(1); // Work
        w.ED_POPHostAddress()->setText(QStringLiteral("unsaved"));
        // The new name differs in case alone. As lookup ignores case, old and new are the same
        // key, and exactly one record must remain.
        answerNameDialog(QStringLiteral("WORK"));
        choose(w, QStringLiteral("Rename..."));
        QCOMPARE(rows(w.Popup_Accounts()).mid(0, 2), (QStringList{"Home", "WORK"}));
        QCOMPARE(w.Popup_Accounts()->listIndex(), 1);
        QCOMPARE(w.CurrentAccount, QStringLiteral("WORK"));
        QCOMPARE(w.ED_POPHostAddress()->text(), QStringLiteral("Work")); // the stored host, not the edit
        // "Work" was stored first; the renamed record goes to the end, as after an update.
        QCOMPARE(App()->POP_Accounts.keys(), (QStringList{"Home", "WORK"}));
        // Just the first field changed. The edited host did not reach the file either.
        QCOMPARE(storedAccountLines(), (QStringList{"Home\thome.example.com", "WORK\tWork\tWork"}));
        QVERIFY(!w.Push_Update()->isEnabled());

        // A cancelled rename leaves everything and shows the account again.
        answerNameDialog(QString());
        // The null name set up above makes the dialog cancel, and the pop-up must go from the
        // command row back to the account.
        choose(w, QStringLiteral("Rename..."));
        QCOMPARE(w.Popup_Accounts()->listIndex(), 1);
        QCOMPARE(App()->POP_Accounts.keys(), (QStringList{"Home", "WORK"}));
    }

    void deleteAsksAndResetsPartOfThePanel()
    {
        App()->POP_Accounts.add(QStringLiteral("Work"), QString::fromLatin1(kFilledRecord));
        App()->Prefs_Save();
        QVERIFY(App()->Prefs_WaitWritten());
        Dlg_Main w;
        w.Popup_Accounts()->setListIndex(0);
        // Captured by reference in the hook, so that setting it to true later changes the answer
        // without a new hook.
        bool answerOk = false;
        QStringList asked;
        // Runs before the message box is shown. The click is queued so that it comes when the box
        // is up, and the box as the timer's context drops the click if the box is destroyed first.
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            asked << box->text();
            QTimer::singleShot(0, box, [box, &answerOk] {
                box->button(answerOk ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            });
        };
        w.ED_POPHostAddress()->setText(QStringLiteral("unsaved"));
        choose(w, QStringLiteral("Delete..."));
        QCOMPARE(asked, QStringList{"Are you sure you want to remove currently selected account?"});
        QCOMPARE(w.Popup_Accounts()->listIndex(), 0);
        // Cancelling keeps the record but not the edit: the panel is loaded from the record again.
        QCOMPARE(w.ED_POPHostAddress()->text(), QStringLiteral("mail.example.com:2110"));
        QCOMPARE(storedAccountLines().size(), 1);

        answerOk = true;
        // The text asked is not compared again; what counts now is that OK removes the record from
        // the rows, the panel and the file.
        choose(w, QStringLiteral("Delete..."));
        QCOMPARE(rows(w.Popup_Accounts()), (QStringList{"-", "Save new account as...", "Delete...", "Rename..."}));
        // The separator is now row 0, so the pop-up must show no choice at all rather than fall to
        // the first row.
        QCOMPARE(w.Popup_Accounts()->listIndex(), -1);
        QCOMPARE(w.CurrentAccountRow, -1);
        QVERIFY(w.CurrentAccount.isEmpty());
        QVERIFY(w.ED_POPHostAddress()->text().isEmpty() && w.ED_POPUserID()->text().isEmpty()
                && w.ED_POPPassword()->text().isEmpty());
        QVERIFY(w.CK_Delete()->isChecked());
        QVERIFY(!w.CK_Schedule()->isChecked());
        // Clearing the schedule box has to stop the timer as well, or it would go on connecting
        // for an account that is gone.
        QVERIFY(!w.Timer_Schedule()->isActive());
        QCOMPARE(w.Popup_Schedule()->listIndex(), 0);
        QCOMPARE(w.Popup_POPType()->text(), QStringLiteral("IMAP")); // the rest stays
        QCOMPARE(w.ED_Skip()->text(), QStringLiteral("300"));
        QVERIFY(storedAccountLines().isEmpty());

        // With no account current, Rename and Delete only put the pop-up back.
        choose(w, QStringLiteral("Rename..."));
        // No answer was queued for a name dialog, so had Rename opened one, the test would be
        // stuck in it.
        QCOMPARE(w.Popup_Accounts()->listIndex(), -1);
    }

    // Each command that stores the accounts tells the user when the file could not be written, and the
    // file keeps what it held.
    void failedWriteOfTheAccountsIsShown_data()
    {
        // The row name is what a failure report prints; the command string selects the branch in
        // the test.
        QTest::addColumn<QString>("command");
        QTest::newRow("save new account") << "add";
        QTest::newRow("rename") << "rename";
        QTest::newRow("delete") << "delete";
        QTest::newRow("update") << "update";
    }
    void failedWriteOfTheAccountsIsShown()
    {
        QFETCH(QString, command);
        App()->POP_Accounts.add(QStringLiteral("Work"), QStringLiteral("Work\thost"));
        App()->Prefs_Save();
        // The old record must be in the file before the command runs, as it is the content
        // expected to survive.
        QVERIFY(App()->Prefs_WaitWritten());
        Dlg_Main w;
        w.Popup_Accounts()->setListIndex(0);
        checkPrefsSaveAlert([&] {
            if (command == "add") {
                answerNameDialog(QStringLiteral("Home"));
                choose(w, QStringLiteral("Save new account as..."));
            } else if (command == "rename") {
                answerNameDialog(QStringLiteral("Office"));
                choose(w, QStringLiteral("Rename..."));
            } else if (command == "delete") {
                choose(w, QStringLiteral("Delete..."));
            } else {
                // Right after an account is loaded the button is disabled, so a click needs an
                // edit first.
                w.ED_POPHostAddress()->setText(QStringLiteral("new.example.com"));
                w.Push_Update()->click();
            }
        });
        // The same for each command: "Work" with its old host, neither renamed, removed, changed
        // nor joined by "Home".
        QCOMPARE(storedAccountLines(), QStringList{"Work\thost"});
    }

    void cancelledAddReloadsTheCurrentAccount()
    {
        // Added in memory without saving, which is enough because the panel is filled from the
        // list and not from the file.
        App()->POP_Accounts.add(QStringLiteral("Work"), QStringLiteral("Work\tstored.example.com"));
        Dlg_Main w;
        w.Popup_Accounts()->setListIndex(0);
        w.ED_POPHostAddress()->setText(QStringLiteral("typed"));
        w.POP3_MailBoxPointer = 5;
        answerNameDialog(QString());
        choose(w, QStringLiteral("Save new account as..."));
        QCOMPARE(w.Popup_Accounts()->listIndex(), 0);
        // The command row was chosen before the dialog opened, so cancelling has to restore the
        // pop-up and, with it, the stored fields.
        QCOMPARE(w.ED_POPHostAddress()->text(), QStringLiteral("stored.example.com"));
        QCOMPARE(w.POP3_MailBoxPointer, 1);
        QVERIFY(!w.Push_Update()->isEnabled());
        QCOMPARE(App()->POP_Accounts.count(), 1);
    }

    void accountsMayBeNamedLikeTheCommandRows()
    {
        // The pop-up then has "-" and "Rename..." twice each, once as an account and once below.
        // Whether a row is an account must follow from its position, as its text does not tell.
        App()->POP_Accounts.add(QStringLiteral("Rename..."), QStringLiteral("Rename...\tr.example.com"));
        App()->POP_Accounts.add(QStringLiteral("-"), QStringLiteral("-\tdash.example.com"));
        Dlg_Main w;
        QCOMPARE(rows(w.Popup_Accounts()).mid(0, 2), (QStringList{"-", "Rename..."}));
        w.Popup_Accounts()->setListIndex(1);
        QCOMPARE(w.ED_POPHostAddress()->text(), QStringLiteral("r.example.com"));
        QCOMPARE(w.CurrentAccount, QStringLiteral("Rename..."));
        w.Popup_Accounts()->setListIndex(0);
        // As a separator or command this row would load nothing; as an account it loads its host.
        QCOMPARE(w.ED_POPHostAddress()->text(), QStringLiteral("dash.example.com"));
    }

    void fieldsOutOfRangeFallBackAndAreLogged()
    {
        // Counted from 1, field 6 (schedule row) is 99, field 7 (type row) is 7 and field 9 (SSL
        // row) is -1: three values without a row. Field 14, the bounce limit row, is a valid 3,
        // and field 15 is absent.
        App()->POP_Accounts.add(QStringLiteral("Odd"), QStringLiteral("Odd\th\tu\t\t0\t99\t7\t\t-1\t0\t\t0\t0\t3"));
        Dlg_Main w;
        w.POP3_MailBoxPointer = 4;
        w.Popup_Accounts()->setListIndex(0);
        QCOMPARE(w.ED_POPUserID()->text(), QStringLiteral("u")); // every field applied
        QCOMPARE(w.Popup_Schedule()->listIndex(), 0);
        QCOMPARE(w.Popup_POPType()->listIndex(), 0);
        QCOMPARE(w.Popup_POPSSL()->listIndex(), 0);
        // A valid index after the bad ones still arrives, so one bad field does not end the
        // loading.
        QCOMPARE(w.Popup_BounceLimit()->listIndex(), 3);
        QCOMPARE(w.POP3_MailBoxPointer, 1);
        // One entry for each field out of range; the absent last field is not reported.
        QCOMPARE(g_logged.size(), 3);
        QVERIFY(g_logged.first().startsWith("[Dlg_Main] Account_Select (method) - Field 6"));
    }

    void schedule()
    {
        Dlg_Main w;
        w.CK_Schedule()->setChecked(true);
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Scheduled connection every 1 minute(s)..."));
        // Row 0 stands for one minute, that is 60 * 1000 milliseconds.
        QCOMPARE(w.Timer_Schedule()->period(), 60000);
        QCOMPARE(w.Timer_Schedule()->runMode(), 2);
        QCOMPARE(w.Timer_UpdateStatus()->runMode(), 2);
        QVERIFY(w.Popup_Schedule()->isEnabled());
        // One call is one second of the countdown: 1:00 becomes 0:59.
        w.Timer_UpdateStatus_Action();
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Next connection in 0:59 minute(s)..."));
        // Together with the call above this makes 60 ticks, which takes the minute down to exactly
        // 0:00 and not below it.
        for (int i = 0; i < 59; ++i)
            w.Timer_UpdateStatus_Action();
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Next connection in 0:00 minute(s)..."));

        // A new period restarts the countdown.
        w.Popup_Schedule()->setListIndex(5);
        // Row 5 stands for ten minutes. The old countdown had reached 0:00, so 9:59 after one tick
        // shows that it started afresh.
        QCOMPARE(w.Timer_Schedule()->period(), 600000);
        w.Timer_UpdateStatus_Action();
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Next connection in 9:59 minute(s)..."));

        // A tick while a session runs starts nothing and counts nothing.
        w.POP3_Fetching = true;
        // A session start would be seen in this value, as scheduled or manual work begins from
        // another position.
        w.POP3_MailBoxPointer = 7;
        w.Timer_Schedule_Action();
        w.Timer_UpdateStatus_Action();
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Next connection in 9:59 minute(s)..."));
        QCOMPARE(w.POP3_MailBoxPointer, 7);
        // "Connect" on the button confirms that the tick started no second session beside the
        // running one.
        QCOMPARE(w.PushConnect()->text(), QStringLiteral("Connect"));
        w.POP3_Fetching = false;

        // Switching off replaces the schedule's own texts only.
        w.Interface_UpdateStatus(QStringLiteral("Server status updated."), 0, false);
        w.CK_Schedule()->setChecked(false);
        QCOMPARE(w.Timer_Schedule()->runMode(), 0);
        QCOMPARE(w.Timer_UpdateStatus()->runMode(), 0);
        QVERIFY(!w.Popup_Schedule()->isEnabled());
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Idle..."));
        w.Interface_UpdateStatus(QStringLiteral("Server status updated."), 0, false);
        // Called directly because the box is already off, so unchecking it again would send no
        // signal.
        w.Interface_Schedule(false);
        QTRY_COMPARE(w.StatusMessage()->text(), QStringLiteral("Server status updated."));
    }

    void scheduledStartStopsTheTimersUntilTheSessionEnds()
    {
        Dlg_Main w;
        w.ED_POPHostAddress()->setText(QStringLiteral("127.0.0.1:1")); // nothing listens there
        w.CK_Schedule()->setChecked(true);
        // Uses up one second before the session starts, which gives the last check of this test
        // something to detect.
        w.Timer_UpdateStatus_Action();
        w.Timer_Schedule_Action();
        QVERIFY(w.POP3_Fetching);
        QCOMPARE(w.PushConnect()->text(), QStringLiteral("Cancel"));
        // Both timers rest during the session, so no second start falls due and no countdown text
        // overwrites the session's status.
        QVERIFY(!w.Timer_Schedule()->isActive() && !w.Timer_UpdateStatus()->isActive());
        // Waits with the event loop running, since the refused connection is reported through it.
        // The button's text marks the end of the session.
        QTRY_COMPARE_WITH_TIMEOUT(w.PushConnect()->text(), QStringLiteral("Connect"), 30000);
        QVERIFY(!w.POP3_Fetching);
        QVERIFY(w.Timer_Schedule()->isActive() && w.Timer_UpdateStatus()->isActive());
        w.Timer_UpdateStatus_Action();
        // One tick after the restart shows 0:59, a full minute less a second. Had the countdown
        // merely resumed, it would be 0:58.
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Next connection in 0:59 minute(s)..."));
    }

    void statusLine_data()
    {
        QTest::addColumn<qint64>("level");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("beeps");
        // The error level is the one that beeps, and just when the caller asks for it; the test
        // passes true in each row.
        QTest::newRow("error") << qint64(-1) << QColor(200, 52, 0) << 1;
        QTest::newRow("normal") << qint64(0) << QColor(62, 62, 62) << 0;
        QTest::newRow("highlight") << qint64(1) << QColor(0, 61, 184) << 0;
        // Level 7 has no colour of its own, so the grey comes from the "before" status set first
        // with level 0.
        QTest::newRow("other level keeps the colour") << qint64(7) << QColor(62, 62, 62) << 0;
    }

    void statusLine()
    {
        QFETCH(qint64, level);
        QFETCH(QColor, colour);
        QFETCH(int, beeps);
        int beeped = 0;
        moToolbox::AlertSeam::get().beep = [&] { ++beeped; };
        Dlg_Main w;
        // Gives each row the same starting colour and, with false as the last argument, no beep of
        // its own.
        w.Interface_UpdateStatus(QStringLiteral("before"), 0, false);
        w.Interface_UpdateStatus(QStringLiteral("text"), level, true);
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("text"));
        // Names the active colour group, because a window that is not shown or not in front would
        // otherwise answer with another group.
        QCOMPARE(w.StatusMessage()->palette().color(QPalette::Active, QPalette::WindowText), colour);
        QCOMPARE(beeped, beeps);
        // The session repeating the status, now as an error, changes nothing.
        w.InterfaceHandler_UpdateStatusMsg(QStringLiteral("TEXT"), -1);
        // "TEXT" differs from the shown text in case alone and counts as a repeat, so neither the
        // wording, the colour's level nor the beep count follows it.
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("text"));
        QCOMPARE(beeped, beeps);
    }

    void logTabKeepsItsLastLinesAndTheFileAll()
    {
        Dlg_Main w;
        w.CheckLogOutput()->setChecked(true);
        // Marks the document unchanged so that the next check can show that one log line makes it
        // changed.
        w.Document_HasChanged(false);
        w.POP3_Log(QStringLiteral("first\n"), -1);
        QVERIFY(w.changed());
        for (int i = 2; i <= 600; ++i)
            w.POP3_Log(QStringLiteral("line %1\r\n").arg(i), -1);
        // The notice, the last lines and the empty line after the last line end.
        QTRY_COMPARE(w.ED_Log()->toPlainText().split(QLatin1Char('\n')).size(), ConnectionLog::kKeptLines + 2);
        const QStringList screen = w.ED_Log()->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(screen.first(), Dlg_Main::keptLogNotice());
        QCOMPARE(screen.at(1), QStringLiteral("12/14 09:00:00 line 101"));
        QCOMPARE(screen.at(screen.size() - 2), QStringLiteral("12/14 09:00:00 line 600"));
        // The document's log uses "\r\n" between lines where the text widget gives "\n"; otherwise
        // the two are the same, notice included.
        QCOMPARE(w.documentLog(), screen.join(QStringLiteral("\r\n")));
        // Nor does the tab keep the lines it dropped in an undo history.
        QVERIFY(!w.ED_Log()->document()->isUndoAvailable());
        QFile file(QDir(App()->Folder_ConnectionLogs).filePath(QStringLiteral("Connection Log 2026-12-14.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        // The first line was logged with a bare "\n" and the second with "\r\n"; in the file both
        // end in "\r\n".
        QVERIFY(all.contains("12/14 09:00:00 first\r\n12/14 09:00:00 line 2\r\n"));
        QVERIFY(all.endsWith("12/14 09:00:00 line 600\r\n"));
        file.close();
        // The clock is fixed, so the other log tests use the same file name and would find these
        // lines in front of their own.
        QVERIFY(file.remove());
    }

    // While a session logs line after line, the Log tab takes them at most every quarter second, and
    // not at all while another tab is in front: shown, it takes them at once. The session's end shows
    // them all at once.
    void logTabTakesAStreamOfLinesPaced()
    {
        Dlg_Main w;
        w.show();
        // Visibility is part of what is tested: isVisible() is false for the log view until the
        // window itself is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.TabPanel1()->setValue(3);
        QVERIFY(w.ED_Log()->isVisible());
        const auto shows = [&w](const char *line) { return w.ED_Log()->toPlainText().contains(QLatin1String(line)); };
        // Marks a session as running, the state in which the view is paced; no connection is made.
        w.POP3_Fetching = true;
        w.POP3_Log(QStringLiteral("one\r\n"), -1);
        w.Interface_ShowPending();
        QVERIFY(shows("one"));
        QElapsedTimer since;
        since.start();
        w.POP3_Log(QStringLiteral("two\r\n"), -1);
        w.Interface_ShowPending();
        // On a slow machine the interval may already be over and the line rightly shown, so this
        // is checked only when it is surely too early.
        if (since.elapsed() < KeptLogView::kPacedMs)
            QVERIFY(!shows("two"));
        // No further call asks for an update: the held-back line has to appear by itself once the
        // interval is over.
        QTRY_VERIFY_WITH_TIMEOUT(shows("two"), 30000);

        w.TabPanel1()->setValue(1);
        QVERIFY(!w.ED_Log()->isVisible());
        // More than a hidden view gathers: it takes the kept log whole.
        const QString filler(2000, QLatin1Char('x'));
        // Over 1.2 million characters in 600 lines, of which the log keeps 100 to 599.
        for (int i = 0; i < 600; ++i)
            w.POP3_Log(QStringLiteral("hidden %1 ").arg(i) + filler + QStringLiteral("\r\n"), -1);
        since.start();
        w.Interface_ShowPending();
        // Lets the pacing interval pass, so that the check after it proves the hidden tab holds
        // the lines back, not the pacing.
        QTRY_VERIFY_WITH_TIMEOUT(since.hasExpired(KeptLogView::kPacedMs), 30000);
        w.Interface_ShowPending();
        QVERIFY(!shows("hidden 599"));
        w.TabPanel1()->setValue(3);
        // The kept lines, as the log keeps them: the oldest dropped, the newest last.
        QVERIFY(!shows("hidden 99 "));
        // Compared through the document's log, with line ends made alike, so the view is held to
        // the log's content and not to a copy of the rules.
        const auto asKept = [&w] { return w.documentLog().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
        QCOMPARE(w.ED_Log()->toPlainText(), asKept());
        // A few lines while hidden are added to what the view holds, as many dropped.
        w.TabPanel1()->setValue(1);
        // Thirty short lines push out the thirty oldest, and the view must end up equal to the log
        // again without gaps or repeats.
        for (int i = 0; i < 30; ++i)
            w.POP3_Log(QStringLiteral("again %1\r\n").arg(i), -1);
        w.Interface_ShowPending();
        QVERIFY(!shows("again 0"));
        w.TabPanel1()->setValue(3);
        QCOMPARE(w.ED_Log()->toPlainText(), asKept());

        w.POP3_Log(QStringLiteral("three\r\n"), -1);
        // With the session over, the next update may not hold "three" back, although hardly any
        // time has passed since the last one.
        w.POP3_Fetching = false;
        w.Interface_ShowPending();
        QVERIFY(shows("three"));
        w.Document_HasChanged(false);
    }

    // Lines wait for the window's next update to reach the day's file; none is lost when logging to
    // file is turned off or the window closes before that update.
    void waitingLogLinesReachTheFile_data()
    {
        QTest::addColumn<bool>("turnedOff");
        QTest::newRow("logging turned off") << true;
        QTest::newRow("window closed") << false;
    }
    void waitingLogLinesReachTheFile()
    {
        QFETCH(bool, turnedOff);
        QFile file(QDir(App()->Folder_ConnectionLogs).filePath(QStringLiteral("Connection Log 2026-12-14.log")));
        // Log lines are appended, so a file left by another test of the same fixed day would spoil
        // the exact comparison at the end.
        file.remove();
        {
            Dlg_Main w;
            w.CheckLogOutput()->setChecked(true);
            w.POP3_Log(QStringLiteral("one\n"), -1);
            w.POP3_Log(QStringLiteral("two\n"), -1);
            // In the other row logging stays on, and the two lines are still waiting when the
            // window closes.
            if (turnedOff) {
                w.CheckLogOutput()->setChecked(false);
                // Writing happens in the background; after the wait the file must exist although
                // no window update came in between.
                LogWriter::waitWritten();
                QVERIFY(file.exists());
                w.POP3_Log(QStringLiteral("not in the file\n"), -1);
            }
            // Logging marks the document as changed, so this is taken back before the window
            // closes.
            w.Document_HasChanged(false);
            w.close();
        }
        // The window is destroyed by now, so what the file holds no longer depends on it, but its
        // last batch may still be on its way.
        LogWriter::waitWritten();
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is compared: each line once, in order, and nothing from after logging was
        // turned off.
        QCOMPARE(file.readAll(), QByteArray("12/14 09:00:00 one\r\n12/14 09:00:00 two\r\n"));
        file.close();
        QVERIFY(file.remove());
    }

    // A full disk under the connection-log folder refuses every batch of lines: the status line says
    // so once, and again only after a batch was written; the error log likewise.
    void fullDiskIsSaidOnce()
    {
        // Static, so the handler can use it without a capture and it stays valid however the test
        // ends; being static it also has to be cleared by hand.
        static QStringList logged;
        logged.clear();
        ErrorLog::setHandler([](const QString &location, const QString &message) { logged << location + message; });
        const QString path = QDir(App()->Folder_ConnectionLogs).filePath(QStringLiteral("Connection Log 2026-12-14.log"));
        QFile::remove(path);
        // What the status line says, up to the reason.
        const QString said = kStatus::kStatusConnectionLogNotWritten().section(QLatin1Char('%'), 0, 0);
        const QString idle = GenericStatus::kStatus_Idle();
        Dlg_Main w;
        w.CheckLogOutput()->setChecked(true);
        // The window hands its waiting lines to the writer with its next update: each line here is a batch
        // of its own, and a loss comes back to the window as an event.
        const auto logAndShow = [&](const QString &line) {
            w.POP3_Log(line + QLatin1Char('\n'), -1);
            w.Interface_ShowPending();
            // The order counts: the writer must have tried the batch before there is a loss to
            // report, and the posted event must be delivered before the status line is read.
            LogWriter::waitWritten();
            QCoreApplication::sendPostedEvents();
        };
        logAndShow(QStringLiteral("one"));
        const qint64 size = QFileInfo(path).size();
        QVERIFY(size > 0);
        {
            // The limit is the file's present size, so a single further byte is refused. It ends
            // with the block, which lets "five" be written.
            const FileSizeLimit full{rlim_t(size)};
            for (const QString &line : {QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")}) {
                logAndShow(line);
                if (line == QLatin1String("two")) {
                    QVERIFY2(w.StatusMessage()->text().startsWith(said), qPrintable(w.StatusMessage()->text()));
                    // Puts the idle text back after the first report. A second report would
                    // replace it, so "three" and "four" must leave it standing.
                    w.Interface_UpdateStatus(idle, 0, true);
                }
                QCOMPARE(w.StatusMessage()->text(), idle);
            }
        }
        // A batch that gets through re-arms the report; the success itself is not announced.
        logAndShow(QStringLiteral("five"));
        QCOMPARE(w.StatusMessage()->text(), idle);
        {
            // "five" made the file longer, so the limit has to be taken from its new size.
            const FileSizeLimit full{rlim_t(QFileInfo(path).size())};
            logAndShow(QStringLiteral("six"));
            QVERIFY(w.StatusMessage()->text().startsWith(said));
        }
        // The handler from initTestCase() is not put back, so g_logged gets no more entries from
        // here on; a test that reads it belongs before this one.
        ErrorLog::setHandler(nullptr);
        // One entry for "two" and one for "six"; "three" and "four" fell within a loss already
        // reported.
        QCOMPARE(logged.filter(QStringLiteral("Connection log not written")).size(), 2);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        // "five" directly follows "one": refused lines are lost, not written later, and they leave
        // no partial line behind.
        QVERIFY(all.endsWith("12/14 09:00:00 one\r\n12/14 09:00:00 five\r\n"));
        file.close();
        QVERIFY(file.remove());
        w.Document_HasChanged(false);
    }

    void portOutOfRangeIsRefused()
    {
        int beeped = 0;
        moToolbox::AlertSeam::get().beep = [&] { ++beeped; };
        Dlg_Main w;
        w.ED_POPHostAddress()->setText(QStringLiteral("mail.example.com:70000"));
        // The port is read from the host field when connecting, so the refusal comes with the
        // click and not while typing.
        w.PushConnect()->click();
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Error - Port 70000 is out of range (1 to 65535)."));
        QCOMPARE(w.StatusMessage()->palette().color(QPalette::Active, QPalette::WindowText), QColor(200, 52, 0));
        QCOMPARE(beeped, 1);
        QCOMPARE(w.PushConnect()->text(), QStringLiteral("Connect"));
        // The refusal comes before a session begins: no running state to end, no socket to clean
        // up, and the button never stays on "Cancel".
        QVERIFY(!w.POP3_Fetching);
        QVERIFY(!w.POP3_Socket);
    }
};

// Written out instead of using a Qt Test macro, because the application object has to be Main,
// whose settings and folders the tests reach through App(). It is created before the test object
// and outlives it.
int main(int argc, char **argv)
{
    Main app(argc, argv);
    TestAccountsWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accountswindow.moc"
