// The application-level events and menu commands of Main, its Open Recent entries and its daily
// version check.
#include "app/MainCommands.h"

#include <QDesktopServices>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSessionManager>

#include "base/Clock.h"
#include "base/ExceptionGuard.h"
#include "base/FileTypes.h"
#include "app/Main.h"
#include "app/VersionInfo.h"
#include "dialogs/AppServices.h"
#include "dialogs/Dlg_About.h"
#include "dialogs/Dlg_VersionHistory.h"
#include "dialogs/VersionCheckWindows.h"
#include "export/PrinterSettingsText.h"
#include "printing/PageLayoutText.h"
#include "dialogs/Dlg_Prefs.h"
#include "mainwindow/Dlg_Main.h"
#include "mailtext/moToolbox_Date.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "ui/Alerts.h"
#include "ui/FileDialogs.h"
#include "ui/AppLink.h"
#include "ui/Menu.h"
#include "ui/MenuAccessors.h"
#include "ui/RecentMenuList.h"
#include "ui/WindowMenuUntitled.h"
#include "ui/cRecentMenuItem.h"
#include "web/MakerServer.h"
#include "web/cVersionChecker.h"

namespace {

// Goes with every version check and with the version history, so both ask about the same product.
const QString kProductCode = QStringLiteral("6");
const QString kProductName = QStringLiteral("Quorvane");
// Serves only as the end version of the version history window. The version check takes its
// numbers from AppVersion instead, so a new release has to keep the two in step.
const QString kVersion = QStringLiteral("4.0.1");

// Turns a missing menu item into a NilObjectException that carries its name, so a caller can use
// the result without a null test of its own.
MenuItem *need(MenuItem *item, const char *name)
{
    if (!item)
        throw NilObjectException(QStringLiteral("no menu item ") + QLatin1String(name));
    return item;
}

QString chooseDocumentWithDialog()
{
    // The document type may be absent; the dialog then gets an empty filter list rather than a
    // null dereference.
    const FileType *type = gFileTypes::Document();
    const QStringList filters = type ? gFileTypes::nameFilters(type->name) : QStringList();
    return FileDialogs::openFile(nullptr, filters);
}

// settings is both input and output: the stored text becomes a page layout, the dialog edits it on
// a temporary printer, and the accepted layout is turned back into text. On cancel it returns
// false and settings keeps its old text.
bool pageSetupWithDialog(QString &settings)
{
    QPrinter printer;
    // Must come before the dialog is built and run, so that the user starts from the stored layout
    // and not from the printer's defaults.
    printer.setPageLayout(PageLayoutText::toLayout(PrinterSettingsText::fromText(settings)));
    QPageSetupDialog dialog(&printer, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = PrinterSettingsText::toText(PageLayoutText::fromLayout(printer.pageLayout()));
    return true;
}

void showAboutBox()
{
    // show alone does not bring forward a window that is already visible behind others, hence
    // raise and activateWindow after it.
    Dlg_About()->show();
    Dlg_About()->raise();
    Dlg_About()->activateWindow();
}

// The checker lives until its check ends and then deletes itself; nobody keeps it.
void startVersionCheck(const QString &productCode, const QString &productName, bool manual)
{
    const AppVersion version;
    auto *checker = new cVersionChecker(std::make_shared<VersionCheckWindows>(), version.major, version.minor,
                                        version.patch);
    checker->Check(productCode, productName, manual);
}

void showVersionHistory(const QString &title, const QString &productCode, const QString &fromVersion,
                        const QString &toVersion)
{
    (new Dlg_VersionHistory(title, productCode, fromVersion, toVersion))->show();
}

// Builds a fresh set of links on each call, which is what lets reset undo any replaced entry.
MainCommandLinks platformLinks()
{
    MainCommandLinks l;
    l.showAbout = showAboutBox;
    l.checkVersion = startVersionCheck;
    l.showVersionHistory = showVersionHistory;
    l.showPreferences = &Dlg_Prefs::openWindow;
    l.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    l.chooseDocument = chooseDocumentWithDialog;
    l.pageSetup = pageSetupWithDialog;
    return l;
}

} // namespace

// The links are built on the first call and shared from then on. The reference is writable, so a
// caller can put its own function in place of a dialog or of the browser.
MainCommandLinks &MainCommandLinks::get()
{
    static MainCommandLinks links = platformLinks();
    return links;
}

// Assigns into the one shared object instead of making another, so references obtained from get()
// earlier stay valid and see the restored links.
void MainCommandLinks::reset()
{
    get() = platformLinks();
}

// Ties the menus, the application signals and the service links to the application object. App()
// throws when there is none, so Main must exist first. Call it once: a second call would connect
// the lambdas again, and each state change or session end would then be handled twice.
void _ApplicationAddMenuHandlers()
{
    using Action = bool (Main::*)();
    const struct {
        const char *name;
        Action handler;
    } bindings[] = {
        {"FileNew", &Main::_FileNew_Action},
        {"AppleAboutMenu", &Main::_AppleAboutMenu_Action},
        {"FileOpen", &Main::_FileOpen_Action},
        {"FilePageSetupMenu", &Main::_FilePageSetupMenu_Action},
        {"EditPreferences", &Main::_EditPreferences_Action},
        {"HelpAppMenu", &Main::_HelpAppMenu_Action},
        {"HelpHomePageMenu", &Main::_HelpHomePageMenu_Action},
        {"HelpSupportMenu", &Main::_HelpSupportMenu_Action},
        {"AppleCheckForUpdatesMenu", &Main::_AppleCheckForUpdatesMenu_Action},
        {"HelpWhatsNewMenu", &Main::_HelpWhatsNewMenu_Action},
    };
    for (const auto &b : bindings) {
        Main *app = App();
        // Copied out of the table because the table is local to this function, while the lambda
        // below runs later, when the command is chosen.
        const Action handler = b.handler;
        Menu().bindApplication(QString::fromLatin1(b.name), [app, handler] { return (app->*handler)(); });
    }
    Main *app = App();
    Menu().setApplicationEnabler([app] { app->Event_EnableMenuItems(); });
    // Only the active and inactive states are passed on; hidden and suspended call neither
    // handler. Giving app as the context ends the connection together with the object.
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [app](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            app->Event_Activate();
        else if (state == Qt::ApplicationInactive)
            app->Event_Deactivate();
    });

    // The desktop session ending closes the windows as a quit does, so each asks to save its changes; a
    // window kept open holds the session's end off.
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager &manager) {
        // Closing windows may ask about unsaved changes, which needs the session manager's leave
        // to talk to the user. Without it nothing is closed here.
        if (!manager.allowsInteraction())
            return;
        QApplication::closeAllWindows();
        const auto windows = QApplication::topLevelWidgets();
        // A document window still visible after closeAllWindows is one whose closing was refused,
        // for example by cancelling the save question. One is enough to cancel the session's end,
        // so the search stops there.
        for (QWidget *w : windows) {
            if (qobject_cast<Dlg_Main *>(w) && w->isVisible()) {
                manager.cancel();
                break;
            }
        }
        // Reached after a cancel too: it gives back the right to interact, which other
        // applications may be waiting for.
        manager.release();
    });

    AppLink &link = AppLink::get();
    link.openDocument = [app](const QString &path) { app->Document_Create(path, false, QString()); };
    link.savePreferences = [app] { app->Prefs_Save(); };
    // Hands out the address of the live list, not a copy, so changes made through the link are
    // changes to the Open Recent entries themselves.
    link.recentList = [app] { return &app->RecentMenuItem; };
    link.statusRtl = [app] { return app->Status_RTL; };

    AppServices &services = AppServices::get();
    services.appVersion = [app] { return app->Prefs_AppVersion; };
    services.appIcon = [app] { return app->Prefs_AppIcon; };
    services.isSandBoxed = [] { return false; };
    // The application object is itself the StoredSettings, so a write through this pointer changes
    // the running settings at once; it reaches the file only with savePreferences.
    services.settings = [app]() -> StoredSettings * { return app; };
    services.savePreferences = [app] { app->Prefs_Save(); };
    services.restoreFactorySettings = [app] { app->Prefs_RestoreFactorySettings(); };
    services.systemName = [] { return moToolbox::System_GetName(); };

    Dlg_Prefs::Link &prefs = Dlg_Prefs::Link::get();
    prefs.settings = [app]() -> StoredSettings * { return app; };
    // The writer of the preferences says a failure when it meets it.
    prefs.save = [app] {
        app->Prefs_Save();
        return SafeFile::Failure();
    };
    // Fills the list anew before reading it, then drops the placeholder at index 0: a list of
    // placeholder, A, B is returned as A, B.
    prefs.builtInRules = [app] {
        app->SetDefaultRules();
        return app->Default_Rules_Temp.mid(1);
    };
    // Looks the link up when the page is opened, not when this is set, so an openUrl replaced
    // later is the one used.
    prefs.openMakerPage = [](const QString &path) { MainCommandLinks::get().openUrl(MakerServer::page(path)); };
}

// ---- Application events -------------------------------------------------------------------------

void Main::Event_Activate()
{
    Menu().refresh();
}

void Main::Event_Deactivate()
{
}

// Installed as the menu's application enabler. It sets states outright rather than toggling them,
// so it can run any number of times. A missing item throws through need, and the items after it
// then keep their former state.
void Main::Event_EnableMenuItems()
{
    need(AppleAboutMenu(), "AppleAboutMenu")->setEnabled(true);
    need(FileNew(), "FileNew")->setEnabled(true);
    need(FileOpen(), "FileOpen")->setEnabled(true);
    need(FileMenuRecentDocuments(), "FileMenuRecentDocuments")->setEnabled(true);
    need(EditPreferences(), "EditPreferences")->setEnabled(true);

    // The template stands for window 0; every further window's entry sits beside it.
    MenuItem *windowTemplate = need(WindowMenuUntitled(-1), "WindowMenuUntitled");
    windowTemplate->setEnabled(true);
    // Window_Number is -1 until a first document window is made, and then only the template is
    // enabled. From 0 on, every entry of the menu that holds the template is enabled, provided
    // that menu is found.
    if (Window_Number >= 0) {
        if (MenuItem *windowMenu = Menu().holderOf(windowTemplate)) {
            for (MenuItem *entry : Menu::childrenOf(windowMenu))
                entry->setEnabled(true);
        }
    }

    MenuItem *clear = need(RecentDocumentsClearMenu(), "RecentDocumentsClearMenu");
    MenuItem *separator = need(RecentDocumentsSeparator(), "RecentDocumentsSeparator");
    MenuItem *none = need(RecentDocumentNoneMenu(), "RecentDocumentNoneMenu");
    // The "none" entry and the pair of separator and clear command exclude each other: with no
    // recent entries only the first shows, with one or more only the pair.
    if (RecentMenuItem.size() == 0) {
        clear->setVisible(false);
        separator->setVisible(false);
        none->setVisible(true);
    } else {
        clear->setVisible(true);
        clear->setEnabled(true);
        separator->setVisible(true);
        none->setVisible(false);
    }
}

// ---- Menu commands ------------------------------------------------------------------------------

bool Main::_FileNew_Action()
{
    Document_New();
    return false;
}

bool Main::_AppleAboutMenu_Action()
{
    // The link may be unset, in which case the command does nothing. The openUrl link is called
    // without such a test, so it has to be set.
    if (const auto &show = MainCommandLinks::get().showAbout)
        show();
    return false;
}

bool Main::_FileOpen_Action()
{
    const auto &choose = MainCommandLinks::get().chooseDocument;
    const QString file = choose ? choose() : QString();
    // The path is passed on without a test, so an empty one, as when no chooser is set, reaches
    // Document_Create as well.
    Document_Create(file, false, QString());
    return false;
}

bool Main::_FilePageSetupMenu_Action()
{
    const auto &pageSetup = MainCommandLinks::get().pageSetup;
    // The dialog works on a copy. The stored setting changes, and the preferences are saved, only
    // when the page setup is accepted.
    QString settings = Prefs_PrinterSettings;
    if (pageSetup && pageSetup(settings)) {
        Prefs_PrinterSettings = settings;
        Prefs_Save();
    }
    return false;
}

bool Main::_EditPreferences_Action()
{
    if (const auto &show = MainCommandLinks::get().showPreferences)
        show();
    return false;
}

bool Main::_HelpAppMenu_Action()
{
    Help_Show();
    return true;
}

bool Main::_HelpHomePageMenu_Action()
{
    MainCommandLinks::get().openUrl(MakerServer::page(QStringLiteral("/")));
    return false;
}

bool Main::_HelpSupportMenu_Action()
{
    MainCommandLinks::get().openUrl(MakerServer::page(QStringLiteral("/site/support/dashboard.php")));
    return false;
}

bool Main::_AppleCheckForUpdatesMenu_Action()
{
    // The last argument marks a check the user asked for; the daily check at launch passes false.
    if (const auto &check = MainCommandLinks::get().checkVersion)
        check(kProductCode, kProductName, true);
    return false;
}

bool Main::_HelpWhatsNewMenu_Action()
{
    ShowWhatsNew();
    return true;
}

// ---- Open Recent --------------------------------------------------------------------------------

void Main::Interface_UpdateRecentItemMenu(const QString &file)
{
    ExceptionGuard(QStringLiteral("[Main] Interface_UpdateRecentItemMenu(inFile As FolderItem) method"), [&] {
        // The menus are refreshed only when add reports true.
        if (RecentMenuItem.add(file))
            Menu().refresh();
    });
}

// ---- Version check, help and what's new ---------------------------------------------------------

void Main::Prefs_CheckForUpdates()
{
    // A write of the preferences under way (the first start's) may end in an alert of its own: the
    // question comes once that alert has been answered, never above it.
    if (m_prefsWriter.busy()) {
        // The slot must disconnect its own connection, but that handle exists only after connect
        // returns. The shared holder is captured first and filled by the assignment, so the slot
        // finds it when it runs.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(&m_prefsWriter, &PrefsWriter::settled, this, [this, once] {
            // Disconnected before the retry, or every later settled signal would start the check
            // again. The retry tests busy() anew, so a further write under way simply leads to
            // another wait.
            disconnect(*once);
            Prefs_CheckForUpdates();
        });
        return;
    }
    const qint64 today = moToolbox::Date_ConvertToNumber(Clock::now());
    // The days are compared for equality, so any other day counts as due, an earlier one after the
    // clock was set back included. With the setting at 0 the stored day is left alone.
    if (today == Prefs_LastUpdateCheckDate || Prefs_CheckForUpdatesAtLaunch == 0)
        return;
    // The day is kept before anything is asked or checked, so both come at most once a day.
    Prefs_LastUpdateCheckDate = today;
    Prefs_Save();

    const auto &check = MainCommandLinks::get().checkVersion;
    // The setting has three cases: 0 has already returned above, 1 checks without asking, and any
    // other value falls through to the question.
    if (Prefs_CheckForUpdatesAtLaunch == 1) {
        if (check)
            check(kProductCode, kProductName, false);
        return;
    }
    const qint64 answer = moToolbox::Interface_ShowAlert(
        3, kCheckForUpdates::kSoftwareUpdate(),
        kCheckForUpdates::kCheckforUpdatesatLaunchMessage().replace(QLatin1String("%1"), kProductName),
        kCheckForUpdates::kCheckforUpdatesatLaunchComment().replace(QLatin1String("%1"), kProductName),
        kStandardButtons::kActivateBtn(), kStandardButtons::kDeactivateBtn(), kCheckForUpdates::kCheckNowBtn(), true,
        true, nullptr, false);
    // Answer 1 stores the setting as 1, so from the next day on the check runs without the
    // question.
    if (answer == 1) {
        Prefs_CheckForUpdatesAtLaunch = 1;
        Prefs_Save();
        if (check)
            check(kProductCode, kProductName, false);
    } else if (answer == 2) {
        // Answer 2 checks now and leaves the setting as it was, so the question returns on another
        // day. This check counts as asked for by the user and passes true.
        if (check)
            check(kProductCode, kProductName, true);
    } else {
        // Any answer other than 1 or 2 turns the daily check off, and later launches return before
        // the question. The command in the menu still works, since it does not look at this
        // setting.
        Prefs_CheckForUpdatesAtLaunch = 0;
        Prefs_Save();
    }
}

void Main::Help_Show()
{
    MainCommandLinks::get().openUrl(MakerServer::page(QStringLiteral("/site/manuals/quorvane/mac/us/index.php")));
}

void Main::ShowWhatsNew()
{
    if (const auto &show = MainCommandLinks::get().showVersionHistory)
        show(kStandardButtons::kWhatsNewBtn(), kProductCode, QString(), kVersion);
}
