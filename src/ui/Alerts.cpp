/*
 * Shows the program's modal message boxes and waits for the answer. Interface_ShowAlert builds the
 * general box; the open and save alerts turn a failure into an explanation and end there, while
 * Interface_ConfirmWarning builds its own box with two standard buttons. AlertSeam is shared by
 * them all: its hooks can take the place of the beep and receive each box just before it opens. As
 * exec() runs a nested event loop, other events of the program are handled while a caller waits.
 */
#include "ui/Alerts.h"

#include <optional>
#include <utility>

#include "base/FileLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "base/ExceptionGuard.h"
#include "base/RegularFile.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"

namespace {

// Keeps the buttons that were not asked for out of sight: the message box shows its buttons again
// when it opens.
class AlertBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Borrowed pointers: the box owns its buttons. The list must be filled before exec(), since it
    // is read when the box is shown.
    QList<QAbstractButton *> hiddenButtons;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base handler runs first, so that the hiding below has the last word.
        QMessageBox::showEvent(event);
        for (QAbstractButton *button : std::as_const(hiddenButtons))
            button->setVisible(false);
    }
};

// A question about a window shows that window first: activated, the window manager brings it to the
// user (its desktop, out of the dock), and the question opens where the user then is.
void showAsking(QWidget *window)
{
    // The caller may pass any widget inside a window. A window that is not visible is left alone,
    // so a question never makes a hidden one appear.
    QWidget *top = window ? window->window() : nullptr;
    if (!top || !top->isVisible())
        return;
    // Qt counts a minimized window as visible, so it gets past the check above and is restored
    // here.
    if (top->isMinimized())
        top->showNormal();
    top->raise();
    top->activateWindow();
}

} // namespace

namespace moToolbox {

AlertSeam &AlertSeam::get()
{
    // One instance for the whole process, created on first use, so a hook set anywhere applies to
    // every later alert.
    static AlertSeam seam;
    return seam;
}

void Interface_Beep()
{
    // A hook that is set replaces the real beep; an empty one leaves it to QApplication.
    if (const auto &seam = AlertSeam::get().beep)
        seam();
    else
        QApplication::beep();
}

// Blocks until the box closes and returns 1 for the action button, 2 for the alternate and 0 for
// cancel, Esc or the close box. A caller that shows only the action button can ignore the result.
qint64 Interface_ShowAlert(qint64 icon, const QString &title, const QString &message, const QString &explanation,
                           const QString &actionCaption, const QString &cancelCaption,
                           const QString &alternateCaption, bool showCancel, bool showAlternate, QWidget *window,
                           bool beep, bool above)
{
    AlertBox box(window);
    switch (icon) {
    case 0: box.setIcon(QMessageBox::Information); break;
    case 1: box.setIcon(QMessageBox::Warning); break;
    case 2: box.setIcon(QMessageBox::Critical); break;
    case 3: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setWindowTitle(title);
    // This covers the main text only; the explanation has a label of its own, handled below.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    // Must come before the label is looked up: Qt creates that label when it gets a text that is
    // not empty, which is also why the result is checked for null.
    box.setInformativeText(explanation);
    // The explanation label guesses its format; names of files and server texts must not become HTML.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);

    QPushButton *action = box.addButton(actionCaption, QMessageBox::AcceptRole);
    // The cancel button always exists, hidden when not asked for, so that Esc and the close box end
    // the box with 0 rather than pressing the only visible button.
    QPushButton *cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
    if (!showCancel)
        box.hiddenButtons.append(cancel);
    // Created even when not wanted, like cancel, so that the comparisons after exec() always have
    // a real button to test against.
    QPushButton *alternate = box.addButton(alternateCaption, QMessageBox::DestructiveRole);
    if (!showAlternate)
        box.hiddenButtons.append(alternate);
    box.setDefaultButton(action);
    box.setEscapeButton(cancel);
    // With a window, only that window and its parents are blocked; without one, the whole program
    // is.
    box.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Set before the box is shown, because changing a window flag hides a widget that is already
    // visible.
    if (above)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);

    if (beep)
        Interface_Beep();
    showAsking(window);
    // The hook comes last, when the box is fully set up, because exec() does not return until the
    // box is closed.
    if (AlertSeam::get().beforeShow)
        AlertSeam::get().beforeShow(&box);
    box.exec();

    // With custom buttons the return value of exec() has no defined meaning, so the pressed button
    // itself is compared.
    QAbstractButton *pressed = box.clickedButton();
    if (pressed == action)
        return 1;
    if (pressed == cancel)
        return 0;
    if (pressed == alternate)
        return 2;
    // Reached when the box was closed without any button; it counts as cancel.
    return 0;
}

void Interface_ShowOpenAlert(const QString &path, const QString &error, QWidget *window)
{
    // What stands there is looked at off the window's thread, within the bound: a network folder may hang.
    const std::optional<std::pair<RegularFile::Kind, QString>> found
        = FileLook::within<std::pair<RegularFile::Kind, QString>>(path, [path] {
              // The lambda has its own copy of path, so the look on the other thread does not
              // depend on the caller's string. The link target is read only for a dangling link,
              // the one kind whose text uses it.
              const RegularFile::Kind kind = RegularFile::kindAt(path);
              return std::pair(kind, kind == RegularFile::Kind::DanglingLink ? FileLook::factsHere(path).linkTarget
                                                                              : QString());
          });
    // When the look gave no result, the kind is passed on as Unknown and the alert falls back to
    // the error text of the caller.
    Interface_ShowOpenAlert(path, error, found ? found->first : RegularFile::Kind::Unknown,
                            found ? found->second : QString(), window);
}

void Interface_ShowOpenAlert(const QString &path, const QString &error, RegularFile::Kind kind,
                             const QString &linkTarget, QWidget *window)
{
    using Kind = RegularFile::Kind;
    QString explanation;
    // There is no default branch, so a compiler can warn when a kind is not handled. For Regular
    // and Unknown the kind explains nothing, so the caller's error is shown with the path.
    switch (kind) {
    case Kind::Missing: explanation = GenericErrors::kGenericError_FileNotFoundUndefined(); break;
    case Kind::Folder: explanation = TextCatalog::fill(GenericErrors::kError_PathIsFolder(), path); break;
    case Kind::Fifo: explanation = TextCatalog::fill(GenericErrors::kError_PathIsFifo(), path); break;
    case Kind::Socket: explanation = TextCatalog::fill(GenericErrors::kError_PathIsSocket(), path); break;
    case Kind::Device: explanation = TextCatalog::fill(GenericErrors::kError_PathIsDevice(), path); break;
    case Kind::DanglingLink:
        explanation = TextCatalog::fill(GenericErrors::kError_PathIsDanglingLink(), path, linkTarget);
        break;
    case Kind::Regular:
    case Kind::Unknown: explanation = TextCatalog::fill(GenericErrors::kError_FileUnreadable(), path, error); break;
    }
    Interface_ShowAlert(2, GenericStrings::kError(), GenericErrors::kError_Unexpected(), explanation,
                        kStandardButtons::kOkBtn(), QString(), QString(), false, false, window, true);
}

void Interface_ShowSaveAlert(const SafeFile::Failure &failure, const QString &whatFailed)
{
    using Kind = SafeFile::Failure::Kind;
    // Prepared up front because two cases use it: the NotWritable kind and stream code 102.
    const QString privileges =
        TextCatalog::fill(GenericErrors::kError_DirectoryHasWrongPrivileges(), failure.folder);
    // These two texts stand for any kind that is neither NotWritable nor Stream.
    QString message = GenericErrors::kError_Unexpected();
    QString explanation = GenericErrors::kGenericError_CreatingFileShort();
    if (failure.kind == Kind::NotWritable) {
        explanation = privileges;
    } else if (failure.kind == Kind::Stream) {
        // The code becomes part of the message: 104 gives the error word, then " 104 - " and the
        // short text.
        message = GenericStrings::kError() + QLatin1Char(' ') + QString::number(failure.code) + QStringLiteral(" - ")
            + GenericErrors::kGenericError_CreatingFileShort();
        switch (failure.code) {
        case 100: explanation = GenericErrors::kError_FileDoesNotExist(); break;
        case 101: explanation = GenericErrors::kError_FileNotFoundGeneric(); break;
        case 102: explanation = privileges; break;
        case 103: explanation = GenericErrors::kError_NotEnoughMemory(); break;
        case 104: explanation = GenericErrors::kError_FileInUse(); break;
        case 105: explanation = GenericErrors::kError_FilenameInvalid(); break;
        // Shares the switch with the numbers above, so this constant must differ from 100 to 105
        // or the code will not compile.
        case SafeFile::kFolderNotAnswering:
            explanation = TextCatalog::fill(GenericErrors::kError_FolderNotAnswering(), failure.folder);
            break;
        default: explanation = GenericErrors::kError_Unexpected_Relaunch(); break;
        }
        if (!failure.reason.isEmpty())
            explanation += QStringLiteral("\n") + failure.reason;
    }
    // Goes in front last, so the user reads what failed, then the explanation, then any reason of
    // the stream on its own line.
    if (!whatFailed.isEmpty())
        explanation = whatFailed + QStringLiteral("\n") + explanation;
    // No window is passed, so the box blocks the whole program and no window is brought forward.
    Interface_ShowAlert(2, GenericStrings::kError(), message, explanation, kStandardButtons::kOkBtn(), QString(),
                        QString(), false, false, nullptr, true);
}

bool Interface_ConfirmWarning(const QString &message, QWidget *window, bool keepByDefault)
{
    // A plain QMessageBox is enough, as both buttons are meant to be seen.
    QMessageBox box(window);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(GenericStrings::kWarning());
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    // With keepByDefault, pressing Enter cancels, so going ahead takes a deliberate choice.
    box.setDefaultButton(keepByDefault ? QMessageBox::Cancel : QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    showAsking(window);
    if (AlertSeam::get().beforeShow)
        AlertSeam::get().beforeShow(&box);
    box.exec();
    // True only for OK; Cancel, Esc and the close box all give false.
    return box.clickedButton() == box.button(QMessageBox::Ok);
}

void Interface_InvertButtons(QWidget *first, QWidget *second)
{
    if (!first || !second)
        throw NilObjectException(QStringLiteral("Interface_InvertButtons: no button"));
    // Saved first because the next line overwrites it. Only the left edges are swapped: buttons at
    // x 10 and 100 end at 100 and 10, each keeping its own y and width.
    const int firstLeft = first->x();
    first->move(second->x(), first->y());
    second->move(firstLeft, second->y());
}

void Interface_SetButtonHeight(QWidget *control)
{
    // The cast gives null for a null control or one that is not a QPushButton, and such a control
    // is left unchanged.
    auto *button = qobject_cast<QPushButton *>(control);
    if (!button)
        return;
    // The move is relative, so call this once per layout: y 50 becomes 48, and a second call would
    // make it 46. The height is 24 either way.
    button->setGeometry(button->x(), button->y() - 2, button->width(), 24);
}

} // namespace moToolbox
