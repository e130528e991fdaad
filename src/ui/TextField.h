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
// Every field takes at most a number of characters (maxLength), so that no paste, drop or kept text
// makes it lay out and keep more than anyone reads in it: a line edit lays out its whole text on one
// line again at every change.
class TextField {
public:
    // What a text edit takes when it was given no limit of its own: a long message.
    static constexpr int kTextEditLength = 16 * 1024;
    // The most a kept text (a preference, a document's setting) widens a field to: what a line edit
    // took before fields had limits of their own.
    static constexpr int kMostKept = 32767;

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

    int maxLength() const;
    void setMaxLength(int length) const;
    // Puts a kept text in the field as its whole text. One longer than the field takes widens the
    // field to fit, up to kMostKept, so nothing kept is lost unseen; past that its start is put in, and
    // the cut is said in the field's window.
    void setText(const QString &text) const;
    // Of text put where the selection is (or, for a drop, beside it), the start the field has room for,
    // cut where a character ends; a cut is said in the field's window.
    QString fitting(const QString &text, bool replacingSelection) const;
    // No room for one more character where the selection is.
    bool full() const;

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
    // The units text put where the selection is (or, for a drop, beside it) may take.
    qsizetype room(bool replacingSelection) const;
    qsizetype length() const;
    qsizetype selectionLength() const;

    QLineEdit *m_line = nullptr;
    QTextEdit *m_text = nullptr;
    QPlainTextEdit *m_plain = nullptr;
};
