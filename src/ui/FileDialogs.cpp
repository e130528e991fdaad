#include "ui/FileDialogs.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>

#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "ui/Alerts.h"
#include "ui/FileChooser.h"
#include "ui/NameCompleter.h"

namespace {

// Where the last dialog was left in this run.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

QString chosen(FileChooser *made)
{
    const QPointer<FileChooser> chooser = made;
    const bool accepted = chooser->exec() == QDialog::Accepted;
    // A window that went meanwhile (the program quitting) took its dialog with it.
    if (!chooser)
        return QString();
    lastFolder() = chooser->folder();
    FileChooser::keepRecent(chooser->folder());
    const QString file = accepted ? chooser->chosen() : QString();
    delete chooser.data();
    return file;
}

FileChooser *saveChooser(QWidget *parent, const QString &proposed, const QStringList &nameFilters,
                         const QString &caption, const QString &acceptLabel)
{
    auto *chooser = new FileChooser(parent, FileChooser::Mode::Save, nameFilters);
    const bool placed = proposed.contains(QLatin1Char('/'));
    const QString name = placed ? proposed.mid(proposed.lastIndexOf(QLatin1Char('/')) + 1) : proposed;
    QString folder = placed ? proposed.left(proposed.lastIndexOf(QLatin1Char('/'))) : QString();
    if (placed && folder.isEmpty())
        folder = QDir::rootPath();
    chooser->start(FileDialogs::startFolder(folder), name);
    if (!caption.isEmpty())
        chooser->setWindowTitle(caption);
    if (!acceptLabel.isEmpty())
        chooser->setAcceptLabel(acceptLabel);
    return chooser;
}

bool listsFiles(const QAbstractItemModel *model)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<const QFileSystemModel *>(model);
}

// Qt's print dialog: its "..." opens Qt's own dialog, and its Output file field completes through a
// file system model. The first chooses through the program's chooser, the other through a NameCompleter.
void guardPrintToFile(QWidget *window)
{
    auto *browse = window->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    auto *output = window->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!browse || !output || browse->property("chooserGuarded").toBool())
        return;
    browse->setProperty("chooserGuarded", true);
    // Its Print checks the output file on the window's thread (whether it is there, a folder, and an
    // open to append to it): the folder is looked at through the one place first, and where it does not
    // answer within the bound the dialog stays and says so.
    if (auto *buttons = window->findChild<QDialogButtonBox *>()) {
        if (QObject::disconnect(buttons, SIGNAL(accepted()), window, SLOT(_q_checkFields()))) {
            QObject::connect(buttons, &QDialogButtonBox::accepted, window, [window, output] {
                QString path = output->text();
                if (output->isEnabled() && !path.isEmpty()) {
                    if (QDir::isRelativePath(path))
                        path = QDir::homePath() + QLatin1Char('/') + path;
                    const QString folder = QFileInfo(path).absolutePath();
                    if (!FileLook::facts(folder, FileDialogs::kLookBound)) {
                        moToolbox::Interface_ShowAlert(
                            1, GenericStrings::kWarning(),
                            TextCatalog::fill(GenericErrors::kError_FolderNotAnswering(), QDir::toNativeSeparators(folder)),
                            GenericErrors::kError_FolderNotAnsweringExplanation(), kStandardButtons::kOkBtn(),
                            QString(), QString(), false, false, window, true);
                        return;
                    }
                }
                QMetaObject::invokeMethod(window, "_q_checkFields");
            });
        }
    }
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, output, [window, output] {
        FileChooser *chooser = saveChooser(window, output->text(), {},
                                           QCoreApplication::translate("QPrintDialog", "Print To File ..."), QString());
        // The print dialog asks itself before it writes over a file.
        chooser->setAskBeforeReplacing(false);
        const QString file = chosen(chooser);
        if (file.isEmpty())
            return;
        output->setText(file);
        // Qt's last printer is the file.
        if (auto *printers = window->findChild<QComboBox *>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
    });
}

} // namespace

QString FileDialogs::startFolder(const QString &proposedFolder)
{
    if (!lastFolder().isEmpty())
        return lastFolder();
    if (!proposedFolder.isEmpty() && !QDir::isRelativePath(proposedFolder))
        return proposedFolder;
    return FileChooser::documentsFolder();
}

void FileDialogs::guard(QWidget *window)
{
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

QString FileDialogs::openFile(QWidget *parent, const QStringList &nameFilters)
{
    auto *chooser = new FileChooser(parent, FileChooser::Mode::Open, nameFilters);
    chooser->start(startFolder());
    return chosen(chooser);
}

QString FileDialogs::saveFile(QWidget *parent, const QString &proposed, const QStringList &nameFilters,
                              const QString &caption, const QString &acceptLabel)
{
    return chosen(saveChooser(parent, proposed, nameFilters, caption, acceptLabel));
}
