#pragma once

#include <QClipboard>
#include <QPoint>

class QLineEdit;
class QObject;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// A text field of any window seen through one small interface: a line edit (a combo box's or a spin
// box's too), a text edit or a plain text edit. A page viewer (a text browser) is not a field.
class TextField {
public:
    // The field that widget is, holds (a combo box, a spin box) or shows (a text edit's viewport), or none.
    static TextField of(QObject *widget);
    static TextField focused();

    bool exists() const { return m_line || m_text || m_plain; }
    QWidget *widget() const;
    bool readOnly() const;
    bool hasSelection() const;
    // A selection that may be copied: a password field's text stays in it.
    bool canCopy() const;
    bool canUndo() const;
    bool canRedo() const;
    bool canSelectAll() const;

    void undo() const;
    void redo() const;
    void cut() const;
    void copy() const;
    // Removes the selection.
    void clear() const;
    void selectAll() const;
    // The one read of the clipboard (or the selection), bounded; its text takes the selection's place.
    // Nothing happens when it holds no text or its owner does not answer (then it is said).
    void paste(QClipboard::Mode mode = QClipboard::Clipboard) const;
    // A middle click at pos of clicked (the field or its viewport) pastes the selection there.
    void pasteSelectionAt(QWidget *clicked, const QPoint &pos) const;

private:
    QLineEdit *m_line = nullptr;
    QTextEdit *m_text = nullptr;
    QPlainTextEdit *m_plain = nullptr;
};
