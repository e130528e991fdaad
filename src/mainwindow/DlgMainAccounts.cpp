// The document window's named accounts: the account pop-up, loading an account into the settings
// panel, saving the panel into it, and adding, renaming and deleting accounts.
#include "mainwindow/Dlg_Main.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/Main.h"
#include "base/ErrorLog.h"
#include "dialogs/Dlg_NewAccount.h"
#include "mainwindow/PopupMenu.h"
#include "session/AccountRecord.h"
#include "session/SettingsRows.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/TextField.h"

namespace {

// The rows after the account names: a separator, then Save new account as..., Delete..., Rename...
enum FixedRow { SeparatorRow = 0, AddRow = 1, DeleteRow = 2, RenameRow = 3 };

} // namespace

bool Dlg_Main::isAccountRow(qint64 row) const
{
    // The names fill the first listCount() - RowLimit rows. With three accounts the list has 7
    // rows, so rows 0 to 2 pass and 3 to 6, the separator and the commands, do not; -1 for no
    // selection fails too.
    return row >= 0 && row < Popup_Accounts()->listCount() - RowLimit;
}

void Dlg_Main::Account_LoadList()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Account_LoadList (method)"), [this] {
        // Must equal the number of fixed rows added below, in the order of FixedRow; isAccountRow,
        // Popup_Accounts_Change and Account_Add subtract it to find where the names end.
        RowLimit = 4;
        PopupMenu *popup = Popup_Accounts();
        // Emptying and refilling the list can change the selection, so signals stay blocked until
        // the rows are complete; otherwise Popup_Accounts_Change could act on a half-built list.
        const QSignalBlocker block(popup);
        popup->deleteAllRows();
        QStringList names = App()->POP_Accounts.keys();
        std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        // Names go in as plain rows, so that an account may be called "-" or like a command.
        for (const QString &n : names)
            popup->insertItem(popup->count(), n);
        popup->addRow(QStringLiteral("-"));
        popup->addRow(Multilingua::kSaveNewAccountAs());
        popup->addRow(GenericMenus::kGenericDeleteAsMenu());
        popup->addRow(GenericMenus::kGenericRenameAsMenu());
        Push_Update()->setEnabled(false);
        popup->setListIndex(CurrentAccountRow >= 0 && CurrentAccountRow < popup->listCount() ? int(CurrentAccountRow) : -1);
    });
}

AccountRecord Dlg_Main::Account_FromPanel(const QString &name) const
{
    AccountRecord r;
    r.name = name;
    r.host = ED_POPHostAddress()->text();
    r.userId = ED_POPUserID()->text();
    r.password = ED_POPPassword()->text();
    r.scheduleOn = CK_Schedule()->isChecked();
    r.scheduleRow = Popup_Schedule()->listIndex();
    r.typeRow = Popup_POPType()->listIndex();
    r.mailbox = ED_IMAPMailBox()->text();
    r.securityRow = Popup_POPSSL()->listIndex();
    r.skipOn = CK_Skip()->isChecked();
    r.sizeText = ED_Skip()->text();
    r.deleteOn = CK_Delete()->isChecked();
    r.bounceLimitOn = CK_BounceLimit()->isChecked();
    r.bounceLimitRow = Popup_BounceLimit()->listIndex();
    // Kept as the shown text, where the other pop-ups are kept as row numbers; Account_ToPanel
    // turns it back into a row with bouncesPerConnectionRow.
    r.bouncesPerConnection = Popup_BouncesPerConnection()->text();
    return r;
}

void Dlg_Main::Account_ToPanel(const AccountRecord &r)
{
    // In field order: each control's own handler runs before the next field, so a stored mailbox or
    // size replaces what choosing IMAP or the skip box filled in.
    TextField::of(ED_POPHostAddress()).setText(r.host);
    TextField::of(ED_POPUserID()).setText(r.userId);
    TextField::of(ED_POPPassword()).setText(r.password);
    CK_Schedule()->setChecked(r.scheduleOn);
    Popup_Schedule()->setListIndex(int(r.scheduleRow));
    Popup_POPType()->setListIndex(int(r.typeRow));
    TextField::of(ED_IMAPMailBox()).setText(r.mailbox);
    Popup_POPSSL()->setListIndex(int(r.securityRow));
    CK_Skip()->setChecked(r.skipOn);
    ED_Skip()->setText(r.sizeText);
    CK_Delete()->setChecked(r.deleteOn);
    CK_BounceLimit()->setChecked(r.bounceLimitOn);
    Popup_BounceLimit()->setListIndex(int(r.bounceLimitRow));
    Popup_BouncesPerConnection()->setListIndex(SettingsRows::bouncesPerConnectionRow(r.bouncesPerConnection));
}

void Dlg_Main::Popup_Accounts_Change(PopupMenu *popup)
{
    // Command rows are told from names by their place after the names, never by their text.
    const qint64 fixed = popup->listIndex() - (popup->listCount() - RowLimit);
    // With three accounts row 1 gives 1 - 3 = -2, a name, and row 4 gives 1, AddRow. No selection
    // goes to Account_Select as well, which returns at once because isAccountRow refuses -1.
    if (popup->listIndex() < 0 || fixed < 0)
        Account_Select();
    else if (fixed == SeparatorRow)
        Account_Restore();
    else if (fixed == AddRow)
        Account_Add();
    else if (fixed == DeleteRow)
        Account_Delete();
    else if (fixed == RenameRow)
        Account_Rename();
    Interface_RefreshMenus();
    // Comes last because loading an account runs the field handlers, and nothing they do to the
    // button should outlast the load.
    Push_Update()->setEnabled(false);
}

void Dlg_Main::Account_Select()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Account_Select (method)"), [this] {
        const int row = Popup_Accounts()->listIndex();
        if (!isAccountRow(row))
            return;
        const QString name = Popup_Accounts()->rowText(row);
        App()->Prefs_LastSelectedAccount = name;
        // The other account commands work on this name and row, since by the time they run the
        // pop-up's own selection is the command row.
        CurrentAccount = name;
        CurrentAccountRow = row;
        // Every field is checked before any reaches the panel; a bad one gives its default.
        QStringList problems;
        const AccountRecord record = AccountRecord::fromText(App()->POP_Accounts.value(name), &problems);
        for (const QString &problem : problems)
            ErrorLog::log(QStringLiteral("[Dlg_Main] Account_Select (method)"),
                          problem + QStringLiteral(" in account \"") + name + QLatin1Char('"'));
        Account_ToPanel(record);
        // A session started from the menu passes these four values to Server_Connect, so they go
        // back to 1 and zero instead of carrying over from the account shown before.
        POP3_MailBoxPointer = 1;
        POP3_MsgSkipped = 0;
        POP3_DeletedMsgs = 0;
        POP3_MsgDownloaded = 0;
    });
}

void Dlg_Main::selectAccountRow(qint64 row)
{
    // Moves the selection without telling the window, so a caller that also wants the panel filled
    // calls Account_Select itself.
    const QSignalBlocker block(Popup_Accounts());
    Popup_Accounts()->setListIndex(int(row));
}

void Dlg_Main::Account_Restore()
{
    ExceptionGuard(QStringLiteral("[Dlg_Mail] Account_Restore (method)"), [this] {
        if (isAccountRow(CurrentAccountRow)) {
            // After a cancelled command the pop-up still stands on the command row; this puts it
            // back on the current account and reloads the stored record, which replaces unsaved
            // edits in the panel.
            selectAccountRow(CurrentAccountRow);
            Account_Select();
        } else {
            selectAccountRow(-1);
            CurrentAccountRow = -1;
        }
    });
}

QString Dlg_Main::askAccountName(bool create, const QString &currentName)
{
    // Question and answer pass through the Transfer fields of Main as well as the return value.
    // Both callers take an empty answer as no name and leave the stored accounts as they are.
    Main *app = App();
    app->Transfer_Bool_Data = create;
    app->Transfer_Str_Data2 = currentName;
    app->Transfer_Str_Data.clear();
    Dlg_NewAccount dialog(app->POP_Accounts, app->Transfer_Bool_Data, app->Transfer_Str_Data2, this);
    app->ShowDialog(&dialog, this, true);
    app->Transfer_Str_Data = dialog.result();
    return app->Transfer_Str_Data;
}

void Dlg_Main::Account_Add()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Account_Add (method)"), [this] {
        const QString name = askAccountName(true, QString());
        if (name.isEmpty()) {
            Account_Restore();
            return;
        }
        // The record holds the panel as the user left it; the new row is selected without loading.
        const AccountRecord record = Account_FromPanel(name);
        PopupMenu *popup = Popup_Accounts();
        // The first row after the names: with three accounts 7 - 4 = 3, the separator's place, and
        // inserting there moves the fixed rows down by one. The new name stands last until
        // Account_LoadList sorts again.
        const int row = int(popup->listCount() - RowLimit);
        {
            const QSignalBlocker block(popup);
            popup->insertItem(row, name);
            popup->setListIndex(row);
        }
        // Must come before Account_Select, which reads the record back from POP_Accounts by name.
        App()->POP_Accounts.add(name, record.toText());
        App()->Prefs_Save();
        Account_Select();
    });
}

void Dlg_Main::Account_Rename()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Account_Rename (method)"), [this] {
        if (!isAccountRow(CurrentAccountRow)) {
            Account_Restore();
            return;
        }
        const qint64 row = CurrentAccountRow;
        // The pop-up stands on the rename row, so the account is selected and loaded again before
        // the dialog; when no name is given, the method can then simply return.
        selectAccountRow(row);
        Account_Select();
        const QString oldName = Popup_Accounts()->rowText(int(row));
        const QString newName = askAccountName(false, oldName);
        if (newName.isEmpty())
            return;
        // The stored settings move to the new name; unsaved edits of the panel stay out of it.
        QStringList fields = App()->POP_Accounts.value(oldName).split(QLatin1Char('\t'));
        // Field 0 of the tab-separated record is the name. split gives at least one part even for
        // an empty text, so the index exists.
        fields[0] = newName;
        App()->POP_Accounts.add(newName, fields.join(QLatin1Char('\t')));
        App()->POP_Accounts.remove(oldName);
        App()->Prefs_Save();
        {
            // Removing and inserting at the same row keeps the account's place, even if the new
            // name would sort elsewhere. Both steps may shift the selection, so it is set again
            // afterwards.
            const QSignalBlocker block(Popup_Accounts());
            Popup_Accounts()->removeItem(int(row));
            Popup_Accounts()->insertItem(int(row), newName);
        }
        selectAccountRow(row);
        Account_Select();
    });
}

void Dlg_Main::Account_Delete()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Account_Delete (method)"), [this] {
        if (!isAccountRow(CurrentAccountRow)) {
            Account_Restore();
            return;
        }
        if (!moToolbox::Interface_ConfirmWarning(kAlerts::kAlertDeleteSelectedAccount(), this)) {
            selectAccountRow(CurrentAccountRow);
            Account_Select();
            return;
        }
        App()->POP_Accounts.remove(CurrentAccount);
        {
            const QSignalBlocker block(Popup_Accounts());
            Popup_Accounts()->removeItem(int(CurrentAccountRow));
            Popup_Accounts()->setListIndex(-1);
        }
        CurrentAccount.clear();
        CurrentAccountRow = -1;
        ED_POPHostAddress()->clear();
        ED_POPUserID()->clear();
        ED_POPPassword()->clear();
        CK_Delete()->setChecked(true);
        CK_Schedule()->setChecked(false);
        Popup_Schedule()->setListIndex(0);
        App()->Prefs_Save();
    });
}

void Dlg_Main::Push_Update_Action(QPushButton *button)
{
    const int row = Popup_Accounts()->listIndex();
    if (!isAccountRow(row))
        return;
    const QString name = Popup_Accounts()->rowText(row);
    // The old record goes first, so that add does not meet an entry of the same name.
    App()->POP_Accounts.remove(name);
    App()->POP_Accounts.add(name, Account_FromPanel(name).toText());
    App()->Prefs_Save();
    button->setEnabled(false);
}
