/*
 * Builds one tree of menu items from a table and shares it among the menu bars of all windows. A
 * chosen item goes through dispatch, which looks for an action in the item, the quit, the focused
 * text field, the front window and the application, in that order. refresh recomputes the enabled
 * states in layers, later ones overriding earlier ones, and runs when a menu opens, a window is
 * activated or a shortcut is pressed. An event filter on the application provides the last two
 * triggers and also drops the cached item list when a menu changes. Quitting asks the windows one
 * by one and can wait for some that close later.
 */
#include "ui/Menu.h"

#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>

#include "base/ExceptionGuard.h"
#include "text/TextCatalog.h"
#include "ui/ClipboardText.h"
#include "ui/Dlg_Progress.h"
#include "ui/FieldEditing.h"
#include "ui/TextField.h"
#include "ui/cRecentMenuItem.h"
#include "ui/cWindowMenuItem.h"

namespace {

using Kind = MenuItem::Kind;

// One item of the bar. A parent has to stand above its children in the table, because build looks
// it up among the items already made.
struct Row {
    const char *parent;     // null: a top menu
    const char *name;
    Kind kind;
    const char *captionKey; // null: the literal "-" of a separator
    const char *shortcut;   // null: none (separators and submenu headers)
    // The state each refresh starts from; with false the item is off unless a later layer of the
    // refresh turns it on.
    bool autoEnable;
};

// The whole bar, in order. An item's parent is the top menu or submenu of that name.
const Row kRows[] = {
    {nullptr, "FileMenu", Kind::Submenu, "StandardMenus.kFileMenu", "", false},
    {"FileMenu", "FileNew", Kind::Plain, "StandardMenus.kFileNewMenu", "Ctrl+N", false},
    {"FileMenu", "FileOpen", Kind::Plain, "StandardMenus.kFileOpenMenu", "Ctrl+O", false},
    {"FileMenu", "FileClose", Kind::Plain, "StandardMenus.kFileCloseMenu", "Ctrl+W", false},
    {"FileMenu", "FileSave", Kind::Plain, "StandardMenus.kFileSaveMenu", "Ctrl+S", false},
    {"FileMenu", "FileSaveas", Kind::Plain, "StandardMenus.kFileSaveasMenu", "Ctrl+Shift+S", false},
    {"FileMenu", "UntitledMenu6", Kind::Separator, nullptr, nullptr, false},
    {"FileMenu", "FileMenuRecentDocuments", Kind::Submenu, "StandardMenus.kFileOpenRecentMenu", nullptr, false},
    {"FileMenuRecentDocuments", "RecentDocumentNoneMenu", Kind::Recent, "GenericMenus.kNoneItem", "", false},
    {"FileMenuRecentDocuments", "RecentDocumentsSeparator", Kind::Separator, nullptr, nullptr, false},
    {"FileMenuRecentDocuments", "RecentDocumentsClearMenu", Kind::Recent, "GenericMenus.kClearRecentMenu", "", false},
    {"FileMenu", "UntitledMenu5", Kind::Separator, nullptr, nullptr, false},
    {"FileMenu", "FileMenuDredge", Kind::Submenu, "Multilingua.kDredge", nullptr, true},
    {"FileMenuDredge", "DredgeMenuFromTextFile", Kind::Plain, "Multilingua.kFromTextFileMenu", "", true},
    {"FileMenuDredge", "DredgeFromClipboard", Kind::Plain, "Multilingua.kFromClipboard", "", true},
    {"FileMenuDredge", "Dredge", Kind::Separator, nullptr, nullptr, true},
    // These mail programs keep no store on this platform: the items stay disabled.
    {"FileMenuDredge", "DredgeFromAppleMail", Kind::Plain, "Multilingua.kFromAppleMail", "", false},
    {"FileMenuDredge", "DredgeFromMicrosoftEntourage", Kind::Plain, "Multilingua.kFromEntourage", "", false},
    {"FileMenuDredge", "DredgeFromPowerMail", Kind::Plain, "Multilingua.kFromPowerMail", "", false},
    {"FileMenu", "FileExportAsText", Kind::Plain, "Multilingua.kExportAsText", "Ctrl+T", false},
    {"FileMenu", "UntitledMenu4", Kind::Separator, nullptr, nullptr, false},
    {"FileMenu", "FilePageSetupMenu", Kind::Plain, "StandardMenus.kFilePageSetupMenu", "", true},
    {"FileMenu", "FilePrintMenu", Kind::Plain, "StandardMenus.kFilePrintMenu", "Ctrl+P", true},
    {"FileMenu", "FileSeparator4", Kind::Separator, nullptr, nullptr, true},
    {"FileMenu", "FileQuit", Kind::Quit, "StandardMenus.kFileQuitMenu", "Ctrl+Q", true},

    {nullptr, "EditMenu", Kind::Submenu, "StandardMenus.kEditMenu", "", false},
    {"EditMenu", "EditUndo", Kind::Plain, "StandardMenus.kEditUndoMenu", "Ctrl+Z", false},
    {"EditMenu", "UntitledMenu3", Kind::Separator, nullptr, nullptr, false},
    {"EditMenu", "EditCut", Kind::Plain, "StandardMenus.kEditCutMenu", "Ctrl+X", false},
    {"EditMenu", "EditCopy", Kind::Plain, "StandardMenus.kEditCopyMenu", "Ctrl+C", false},
    {"EditMenu", "EditPaste", Kind::Plain, "StandardMenus.kEditPasteMenu", "Ctrl+V", false},
    {"EditMenu", "EditPasteSpecial", Kind::Plain, "GenericMenus.kEditPasteSpecial", "Alt+V", true},
    {"EditMenu", "EditClear", Kind::Plain, "StandardMenus.kEditClearMenu", "", false},
    {"EditMenu", "EditSelectAllMenu", Kind::Plain, "StandardMenus.kEditSelectAllMenu", "Ctrl+A", false},
    {"EditMenu", "UntitledMenu2", Kind::Separator, nullptr, nullptr, false},
    {"EditMenu", "EditFindMenu", Kind::Plain, "StandardMenus.kEditFindSubMenu", "Ctrl+F", false},
    {"EditMenu", "EditFindNextMenu", Kind::Plain, "StandardMenus.kEditFindAgainMenu", "Ctrl+G", false},
    {"EditMenu", "UntitledSeparator", Kind::Separator, nullptr, nullptr, true},
    {"EditMenu", "EditGoToMenu", Kind::Submenu, "StandardMenus.kEditGoToMenu", nullptr, true},
    {"EditGoToMenu", "EditGoToBouncesMenu", Kind::Plain, "Multilingua.kBounces", "Ctrl+1", true},
    {"EditGoToMenu", "EditGoToSettingsMenu", Kind::Plain, "Multilingua.kPrefs", "Ctrl+2", true},
    {"EditGoToMenu", "EditGoToRulesMenu", Kind::Plain, "Multilingua.kRules", "Ctrl+3", true},
    {"EditGoToMenu", "EditGoToLogMenu", Kind::Plain, "Multilingua.kLog", "Ctrl+4", true},
    {"EditMenu", "EditSeparator3", Kind::Separator, nullptr, nullptr, true},
    {"EditMenu", "EditPreferences", Kind::Preferences, "StandardMenus.kEditPreferencesMenu", "", false},

    {nullptr, "ConnectMenu", Kind::Submenu, "GenericMenus.kConnectionMenu", "", false},
    {"ConnectMenu", "ConnectConnect", Kind::Plain, "GenericMenus.kConnectMenu", "Ctrl+K", false},

    {nullptr, "WindowMenu", Kind::Submenu, "StandardMenus.kWindowMenu", "", false},
    {"WindowMenu", "WindowMenuUntitled", Kind::Window, "GenericStrings.kUntitled", "", false},

    {nullptr, "HelpMenu", Kind::Submenu, "StandardMenus.kHelpMenu", "", false},
    {"HelpMenu", "HelpAppMenu", Kind::Plain, "StandardMenus.kHelpAppHelpMenu", "Ctrl+?", true},
    {"HelpMenu", "HelpWhatsNewMenu", Kind::Plain, "kStandardButtons.kWhatsNewBtn", "", true},
    {"HelpMenu", "UntitledMenu1", Kind::Separator, nullptr, nullptr, true},
    {"HelpMenu", "HelpHomePageMenu", Kind::Plain, "StandardMenus.kHelpHomePageMenu", "", true},
    {"HelpMenu", "HelpSupportMenu", Kind::Plain, "StandardMenus.kHelpSupportMenu", "", true},
    {"HelpMenu", "UntitledMenu0", Kind::Separator, nullptr, nullptr, true},
    {"HelpMenu", "AppleAboutMenu", Kind::ApplicationMenu, "StandardMenus.kAppleAboutMenu", "", false},
    {"HelpMenu", "AppleCheckForUpdatesMenu", Kind::ApplicationMenu, "kCheckForUpdates.kCheckForUpdatesMenu", "", true},
};

// These commands act on the focused text field instead of going to bound handlers, and they are
// exempt when a modal window disables the other items.
const char *const kEditingNames[] = {"EditCut", "EditCopy", "EditPaste", "EditClear"};

bool isEditingName(const QString &name)
{
    for (const char *n : kEditingNames) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// Walks depth first, each item ahead of its children, so the list follows the bar's order and a
// search by name finds the topmost match.
void collect(const QList<MenuItem *> &level, QList<MenuItem *> &out)
{
    for (MenuItem *item : level) {
        out.append(item);
        if (item->submenu())
            collect(Menu::childrenOf(item), out);
    }
}

} // namespace

// Creates the menu on first use. The function shares its name with the class, which is why the
// type has to be written as "class Menu" here.
class Menu &Menu()
{
    static class Menu *instance = nullptr;
    if (!instance) {
        // The constructor installs an event filter on the application object, so that object has
        // to exist first.
        if (!qApp)
            throw NilObjectException(QStringLiteral("Menu: no application object"));
        // Assigned before build runs, so a call to Menu() made during the build gets this object
        // instead of starting a second one.
        instance = new class Menu;
        instance->build();
    }
    return *instance;
}

// Lets existing() answer without creating the menu; the constructor sets it, so it is already
// valid while build runs.
static class Menu *g_menuInstance = nullptr;

Menu::Menu()
{
    g_menuInstance = this;
    // Has to be in place before build: the filter sees each action being added and marks the item
    // list as outdated, which the parent lookups in build depend on.
    qApp->installEventFilter(this);
    // Heard from the start, the clipboard's changes tell whether it may hold text.
    ClipboardText::instance();
    FieldEditing::install();
}

// Null until the menu has first been asked for through Menu().
class Menu *Menu::existing()
{
    return g_menuInstance;
}

void Menu::build()
{
    for (const Row &row : kRows) {
        MenuItem *item = nullptr;
        const QString name = QString::fromLatin1(row.name);
        if (row.kind == Kind::Recent)
            item = new cRecentMenuItem(name, this);
        else if (row.kind == Kind::Window)
            item = new cWindowMenuItem(name, this);
        else
            item = new MenuItem(name, row.kind, this);
        item->setAutoEnable(row.autoEnable);
        // Index -1 lets find(name, index) tell this built-in item from added ones of the same name
        // that have another index.
        if (row.kind == Kind::Window)
            item->setIndex(-1);
        // A separator's caption is "-"; Qt would draw that text beside the line, so it is left out.
        if (row.captionKey)
            item->setText(TextCatalog::text(row.captionKey));
        item->setVisible(true);
        if (row.shortcut)
            item->setShortcutText(QString::fromLatin1(row.shortcut));
        wire(item);

        if (!row.parent) {
            m_topMenus.append(item);
            // A top menu goes into no QMenu, so the event filter hears nothing of it and the list
            // is marked outdated by hand.
            m_itemsKnown = false;
            continue;
        }
        MenuItem *parent = find(QString::fromLatin1(row.parent));
        // A misspelt parent, or one listed below its child, stops the build here instead of
        // leaving an item out unnoticed.
        if (!parent || !parent->submenu())
            throw NilObjectException(QStringLiteral("Menu: no menu named ") + QLatin1String(row.parent));
        parent->submenu()->addAction(item);
    }
}

// Connects an item to the two entry points: opening its popup refreshes the states, and choosing
// it dispatches the command. Items added later need this as much as those from the table.
void Menu::wire(MenuItem *item)
{
    if (item->submenu())
        QObject::connect(item->submenu(), &QMenu::aboutToShow, this, [this] { refresh(); });
    QObject::connect(item, &QAction::triggered, this, [this, item] { dispatch(item); });
}

QList<MenuItem *> Menu::childrenOf(const MenuItem *menuItem)
{
    QList<MenuItem *> out;
    if (!menuItem || !menuItem->submenu())
        return out;
    const auto actions = menuItem->submenu()->actions();
    for (QAction *a : actions) {
        // Actions that are not MenuItem objects are passed over, so callers get only items of this
        // menu's own kind.
        if (auto *item = dynamic_cast<MenuItem *>(a))
            out.append(item);
    }
    return out;
}

QList<MenuItem *> Menu::allItems() const
{
    // The tree is walked again only after a change, since the list is needed on each key press
    // that might be a shortcut. Callers get their own copy, so a change during their loop does not
    // disturb it.
    if (!m_itemsKnown) {
        m_items.clear();
        collect(m_topMenus, m_items);
        m_itemsKnown = true;
    }
    return m_items;
}

// Several items can share a name; this gives the first in bar order, and null when there is none.
MenuItem *Menu::find(const QString &name) const
{
    const auto items = allItems();
    for (MenuItem *item : items) {
        if (item->name() == name)
            return item;
    }
    return nullptr;
}

MenuItem *Menu::find(const QString &name, qint64 index) const
{
    const auto items = allItems();
    for (MenuItem *item : items) {
        if (item->name() == name && item->index() == index)
            return item;
    }
    return nullptr;
}

// Finds the item whose popup directly contains the given one. A top menu has no such holder and
// gives null.
MenuItem *Menu::holderOf(const MenuItem *item) const
{
    const auto items = allItems();
    for (MenuItem *candidate : items) {
        // The cast only satisfies the signature of contains; the item is not changed.
        if (candidate->submenu() && candidate->submenu()->actions().contains(const_cast<MenuItem *>(item)))
            return candidate;
    }
    return nullptr;
}

QMenuBar *Menu::createMenuBar(QWidget *window)
{
    // The window owns its bar, but the actions in it are the shared ones, so one change of state
    // shows in all bars.
    auto *bar = new QMenuBar(window);
    for (MenuItem *top : std::as_const(m_topMenus))
        bar->addAction(top);
    // Qt matches a shortcut to the active window through the widgets its action is in; the shared
    // popups belong to no window, so the window carries the items that have a shortcut itself.
    const auto items = allItems();
    for (MenuItem *item : items) {
        if (!item->shortcut().isEmpty())
            window->addAction(item);
    }
    return bar;
}

// Places another item of an existing name behind the last one of that name. The name must already
// be in a menu, as that is how the right popup is found.
void Menu::addInstance(MenuItem *item)
{
    MenuItem *first = find(item->name());
    MenuItem *holder = first ? holderOf(first) : nullptr;
    if (!holder)
        throw NilObjectException(QStringLiteral("Menu: no item named ") + item->name());
    const auto siblings = holder->submenu()->actions();
    int last = -1;
    for (int i = 0; i < siblings.size(); ++i) {
        if (siblings.at(i)->objectName() == item->name())
            last = i;
    }
    // With siblings A, W, W, B and a new W, last is 2 and the item goes before B. When the last
    // match ends the menu, the null makes insertAction append.
    QAction *before = last + 1 < siblings.size() ? siblings.at(last + 1) : nullptr;
    holder->submenu()->insertAction(before, item);
    wire(item);
}

void Menu::insertItem(const QString &submenuName, int position, MenuItem *item)
{
    MenuItem *holder = find(submenuName);
    if (!holder || !holder->submenu())
        throw NilObjectException(QStringLiteral("Menu: no menu named ") + submenuName);
    const auto siblings = holder->submenu()->actions();
    // A position outside the menu appends: with 4 entries, both 4 and -1 put the item at the end,
    // while 0 puts it first.
    QAction *before = position >= 0 && position < siblings.size() ? siblings.at(position) : nullptr;
    holder->submenu()->insertAction(before, item);
    wire(item);
}

void Menu::bindApplication(const QString &name, Handler handler)
{
    // One handler is kept per name; binding the name again replaces the earlier one.
    m_appHandlers.insert(name, std::move(handler));
}

void Menu::setApplicationEnabler(Enabler enabler)
{
    m_appEnabler = std::move(enabler);
}

void Menu::bindWindow(QWidget *window, const QString &name, Handler handler)
{
    // Connected only for the window's first binding. Dropping the entry on destruction keeps a
    // later window at the same address from inheriting these handlers.
    if (!m_windows.contains(window))
        QObject::connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
    m_windows[window].handlers.insert(name, std::move(handler));
}

void Menu::setWindowEnabler(QWidget *window, Enabler enabler)
{
    // This may come before or after bindWindow; whichever is first creates the entry and its
    // clean-up.
    if (!m_windows.contains(window))
        QObject::connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
    m_windows[window].enabler = std::move(enabler);
}

// True only for a visible modal window with a menu bar of its own, the case in which the shared
// items can be chosen while the rest of the program waits.
bool Menu::showsBarModally(const QWidget *window)
{
    return window && window->isModal() && window->isVisible() && window->findChild<QMenuBar *>();
}

// Gives the top-level window, the key under which bindings are looked up, or null when no window
// of the program is active.
QWidget *Menu::frontWindow()
{
    QWidget *w = QApplication::activeWindow();
    return w ? w->window() : nullptr;
}

// Computes the states from scratch: the items' flags, the text commands, the application's
// enabler, the modal restriction and finally the front window's enabler. The order matters, as
// each step may overrule the ones before it.
void Menu::refresh()
{
    // An enabler can set off another refresh, for example by activating a window; the nested call
    // returns at once.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // An enabler that fails must not leave the refresh switched off for the rest of the run.
    const auto done = qScopeGuard([this] { m_refreshing = false; });
    // The top menus stay usable whatever their flag says; separators have nothing to enable.
    const auto items = allItems();
    for (MenuItem *item : items) {
        if (item->kind() == Kind::Separator || m_topMenus.contains(item))
            continue;
        // Clears whatever the last refresh left behind, so an enabler need only set the items that
        // differ from their flag.
        item->setEnabled(item->autoEnable());
    }
    refreshEditing();
    // Runs ahead of the modal restriction, so that what the application enables is switched off
    // again under a modal window.
    if (m_appEnabler)
        m_appEnabler();
    QWidget *front = frontWindow();
    if (showsBarModally(front)) {
        // The rest of the program waits for a modal window: only the text commands, and what the
        // window itself enables below, act on it; anything else would open around it or do nothing.
        for (MenuItem *item : items) {
            if (item->kind() != Kind::Separator && !m_topMenus.contains(item) && !isEditingName(item->name()))
                item->setEnabled(false);
        }
    }
    // Comes last so that the front window has the final say, even for items the modal restriction
    // has just disabled.
    if (front && m_windows.contains(front) && m_windows.value(front).enabler)
        m_windows.value(front).enabler();
}

// Sets the four text commands from the focused field and the clipboard. For selected text in a
// read-only field only Copy is on; Paste needs a writable field and a clipboard that may hold
// text, but no selection.
void Menu::refreshEditing()
{
    const TextField t = TextField::focused();
    const bool editable = t.exists() && !t.readOnly();
    const bool selected = t.canCopy();
    const bool clipboardText = ClipboardText::instance().mayHaveText();
    auto set = [this](const char *name, bool on) {
        if (MenuItem *item = find(QString::fromLatin1(name)))
            item->setEnabled(on);
    };
    set("EditCut", editable && selected);
    set("EditCopy", selected);
    set("EditPaste", editable && clipboardText);
    set("EditClear", editable && selected);
}

// Returns false when no text field has the focus, or when Paste or Clear meets a read-only one.
// The last branch can take Clear for granted because dispatch passes only the four names of
// kEditingNames.
bool Menu::runEditing(const QString &name)
{
    const TextField t = TextField::focused();
    if (!t.exists())
        return false;
    if (name == QLatin1String("EditCut")) {
        t.cut();
    } else if (name == QLatin1String("EditCopy")) {
        t.copy();
    } else {
        if (t.readOnly())
            return false;
        if (name == QLatin1String("EditPaste"))
            t.paste(); // the one question to the clipboard's owner, bounded
        else
            t.clear();
    }
    return true;
}

namespace {
// A work's progress window goes with its work, which its own window asks about: the quit asks the
// windows, not it.
bool askedByQuit(QWidget *w)
{
    const auto *progress = dynamic_cast<const class Dlg_Progress *>(w);
    // Hidden windows do not count, so one that has closed drops out of the later checks in quit.
    // Popup menus and the desktop are no windows to ask.
    return w->isVisible() && !qobject_cast<QMenu *>(w) && w->windowType() != Qt::Desktop
        && !(progress && progress->isOwnWork());
}
} // namespace

// Works in two passes: the first asks the windows to close, the second looks at what is still
// open. With nothing left the program ends; with only windows that close later the quit is stored
// and resumed by setClosesLater; any other open window cancels it.
void Menu::quit()
{
    if (m_quitAsking) {
        // A window's question waits: it is shown again where the user is, and its answer carries the
        // quit on; a second round of questions would stand over it and lose it.
        if (QWidget *question = QApplication::activeModalWidget()) {
            question->raise();
            question->activateWindow();
        }
        return;
    }
    m_quitAsking = true;
    // Clears the flag on each way out, including the early returns, so that a cancelled quit can
    // be asked for again.
    const auto over = qScopeGuard([this] { m_quitAsking = false; });
    // A new quit replaces one still waiting; the set is filled again below if it is needed.
    m_quitWaitsFor.clear();
    // Each window is asked once, in turn, as closing all windows does; but one that closes once its
    // work ends does not stop the others being asked.
    QList<QPointer<QWidget>> asked;
    // The guarded pointers turn null when their window is deleted, so a new window that gets the
    // same address still counts as not asked.
    const auto askedAlready = [&asked](QWidget *w) {
        return std::any_of(asked.cbegin(), asked.cend(), [w](const QPointer<QWidget> &a) { return a == w; });
    };
    for (;;) {
        QWidget *next = nullptr;
        // Read afresh for each window, because closing one can delete others or open new ones, and
        // those have to be asked too.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            if (askedByQuit(w) && !askedAlready(w)) {
                next = w;
                break;
            }
        if (!next)
            break;
        asked << next;
        QPointer<QWidget> window = next;
        // The window may be gone after close(), hence the guarded pointer. A refusal ends the quit
        // only if the window still shows and has not announced that it closes later.
        if (!next->close() && window && window->isVisible() && !m_closingLater.contains(window))
            return; // kept open: the quit ends here
    }
    QSet<QWidget *> later;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (!askedByQuit(w))
            continue;
        // Something is open that has not promised to close, such as a window shown again since it
        // was asked, so the quit is dropped.
        if (!m_closingLater.contains(w))
            return;
        later.insert(w);
    }
    if (later.isEmpty()) {
        QCoreApplication::quit();
        return;
    }
    // From here the destroyed handlers in setClosesLater take over, removing each window from this
    // set as it goes.
    m_quitWaitsFor = later;
}

// A window calls for this when it cannot close until its work ends. Passing true lets a quit go on
// past it, and passing false takes the promise back.
void Menu::setClosesLater(QWidget *window, bool later)
{
    if (!later) {
        m_closingLater.remove(window);
        // A window that stays after all cancels the waiting quit as a whole, not just its own part
        // in it.
        if (m_quitWaitsFor.contains(window))
            m_quitWaitsFor.clear();
        return;
    }
    // Repeating the announcement must not add a second connection.
    if (m_closingLater.contains(window))
        return;
    m_closingLater.insert(window);
    // If the quit waits for A and B, the end of A leaves B in the set, and the end of B empties it
    // and starts quit again. The zero timer holds that call back until the destruction is
    // finished.
    connect(window, &QObject::destroyed, this, [this, window] {
        m_closingLater.remove(window);
        // The last window the quit waited for has closed: the quit goes on, as asked, with the windows
        // there are now.
        if (m_quitWaitsFor.remove(window) && m_quitWaitsFor.isEmpty())
            QTimer::singleShot(0, this, [this] { quit(); });
    });
}

// Tells whether the command was taken up. The first match wins, so an item's own action goes
// before all bindings.
bool Menu::dispatch(MenuItem *item)
{
    if (!item)
        return false;
    if (item->hasOwnAction()) {
        item->Action();
        return true;
    }
    if (item->kind() == Kind::Quit) {
        quit();
        return true;
    }
    const QString name = item->name();
    // Text commands stop here whatever the outcome; a handler bound to one of these names would
    // not be reached.
    if (isEditingName(name))
        return runEditing(name);
    QWidget *front = frontWindow();
    if (front && m_windows.contains(front)) {
        // Held as a copy, so the handler stays alive while it runs even if it closes its window
        // and the binding is removed.
        const Handler handler = m_windows.value(front).handlers.value(name);
        // A window's handler that returns false declines the command and leaves it to the
        // application's handler.
        if (handler && handler())
            return true;
    }
    // The application's commands stay out of reach while a modal window with a bar is in front,
    // matching the items refresh disables.
    if (showsBarModally(front))
        return false;
    const Handler appHandler = m_appHandlers.value(name);
    if (appHandler) {
        // The result is not looked at: once an application handler exists, the command counts as
        // handled.
        appHandler();
        return true;
    }
    return false;
}

// Only watches: events go on to their receivers, since the result is that of the base class.
bool Menu::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
        // An item added to or taken from a menu, deleted items among them: the tree changed.
        if (qobject_cast<QMenu *>(watched))
            m_itemsKnown = false;
        break;
    case QEvent::WindowActivate:
        // The activation of a popup menu is left out; only other top-level windows change which
        // bindings apply.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
            && !qobject_cast<QMenu *>(watched))
            refresh();
        break;
    case QEvent::Hide:
        // The commands a modal window held back come back as it goes, whichever window is next.
        if (watched->isWidgetType()) {
            const auto *window = static_cast<QWidget *>(watched);
            // Only a modal window with a bar restricted the items. The refresh waits for the event
            // loop, when the window no longer counts as visible.
            if (window->isWindow() && window->isModal() && window->findChild<QMenuBar *>())
                QTimer::singleShot(0, this, [this] { refresh(); });
        }
        break;
    case QEvent::ShortcutOverride: {
        // Bring the items' enabled state up to date before Qt decides whether the shortcut fires.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Joins key and modifiers, so that Ctrl+S is compared as a whole with the items'
        // shortcuts.
        const QKeySequence pressed(key->keyCombination());
        const auto items = allItems();
        for (MenuItem *item : items) {
            // Only a complete shortcut causes the work, so ordinary typing does not run the
            // enablers. One refresh covers all items, so the search ends at the first match.
            if (!item->shortcut().isEmpty() && item->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                refresh();
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
