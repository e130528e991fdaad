#include "ui/FileDialogs.h"

#include <algorithm>

#include <optional>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>

#include "base/FileLook.h"
#include "base/OffThread.h"
#include "text/CatalogKeys.h"
#include "ui/NameCompleter.h"
#include "ui/TextField.h"
#include "ui/WindowStatus.h"

namespace {

// A path is at most this long on Linux (PATH_MAX).
constexpr int kPathLength = 4096;

// A file's icon and type from its name ("txt File"), as Qt gives a folder's: Qt's own look each file's
// type up in the MIME database, by name and by content.
class NamedFileIcons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        return info.isFile() ? QFileIconProvider::icon(File) : QFileIconProvider::icon(info);
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        // What follows the last dot of a mail file's name ("host,S=2104:2,S") is no file type.
        const QString suffix = info.suffix();
        const bool typed = !suffix.isEmpty() && suffix.size() <= 8
            && std::all_of(suffix.cbegin(), suffix.cend(), [](QChar c) { return c.isLetterOrNumber(); });
        return typed ? QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(suffix)
                     : QCoreApplication::translate("QAbstractFileIconProvider", "File");
    }
};

// Refuses, unread, a drag from another program over the widget it watches.
class ForeignDragRefusal : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (static_cast<QDropEvent *>(event)->source())
                return false;
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

// Where the last dialog was left, for the next Open.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

// Where Qt's dialogs were left in an earlier run, as Qt keeps it for its own next dialog.
QString keptFolder()
{
    const QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    return qt.value(QStringLiteral("FileDialog/lastVisited")).toUrl().toLocalFile();
}

bool holdsMany(const QString &folder)
{
    return FileDialogs::firstNames(folder, FileDialogs::kQuickEntries + 1).size() > FileDialogs::kQuickEntries;
}

// How many entries path holds, up to one more than kQuickEntries; -1 when it is no folder; none when
// it did not answer within kLookBound.
std::optional<int> entriesOf(const QString &path)
{
    return OffThread::within<int>(FileDialogs::kLookBound, [path] {
        FileLook::beforeLook(path);
        if (!QFileInfo(path).isDir())
            return -1;
        return int(FileDialogs::firstNames(path, FileDialogs::kQuickEntries + 1).size());
    });
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString tooLarge(const QString &folder, const QString &shown)
{
    const QString name = QFileInfo(folder).path() == shown ? QFileInfo(folder).fileName() : folder;
    return kStatus::kStatusFolderTooLarge().arg(name, QLocale().toString(FileDialogs::kQuickEntries));
}

// Where a dialog opens, what its name field holds, and what it says.
struct Place {
    QString folder;
    QString select;
    QString said;
    QString passedOver;
};

// wanted: a folder (folderWanted), or a proposed file in its folder. On a looking thread: the nearest
// folder at or above it that lists quickly (what is said of it is left to the window's thread, which
// holds the texts).
Place climb(const QString &wanted, bool folderWanted)
{
    Place place;
    QString folder = wanted;
    QString name;
    if (!QFileInfo(wanted).isDir()) {
        if (folderWanted || wanted.isEmpty()) {
            folder = QDir::currentPath();
        } else {
            folder = QFileInfo(wanted).absolutePath();
            name = QFileInfo(wanted).fileName();
        }
    }
    if (!QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    QDir dir(folder);
    while (holdsMany(dir.absolutePath()) && !dir.isRoot()) {
        place.passedOver = dir.absolutePath();
        dir.cdUp();
    }
    place.folder = dir.absolutePath();
    place.select = name;
    if (!place.passedOver.isEmpty()) {
        // A proposed name goes on after the large folder's, which the user then only confirms.
        place.select = name.isEmpty() ? place.passedOver
                                       : dir.relativeFilePath(QDir(place.passedOver).filePath(name));
    }
    return place;
}

// Looked at on a thread of its own for at most kLookBound: where it does not answer, the documents folder.
Place placeFor(const QString &wanted, bool folderWanted)
{
    const std::optional<Place> looked = OffThread::within<Place>(
        FileDialogs::kLookBound, [wanted, folderWanted] {
            FileLook::beforeLook(wanted);
            return climb(wanted, folderWanted);
        });
    if (looked) {
        Place place = *looked;
        if (!place.passedOver.isEmpty())
            place.said = tooLarge(place.passedOver, place.folder);
        return place;
    }
    Place place;
    place.folder = documentsFolder();
    place.said = kStatus::kStatusFolderNotAnswered().arg(wanted, place.folder);
    return place;
}

// Where an Open dialog opens: where the last dialog was left, else where Qt kept it from an earlier run.
Place openPlace()
{
    QString folder = lastFolder();
    if (folder.isEmpty())
        folder = keptFolder();
    return placeFor(folder, true);
}

QLineEdit *nameField(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// Goes into folder unless it does not answer or lists slowly, which is said. entries: as entriesOf's.
void enter(QFileDialog *dialog, const QString &folder, std::optional<int> entries)
{
    const QString shown = dialog->directory().absolutePath();
    if (!entries) {
        WindowStatus::say(dialog, kStatus::kStatusFolderNotAnswered().arg(folder, shown));
        return;
    }
    if (*entries > FileDialogs::kQuickEntries) {
        WindowStatus::say(dialog, tooLarge(QDir::cleanPath(folder), shown));
        return;
    }
    WindowStatus::say(dialog, QString());
    dialog->setDirectory(folder);
    emit dialog->directoryEntered(dialog->directory().absolutePath());
}

// A side bar place's way into a folder: Qt's side bar tells it through a signal of its own only.
class SideBarSteps : public QObject {
    Q_OBJECT

public:
    explicit SideBarSteps(QFileDialog *dialog) : QObject(dialog), m_dialog(dialog) {}

public slots:
    void go(const QUrl &place)
    {
        const QString folder = place.toLocalFile();
        // "Computer": the roots, which Qt lists itself.
        if (folder.isEmpty())
            m_dialog->setDirectory(folder);
        else
            enter(m_dialog, folder, entriesOf(folder));
    }

private:
    QFileDialog *m_dialog;
};

// What Qt's dialog does with the typed name or the chosen row (Return, the accept button), but a
// folder is looked at before it is gone into.
void acceptChosen(QFileDialog *dialog)
{
    QLineEdit *name = nameField(dialog);
    const QString typed = name ? name->text() : QString();
    // What the name completes to is no more of use, and would cover what is said below.
    if (name && name->completer())
        name->completer()->popup()->hide();
    const QStringList files = dialog->selectedFiles();
    // ".." goes up, to a folder the dialog has been through; an empty choice does nothing.
    // (QFileDialog's accept is protected, QDialog's, which it overrides, is not.)
    if ((typed.isEmpty() && files.isEmpty()) || typed == QLatin1String("..")) {
        static_cast<QDialog *>(dialog)->accept();
        return;
    }
    // A typed name before the rows chosen: Qt's dialog keeps a row it chose for an earlier name.
    QString chosen = typed.isEmpty() ? files.first() : typed;
    if (chosen == QLatin1String("~") || chosen.startsWith(QLatin1String("~/")))
        chosen = QDir::homePath() + chosen.mid(1);
    chosen = dialog->directory().absoluteFilePath(chosen);
    const std::optional<int> entries = entriesOf(chosen);
    if (entries && *entries < 0) {
        static_cast<QDialog *>(dialog)->accept();
        return;
    }
    enter(dialog, chosen, entries);
    if (entries && *entries <= FileDialogs::kQuickEntries && name)
        name->clear();
}

// Makes the dialog look at a folder before it goes into it, at every door but back, forward, up and
// the look-in list, which lead to where it has been or above.
void holdSteps(QFileDialog *dialog)
{
    auto *name = nameField(dialog);
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    const auto chosen = [dialog] { acceptChosen(dialog); };
    if (name && QObject::disconnect(name, SIGNAL(returnPressed()), dialog, nullptr))
        QObject::connect(name, &QLineEdit::returnPressed, dialog, chosen);
    if (buttons && QObject::disconnect(buttons, SIGNAL(accepted()), dialog, nullptr))
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, chosen);
    for (auto *view : dialog->findChildren<QAbstractItemView *>()) {
        if (view->objectName() == QLatin1String("sidebar")) {
            if (QObject::disconnect(view, SIGNAL(goToUrl(QUrl)), dialog, nullptr))
                QObject::connect(view, SIGNAL(goToUrl(QUrl)), new SideBarSteps(dialog), SLOT(go(QUrl)));
            continue;
        }
        if (!QObject::disconnect(view, SIGNAL(activated(QModelIndex)), dialog, nullptr))
            continue;
        QObject::connect(view, &QAbstractItemView::activated, dialog, [dialog](const QModelIndex &index) {
            const auto *model = qobject_cast<const QFileSystemModel *>(index.model());
            if (model && model->isDir(index))
                enter(dialog, model->filePath(index), entriesOf(model->filePath(index)));
            else
                acceptChosen(dialog);
        });
    }
}

// The dialog's status line: below it, empty until something is said.
void addStatusLine(QFileDialog *dialog)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    if (!grid)
        return;
    auto *line = new QLabel(dialog);
    line->setObjectName(QStringLiteral("statusLine"));
    line->setWordWrap(true);
    line->hide();
    grid->addWidget(line, grid->rowCount(), 0, 1, grid->columnCount());
    WindowStatus::setLine(dialog, [line](const QString &text) {
        line->setText(text);
        line->setVisible(!text.isEmpty());
    });
}

bool listsFiles(const QAbstractItemModel *model)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<const QFileSystemModel *>(model);
}

// The rules of the program's dialogs, on a dialog of the program's or of Qt's own.
void prepare(QFileDialog *dialog)
{
    static const char *const kPrepared = "fileDialogsPrepared";
    if (dialog->property(kPrepared).toBool())
        return;
    dialog->setProperty(kPrepared, true);
    // One for every dialog, for the program's life: a dialog's model keeps using it while it goes.
    static auto *icons = new NamedFileIcons;
    dialog->setIconProvider(icons);
    auto *refusal = new ForeignDragRefusal(dialog);
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (w->acceptDrops() && !TextField::of(w).exists())
            w->installEventFilter(refusal);
    }
    // Neither view measures every row of a large folder at once: the list lays its rows out a hundred
    // at a time between turns of the event loop, and the details' rows are all one height.
    if (auto *list = dialog->findChild<QListView *>(QStringLiteral("listView")))
        list->setLayoutMode(QListView::Batched);
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
        details->setUniformRowHeights(true);
    if (auto *name = nameField(dialog)) {
        TextField::of(name).setMaxLength(kPathLength);
        new NameCompleter(name, [dialog] { return dialog->directory().absolutePath(); });
    }
    holdSteps(dialog);
    addStatusLine(dialog);
}

QString chosen(QFileDialog *made)
{
    const QPointer<QFileDialog> dialog = made;
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // A window that went meanwhile (the program quitting) took its dialog with it.
    if (!dialog)
        return QString();
    lastFolder() = dialog->directory().absolutePath();
    const QString file = accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog.data();
    return file;
}

QFileDialog *build(QWidget *parent, const Place &place, const QStringList &nameFilters)
{
    auto *dialog = new QFileDialog(parent, QString(), place.folder, nameFilters.join(QStringLiteral(";;")));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    prepare(dialog);
    if (!place.select.isEmpty())
        dialog->selectFile(place.select);
    if (!place.said.isEmpty())
        WindowStatus::say(dialog, place.said);
    return dialog;
}

QFileDialog *saveDialog(QWidget *parent, const QString &proposed, const QStringList &nameFilters,
                        const QString &caption, const QString &acceptLabel)
{
    QFileDialog *dialog = FileDialogs::make(parent, proposed, nameFilters);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!caption.isEmpty())
        dialog->setWindowTitle(caption);
    if (!acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    return dialog;
}

// Qt's print dialog: its "..." opens Qt's own dialog, and its Output file field completes through a
// file system model. The first chooses through the program's dialog, the other through a NameCompleter.
void guardPrintToFile(QWidget *window)
{
    auto *browse = window->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    auto *output = window->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!browse || !output)
        return;
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, output, [window, output] {
        QFileDialog *dialog = saveDialog(window, output->text(), {},
                                         QCoreApplication::translate("QPrintDialog", "Print To File ..."), QString());
        // The print dialog asks itself before it writes over a file.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        const QString file = chosen(dialog);
        if (file.isEmpty())
            return;
        output->setText(file);
        // Qt's last printer is the file.
        if (auto *printers = window->findChild<QComboBox *>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
    });
}

} // namespace

QStringList FileDialogs::firstNames(const QString &folder, int count)
{
    QStringList names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (names.size() < count && entries.hasNext()) {
        entries.next();
        names << entries.fileName();
    }
    return names;
}

QFileDialog *FileDialogs::make(QWidget *parent, const QString &folder, const QStringList &nameFilters)
{
    return build(parent, placeFor(folder, false), nameFilters);
}

void FileDialogs::guard(QWidget *window)
{
    QList<QFileDialog *> dialogs = window->findChildren<QFileDialog *>();
    if (auto *dialog = qobject_cast<QFileDialog *>(window))
        dialogs << dialog;
    for (QFileDialog *dialog : dialogs)
        prepare(dialog);
    for (QCompleter *completer : window->findChildren<QCompleter *>()) {
        auto *field = qobject_cast<QLineEdit *>(completer->widget());
        if (!field || qobject_cast<NameCompleter *>(completer) || !listsFiles(completer->model()))
            continue;
        // The field takes a whole path: a name alone is in no folder the user sees. The field deletes
        // its old completer; the model that completer read is dropped too, when none but the field has it.
        QAbstractItemModel *listed = completer->model();
        new NameCompleter(field, {});
        if (listed && listed->parent() == field)
            listed->deleteLater();
    }
    guardPrintToFile(window);
}

QString FileDialogs::openFolder(QString *passedOver, QString *said)
{
    const Place place = openPlace();
    if (passedOver)
        *passedOver = place.passedOver;
    if (said)
        *said = place.said;
    return place.folder;
}

QString FileDialogs::openFile(QWidget *parent, const QStringList &nameFilters)
{
    QFileDialog *dialog = build(parent, openPlace(), nameFilters);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return chosen(dialog);
}

QString FileDialogs::saveFile(QWidget *parent, const QString &proposed, const QStringList &nameFilters,
                              const QString &caption, const QString &acceptLabel)
{
    return chosen(saveDialog(parent, proposed, nameFilters, caption, acceptLabel));
}

#include "FileDialogs.moc"
