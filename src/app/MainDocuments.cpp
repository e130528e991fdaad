// Main's books of the document windows: creation, placement and size, numbering and titles.

#include "app/Main.h"

#include <cmath>
#include <optional>
#include <utility>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

#include "base/ExceptionGuard.h"
#include "base/FileLook.h"
#include "dialogs/Dlg_Review.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/WindowPlacement.h"
#include "text/CatalogKeys.h"
#include "ui/AppLink.h"
#include "ui/Menu.h"
#include "ui/WindowMenuUntitled.h"

namespace {

// A document's title: its file name up to the first ".qrv", ignoring case.
QString documentTitle(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    // The first match ends the title: "Plan.QRV.old" gives "Plan", and a file named just ".qrv"
    // gives an empty title.
    const qsizetype at = name.indexOf(QStringLiteral(".qrv"), 0, Qt::CaseInsensitive);
    return at >= 0 ? name.left(at) : name;
}

// The same file: the same canonical path when both exist, else the same absolute path. The canonical
// paths are looked at off the window's thread within the bound: where a folder does not answer (a network
// mount whose server stopped), the absolute paths decide.
bool sameFile(const QString &a, const QString &b)
{
    const std::optional<std::pair<QString, QString>> canonical = FileLook::within<std::pair<QString, QString>>(
        a, [a, b] {
            FileLook::beforeLook(b);
            return std::pair(FileLook::factsHere(a).canonical, FileLook::factsHere(b).canonical);
        });
    // An empty canonical path must not decide, or two files that both lack one would count as the
    // same file.
    if (canonical && !canonical->first.isEmpty() && !canonical->second.isEmpty())
        return canonical->first == canonical->second;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

// Each list starts with one null element, so the first window appended to OpenedDoc gets index 1,
// while slot 0 of WindowPtr is there for window number 0.
DocumentBooks::DocumentBooks() : OpenedDoc{nullptr}, WindowPtr{nullptr}, WindowMenuItem{nullptr}
{
    // A Window-menu entry finds its window by the number in its tag.
    AppLink::get().windowByNumber = [this](qint64 n) -> QWidget * {
        // A number out of range and a window already deleted both give null, since the list's
        // QPointers clear themselves.
        return n >= 0 && n < WindowPtr.size() ? WindowPtr[n].data() : nullptr;
    };
}

DocumentBooks::~DocumentBooks() = default;

QString Main::Document_Title(const QString &file)
{
    return documentTitle(file);
}

void Main::settleDocumentReads()
{
    if (m_documentsReading > 0)
        return;
    // The list is emptied before the calls run, so a call that opens another document adds to a
    // fresh list and not to the one being walked.
    const QList<std::function<void()>> waiting = std::exchange(m_afterDocumentReads, {});
    for (const std::function<void()> &call : waiting)
        call();
}

// Opens a new or stored document in a window of its own. A file's window is entered in the books
// at once, but its read ends later in the callback below; then runs once no document is being read
// any more, which may be later than this one's own read.
void Main::Document_Create(const QString &file, bool isNew, const QString &bookmark, std::function<void()> then)
{
    if (then)
        m_afterDocumentReads.append(std::move(then));
    // Covers the ways out that start no read: a new document, an empty name or a file already
    // open. Without it their waiting calls would stay queued.
    auto ended = qScopeGuard([this] { settleDocumentReads(); });
    if (isNew) {
        auto *window = new Dlg_Main;
        window->setAttribute(Qt::WA_DeleteOnClose);
        QuorvaneDlg = window;
        Interface_UpdateWindowMenu(QString());
        // The size is set while Startingup still holds its old value, which the placement takes as
        // input, and before the window shows.
        Document_SetSize();
        window->show();
        Startingup = false;
        OpenedDoc.append(window);
        window->DocumentNumber = OpenedDoc.size() - 1;
        Menu().refresh();
        moReview::Ask_For_Review(window);
        return;
    }
    // For a file already open, Document_AlreadyOpened has itself brought the window forward, so
    // only the menu is left to refresh.
    if (file.isEmpty() || Document_AlreadyOpened(file)) {
        Menu().refresh();
        return;
    }
    auto *window = new Dlg_Main;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QuorvaneDlg = window;
    // Set before the read starts, so a second request for the same file meanwhile finds this
    // window instead of making another.
    window->QuorvaneFile = file;
    window->setTitle(documentTitle(file));
    window->SandBox_BookMark = bookmark;
    Interface_UpdateWindowMenu(window->Title());
    // Kept for the callback, as the flag itself is cleared before the read is done.
    const bool openedAtStartUp = Startingup;
    Startingup = false;
    OpenedDoc.append(window);
    window->DocumentNumber = OpenedDoc.size() - 1;
    QPointer<Dlg_Main> opened = window;
    // From here the callback settles the waiting calls. The count goes up before Document_Open, so
    // the callback's decrement has its match whenever it comes.
    ended.dismiss();
    ++m_documentsReading;
    // The window shows itself once its document is read, off the window's thread; a file that cannot be
    // read leaves no window bound to it and nothing in Open Recent.
    window->Document_Open([this, opened, file, openedAtStartUp](bool ok) {
        // Runs last on each way out of the callback, also when the window is gone or the read
        // failed; otherwise the count would never return to zero and the waiting calls would hang.
        const auto read = qScopeGuard([this] {
            startMadeItsWindows();
            --m_documentsReading;
            settleDocumentReads();
        });
        if (!opened)
            return;
        if (!ok) {
            opened->Document_Discard();
            Menu().refresh();
            return;
        }
        Interface_UpdateRecentItemMenu(file);
        Prefs_Save();
        Menu().refresh();
        if (openedAtStartUp)
            moReview::Ask_For_Review(opened);
    });
}

void Main::Event_DocumentsHandedOver(const QStringList &files)
{
    // Each document's own open brings its window to the front, an open one included; the front window
    // is not raised again afterwards, as its activation may not have come through yet.
    queueDocumentEvents(files);
}

bool Main::Document_AlreadyOpened(const QString &file)
{
    if (file.isEmpty())
        return false;
    for (qsizetype i = 1; i < OpenedDoc.size(); ++i) {
        Dlg_Main *window = OpenedDoc[i];
        // Closed windows stay in the list as null entries, and untitled ones have no file to
        // compare.
        if (!window || window->QuorvaneFile.isEmpty())
            continue;
        if (sameFile(window->QuorvaneFile, file)) {
            // A window still being filled shows itself when it is done.
            if (window->isOpeningDocument())
                return true;
            window->show();
            window->raise();
            window->activateWindow();
            return true;
        }
    }
    return false;
}

void Main::Document_New()
{
    // This makes the new window the front one, which Document_SetDefaults then fills.
    Document_Create(QString(), true, QString());
    Document_SetDefaults();
}

void Main::Document_SetDefaults()
{
    // Raised while the defaults are filled in. The early return below leaves only the lambda, so
    // the flag is still lowered at the end.
    Status_SettingDefaults = true;
    ExceptionGuard(QStringLiteral("[Main] Document_SetDefaults (method)"), [this] {
        Dlg_Main *window = QuorvaneDlg;
        if (!window)
            return;
        QString wanted;
        if (!Prefs_DefaultAccount.isEmpty())
            wanted = Prefs_DefaultAccount == QLatin1String("<!--Automatic--!>") ? Prefs_LastSelectedAccount
                                                                                 : Prefs_DefaultAccount;
        if (!wanted.isEmpty()) {
            PopupMenu *accounts = window->Popup_Accounts();
            // Only the account names: a name may read like one of the command rows after them.
            for (int row = 0; row < accounts->listCount() - window->RowLimit; ++row) {
                if (accounts->rowText(row).compare(wanted, Qt::CaseInsensitive) == 0) {
                    accounts->setListIndex(row);
                    break;
                }
            }
        }
        // Done after the account is chosen, so that the choice does not leave a new document
        // marked as changed.
        window->Push_Update()->setEnabled(false);
        window->Document_HasChanged(false);
    });
    Status_SettingDefaults = false;
}

void Main::Document_SetSize()
{
    Dlg_Main *window = QuorvaneDlg;
    if (!window)
        throw NilObjectException(QStringLiteral("No front document window"));
    WindowPlacement::Input in;
    in.created = QRect(window->pos(), QSize(window->Width(), window->Height()));
    in.stored = {Prefs_Window_Left, Prefs_Window_Top, Prefs_Window_Width, Prefs_Window_Height};
    in.startingUp = Startingup;
    in.windowCount = MainWindowCount;
    in.minimum = QSize(window->MinimumWidth(), window->MinimumHeight());
    QList<QScreen *> screens = QGuiApplication::screens();
    // Moves the primary screen to the head of the list without entering it twice.
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (QScreen *s : screens)
        in.screens.append({s->geometry(), s->availableGeometry()});

    const WindowPlacement::Result r = WindowPlacement::place(in);
    window->move(r.bounds.topLeft());
    window->setWidth(r.bounds.width());
    window->setHeight(r.bounds.height());
    // The placement may hand back other values than it was given; they replace the preferences in
    // memory, and nothing is saved here.
    Prefs_Window_Left = r.stored.left;
    Prefs_Window_Top = r.stored.top;
    Prefs_Window_Width = r.stored.width;
    Prefs_Window_Height = r.stored.height;
}

// Gives the front window the next window number, a menu entry and, when title is empty, an
// untitled name. QuorvaneDlg must already be the new window.
void Main::Interface_UpdateWindowMenu(const QString &title)
{
    ExceptionGuard(QStringLiteral("[Main] Interface_UpdateWindowMenu (method)"), [this, &title] {
        Window_Number += 1;
        const qint64 n = Window_Number;
        // Numbers rise by one, so one added slot is enough: at n = 1 a list of size 1 grows to 2,
        // while n = 0 fits the initial slot.
        if (WindowMenuItem.size() - 1 < n)
            WindowMenuItem.append(nullptr);
        if (WindowPtr.size() - 1 < n)
            WindowPtr.append(nullptr);
        Dlg_Main *window = QuorvaneDlg;
        if (!window)
            throw NilObjectException(QStringLiteral("No front document window"));
        // Window 0 takes over the menu's template item, which is shown and relabelled; later
        // windows get entries of their own.
        if (n <= 0) {
            if (title.isEmpty())
                window->setTitle(GenericStrings::kUntitled());
            cWindowMenuItem *entry = WindowMenuUntitled(-1);
            if (!entry)
                throw NilObjectException(QStringLiteral("No Window-menu template"));
            entry->setVisible(true);
            entry->setText(window->Title());
            entry->setTag(QString::number(n));
        } else {
            if (title.isEmpty())
                window->setTitle(GenericStrings::kUntitled() + QLatin1Char(' ') + QString::number(n));
            // The word class is needed because a function of the same name, called above, hides
            // the type.
            auto *entry = new class WindowMenuUntitled;
            WindowMenuItem[n] = entry;
            entry->setText(window->Title());
            // The tag is how the entry finds its window again through windowByNumber, so it must
            // equal the index in WindowPtr.
            entry->setTag(QString::number(n));
        }
        window->WindowNumber = n;
        if (n >= 0 && n < WindowPtr.size())
            WindowPtr[n] = window;
        Menu().refresh();
    });
}

void Main::ShowDialog(QWidget *dialog, QWidget *parent, bool modal)
{
    ExceptionGuard(QStringLiteral("[Main] ShowDialog (method)"), [&] {
        if (!dialog)
            throw NilObjectException(QStringLiteral("No dialog"));
        if (parent) {
            const QRect p = parent->geometry();
            // Centres the dialog on its parent: a parent at top 100 with height 600 and a dialog
            // 200 high give 300 + 100 - 100 = 300.
            const int top = int(std::trunc(p.height() / 2.0 + p.top() - dialog->height() / 2.0));
            const int left = int(std::trunc(p.width() / 2.0 + p.left() - dialog->width() / 2.0));
            dialog->move(left, top);
        }
        auto *d = qobject_cast<QDialog *>(dialog);
        // exec returns only when the dialog closes. A widget that is no QDialog is just shown,
        // even when modal is asked for.
        if (modal && d)
            d->exec();
        else
            dialog->show();
    });
}
