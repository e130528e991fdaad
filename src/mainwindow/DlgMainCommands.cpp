// The document window's menu commands, its menu enabling and its toolbar buttons.
#include "mainwindow/Dlg_Main.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "app/Main.h"
#include "base/ExceptionGuard.h"
#include "bouncelist/BounceListModel.h"
#include "document/DocumentStore.h"
#include "mainwindow/TabPanel.h"
#include "text/CatalogKeys.h"
#include "text/TextUtil.h"
#include "ui/Alerts.h"
#include "ui/ClipboardText.h"
#include "ui/ControlHelpers.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/Toolbar_Main.h"
#include "ui/WindowMenuUntitled.h"
#include "ui/WindowStatus.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {

MenuItem *item(const char *name)
{
    MenuItem *found = Menu().find(QString::fromLatin1(name));
    // A missing item throws instead of giving null, so callers here use the result without a
    // check; a misspelt name stops the caller at that point.
    if (!found)
        throw NilObjectException(QStringLiteral("No menu item ") + QString::fromLatin1(name));
    return found;
}

} // namespace

// ---- Binding ------------------------------------------------------------------------------------

void Dlg_Main::AddMenuHandlers()
{
    using Command = bool (Dlg_Main::*)();
    const struct {
        const char *name;
        Command handler;
    } bindings[] = {
        {"FileSave", &Dlg_Main::_FileSave_Action},
        {"FileSaveas", &Dlg_Main::_FileSaveas_Action},
        {"ConnectConnect", &Dlg_Main::_ConnectConnect_Action},
        {"FileClose", &Dlg_Main::_FileClose_Action},
        {"EditUndo", &Dlg_Main::_EditUndo_Action},
        {"EditGoToBouncesMenu", &Dlg_Main::_EditGoToBouncesMenu_Action},
        {"EditGoToLogMenu", &Dlg_Main::_EditGoToLogMenu_Action},
        {"EditGoToRulesMenu", &Dlg_Main::_EditGoToRulesMenu_Action},
        {"EditGoToSettingsMenu", &Dlg_Main::_EditGoToSettingsMenu_Action},
    };
    for (const auto &b : bindings) {
        // Copied out because the lambda is called after bindings and its loop variable are gone;
        // capturing b by reference would leave it dangling.
        const Command handler = b.handler;
        Menu().bindWindow(this, QString::fromLatin1(b.name), [this, handler] { return (this->*handler)(); });
    }
    Menu().bindWindow(this, QStringLiteral("EditSelectAllMenu"), [this] { return Interface_SelectAllForFocus(this); });
    Menu().bindWindow(this, QStringLiteral("EditPasteSpecial"), [this] {
        Dredge_Clipboard();
        return false;
    });
    // A paste or a drop whose other program did not answer is said here.
    WindowStatus::setLine(this, [this](const QString &text) { Interface_UpdateStatus(text, -1, true); });
    const struct {
        const char *name;
        QString (*source)(const QString &);
    } dredges[] = {
        {"DredgeMenuFromTextFile", &Multilingua::kFromTextFileMenu},
        {"DredgeFromPowerMail", &Multilingua::kFromPowerMail},
        {"DredgeFromMicrosoftEntourage", &Multilingua::kFromEntourage},
        {"DredgeFromAppleMail", &Multilingua::kFromAppleMail},
        {"DredgeFromClipboard", &Multilingua::kFromClipboard},
    };
    for (const auto &d : dredges) {
        // Copied for the same reason as the handler above. The catalogue text is looked up when
        // the command runs, not when it is bound, and that text is what Dredge_Handler is given.
        const auto source = d.source;
        Menu().bindWindow(this, QString::fromLatin1(d.name), [this, source] {
            Dredge_Handler(source(QString()));
            return false;
        });
    }
    bindExportFindPrint();
    Menu().setWindowEnabler(this, [this] { Event_EnableMenuItems(); });
}

void Dlg_Main::bindToolbarButton(const QString &name, std::function<void()> command)
{
    m_toolbarCommands.insert(name, std::move(command));
}

void Dlg_Main::ToolbarMain_Action(Toolbar_Main *, QAction *clicked)
{
    if (!clicked)
        return;
    // Buttons are matched by object name. A name without a binding yields an empty function, and
    // calling that would throw, hence the test before the call.
    const std::function<void()> command = m_toolbarCommands.value(clicked->objectName());
    if (command)
        command();
}

// ---- Enabling -----------------------------------------------------------------------------------

bool Dlg_Main::sessionRunning() const
{
    // The Connect button's caption is the session state: a text other than Connect counts as
    // running. Code that changes the caption therefore also changes the menu command, the Reset
    // button and this answer.
    return !TextUtil::equalsNoCase(PushConnect()->text(), kStandardButtons::kConnectBtn());
}

void Dlg_Main::Interface_RefreshMenus()
{
    refreshToolbar();
    // The menus follow the window's next update: a session or a dredge that lists a row a message
    // refreshes them a few times a second, not once a row (an open menu refreshes itself anyway).
    m_menusWaiting = true;
    showLater();
}

void Dlg_Main::refreshToolbar()
{
    // The resume pointer is not reset under a running session. Asked for while the controls are still
    // being made, it waits for both.
    auto *toolbar = qobject_cast<Toolbar_Main *>(m_builder.control(QStringLiteral("ToolbarMain")));
    auto *connect = qobject_cast<QPushButton *>(m_builder.control(QStringLiteral("PushConnect")));
    if (toolbar && connect)
        toolbar->ResetButton->setEnabled(TextUtil::equalsNoCase(connect->text(), kStandardButtons::kConnectBtn()));
}

void Dlg_Main::Event_EnableMenuItems()
{
    for (const char *name : {"FileClose", "FileSave", "FileSaveas", "FileExportAsText"})
        item(name)->setEnabled(true);
    moToolbox::Interface_Control_SelectAll_Enable(focusWidget());

    MenuItem *connect = item("ConnectConnect");
    // The caption set here is what _ConnectConnect_Action later compares to decide between
    // starting and cancelling, so both must use the same two catalogue keys.
    if (!sessionRunning()) {
        connect->setText(GenericMenus::kConnectMenu());
        connect->setShortcutText(QStringLiteral("Ctrl+K"));
    } else {
        connect->setText(GenericMenus::kCancelMenu());
        connect->setShortcutText(QStringLiteral("Ctrl+."));
    }
    connect->setEnabled(true);

    const int tab = TabPanel1()->value();
    // Undo needs both a context and something to undo. With no focused control, tab 0 with three
    // bounce rows gives a context; tab 1 or 3 gives none, whatever Undo_Available says.
    const bool undoContext = FocusedControl || (tab == 0 && m_bounceList->rowCount() > 0)
        || (tab == 2 && LB_Rules()->rowCount() > 0);
    item("EditUndo")->setEnabled(undoContext && Undo_Available);

    item("EditPasteSpecial")->setEnabled(ClipboardText::instance().mayHaveText());

    if (tab == 0) {
        if (FindNext)
            item("EditFindNextMenu")->setEnabled(true);
        item("EditFindMenu")->setEnabled(true);
        ToolbarMain()->FindButton->setEnabled(true);
    } else {
        item("EditFindMenu")->setEnabled(false);
        item("EditFindNextMenu")->setEnabled(false);
        ToolbarMain()->FindButton->setEnabled(false);
        // Leaving tab 0 forgets the running search, so coming back does not enable Find Next until
        // the flag is set again.
        FindNext = false;
    }
    refreshToolbar();
}

// ---- Commands -----------------------------------------------------------------------------------

bool Dlg_Main::_FileSave_Action()
{
    return ExceptionGuard(QStringLiteral("[Dlg_Main] FileSave (MenuHandler)"), false, [this] {
        if (QuorvaneFile.isEmpty()) {
            // The path is asked for only while the document has none, and the answer stays in
            // QuorvaneFile, so the next save does not ask. An empty answer ends the command before
            // the save is started.
            QuorvaneFile = saveDialog()(this, defaultFileName(Title()));
            if (QuorvaneFile.isEmpty())
                return false;
        }
        // Whether the place can be written is the save's own look, off the window's thread.
        saveKeepingFileInfo();
        return false;
    });
}

bool Dlg_Main::_FileSaveas_Action()
{
    return ExceptionGuard(QStringLiteral("[Dlg_Main] FileSaveas (MenuHandler)"), false, [this] {
        QuorvaneFile = saveDialog()(this, defaultFileName(Title()));
        if (QuorvaneFile.isEmpty())
            return false;
        Document_Save();
        return false;
    });
}

bool Dlg_Main::_FileClose_Action()
{
    // A window being saved closes once it is saved.
    close();
    return false;
}

bool Dlg_Main::_ConnectConnect_Action()
{
    // Unlike the toolbar's Start, the menu keeps the Log tab and the pending list-server notifications,
    // and its Cancel writes no log line.
    const QString caption = item("ConnectConnect")->text();
    if (TextUtil::equalsNoCase(caption, GenericMenus::kConnectMenu())) {
        // The four values carry the place and the counts of the last run, so a stopped session can
        // go on from there; Account_Select sets them back to 1, 0, 0 and 0.
        Server_Connect(POP3_MailBoxPointer, POP3_MsgSkipped, POP3_MsgDownloaded, POP3_DeletedMsgs);
    } else if (TextUtil::equalsNoCase(caption, GenericMenus::kCancelMenu())) {
        Interface_UpdateStatus(kStatus::kStatusOperationCancelled(), 0, false);
        Server_Cancel();
    }
    return false;
}

bool Dlg_Main::_EditUndo_Action()
{
    QWidget *focused = FocusedControl;
    if (!focused)
        return false;
    if (auto *field = qobject_cast<QLineEdit *>(focused)) {
        // Text and buffer change places, so a second undo brings the edit back: with "abc" in the
        // field and "ab" in the buffer, the field gets "ab" and the buffer "abc". The buffer is
        // written after setText, so the exchange holds whatever a text-change handler puts there
        // meanwhile.
        const QString kept = field->text();
        field->setText(Undo_Buffer);
        Undo_Buffer = kept;
        field->setCursorPosition(int(field->text().size()));
    } else if (auto *area = qobject_cast<QTextEdit *>(focused)) {
        const QString kept = area->toPlainText();
        // The same exchange in plain text: setPlainText replaces the whole content, so formatting
        // is not kept.
        area->setPlainText(Undo_Buffer);
        Undo_Buffer = kept;
        area->moveCursor(QTextCursor::End);
    }
    Interface_RefreshMenus();
    return false;
}

bool Dlg_Main::_EditGoToBouncesMenu_Action()
{
    // The tab value counts from 0 in the order of the tab captions: Bounces 0, Settings 1, Rules
    // 2, Log 3. The design table counts the same pages from 1, so Log is page 4 there.
    TabPanel1()->setValue(0);
    return false;
}

bool Dlg_Main::_EditGoToSettingsMenu_Action()
{
    TabPanel1()->setValue(1);
    return false;
}

bool Dlg_Main::_EditGoToRulesMenu_Action()
{
    TabPanel1()->setValue(2);
    return false;
}

bool Dlg_Main::_EditGoToLogMenu_Action()
{
    TabPanel1()->setValue(3);
    return false;
}
