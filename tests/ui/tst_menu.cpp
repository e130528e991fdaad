/*
 * Checks the application's one shared menu tree: its contents and order, lookup by name, who
 * handles a command, and how items are enabled before a shortcut fires. A table of expected items
 * drives the structural checks, and the other tests trigger items and watch what their handlers or
 * AppLink hooks record. The later tests put files in a temporary folder and drive a recent files
 * list, including files that are missing or slow to answer. The menu tree, the list and the hooks
 * outlive each test, so the tests rely on running in declared order and on undoing what they
 * change.
 */
#include <QAbstractButton>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "base/ExceptionGuard.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/AppLink.h"
#include "base/FileLook.h"
#include "ui/FileDialogs.h"
#include "ui/Menu.h"
#include "ui/MenuAccessors.h"
#include "ui/RecentMenuList.h"
#include "ui/WindowMenuUntitled.h"
#include "ui/cRecentMenuItem.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"

namespace {

// Keeps the order of the list, so comparing the result with expected names checks position as well
// as presence.
QStringList namesOf(const QList<MenuItem *> &items)
{
    QStringList names;
    for (MenuItem *item : items)
        names << item->name();
    return names;
}
} // namespace

// Qt Test calls initTestCase first, then the other slots in the order declared here. Moving a slot
// can change what it starts with: recentCap, for one, expects the empty list that the slot before
// it leaves.
class TestMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void items_data();
    void items();
    void topMenusAndSubmenus();
    void lookupByNameAndIndex();
    void changeSeenInEveryWindow();
    void dispatchFrontWindowFirst();
    void shortcutRefreshesBeforeFiring();
    void editingServesFocusedControl();
    void windowEntriesFollowTheTemplate();
    void windowEntryBringsItsWindowForward();
    void recentAdd();
    void recentKeptOfAnEarlierRun();
    void recentCap();
    void recentClear();
    void recentEntryNamedClearMenuOpens();
    void recentMissingFileWarns();
    void recentFileThatDoesNotAnswer();

private:
    // One list serves all the recent tests through the hook set in initTestCase, so entries stay
    // until a test calls clear().
    RecentMenuList m_recent;
    // Paths handed to the openDocument hook. A test empties it just before triggering, so that
    // what it holds afterwards comes from that trigger.
    QStringList m_opened;
    // Counts calls of the savePreferences hook and is never reset, so a test compares it with a
    // value taken beforehand.
    int m_saves = 0;
    // Files stay here from one test to the next. recentAdd relies on no test writing absent.qrv.
    QTemporaryDir m_dir;
};

// The order matters: the two throwing checks have to come before the first call of Menu(), since
// they expect a bar that does not exist yet.
void TestMenu::initTestCase()
{
    // Before the bar is built, the accessors fail loudly instead of returning nothing.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, FileNew());
    QVERIFY_THROWS_EXCEPTION(NilObjectException, WindowMenuUntitled(-1));
    // Comparing addresses shows that repeated calls return the same object, which all the later
    // tests share.
    QCOMPARE(&Menu(), &Menu());
    AppLink &link = AppLink::get();
    // The hooks capture this, which works because the test object lives until the last slot has
    // run.
    link.recentList = [this] { return &m_recent; };
    link.openDocument = [this](const QString &path) { m_opened << path; };
    link.savePreferences = [this] { ++m_saves; };
}

// The order of the rows is part of the expectation: items() requires each row to sit directly
// after the previous row with the same parent. A new menu item therefore needs its row at the
// matching place, not at the end.
void TestMenu::items_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("autoEnable");
    QTest::addColumn<int>("kind");

    // The kinds are stored as int because the test column is declared as int, and items() casts
    // the actual kind the same way.
    const int plain = int(MenuItem::Kind::Plain), sep = int(MenuItem::Kind::Separator),
              sub = int(MenuItem::Kind::Submenu), recent = int(MenuItem::Kind::Recent),
              window = int(MenuItem::Kind::Window);
    // The name serves twice: as the tag of the row and as the key items() looks up in the tree. A
    // caption of "-" stands for a separator, and "%1" is expected literally in the item's text.
    struct R {
        const char *name, *parent;
        QString caption;
        const char *shortcut;
        bool autoEnable;
        int kind;
    };
    const R rows[] = {
        {"FileNew", "FileMenu", "New", "Ctrl+N", false, plain},
        {"FileOpen", "FileMenu", "Open...", "Ctrl+O", false, plain},
        {"FileClose", "FileMenu", StandardMenus::kFileCloseMenu(), "Ctrl+W", false, plain},
        {"FileSave", "FileMenu", StandardMenus::kFileSaveMenu(), "Ctrl+S", false, plain},
        {"FileSaveas", "FileMenu", StandardMenus::kFileSaveasMenu(), "Ctrl+Shift+S", false, plain},
        {"UntitledMenu6", "FileMenu", "-", "", false, sep},
        {"FileMenuRecentDocuments", "FileMenu", "Open Recent", "", false, sub},
        {"RecentDocumentNoneMenu", "FileMenuRecentDocuments", "None", "", false, recent},
        {"RecentDocumentsSeparator", "FileMenuRecentDocuments", "-", "", false, sep},
        {"RecentDocumentsClearMenu", "FileMenuRecentDocuments", "Clear Menu", "", false, recent},
        {"UntitledMenu5", "FileMenu", "-", "", false, sep},
        {"FileMenuDredge", "FileMenu", Multilingua::kDredge(), "", true, sub},
        {"DredgeMenuFromTextFile", "FileMenuDredge", Multilingua::kFromTextFileMenu(), "", true, plain},
        {"DredgeFromClipboard", "FileMenuDredge", Multilingua::kFromClipboard(), "", true, plain},
        {"Dredge", "FileMenuDredge", "-", "", true, sep},
        {"DredgeFromAppleMail", "FileMenuDredge", Multilingua::kFromAppleMail(), "", false, plain},
        {"DredgeFromMicrosoftEntourage", "FileMenuDredge", Multilingua::kFromEntourage(), "", false, plain},
        {"DredgeFromPowerMail", "FileMenuDredge", Multilingua::kFromPowerMail(), "", false, plain},
        {"FileExportAsText", "FileMenu", Multilingua::kExportAsText(), "Ctrl+T", false, plain},
        {"UntitledMenu4", "FileMenu", "-", "", false, sep},
        {"FilePageSetupMenu", "FileMenu", StandardMenus::kFilePageSetupMenu(), "", true, plain},
        {"FilePrintMenu", "FileMenu", StandardMenus::kFilePrintMenu(), "Ctrl+P", true, plain},
        {"FileSeparator4", "FileMenu", "-", "", true, sep},
        {"FileQuit", "FileMenu", StandardMenus::kFileQuitMenu(), "Ctrl+Q", true, int(MenuItem::Kind::Quit)},
        {"EditUndo", "EditMenu", StandardMenus::kEditUndoMenu(), "Ctrl+Z", false, plain},
        {"UntitledMenu3", "EditMenu", "-", "", false, sep},
        {"EditCut", "EditMenu", StandardMenus::kEditCutMenu(), "Ctrl+X", false, plain},
        {"EditCopy", "EditMenu", StandardMenus::kEditCopyMenu(), "Ctrl+C", false, plain},
        {"EditPaste", "EditMenu", StandardMenus::kEditPasteMenu(), "Ctrl+V", false, plain},
        {"EditPasteSpecial", "EditMenu", GenericMenus::kEditPasteSpecial(), "Alt+V", true, plain},
        {"EditClear", "EditMenu", StandardMenus::kEditClearMenu(), "", false, plain},
        {"EditSelectAllMenu", "EditMenu", StandardMenus::kEditSelectAllMenu(), "Ctrl+A", false, plain},
        {"UntitledMenu2", "EditMenu", "-", "", false, sep},
        {"EditFindMenu", "EditMenu", StandardMenus::kEditFindSubMenu(), "Ctrl+F", false, plain},
        {"EditFindNextMenu", "EditMenu", StandardMenus::kEditFindAgainMenu(), "Ctrl+G", false, plain},
        {"UntitledSeparator", "EditMenu", "-", "", true, sep},
        {"EditGoToMenu", "EditMenu", StandardMenus::kEditGoToMenu(), "", true, sub},
        {"EditGoToBouncesMenu", "EditGoToMenu", Multilingua::kBounces(), "Ctrl+1", true, plain},
        {"EditGoToSettingsMenu", "EditGoToMenu", Multilingua::kPrefs(), "Ctrl+2", true, plain},
        {"EditGoToRulesMenu", "EditGoToMenu", Multilingua::kRules(), "Ctrl+3", true, plain},
        {"EditGoToLogMenu", "EditGoToMenu", Multilingua::kLog(), "Ctrl+4", true, plain},
        {"EditSeparator3", "EditMenu", "-", "", true, sep},
        {"EditPreferences", "EditMenu", "Preferences...", "", false, int(MenuItem::Kind::Preferences)},
        {"ConnectConnect", "ConnectMenu", GenericMenus::kConnectMenu(), "Ctrl+K", false, plain},
        {"WindowMenuUntitled", "WindowMenu", "untitled", "", false, window},
        {"HelpAppMenu", "HelpMenu", "%1 Help", "Ctrl+?", true, plain},
        {"HelpWhatsNewMenu", "HelpMenu", "What's new?", "", true, plain},
        {"UntitledMenu1", "HelpMenu", "-", "", true, sep},
        {"HelpHomePageMenu", "HelpMenu", "%1 Home Page", "", true, plain},
        {"HelpSupportMenu", "HelpMenu", StandardMenus::kHelpSupportMenu(), "", true, plain},
        {"UntitledMenu0", "HelpMenu", "-", "", true, sep},
        {"AppleAboutMenu", "HelpMenu", "About %1...", "", false, int(MenuItem::Kind::ApplicationMenu)},
        {"AppleCheckForUpdatesMenu", "HelpMenu", kCheckForUpdates::kCheckForUpdatesMenu(), "", true,
         int(MenuItem::Kind::ApplicationMenu)},
    };
    for (const R &r : rows)
        QTest::newRow(r.name) << QString(r.parent) << r.caption << QString(r.shortcut) << r.autoEnable << r.kind;
}

// Runs once for each row. A failing check returns at once, so the remaining checks of that row are
// skipped.
void TestMenu::items()
{
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, autoEnable);
    QFETCH(int, kind);
    const QString name = QTest::currentDataTag();

    MenuItem *item = Menu().find(name);
    // Has to come before the comparisons, which dereference the item.
    QVERIFY(item);
    QCOMPARE(Menu().holderOf(item)->name(), parent);
    // A separator is compared as "-" whatever its own text is; recentAdd shows that the text of
    // one is empty.
    QCOMPARE(item->isSeparator() ? QString("-") : item->text(), caption);
    QCOMPARE(item->isSeparator(), caption == "-");
    QCOMPARE(item->shortcutText(), shortcut);
    QCOMPARE(item->shortcut(), QKeySequence::fromString(shortcut));
    QCOMPARE(item->autoEnable(), autoEnable);
    QCOMPARE(int(item->kind()), kind);
    QVERIFY(item->isVisible());

    // Order: this row follows the row before it within the same parent.
    static QHash<QString, QString> lastInParent;
    const QStringList siblings = namesOf(Menu::childrenOf(Menu().holderOf(item)));
    const QString previous = lastInParent.value(parent);
    const qsizetype at = siblings.indexOf(name);
    QCOMPARE(previous.isEmpty() ? 0 : siblings.indexOf(previous) + 1, at);
    lastInParent[parent] = name;
}

void TestMenu::topMenusAndSubmenus()
{
    QCOMPARE(namesOf(Menu().topMenus()),
             QStringList({"FileMenu", "EditMenu", "ConnectMenu", "WindowMenu", "HelpMenu"}));
    const QStringList captions{"File", "Edit", GenericMenus::kConnectionMenu(), "Window", "Help"};
    // Enabled states are settled by a refresh, so it has to run before isEnabled() is asked below.
    Menu().refresh();
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(Menu().topMenus().at(i)->text(), captions.at(i));
        QVERIFY(Menu().topMenus().at(i)->shortcut().isEmpty());
        QVERIFY(!Menu().topMenus().at(i)->autoEnable());
        // Never enabled by a handler, the top menus still stay usable.
        QVERIFY(Menu().topMenus().at(i)->isEnabled());
    }
    // These totals equal the number of table rows for each parent. They catch an extra item at the
    // end of a menu, which items() would miss because it looks only at the names in its table.
    QCOMPARE(Menu::childrenOf(Menu().find("FileMenu")).size(), 15);
    QCOMPARE(Menu::childrenOf(Menu().find("EditMenu")).size(), 15);
    QCOMPARE(Menu::childrenOf(Menu().find("HelpMenu")).size(), 8);
    // Every name is unique in the tree.
    const QStringList names = namesOf(Menu().allItems());
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

void TestMenu::lookupByNameAndIndex()
{
    QCOMPARE(RecentDocumentsClearMenu(), Menu().find("RecentDocumentsClearMenu"));
    QVERIFY(RecentDocumentNoneMenu());
    QCOMPARE(FileMenuRecentDocuments()->name(), QString("FileMenuRecentDocuments"));
    // Index -1 asks for the template entry of the Window menu. Index 0 gives null here because no
    // window has an entry yet.
    QCOMPARE(WindowMenuUntitled(-1), Menu().find("WindowMenuUntitled"));
    QCOMPARE(WindowMenuUntitled(0), nullptr);
    // A hidden template must still be found. It is shown again because the same item serves the
    // later tests.
    WindowMenuUntitled(-1)->setVisible(false);
    QVERIFY(WindowMenuUntitled(-1));
    WindowMenuUntitled(-1)->setVisible(true);

    // The items are looked up in a list kept between lookups: an item put in a menu, taken out or
    // deleted is found, or not, at once.
    const QString name = QStringLiteral("TestExtraMenu");
    QCOMPARE(Menu().find(name), nullptr);
    auto *extra = new MenuItem(name, MenuItem::Kind::Plain);
    Menu().insertItem(QStringLiteral("FileMenu"), 0, extra);
    QCOMPARE(Menu().find(name), extra);
    // close() takes the item out of the menu but does not destroy it, which is why the same
    // pointer can be inserted again two lines below.
    extra->close();
    QCOMPARE(Menu().find(name), nullptr);
    Menu().insertItem(QStringLiteral("FileMenu"), 0, extra);
    QCOMPARE(Menu().find(name), extra);
    // Deleted while still in the menu, without close(), to show that the lookup holds no stale
    // pointer to it.
    delete extra;
    QCOMPARE(Menu().find(name), nullptr);
}

void TestMenu::changeSeenInEveryWindow()
{
    QMainWindow a, b;
    a.setMenuBar(Menu().createMenuBar(&a));
    b.setMenuBar(Menu().createMenuBar(&b));
    // Position 2 in the bar is ConnectMenu, after FileMenu and EditMenu, and its first action is
    // ConnectConnect.
    auto connectIn = [](QMainWindow &w) {
        QAction *connectMenu = w.menuBar()->actions().at(2);
        return connectMenu->menu()->actions().at(0);
    };
    // Both bars hold the very same action rather than a copy each, which is why one setText()
    // shows in both windows.
    QCOMPARE(connectIn(a), connectIn(b));
    Menu().find("ConnectConnect")->setText("Cancel");
    QCOMPARE(connectIn(a)->text(), QString("Cancel"));
    QCOMPARE(connectIn(b)->text(), QString("Cancel"));
    // Puts the caption back, since the item is shared with the other tests.
    Menu().find("ConnectConnect")->setText(GenericMenus::kConnectMenu());
}

// A handler returns true when it has dealt with the command and false when it declines. The front
// window's handler is asked first, and the application's runs only if that one declines or does
// not exist.
void TestMenu::dispatchFrontWindowFirst()
{
    QStringList calls;
    QMainWindow window;
    window.setMenuBar(Menu().createMenuBar(&window));
    Menu().bindApplication("FilePrintMenu", [&] { calls << "main"; return false; });
    Menu().bindApplication("HelpSupportMenu", [&] { calls << "main support"; return false; });
    Menu().bindWindow(&window, "FilePrintMenu", [&] { calls << "window"; return true; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The window's handler returns true, so "main" is not recorded. HelpSupportMenu has no handler
    // in this window and goes straight to the application.
    Menu().find("FilePrintMenu")->trigger();
    Menu().find("HelpSupportMenu")->trigger();
    QCOMPARE(calls, QStringList({"window", "main support"}));

    // A window handler that declines passes the command on to the application.
    calls.clear();
    // Binding the same window and item again replaces the earlier handler: the result holds
    // "window" once, not twice.
    Menu().bindWindow(&window, "FilePrintMenu", [&] { calls << "window"; return false; });
    Menu().find("FilePrintMenu")->trigger();
    QCOMPARE(calls, QStringList({"window", "main"}));

    // Without a front window only the application answers.
    window.close();
    calls.clear();
    // The window system reports the loss of activation later than close() returns, so the test
    // waits before triggering. Otherwise the closed window could still count as the front one.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow(), 30000);
    Menu().find("FilePrintMenu")->trigger();
    QCOMPARE(calls, QStringList({"main"}));
}

void TestMenu::shortcutRefreshesBeforeFiring()
{
    QStringList calls;
    bool saveAllowed = false;
    QMainWindow window;
    window.setMenuBar(Menu().createMenuBar(&window));
    Menu().setApplicationEnabler([&] { calls << "main enabler"; });
    // The enabler captures a local list by reference, so it must be gone when this function ends,
    // including when a failed check returns early.
    const auto cleanup = qScopeGuard([] { Menu().setApplicationEnabler({}); });
    // Captures saveAllowed by reference, so changing the variable changes the next refresh without
    // setting a new enabler.
    Menu().setWindowEnabler(&window, [&] {
        calls << "window enabler";
        Menu().find("FileSave")->setEnabled(saveAllowed);
    });
    Menu().bindWindow(&window, "FileSave", [&] { calls << "save"; return true; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Activation ran the refresh: automatic enabling, then the application's, then the window's.
    QCOMPARE(calls.mid(0, 2), QStringList({"main enabler", "window enabler"}));
    // Three cases: FileSave is turned off by the window's enabler, FilePrintMenu is enabled
    // automatically, and FileNew is not automatic and no enabler here turns it on.
    QVERIFY(!Menu().find("FileSave")->isEnabled());
    QVERIFY(Menu().find("FilePrintMenu")->isEnabled());
    QVERIFY(!Menu().find("FileNew")->isEnabled());

    // The state changed since the last refresh; the shortcut still sees it.
    saveAllowed = true;
    calls.clear();
    // FileSave is still disabled from the last refresh at this point. The key can reach its
    // handler only if a refresh runs first and reads the new value of saveAllowed.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(calls.contains("save"));
    QVERIFY(calls.indexOf("window enabler") < calls.indexOf("save"));

    saveAllowed = false;
    calls.clear();
    // The reverse case: the item is still enabled from the previous key press, and the refresh has
    // to disable it before the handler would run.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!calls.contains("save"));

    // An enabler that fails leaves the next refresh working.
    Menu().setApplicationEnabler([] { throw NilObjectException("no item"); });
    // The exception passes through refresh() to its caller. The exact comparison below then shows
    // that the next refresh runs each enabler once, in order.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, Menu().refresh());
    Menu().setApplicationEnabler([&] { calls << "main enabler"; });
    calls.clear();
    Menu().refresh();
    QCOMPARE(calls, QStringList({"main enabler", "window enabler"}));
}

void TestMenu::editingServesFocusedControl()
{
    QMainWindow window;
    window.setMenuBar(Menu().createMenuBar(&window));
    auto *edit = new QLineEdit("alpha beta");
    window.setCentralWidget(edit);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // Focus can arrive after setFocus() returns, and the editing items act on whichever control
    // holds it.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit, 30000);

    // Selects six characters, "alpha " with its trailing space, so the cut leaves "beta" and the
    // clipboard keeps the space.
    edit->setSelection(0, 6);
    Menu().refresh();
    QVERIFY(Menu().find("EditCut")->isEnabled());
    QVERIFY(Menu().find("EditCopy")->isEnabled());
    QVERIFY(Menu().find("EditClear")->isEnabled());
    Menu().find("EditCut")->trigger();
    QCOMPARE(edit->text(), QString("beta"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("alpha "));

    // Position 4 is the end of "beta" and nothing is selected, so Copy goes off while Paste stays
    // on and appends "alpha " there.
    edit->setCursorPosition(4);
    Menu().refresh();
    QVERIFY(!Menu().find("EditCopy")->isEnabled());
    QVERIFY(Menu().find("EditPaste")->isEnabled());
    Menu().find("EditPaste")->trigger();
    QCOMPARE(edit->text(), QString("betaalpha "));

    edit->selectAll();
    Menu().refresh();
    Menu().find("EditClear")->trigger();
    QCOMPARE(edit->text(), QString());

    // Read-only text can still be copied but not changed, so with everything selected only Copy of
    // the three items checked stays enabled.
    edit->setText("fixed");
    edit->setReadOnly(true);
    edit->selectAll();
    Menu().refresh();
    QVERIFY(Menu().find("EditCopy")->isEnabled());
    QVERIFY(!Menu().find("EditCut")->isEnabled());
    QVERIFY(!Menu().find("EditPaste")->isEnabled());
}

void TestMenu::windowEntriesFollowTheTemplate()
{
    // The word class is needed because a function with the same name hides the type. Creating an
    // entry is enough to put it in the Window menu, after the template and any earlier entries.
    auto *first = new class WindowMenuUntitled;
    auto *second = new class WindowMenuUntitled;
    const QStringList names = namesOf(Menu::childrenOf(Menu().find("WindowMenu")));
    QCOMPARE(names, QStringList({"WindowMenuUntitled", "WindowMenuUntitled", "WindowMenuUntitled"}));
    const auto entries = Menu::childrenOf(Menu().find("WindowMenu"));
    QCOMPARE(entries.at(1), first);
    QCOMPARE(entries.at(2), second);
    QCOMPARE(first->text(), QString("untitled"));
    // A new entry also reports index -1, just like the template. The lookup further down must
    // nevertheless return the template and not one of these two.
    QCOMPARE(first->index(), qint64(-1));
    QVERIFY(first->tag().isEmpty());
    QVERIFY(first->isVisible());
    QVERIFY(!first->isChecked());
    first->setChecked(true);
    QVERIFY(first->isChecked());
    QVERIFY(!first->autoEnable());
    // The template still answers the lookup by index -1.
    QCOMPARE(WindowMenuUntitled(-1), entries.at(0));

    // The test owns both entries. They are taken out and deleted so that the final count is 1, the
    // template alone, as other tests expect.
    first->close();
    second->close();
    delete first;
    delete second;
    QCOMPARE(Menu::childrenOf(Menu().find("WindowMenu")).size(), 1);
}

// The tag of an entry holds the number of its window as text. Triggering the entry asks
// windowByNumber for that number, then shows and activates the window it returns.
void TestMenu::windowEntryBringsItsWindowForward()
{
    QWidget w0, w1;
    // Only the second window is shown, so the first one has to be made visible as well as brought
    // to the front.
    w1.show();
    AppLink::get().windowByNumber = [&](qint64 n) -> QWidget * { return n == 0 ? &w0 : n == 1 ? &w1 : nullptr; };
    cWindowMenuItem *entry = WindowMenuUntitled(-1);
    entry->setTag("0");
    entry->setEnabled(true);
    QVERIFY(!w0.isVisible());
    entry->trigger();
    QVERIFY(w0.isVisible());
    // Choosing the entry must not leave a check mark on it.
    QVERIFY(!entry->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &w0, 30000);
    // Both resets matter: the entry is the shared template, and the hook refers to windows that
    // are destroyed when this function returns.
    entry->setTag(QString());
    AppLink::get().windowByNumber = {};
}

// An empty path or a missing file makes add() return false and leaves the list untouched. An
// accepted file becomes entry 0, pushing the older ones down.
void TestMenu::recentAdd()
{
    const QString a = TestFiles::write(m_dir.filePath("Spring list.QRV"));
    const QString b = TestFiles::write(m_dir.filePath("plain name.txt"));
    const QString twice = TestFiles::write(m_dir.filePath("a.qrv.qrv"));

    QVERIFY(!m_recent.add(QString()));
    QVERIFY(!m_recent.add(m_dir.filePath("absent.qrv")));
    QCOMPARE(m_recent.size(), 0);

    QVERIFY(m_recent.add(a));
    QVERIFY(m_recent.add(b));
    QVERIFY(m_recent.add(twice));
    // The ending .qrv is left out of the text whatever its case, even when doubled: "a.qrv.qrv"
    // shows as "a" and "Spring list.QRV" as "Spring list". Other endings stay.
    QCOMPARE(m_recent.items().at(0)->text(), QString("a"));
    QCOMPARE(m_recent.items().at(1)->text(), QString("plain name.txt"));
    QCOMPARE(m_recent.items().at(2)->text(), QString("Spring list"));
    QVERIFY(m_recent.items().at(0)->autoEnable());
    QVERIFY(!m_recent.items().at(0)->icon().isNull());

    // The same file through another path is recognised and moves to the top.
    QVERIFY(m_recent.add(m_dir.path() + "/./Spring list.QRV"));
    QCOMPARE(m_recent.size(), 4);
    QCOMPARE(m_recent.items().at(0)->text(), QString("Spring list"));
    QVERIFY(!m_recent.items().at(3)->isVisible());

    // The submenu shows the visible entries newest first, above the three fixed items.
    const QStringList shown = [] {
        QStringList s;
        for (MenuItem *item : Menu::childrenOf(Menu().find("FileMenuRecentDocuments")))
            s << item->text();
        return s;
    }();
    QCOMPARE(shown, QStringList({"Spring list", "a", "plain name.txt", "None", "", "Clear Menu"}));
    m_recent.clear();
}

// The entries kept from an earlier run are looked at off the window's thread: one in a folder that does
// not answer (a network mount whose server stopped) holds no start and stays as kept; a gone one is dropped.
void TestMenu::recentKeptOfAnEarlierRun()
{
    const QString here = TestFiles::write(m_dir.filePath("here.qrv"));
    QVERIFY(QDir().mkpath(m_dir.filePath("Network")));
    const QString away = TestFiles::write(m_dir.filePath("Network/away.qrv"));
    const QString gone = m_dir.filePath("gone.qrv");
    // Shared ownership keeps the semaphore alive for a look that is still running on another
    // thread. It starts without permits, so the look at the away file blocks until release().
    const auto gate = std::make_shared<QSemaphore>();
    FileLook::setStandIn([gate, away](const QString &path) {
        // Given up after a bound far above any machine, so that a look on the window's thread fails the
        // row rather than hanging the test.
        if (path == away && gate->tryAcquire(1, int(TimeBound::ms(60000))))
            gate->release();
    });
    // Paths are given oldest first, and the last one ends at the top. Of the three, the missing
    // file is dropped, leaving the away file at 0 and the present one at 1. This is settled when
    // addKept() returns, as no event loop runs before the checks.
    m_recent.addKept({QFileInfo(here).canonicalFilePath(), gone, away});
    FileLook::setStandIn({});
    gate->release();
    QCOMPARE(m_recent.size(), 2);
    QCOMPARE(m_recent.items().at(0)->tag(), away);
    QCOMPARE(m_recent.items().at(0)->text(), QString("away"));
    QCOMPARE(m_recent.items().at(1)->tag(), QFileInfo(here).canonicalFilePath());
    m_recent.clear();
}

void TestMenu::recentCap()
{
    const QString same = TestFiles::write(m_dir.filePath("same.qrv"));
    // Each add hides the entry before it, so 27 adds leave one visible entry. The list stops at 26
    // entries, hidden ones included, and the 27th add pushes out the oldest.
    for (int i = 0; i < 27; ++i)
        m_recent.add(same);
    QCOMPARE(m_recent.size(), 26);
    int visible = 0;
    for (cRecentMenuItem *e : m_recent.items())
        visible += e->isVisible() ? 1 : 0;
    QCOMPARE(visible, 1);

    const QString other = TestFiles::write(m_dir.filePath("other.qrv"));
    cRecentMenuItem *oldest = m_recent.items().last();
    // QPointer turns null when its object is destroyed. It shows that the dropped entry is deleted
    // during add(), not merely taken out of the list; the raw pointer is only compared after that,
    // never dereferenced.
    QPointer<QAction> watch(oldest);
    m_recent.add(other);
    QCOMPARE(m_recent.size(), 26);
    QVERIFY(!m_recent.items().contains(oldest));
    QCOMPARE(m_recent.items().at(0)->text(), QString("other"));
    QVERIFY(watch.isNull());
}

void TestMenu::recentClear()
{
    // recentCap leaves 26 entries behind, so the list is emptied first.
    m_recent.clear();
    TestFiles::write(m_dir.filePath("one.qrv"));
    m_recent.add(m_dir.filePath("one.qrv"));
    m_recent.add(m_dir.filePath("one.qrv"));
    QCOMPARE(m_recent.size(), 2);
    const int savesBefore = m_saves;
    // This item is not enabled automatically, so the test enables it by hand for the trigger to
    // take effect.
    RecentDocumentsClearMenu()->setEnabled(true);

    RecentDocumentsClearMenu()->trigger();
    QCOMPARE(m_recent.size(), 0);
    // Clearing through the menu saves the preferences exactly once. Both entries go, the hidden
    // one too, leaving the three fixed items in the submenu.
    QCOMPARE(m_saves, savesBefore + 1);
    QCOMPARE(Menu::childrenOf(Menu().find("FileMenuRecentDocuments")).size(), 3);
}

// The entry has the same text as the fixed item that empties the list. Choosing it must open the
// file and keep the list, so the choice cannot be decided by caption.
void TestMenu::recentEntryNamedClearMenuOpens()
{
    m_recent.clear();
    const QString path = TestFiles::write(m_dir.filePath("Clear Menu.qrv"));
    m_recent.add(path);
    QCOMPARE(m_recent.items().at(0)->text(), QString("Clear Menu"));
    m_opened.clear();
    m_recent.items().at(0)->trigger();
    // Waits because the file is looked at on another thread before the document opens. The path
    // received is the canonical one.
    QTRY_COMPARE(m_opened, QStringList({QFileInfo(path).canonicalFilePath()}));
    QCOMPARE(m_recent.size(), 1);
    m_recent.clear();
}

void TestMenu::recentMissingFileWarns()
{
    const QString path = TestFiles::write(m_dir.filePath("gone.qrv"));
    m_recent.add(path);
    // The file has to exist for add() to accept it, so it is removed only afterwards.
    QFile::remove(path);
    QStringList seen;
    moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        seen << box->windowTitle() << box->text();
        // The click is queued because this hook runs before the box is shown. With the box as
        // context, the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, box, [box] { box->buttons().first()->click(); });
    };
    int beeps = 0;
    moToolbox::AlertSeam::get().beep = [&] { ++beeps; };
    // Both hooks capture local variables by reference, so they are cleared on every way out of the
    // function.
    const auto cleanup = qScopeGuard([] { moToolbox::AlertSeam::get() = {}; });
    m_opened.clear();
    m_recent.items().at(0)->trigger();
    // The second trigger shows that the first warning did not remove or disable the entry: it
    // warns and beeps again.
    m_recent.items().at(0)->trigger();
    QTRY_COMPARE(seen, QStringList({"Warning", "Selected file cannot be found.", "Warning",
                                    "Selected file cannot be found."}));
    QCOMPARE(beeps, 2);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_recent.size(), 1);
    QVERIFY(m_recent.items().at(0)->isVisible());
    m_recent.clear();
}

// A recent file on a folder that does not answer (a network mount whose server stopped) is looked at off
// the window's thread when it is added and when it is chosen: the window goes on answering, and the
// document opens once the folder answers.
void TestMenu::recentFileThatDoesNotAnswer()
{
    m_recent.clear();
    const QString stopped = m_dir.filePath("Stopped");
    const QString path = TestFiles::write(stopped + "/far.qrv");
    const auto gate = std::make_shared<QSemaphore>();
    const auto onWindowThread = std::make_shared<QAtomicInt>(0);
    QThread *window = QThread::currentThread();
    FileLook::setStandIn([gate, onWindowThread, window, stopped](const QString &looked) {
        if (!looked.startsWith(stopped))
            return;
        if (QThread::currentThread() == window)
            ++*onWindowThread;
        // Unlike in the earlier test, the permit is not returned, so each look uses one up. That
        // is why the releases hand out 100 at a time.
        gate->tryAcquire(1, int(TimeBound::ms(60000)));
    });
    // If a check fails early, this still removes the hook and frees any look that is waiting, so
    // no thread stays blocked for the full bound.
    const auto unstand = qScopeGuard([gate] {
        FileLook::setStandIn({});
        gate->release(100);
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_recent.add(path));
    // The look has not finished, so the entry carries the path just as it was given.
    QCOMPARE(m_recent.items().at(0)->tag(), path);
    m_opened.clear();
    m_recent.items().at(0)->trigger();
    int ticks = 0;
    QTimer ticking;
    // An interval of 0 fires on each pass of the event loop, so more than 20 ticks show that the
    // loop keeps running while the look is blocked.
    ticking.setInterval(0);
    connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
    ticking.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks > 20, int(TimeBound::ms(30000)));
    // The clock started before add(), so it covers add() and trigger() too. A look blocking this
    // thread could last up to 60000, beyond the 30000 allowed here.
    QVERIFY2(clock.elapsed() < TimeBound::ms(30000), "the window waited on the folder");
    // Must be checked before the gate opens; after the release the document is expected to open.
    QVERIFY(m_opened.isEmpty());
    gate->release(100);
    QTRY_COMPARE_WITH_TIMEOUT(m_opened, QStringList{path}, int(TimeBound::ms(60000)));
    // The counter is raised only on the window's thread, the one reading it here, so a relaxed
    // load is enough.
    QCOMPARE(onWindowThread->loadRelaxed(), 0);
    m_recent.clear();
}

// Supplies main() with a QApplication and runs the slots. The moc file is included below because
// the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
