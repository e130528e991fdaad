#include "dialogs/VersionCheckWindows.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>

#include "dialogs/Dlg_VersionHistory.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/Dlg_Progress.h"
#include "ui/FileDialogs.h"

namespace {

// The progress window of this check, when one is open; the accessor would make a new one. A document
// window's works show windows of their own, which the check never takes for its own.
QPointer<class Dlg_Progress> &checkProgress()
{
    static QPointer<class Dlg_Progress> window;
    return window;
}

class Dlg_Progress *openProgress()
{
    class Dlg_Progress *progress = checkProgress();
    return progress && progress->isVisible() ? progress : nullptr;
}

} // namespace

void VersionCheckWindows::progressShow(const QString &title, const QString &status)
{
    class Dlg_Progress *progress = Dlg_Progress();
    checkProgress() = progress;
    if (!title.isEmpty())
        progress->setWindowTitle(title);
    progress->ST_Status()->setText(status);
    progress->ShowCancelButton(true);
}

void VersionCheckWindows::progressBar(double value, int maximum)
{
    if (class Dlg_Progress *progress = openProgress()) {
        progress->ProgressBar1()->setValue(value);
        progress->ProgressBar1()->setMaximum(maximum);
    }
}

void VersionCheckWindows::progressUpdate(const QString &status, qint64 total, qint64 done)
{
    if (class Dlg_Progress *progress = openProgress()) {
        progress->ProgressBar1()->setMaximum(100);
        progress->UpdateStatus(status, total, done);
    }
}

bool VersionCheckWindows::progressCancelled()
{
    class Dlg_Progress *progress = openProgress();
    return progress && progress->isCancelled();
}

void VersionCheckWindows::progressClose()
{
    if (class Dlg_Progress *progress = openProgress())
        progress->close();
}

qint64 VersionCheckWindows::alert(const AlertRequest &a)
{
    return moToolbox::Interface_ShowAlert(a.icon, a.title, a.message, a.explanation, a.action, a.cancel, a.alternate,
                                          a.showCancel, a.showAlternate, nullptr, a.beep);
}

void VersionCheckWindows::showWhatsNew(const QString &title, const QString &sku, const QString &fromVersion,
                                       const QString &toVersion)
{
    auto *window = new Dlg_VersionHistory(title, sku, fromVersion, toVersion);
    window->exec();
}

QString VersionCheckWindows::chooseSaveFile(const QString &suggestedName)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return FileDialogs::saveFile(nullptr, QDir(desktop).filePath(suggestedName), {}, kStandardButtons::kSaveBtn(),
                                 kStandardButtons::kSaveAsBtn());
}

void VersionCheckWindows::quitForUpdate()
{
    // Every window is asked to close, so a document with changes still asks to be saved; the program
    // ends only when all of them have gone.
    QApplication::closeAllWindows();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            return;
    }
    QCoreApplication::exit(0);
}
