#pragma once

#include "base/RegularFile.h"

#include <functional>

#include <QString>

#include "base/SafeFile.h"

class QMessageBox;
class QWidget;

namespace moToolbox {

// The program's message box. Icon kind: 0 note, 1 caution, 2 stop, 3 question, else none. Returns 1
// for the action button, 2 for the alternate button and 0 for the cancel button or any other ending.
// Given a window, the box is modal to that window; without one it is application-modal. Texts are
// shown as plain text. Above, the box stays above every other window.
qint64 Interface_ShowAlert(qint64 icon, const QString &title, const QString &message, const QString &explanation,
                           const QString &actionCaption, const QString &cancelCaption,
                           const QString &alternateCaption, bool showCancel, bool showAlternate, QWidget *window,
                           bool beep, bool above = false);

// The confirmation of a removal or replacement: a warning box titled "Warning" with OK and Cancel.
// True only when OK was pressed. Modal to the window when one is given. Where OK destroys a file,
// keepByDefault makes Cancel the default button (Return); Escape is always Cancel.
bool Interface_ConfirmWarning(const QString &message, QWidget *window, bool keepByDefault = false);

// The system's beep, or the seam's when a test set one.
void Interface_Beep();

// The alert of a failed save: a stop box titled "Error", application-modal, with a beep. A stream
// failure shows its code and the code's explanation, followed by the system's reason.
// whatFailed, when given (the file not saved), stands first in the explanation.
void Interface_ShowSaveAlert(const SafeFile::Failure &failure, const QString &whatFailed = QString());

// The alert of a file the user gave that could not be opened (error: why the open failed): a stop box
// titled "Error" with a beep that says what stands at the path, a folder, a FIFO, a socket, a device or
// a link to nothing, that nothing does, or else why it could not be read. Modal to the window when one
// is given.
void Interface_ShowOpenAlert(const QString &path, const QString &error, QWidget *window);
// The same, with what stands at the path already looked at (off the window's thread): its kind and,
// for a link to nothing, where it leads.
void Interface_ShowOpenAlert(const QString &path, const QString &error, RegularFile::Kind kind,
                             const QString &linkTarget, QWidget *window);

// Swaps the left edges of two buttons; everything else stays.
void Interface_InvertButtons(QWidget *first, QWidget *second);
// A push button becomes 24 pixels high and moves up by 2; other controls are left alone.
void Interface_SetButtonHeight(QWidget *control);

// Seams for tests: the box is handed over, fully built, just before it is shown, so a test can look
// at it and answer it; the beep is sounded through a function a test can replace.
struct AlertSeam {
    std::function<void(QMessageBox *box)> beforeShow;
    std::function<void()> beep;
    static AlertSeam &get();
};

} // namespace moToolbox
