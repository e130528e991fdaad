#include "ui/FileDialogs.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDirIterator>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSettings>
#include <QTreeView>

#include "ui/TextField.h"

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

// More than kQuickEntries entries: their names are read, and no more than that many.
bool holdsMany(const QString &folder)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (int n = 0; entries.hasNext(); ++n) {
        if (n == FileDialogs::kQuickEntries)
            return true;
        entries.next();
    }
    return false;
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

} // namespace

QFileDialog *FileDialogs::make(QWidget *parent, const QString &folder, const QStringList &nameFilters)
{
    auto *dialog = new QFileDialog(parent, QString(), folder, nameFilters.join(QStringLiteral(";;")));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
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
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        TextField::of(name).setMaxLength(kPathLength);
    return dialog;
}

QString FileDialogs::openFolder(QString *passedOver)
{
    QString folder = lastFolder();
    if (folder.isEmpty())
        folder = keptFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    QDir dir(folder);
    QString passed;
    while (holdsMany(dir.absolutePath()) && !dir.isRoot()) {
        passed = dir.absolutePath();
        dir.cdUp();
    }
    if (passedOver)
        *passedOver = passed;
    return dir.absolutePath();
}

QString FileDialogs::openFile(QWidget *parent, const QStringList &nameFilters)
{
    QString passedOver;
    QFileDialog *dialog = make(parent, openFolder(&passedOver), nameFilters);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!passedOver.isEmpty())
        dialog->selectFile(passedOver);
    return chosen(dialog);
}

QString FileDialogs::saveFile(QWidget *parent, const QString &proposed, const QStringList &nameFilters,
                              const QString &caption, const QString &acceptLabel)
{
    QFileDialog *dialog = make(parent, proposed, nameFilters);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!caption.isEmpty())
        dialog->setWindowTitle(caption);
    if (!acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    return chosen(dialog);
}
