#pragma once

#include <QApplication>
#include <chrono>
#include <functional>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/FolderOwners.h"
#include "base/AppFolders.h"
#include "app/MainDocuments.h"
#include "mailtext/TextEncoding.h"
#include "prefs/PrefsStore.h"
#include "prefs/PrefsWriter.h"
#include "prefs/StoredSettings.h"
#include "ui/RecentMenuList.h"

class QAction;
class QTimer;
class SingleInstance;

// The single application object. It runs the start-up, answers the application events, holds every
// setting and collection that more than one window shares, and keeps the books of the folders, the
// error log and the preferences file. Everything reaches it through App().
//
// The stored settings (StoredSettings) and the five folders (FolderProperties) are its own properties,
// so App()->Prefs_DeleteBounces and App()->Folder_ErrorLogs read as the settings they are.
class Main : public QApplication, public StoredSettings, public AppFolders::FolderProperties, public DocumentBooks {
    Q_OBJECT

public:
    // Creates the object with its version data; App() returns it from here on.
    Main(int &argc, char **argv);
    ~Main() override;

    // ---- Start-up -------------------------------------------------------------------------------
    // Decides what this launch is. When no program of this user runs, it starts
    // as that program (Start) and listens for later launches. Otherwise it hands files to the running
    // program and ends (launchEnded): it waits while that program is busy (a small window says so
    // after a moment and lets the user cancel), and when the program does not take them it says so.
    // Beyond LaunchMessage::kMaxDocuments files, the rest are refused with one alert. Where HOME names
    // no home, the home belongs to another user, or something of the program's in the user's own home
    // does, it says whose it is and what to do, and ends having written nothing.
    void Launch(const QStringList &files);
    // Queues the Open event, then opens the files given (see queueDocumentEvents), or a new document
    // when none. An alert of the Open event does not end the program: the documents open after it.
    void Start(const QStringList &files);

    // The program's end, once its event loop is over and its windows are gone: waits once, at most
    // LogWriter::kQuitBound in all, for the preferences and the log lines (its last second for keeping
    // those the file system did not take), and only once they are kept removes its socket and gives
    // up its lock, off this thread, so that a launch meanwhile runs after and finds them. It never
    // waits for an append a stopped file system has taken: a launch then runs while that is held.
    void End();

signals:
    // A launch that handed over, was cancelled or could not hand over is done; main() ends the event
    // loop with code.
    void launchEnded(int code);

public:

    // ---- Application events ---------------------------------------------------------------------
    void Event_Open();
    void Event_NewDocument();
    void Event_OpenDocument(const QString &file);
    // A later launch's documents: each opens as the Open Document event does (an open one comes to
    // the front), after any still waiting to open, or a new window when none came.
    void Event_DocumentsHandedOver(const QStringList &files);
    // Logs "Error #", number, " - ", message at "[Main] UnhandledException (event)"; the program runs on.
    bool Event_UnhandledException(qint64 number, const QString &message);
    // An error that leaves any event or slot ends up in Event_UnhandledException.
    bool notify(QObject *receiver, QEvent *event) override;
    // A quit waits for the documents a launch has handed over (the launch has ended, trusting them
    // shown): they open, and the program goes on. While the windows close, no launch is taken.
    bool event(QEvent *event) override;

    // ---- Folders and migration ------------------------------------------------------------------
    void Prefs_CreateFolders();
    // The base of the data folder: the user's Documents folder.
    QString Prefs_GetAppSupportFolder();
    void Prefs_CopyOldFiles();

    // ---- Error log ------------------------------------------------------------------------------
    // Appends one line to the day's error log and writes the system log. Never throws; before the
    // folders exist it shows a plain message box instead.
    void Log_Exception(const QString &location, const QString &message) noexcept;
    using PlainMessageBox = void (*)(const QString &text);
    // Replaces the plain message box (tests); null restores it.
    static void setPlainMessageBox(PlainMessageBox box);

    // ---- Preferences file -----------------------------------------------------------------------
    // Resets the settings it owns, writes the first-run file when there is none, and reads the file.
    void Prefs_Load();
    // Hands the settings and the recent list to the writer of the preferences, which rewrites the whole
    // file off the window's thread; a newer state takes the place of one not yet written. A write that
    // fails shows the save alert when the writer says so: what was just changed would otherwise be lost
    // at the next start without a word. The old file is then kept.
    void Prefs_Save();
    // Waits at most bound until every state handed over is written: true when the last one was (false
    // when it was held back or failed). The end of the program waits here.
    bool Prefs_WaitWritten(std::chrono::milliseconds bound = std::chrono::hours(24 * 365));
    // A state waits to be written or is being written.
    bool Prefs_Busy() const { return m_prefsWriter.busy(); }
    // Reads only the export presets from the file again, off the window's thread (every other setting
    // stays as it is) and returns them, row 0 the unused placeholder. An unreadable file, one that does
    // not answer within FileLook::kBound, or a state still waiting to be written leaves the presets in
    // memory.
    QList<ExportPresetRow> Prefs_LoadPresets();
    // Gives the running settings the first run's at once and clears the Open Recent entries; the writer
    // of the preferences removes the file in turn, off the window's thread, and a failure shows the save
    // alert.
    void Prefs_RestoreFactorySettings();

    // ---- Rules ----------------------------------------------------------------------------------
    // Fills Default_Rules_Temp with the built-in rules from index 1.
    void SetDefaultRules();

    // ---- Pictures -------------------------------------------------------------------------------
    void Interface_InitIcons();

    // ---- Document windows -----------------------------------------------------------------------
    // The only road to a document window: a new untitled one when isNew, else one for file.
    // then, when given, is called once no document is being read: every one shown, or said unreadable,
    // those handed over meanwhile included.
    void Document_Create(const QString &file, bool isNew, const QString &bookmark, std::function<void()> then = {});
    // True when a window of file is open; that window is then brought to the front.
    bool Document_AlreadyOpened(const QString &file);
    // Selects the default account in the new untitled front window.
    // A new untitled window with the document defaults: File > New and the New Document event alike.
    void Document_New();
    void Document_SetDefaults();
    // Places and sizes the new untitled front window from the stored bounds, and stores its bounds.
    void Document_SetSize();
    // Numbers the front window, titles it when title is empty, and enters it in the Window menu.
    void Interface_UpdateWindowMenu(const QString &title);
    // Centres dialog over parent (when given) and shows it, modally when asked.
    void ShowDialog(QWidget *dialog, QWidget *parent, bool modal);
    // A document window's title for its file: the name up to the first ".qrv", ignoring case.
    static QString Document_Title(const QString &file);

    // ---- Open Recent menu -----------------------------------------------------------------------
    // Puts file at the top of the Open Recent entries (MainCommands.cpp).
    void Interface_UpdateRecentItemMenu(const QString &file);

    // ---- Application events and menu commands (MainCommands.cpp) --------------------------------
    void Event_Activate();
    void Event_Deactivate();
    void Event_EnableMenuItems();
    bool _FileNew_Action();
    bool _AppleAboutMenu_Action();
    bool _FileOpen_Action();
    bool _FilePageSetupMenu_Action();
    bool _EditPreferences_Action();
    bool _HelpAppMenu_Action();
    bool _HelpHomePageMenu_Action();
    bool _HelpSupportMenu_Action();
    bool _AppleCheckForUpdatesMenu_Action();
    bool _HelpWhatsNewMenu_Action();

    // ---- Version check, help and what's new (MainCommands.cpp) ----------------------------------
    // The daily version check at launch, with its question while the setting is "ask".
    void Prefs_CheckForUpdates();
    void Help_Show();
    void ShowWhatsNew();

    // ---- Properties (the stored settings and folders come from the two bases) -------------------
    // Start-up and version.
    bool Startingup = false;          // from the Open event until the first document window is made
    bool Status_RTL = false;          // the interface language is written right to left
    QString Prefs_AppVersion;         // the long version text
    QPixmap Prefs_AppIcon;            // the 128 x 128 application icon
    QString Prefs_DefaultCharset;     // assumed when header lines are decoded

    // Document windows.
    qint64 Window_Number = 0;         // number of the last document window made; -1 while none
    qint64 MainWindowCount = 0;       // open document windows

    // Open Recent entries, newest at index 0; each carries its document's stored reference (its
    // canonical path) as its tag.
    RecentMenuList RecentMenuItem;

    // The built-in rules from index 1 (index 0 is an unused placeholder).
    QStringList Default_Rules_Temp{QString()};

    // Export: arguments and results of the export window and its dialogs; "" means cancelled.
    QString ExportationOrder;
    QString ExportType;
    QString Prefs_ExportDelimiter;
    TextEncoding Exportation_Encoding; // the export file's encoding; none until chosen
    bool Exportation_Headers = false;
    QString Prefs_CurrentAddressExportPreset;
    // The preset of the last export, known by its name and stored record, so that the next export
    // window finds it again wherever sorting puts it; "" for none.
    QString Prefs_CurrentAddressExportPresetName;
    QString Prefs_CurrentAddressExportPresetRecord;
    QString PresetName;

    // Find.
    QString Find_String;

    // Accounts: arguments and result of the account-name dialog, and the selection.
    bool Transfer_Bool_Data = false;
    QString Transfer_Str_Data;
    QString Transfer_Str_Data2;
    bool Status_SettingDefaults = false;
    QString Prefs_LastSelectedAccount;

private:
    // An Open Document event per file, one a pass of the event loop, so that the program answers
    // (later launches among others) while many open; or a New Document event when none.
    void queueDocumentEvents(const QStringList &files);
    void openNextDocument();
    // Called as the start's documents are dispatched and read: once all are, closing the last window ends
    // the program again.
    void startMadeItsWindows();
    // Documents (or a new window) given at the start or by a launch that are not shown yet.
    bool documentsToShow() const;

    // The stored references of the visible Open Recent entries, oldest first.
    QStringList recentDocumentsToStore() const;

    // The one alert on the files beyond LaunchMessage::kMaxDocuments.
    static void alertRefused(qsizetype refused);
    // The alert on log lines an earlier run kept that the start could not append: where they are now.
    static void alertKeptLinesAside(const QString &aside);
    // The alert on a place of another user that the program would write in.
    void alertOtherUsers(const FolderOwners::Finding &foreign);

    // Runs what waits for the documents being read, once none is.
    void settleDocumentReads();

    PrefsWriter m_prefsWriter;
    SingleInstance *m_launches = nullptr;
    int m_documentsReading = 0;
    QList<std::function<void()>> m_afterDocumentReads;
    QStringList m_toOpen; // documents waiting for their pass of the event loop
    QTimer *m_opener = nullptr;
    int m_newWindowsDue = 0; // new windows asked for, not yet made
    bool m_starting = false; // from Start until its windows are made
    QPointer<class Dlg_Progress> m_waiting; // while a launch waits for the running program
};

// The application object; throws NilObjectException when there is none.
Main *App();
