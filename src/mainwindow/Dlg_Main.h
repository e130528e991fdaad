#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include "base/ExceptionGuard.h"
#include "bouncelist/BounceListModel.h"
#include "document/DocumentSaveJob.h"
#include "engine/BounceEngineWindow.h"
#include "export/ExportJob.h"
#include "mailbox/MailboxPointerState.h"
#include "mainwindow/KeptLogView.h"
#include "mainwindow/WindowBuilder.h"
#include "session/ConnectionLog.h"
#include "session/ConnectionLogFile.h"
#include "session/KeptLog.h"
#include "ui/RulesEditor.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QToolButton;
class Canvas;
class cColoredCountLabel;
class ListBox;
class PagePanel;
class PopupMenu;
class TabPanel;
class Toolbar_Main;
class QAction;
class WindowTimer;
class cInterfaceHandler;
class MAIL_Socket;
class BounceEngine;
class BounceListView;
class BounceListRemark;
class DredgeJob;
class Dlg_Progress;
class EngineDredgeSink;
struct AccountRecord;
struct DocumentData;

// The document window: one per open document. It builds its 69 controls from its stored design
// (DlgMainControls), runs their Open handlers and its own Open, and keeps its two fixed-width panels
// centred. Other parts reach the controls through the accessors named after them.
class Dlg_Main : public QMainWindow, public BounceEngineWindow {
    Q_OBJECT

public:
    Dlg_Main();
    ~Dlg_Main() override;

    // ---- Window properties (content size: the window's coordinates) -----------------------------
    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    void setWidth(int width);
    void setHeight(int height);
    int MinimumWidth() const { return m_minimum.width(); }
    int MinimumHeight() const { return m_minimum.height(); }
    QString Title() const { return windowTitle(); }
    void setTitle(const QString &title) { setWindowTitle(title); }
    bool changed() const { return m_changed; }

    // ---- Document properties --------------------------------------------------------------------
    QString QuorvaneFile;
    qint64 WindowNumber = 0;
    qint64 DocumentNumber = 0;
    QString CurrentAccount;
    qint64 CurrentAccountRow = 0;
    qint64 RowLimit = 0;
    bool Undo_Available = false;
    QPointer<QWidget> FocusedControl;
    QString Undo_Buffer;
    bool Status_Recovery = false;
    bool Prefs_WindowMaximized = false;
    bool Status_Saving_Document = false;
    QStringList gAddressBase;
    QString crlf;
    // The mailbox session of the current or last connection.
    QPointer<MAIL_Socket> POP3_Socket;
    bool POP3_Fetching = false;
    qint64 POP3_MailBoxPointer = 0;
    qint64 POP3_MsgSkipped = 0;
    qint64 POP3_DeletedMsgs = 0;
    qint64 POP3_MsgDownloaded = 0;
    // Bounces handed over whose deletion the server has not confirmed, for the next session to delete
    // (kept with the pointer, only while the window lives, and only for the mailbox they came from).
    QList<PendingDeletion> POP3_PendingDeletions;
    // What the walk has handled, by identity, kept in the same way: the next session starts after it.
    QList<QByteArray> POP3_Handled;
    qint64 POP3_HandledCount = 0;
    QByteArray POP3_HandledScope;
    QList<qint64> POP3_HandledSizes;
    QList<quint64> POP3_HandledDigests;
    bool POP3_HandledInDoubt = false;
    // The server found to break a pipeline of commands, and since when: kept as the pointer is, for
    // the mailbox's server whatever its start.
    QByteArray POP3_NoPipelineServer;
    qint64 POP3_NoPipelineSince = 0;
    // Status_MouseDown and Status_MouseDown_Row of the inline buttons' press.
    InlineButtonPress &pressState() { return m_press; }
    qint64 LastMouseOverRow_Rules = -1;
    bool Status_UpdatingStatusMessage = false;
    qint64 gSoftBounceCount = 0;
    qint64 gHardBounceCount = 0;
    QString SandBox_BookMark;

    // ---- Control accessors, in creation order ---------------------------------------------------
    TabPanel *TabPanel1() const;
    QCheckBox *CheckLogOutput() const;
    QTextEdit *ED_Log() const;
    QCheckBox *CK_ActivateAllRules() const;
    QCheckBox *CK_SkipRules() const;
    ListBox *LB_Rules() const;
    QToolButton *BevelButton1() const;
    ListBox *LB_BounceList() const;
    QToolButton *BB_Delete() const;
    QLabel *ST_BounceCount() const;
    PagePanel *PagePanel_Settings() const;
    QPushButton *Push_Update() const;
    QLabel *StaticText6() const;
    QLabel *StaticText13() const;
    QProgressBar *ProgressBar1() const;
    QLabel *StaticText2() const;
    QLabel *StaticText1() const;
    QLabel *StaticText3() const;
    PopupMenu *Popup_Accounts() const;
    QLineEdit *ED_POPHostAddress() const;
    PopupMenu *Popup_POPType() const;
    PopupMenu *Popup_POPSSL() const;
    QLineEdit *ED_POPUserID() const;
    QLineEdit *ED_POPPassword() const;
    QLineEdit *ED_IMAPMailBox() const;
    QLabel *ST_MailBox() const;
    QLabel *StaticText4() const;
    QLabel *StaticText12() const;
    QLabel *StaticText7() const;
    QLabel *StaticText8() const;
    QLabel *StaticText9() const;
    QLabel *ST_RequiredMailBox() const;
    QLabel *Label2() const;
    PopupMenu *Popup_BouncesPerConnection() const;
    QLabel *Label1() const;
    QLabel *StaticText5() const;
    PopupMenu *Popup_Schedule() const;
    QCheckBox *CK_Schedule() const;
    PopupMenu *Popup_BounceLimit() const;
    QLineEdit *ED_Skip() const;
    QCheckBox *CK_BounceLimit() const;
    QCheckBox *CK_Delete() const;
    QCheckBox *CK_Skip() const;
    QLabel *Label3() const;
    QLabel *Label4() const;
    QLabel *Label5() const;
    QFrame *Separator1() const;
    QFrame *Separator2() const;
    QFrame *Separator3() const;
    WindowTimer *POP3Booster() const;
    QPushButton *PushConnect() const;
    WindowTimer *Timer_Schedule() const;
    WindowTimer *Timer_UpdateStatus() const;
    Toolbar_Main *ToolbarMain() const;
    QFrame *ToolbarSeparator() const;
    cInterfaceHandler *InterfaceHandler() const;
    QProgressBar *POP3_ProgressBar() const;
    QLabel *StatusMessage() const;
    Canvas *CV_ConnectionStatus() const;
    PagePanel *PagePanel_Results() const;

    // ---- Operations -----------------------------------------------------------------------------
    void Document_HasChanged(bool changed) override;
    void Interface_LoadDefaultRules();
    void InlineEditionList_AddRow(ListBox *list, qint64 row, const QString &ruleText);
    void InlineEditionList_ButtonAction(ListBox *list, qint64 row, qint64 x, qint64 y);
    void InlineEditionList_UpdateButtons(ListBox *list, qint64 row, qint64 x, qint64 y);
    void Interface_UnableUpdateAccount();
    void Interface_LoadBouncesPerConnection();
    void Interface_Schedule(bool on);
    // The status line: refresh shows and paints the text at once (a command, a step of a job that does
    // not yield); without it the text is shown with the window's next update, as the engine's and a
    // session's are. Level -1 beeps at once either way.
    void Interface_UpdateStatus(const QString &text, qint64 level, bool refresh) override;
    // The status line's newest text, shown or waiting for the next update.
    QString statusText() const;
    // Shows at once what waits for the window's next update: the status line, the progress bar, the
    // counters, the Log tab's new lines and the menus' enabling. The window updates them at most every kShowEveryMs.
    void Interface_ShowPending();
    static constexpr int kShowEveryMs = 100;
    RulesEditor *rulesEditor() const { return m_rules; }

    // ---- Mailbox sessions (DlgMainSession.cpp) ------------------------------------------------------
    // The Connect/Cancel command of PushConnect and the toolbar's Start and Stop: acts by PushConnect's caption.
    void Process_StartCancel();
    void PushConnect_Action(QPushButton *button);
    // Starts a session resuming at the pointer state, the window's settings panel as it is now.
    void Server_Connect(qint64 pointer, qint64 skipped, qint64 downloaded, qint64 deleted);
    void Server_Connect(const MailboxPointerState &state);
    // Ends the session from the window's side (nothing is sent) and goes idle.
    void Server_Finish();
    // The toolbar's Reset: the next session starts at message 1.
    void Pointer_Reset();
    void InterfaceHandler_Finish();
    void InterfaceHandler_UpdateStatusMsg(const QString &text, qint64 level);
    void InterfaceHandler_LogConnection(const QString &text, qint64 num);
    void InterfaceHandler_SetProgressBar(qint64 value, qint64 maximum);
    bool InterfaceHandler_NewMessage(const QByteArray &message);
    // The pointer state as its numbers; the count of reconnections without progress rides along.
    void InterfaceHandler_Reconnect(qint64 pointer, qint64 skipped, qint64 downloaded, qint64 deleted,
                                    int fruitlessReconnects = 0, const QList<PendingDeletion> &pendingDeletions = {},
                                    const QList<QByteArray> &handled = {}, qint64 handledCount = 0,
                                    const QByteArray &handledScope = {}, const QList<qint64> &handledSizes = {},
                                    bool handledInDoubt = false, const QList<quint64> &handledDigests = {},
                                    const QByteArray &noPipelineServer = {}, qint64 noPipelineSince = 0,
                                    const QList<qint64> &provedSizes = {}, const QList<quint64> &provedHeaders = {},
                                    int pipelineBreaks = 0, qint64 provedOctets = -1, const QList<quint64> &readInSession = {});
    void InterfaceHandler_PointerUpdate(qint64 pointer, qint64 skipped, qint64 downloaded, qint64 deleted,
                                        int fruitlessReconnects = 0, const QList<PendingDeletion> &pendingDeletions = {},
                                        const QList<QByteArray> &handled = {}, qint64 handledCount = 0,
                                        const QByteArray &handledScope = {}, const QList<qint64> &handledSizes = {},
                                        bool handledInDoubt = false, const QList<quint64> &handledDigests = {},
                                        const QByteArray &noPipelineServer = {}, qint64 noPipelineSince = 0,
                                        const QList<qint64> &provedSizes = {}, const QList<quint64> &provedHeaders = {},
                                        int pipelineBreaks = 0, qint64 provedOctets = -1, const QList<quint64> &readInSession = {});
    // The user's Cancel: the session may first end with the server (see MAIL_Socket::cancel).
    void Server_Cancel();
    void Timer_Schedule_Action(WindowTimer *timer = nullptr);
    void Timer_UpdateStatus_Action(WindowTimer *timer = nullptr);

    // ---- Named accounts (DlgMainAccounts.cpp) -------------------------------------------------------
    void Account_LoadList();
    void Popup_Accounts_Change(PopupMenu *popup);
    // Loads the selected account into the panel and makes it current.
    void Account_Select();
    // Puts the pop-up back on the current account (loading it again), or on no row.
    void Account_Restore();
    void Account_Add();
    void Account_Rename();
    void Account_Delete();
    void Push_Update_Action(QPushButton *button);
    // The settings panel as an account record under name, and a record put into the panel (each
    // control's change handler runs, in field order).
    AccountRecord Account_FromPanel(const QString &name) const;
    void Account_ToPanel(const AccountRecord &record);

    // ---- Bounce list, engine and dredging ----------------------------------------------------------
    BounceListModel *bounceList() const { return m_bounceList.get(); }
    BounceListView *bounceListView() const { return m_bounceView.get(); }
    BounceEngine *engine() const { return m_engine.get(); }
    // The job of the window's first read; a read, drop or paste asked while it runs is a work of its own,
    // on a job of its own (DlgMainDredge.cpp).
    DredgeJob *dredgeJob() const;
    // While any read, drop or paste asked runs.
    bool isReading() const;
    BounceListRemark *remarkJob() const { return m_remark.get(); }
    // The engine's entry for one whole raw message; true when it was taken as a bounce.
    bool POP3_GetMessage(const QByteArray &rawMessage);
    void Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token);
    // Asks, then removes the selected rows of the bounce list.
    void Bounce_Remove();
    // Marks the rows again by the bounce limit's current choice: at once for a short list, in slices
    // with the progress window for a long one.
    void Interface_SetThreshold();
    void Interface_UpdateBounceCount();
    // The dredge command named by a menu text; the clipboard; files and folders. Each is a work of its
    // own: its own progress window naming its file, its own Cancel, which ends it alone.
    void Dredge_Handler(const QString &sourceText);
    void Dredge_Clipboard();
    void Dredge_File(const QString &path);
    void Dredge_Folder(const QString &path);

    // ---- Export, find and print (DlgMainExport.cpp) -------------------------------------------------
    // Exports the marked rows through the export window and the save dialog, in slices with progress.
    void List_Save();
    // Asks for a text and selects the first row, from the top, whose address or reason holds it.
    void List_Find();
    // Selects the next row below the selected one that holds the same text; no wrap-around.
    void List_FindNext();
    bool findNextAvailable() const { return FindNext; }
    // Prints the front tab: the bounce list or the connection log; the other tabs print nothing.
    void Interface_Print();
    void List_Print();
    void Log_Print(QTextEdit *log);
    // The export file's name chosen in the save dialog ("" when cancelled); tests replace it.
    static std::function<QString(QWidget *parent, const QString &proposedName)> &exportFileChooser();
    // The running export, if any.
    ExportJob *exportJob() const { return m_exportJob; }
    // From the printer's question to the print's end (its file written, for a print to a file).
    bool isPrinting() const { return m_printing; }
    // While a sort of a long bounce list is worked out aside (a click on a header).
    bool isSortingList() const;

    // ---- What the engine reads of the window ---------------------------------------------------------
    void POP3_Log(const QString &text, qint64 connectionNumber) override;
    // The connection log as the document holds it and the Log tab shows it.
    QString documentLog() const { return m_keptLog.text(); }
    // A document's log, kept whole until the next line is logged.
    void setDocumentLog(const QString &log);
    // The line that stands at the top of the log for the lines it dropped.
    static QString keptLogNotice();
    QList<RuleLine> rulesSnapshot() const override;
    bool skipAllRules() const override;
    QStringList emailExclusion() const override;
    QString remoteListManagerAddress() const override;
    QString defaultCharset() const override;

    // ---- Document file (DlgMainDocument.cpp) ------------------------------------------------------
    // Writes the window to QuorvaneFile through a safe file write, from a snapshot of one moment, on a
    // thread of its own, the checks of the place included: a short document is waited for at most
    // FileLook::kBound, a long one (or one whose place does not answer) goes on while the window answers,
    // its progress in the status bar. True when written by the time it returns. A failure shows its
    // alert, naming the file, and leaves the old file whole and the window changed; a change made after
    // the snapshot keeps it changed. then, when given, hears whether the file was written once the save
    // has ended. Each place is saved on its own: a save asked for while one to the same place runs follows
    // it, from the window as it is then (or hears of its failure); one to another place starts at once.
    // A save held at its place (the checks, the write, the commit) for FileLook::kBound shows a progress
    // window of its own with the place it waits for and Cancel, which ends that save alone. keepTags puts the file's creation date and tags back once it is written.
    bool Document_Save(std::function<void(bool saved)> then = {}, bool keepTags = false);
    // A document of at most this many rows and log lines is waited for, as it is written in tens of
    // milliseconds.
    static constexpr qsizetype kSavedAtOnce = 20000;
    // Reads QuorvaneFile into this fresh, hidden window in slices on the event loop, with the progress
    // window, then places and shows it. done(true) follows a complete opening; a file that cannot be read
    // shows its alert and gives done(false), and the caller discards the window.
    void Document_Open(std::function<void(bool)> done);
    // While Document_Open reads the document, until it gives done (the alert of a file that cannot be
    // read included).
    bool isOpeningDocument() const { return m_opening; }
    // What the document file keeps of the window, at this moment, and setting the window from it (file
    // order).
    DocumentSaveJob::Snapshot documentSnapshot() const;
    void applyDocumentHeader(const DocumentData &document);
    // The name that Save and Save As offer for a window title.
    static QString defaultFileName(const QString &title);
    // The save dialog (a seam for tests): the proposed name in, the chosen path out, empty when cancelled.
    static std::function<QString(QWidget *parent, const QString &proposed)> &saveDialog();

    // ---- Life cycle (DlgMainDocument.cpp) --------------------------------------------------------
    // Asks whether to save a changed window; true keeps the window open.
    bool Event_CancelClose(bool appQuitting);
    // Hands bounds and settings to Main, saves the preferences, leaves the application's books.
    void Event_Close();
    void Event_Activate();
    void Event_Deactivate();
    bool Event_KeyDown(const QString &key);
    // Takes a window whose document could not be opened out of the books without storing anything.
    void Document_Discard();

    // ---- Menus and toolbar (DlgMainCommands.cpp) -----------------------------------------------------
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    // Asks for the menu enabling to run once the current event is handled; several asks run it once.
    void Interface_RefreshMenus();
    // A toolbar button's command, by the button's name. Other parts of the window bind theirs here
    // (Export, Find, Print, Help, Preferences, Start, Stop, Reset); a click on an unbound button does nothing.
    void bindToolbarButton(const QString &name, std::function<void()> command);
    void ToolbarMain_Action(Toolbar_Main *toolbar, QAction *item);
    bool _FileSave_Action();
    bool _FileSaveas_Action();
    bool _FileClose_Action();
    bool _ConnectConnect_Action();
    bool _EditUndo_Action();
    bool _EditGoToBouncesMenu_Action();
    bool _EditGoToSettingsMenu_Action();
    bool _EditGoToRulesMenu_Action();
    bool _EditGoToLogMenu_Action();
    // True while a mailbox session runs: the Connect button reads Cancel.
    bool sessionRunning() const;

    // ---- Window events --------------------------------------------------------------------------
    void Event_Open();
    void Event_Resized();

    // ---- Handlers (bound by name at creation) ----------------------------------------------------
    // handlerTable() binds them: HANDLER_ON(t, Dlg_Main, Control, Event) binds Control_Event, whose
    // first parameter must take the type that the accessor Control() returns.
    void TabPanel1_Change(TabPanel *panel);
    void ED_Log_Open(QTextEdit *area);
    void ED_Log_GotFocus(QWidget *field);
    void ED_Log_LostFocus(QWidget *field);
    void ED_Log_TextChange(QTextEdit *area);
    bool ED_Log_KeyDown(QTextEdit *area, const QString &key);
    void CK_ActivateAllRules_Action(QCheckBox *box);
    void CK_SkipRules_Open(QCheckBox *box);
    void CK_SkipRules_Action(QCheckBox *box);
    void LB_Rules_Open(ListBox *list);
    void BevelButton1_Open(QToolButton *button);
    void LB_BounceList_Open(ListBox *list);
    void ED_POPHostAddress_TextChange(QLineEdit *field);
    bool ED_POPHostAddress_KeyDown(QLineEdit *field, const QString &key);
    bool ED_POPUserID_KeyDown(QLineEdit *field, const QString &key);
    bool ED_Skip_KeyDown(QLineEdit *field, const QString &key);
    void Popup_POPType_Open(PopupMenu *popup);
    void Popup_POPType_Change(PopupMenu *popup);
    void Popup_POPSSL_Open(PopupMenu *popup);
    void Popup_POPSSL_Change(PopupMenu *popup);
    void Popup_BouncesPerConnection_Change(PopupMenu *popup);
    void Label1_Open(QLabel *label);
    void Popup_Schedule_Open(PopupMenu *popup);
    void Popup_Schedule_Change(PopupMenu *popup);
    void CK_Schedule_Open(QCheckBox *box);
    void CK_Schedule_Action(QCheckBox *box);
    void Popup_BounceLimit_Change(PopupMenu *popup);
    void CK_BounceLimit_Open(QCheckBox *box);
    void CK_BounceLimit_Action(QCheckBox *box);
    void CK_Delete_Action(QCheckBox *box);
    void CK_Skip_Open(QCheckBox *box);
    void CK_Skip_Action(QCheckBox *box);
    void ToolbarMain_Open(Toolbar_Main *toolbar);
    void ToolbarMain_DropDownMenuAction(Toolbar_Main *toolbar, QAction *item, QAction *entry);
    void StatusMessage_Open(QLabel *label);
    void CV_ConnectionStatus_Open(Canvas *canvas);
    bool CV_SoftBounces_MouseDown(QWidget *counter, qint64 x, qint64 y);

    // The width in pixels of a control's caption in the control's stored font, the fraction dropped.
    static qint64 captionWidth(const QWidget *control, const QString &caption);
    // The window's named pictures.
    static QPixmap picture(const QString &name);

    // Window coordinates of a control, and placing a control by them.
    QRect windowRect(const QWidget *control) const { return m_builder.windowRect(control); }
    void setLeft(QWidget *control, int left);
    void setWidthOf(QWidget *control, int width);

    const WindowBuilder &builder() const { return m_builder; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Seconds counted by the countdown to the next scheduled connection.
    qint64 Elapsed = 0;

private:
    // After a dredge: the messages whose budget was spent since cutsBefore (the engine's count), said in
    // the status line in place of "Idle...", as each is in the log.
    bool sayBudgetCuts(qint64 cutsBefore);
    // What a read's end says of the files it passed over or read in part; empty where none.
    static QString skippedFilesText(const DredgeJob &job);
    friend class TestDlgMain;
    // A find has succeeded, so Find Next is available.
    bool FindNext = false;
    // Results strip
    QLabel *Label_Valid2() const;
    QLabel *Label_Valid() const;
    Canvas *CV_GoodMails_Icon() const;
    cColoredCountLabel *CV_SoftBounces() const;
    Canvas *CV_Duplicates_Icon() const;
    cColoredCountLabel *CV_HardBounces() const;
    Canvas *CV_BadMails_Icon() const;
    cColoredCountLabel *CV_Duplicates() const;
    QLabel *Label_Valid1() const;

    template <typename T>
    T *control(const char *name) const;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void Interface_Resize();
    void applyContentSize(const QSize &size);
    void fitWindowToContent();
    QHash<QString, WindowBuilder::Handler> handlerTable();
    void placeSizeRow();

    QWidget *m_content = nullptr;
    WindowBuilder m_builder;
    QSize m_size;
    QSize m_minimum{620, 600};
    QSize m_maximum{32000, 32000};
    bool m_changed = false;
    InlineButtonPress m_press;
    RulesEditor *m_rules = nullptr;
    // The rules as the engine applies them, made again only after the rules list changes: made from its
    // cells for every message, they cost a session through a slow link a twentieth of its work.
    mutable std::optional<QList<RuleLine>> m_rulesSnapshot;
    std::unique_ptr<BounceListModel> m_bounceList;
    std::unique_ptr<BounceEngine> m_engine;
    std::unique_ptr<EngineDredgeSink> m_dredgeSink;
    // The reads, drops and pastes asked (DlgMainDredge.cpp): the first is the window's own job, kept;
    // each asked while it runs is a work of its own, gone once it has ended.
    struct DredgeWork {
        std::unique_ptr<DredgeJob> job;
        QPointer<class Dlg_Progress> progress;
        QString status; // what its file or text gave last
        ~DredgeWork();
    };
    std::vector<std::unique_ptr<DredgeWork>> m_dredges;
    DredgeWork &addDredgeWork();
    // The job a new read, drop or paste goes to: the window's own where it is free, else a new one.
    DredgeJob *dredgeForNewWork();
    void dredgeEnded(DredgeWork *work);
    const DredgeWork *runningDredge() const;
    // What the newest read running says.
    QString readingStatus() const;
    void letDredgesGo();
    void cancelReads();
    // What a read ended short said (a file not read, or read in part): it stands in the place of
    // "Idle..." when another work ends, until the next read is asked.
    QString m_readEndSaid;
    std::unique_ptr<BounceListView> m_bounceView;
    std::unique_ptr<BounceListRemark> m_remark;
    QPointer<class Dlg_Progress> m_remarkProgress;
    std::optional<qint64> m_cutsBeforeDredge; // the engine's count as the first running read began
    // The status line once a work has ended with nothing else running: "Idle...", or what a read ended
    // short said.
    void sayIdle();

    void createBounceList();
    void exportFinished(bool ok);
    // The menu commands and toolbar buttons of export, find and print.
    void bindExportFindPrint();
    QPointer<ExportJob> m_exportJob;
    bool m_printing = false;
    QPointer<class PrintRun> m_printRun; // while its pages are drawn or its file written
    void printOver();
    // Closing while an export, a print or a read runs (DlgMainDocument.cpp): wait for them and close,
    // stop them and close, or stay. True when the window closes now.
    bool worksRunning() const;
    bool askAboutRunningWorks();
    void stopWorks();
    // An export, a print or a read has ended: a window waiting for them closes once none runs.
    void workEnded();
    bool m_closeAfterWorks = false;
    // A sort that runs past a second shows the status line's text and the bar of no known end, where no
    // session, save, opening or dredge shows its own.
    void bindSortProgress();
    bool showsOtherProgress() const;
    QTimer m_sortProgress;
    bool m_sortShown = false;
    void updateBounceLimit();

    // Sessions and accounts: set-up when the window opens, and the end of the session when it goes.
    void Session_Open();
    void Session_Close();
    bool isAccountRow(qint64 row) const;
    void selectAccountRow(qint64 row);
    // Shows the account-name dialog; "" when cancelled.
    QString askAccountName(bool create, const QString &currentName);
    // Document and commands
    bool m_opening = false;
    bool m_menusWaiting = false;
    // Counts the changes, so that a save clears the changed flag only when nothing changed meanwhile.
    quint64 m_changeSerial = 0;
    KeptLog m_keptLog{ConnectionLog::kKeptLines};
    // The mailbox (type, host, user, mailbox) the start, the deletions left and the names handled
    // belong to.
    QString m_startMailbox;
    // What waits for the window's next update (Interface_ShowPending), so that a session's or a
    // report's burst of statuses, log lines and rows costs the screen a few updates a second.
    struct ShownStatus {
        QString text;
        qint64 level = 0;
    };
    std::optional<ShownStatus> m_waitingStatus;
    std::optional<std::pair<qint64, qint64>> m_waitingProgress; // value, maximum
    bool m_countsWaiting = false;
    KeptLogView m_logView;
    QTimer m_showTimer;
    void showLater();
    void showStatus(const QString &text, qint64 level, bool paint);
    void showWaitingStatus();
    // The day's connection-log file: lines wait for the window's next update, then go in one write.
    ConnectionLogFile m_logFile;
    void writeLogFile();
    QHash<QString, std::function<void()>> m_toolbarCommands;
    // Save with the file's creation date and tags kept; the save branch of the close question.
    void saveKeepingFileInfo();
    void saveBeforeClosing();
    // The saves under way, one a place (DlgMainDocument.cpp), and those asked to follow one that has
    // ended, about to start: the window is saving while any is.
    struct SaveUnderWay;
    std::vector<std::shared_ptr<SaveUnderWay>> m_saves;
    int m_savesDue = 0;
    bool saveTo(const QString &path, std::function<void(bool)> then, bool keepTags);
    SaveUnderWay *saveUnderWay(const QString &path) const;
    // The first save held at its place for FileLook::kBound, if any.
    SaveUnderWay *waitingSave() const;
    void showSaveWaiting(SaveUnderWay &save);
    // Whether the place of a save held there answers a look, waited for at most FileLook::kBound.
    bool placeAnswers(SaveUnderWay &save);
    void cancelSave(SaveUnderWay *save);
    // What a save does once it has ended, on success or failure.
    void saveEnded(SaveUnderWay *save, const DocumentStore::SaveResult &result);
    // Takes save out of the window's saves, its job let go, its waiting window closed.
    std::shared_ptr<SaveUnderWay> takeSave(SaveUnderWay *save);
    void savingChanged();
    // The window goes: its saves still held go on without it.
    void letSavesGo();
    // Closing while a save waits: wait for it and close, save elsewhere and close, or stay. True when
    // the window closes now (Wait, and the save has written it meanwhile).
    bool askAboutWaitingSave(SaveUnderWay &save);
    bool m_lastSaveOk = false;
    void paintSaveBar(int percent);
    bool m_closeAfterSave = false;
    void setCloseAfterSave(bool close);
    void showSaveAlert(int kind, int code, const QString &folder, const QString &reason = QString(),
                       const QString &path = QString());
    void placeOpenedWindow(const DocumentData &document);
    class cWindowMenuItem *windowMenuEntry() const;
    void leaveBooks();
    void refreshToolbar();
};
