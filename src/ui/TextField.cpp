/*
 * Wraps at most one of three editor widgets and forwards each request to the one that is set,
 * trying the line edit, then the rich text edit, then the plain one. A field is a brief view made
 * by of() or focused(): it holds bare pointers, so it must not be used after its widget is gone.
 * The length limits are kept as properties on the widget itself and so outlast the view.
 * setText(), fitting() and paste() measure incoming text against them before it goes in, and
 * report a cut through WindowStatus.
 */
#include "ui/TextField.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

#include "text/CatalogKeys.h"
#include "text/TextUtil.h"
#include "ui/ClipboardText.h"
#include "ui/WindowStatus.h"

namespace {

// The limit a field was given, kept apart from the one a kept text widened it to. A text edit's own
// limit is the "maxLength" property a line edit has.
const char *const kGivenLength = "givenMaxLength";
const char *const kMaxLength = "maxLength";

} // namespace

TextField TextField::of(QObject *object)
{
    TextField f;
    if (!object || !object->isWidgetType())
        return f;
    auto *w = static_cast<QWidget *>(object);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        w = combo->lineEdit();
    else if (qobject_cast<QAbstractSpinBox *>(w))
        w = w->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    // Null here when a combo box is not editable, as its lineEdit() is then null; the caller gets
    // an empty field.
    if (!w)
        return f;
    // A text edit's mouse and drag events go to its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget()); area && area->viewport() == w)
        w = area;
    // QTextBrowser derives from QTextEdit, so it has to be turned away before the casts below,
    // which would accept it as a text edit.
    if (qobject_cast<QTextBrowser *>(w))
        return f;
    // The three classes do not derive from one another, so at most one cast succeeds; for other
    // widgets all stay null and exists() is false.
    f.m_line = qobject_cast<QLineEdit *>(w);
    f.m_text = qobject_cast<QTextEdit *>(w);
    f.m_plain = qobject_cast<QPlainTextEdit *>(w);
    return f;
}

TextField TextField::focused()
{
    return of(QApplication::focusWidget());
}

QWidget *TextField::widget() const
{
    if (m_line)
        return m_line;
    if (m_text)
        return m_text;
    // Also the answer for an empty field, where this pointer is null too.
    return m_plain;
}

bool TextField::readOnly() const
{
    if (m_line)
        return m_line->isReadOnly();
    if (m_text)
        return m_text->isReadOnly();
    return m_plain && m_plain->isReadOnly();
}

bool TextField::hasSelection() const
{
    if (m_line)
        return m_line->hasSelectedText();
    if (m_text)
        return m_text->textCursor().hasSelection();
    return m_plain && m_plain->textCursor().hasSelection();
}

bool TextField::canCopy() const
{
    return hasSelection() && (!m_line || m_line->echoMode() == QLineEdit::Normal);
}

bool TextField::canUndo() const
{
    if (readOnly())
        return false;
    if (m_line)
        return m_line->isUndoAvailable();
    if (m_text)
        return m_text->isUndoRedoEnabled() && m_text->document()->isUndoAvailable();
    return m_plain && m_plain->isUndoRedoEnabled() && m_plain->document()->isUndoAvailable();
}

bool TextField::canRedo() const
{
    if (readOnly())
        return false;
    if (m_line)
        return m_line->isRedoAvailable();
    if (m_text)
        return m_text->isUndoRedoEnabled() && m_text->document()->isRedoAvailable();
    return m_plain && m_plain->isUndoRedoEnabled() && m_plain->document()->isRedoAvailable();
}

bool TextField::canSelectAll() const
{
    // A line edit with all 5 of its 5 characters selected answers false; text edits are only asked
    // whether they hold anything, so they still answer true.
    if (m_line)
        return !m_line->text().isEmpty() && m_line->selectedText().size() < m_line->text().size();
    if (m_text)
        return !m_text->document()->isEmpty();
    return m_plain && !m_plain->document()->isEmpty();
}

int TextField::maxLength() const
{
    if (m_line)
        return m_line->maxLength();
    // With no property set the variant is invalid and the default of 16 * 1024 = 16384 applies.
    const QVariant given = widget() ? widget()->property(kMaxLength) : QVariant();
    return given.isValid() ? given.toInt() : kTextEditLength;
}

void TextField::setMaxLength(int length) const
{
    if (!exists())
        return;
    // On a line edit the second write reaches Qt's real maxLength and cuts text that is already
    // too long; on a text edit both are plain stored values and its present text stays.
    widget()->setProperty(kGivenLength, length);
    widget()->setProperty(kMaxLength, length);
}

void TextField::setText(const QString &text) const
{
    if (!exists())
        return;
    const QVariant given = widget()->property(kGivenLength);
    const int limit = given.isValid() ? given.toInt() : maxLength();
    // Recorded even when no limit was given, or the next call would take a widened maxLength for
    // the field's own limit. With a limit of 100, a text of 250 widens the field to 250, and a
    // later text of 40 brings it back to 100.
    widget()->setProperty(kGivenLength, limit);
    // A text of 40000 units in a field limited to 100 gives 32767, and the rest is cut. A given
    // limit above kMostKept still holds, because the larger value wins.
    const int widened = qMax(limit, int(qMin<qsizetype>(text.size(), kMostKept)));
    const QString kept = TextUtil::graphemesWithin(text, widened);
    // A line edit cuts its text to a smaller limit: the limit grows before the text, and shrinks after.
    const bool growing = widened >= maxLength();
    if (growing)
        widget()->setProperty(kMaxLength, widened);
    if (m_line)
        m_line->setText(kept);
    else if (m_text)
        m_text->setPlainText(kept);
    else
        m_plain->setPlainText(kept);
    if (!growing)
        widget()->setProperty(kMaxLength, widened);
    if (kept.size() < text.size())
        WindowStatus::say(widget()->window(), kStatus::kStatusTextCutToField());
}

QString TextField::fitting(const QString &text, bool replacingSelection) const
{
    const qsizetype units = room(replacingSelection);
    if (text.size() <= units)
        return text;
    WindowStatus::say(widget()->window(), kStatus::kStatusTextCutToField());
    return TextUtil::graphemesWithin(text, units);
}

qsizetype TextField::room(bool replacingSelection) const
{
    // With a limit of 100, 95 units present and 10 selected, replacing leaves room for 15 and a
    // drop beside the selection for 5. Qt does not enforce the limit on text edits, so the length
    // can exceed it; the difference is then negative and is raised to 0.
    return qMax<qsizetype>(0, maxLength() - length() + (replacingSelection ? selectionLength() : 0));
}

bool TextField::full() const
{
    // The selection is discounted because typing replaces it: 100 units of 100 with 3 selected is
    // not full.
    return length() - selectionLength() >= maxLength();
}

qsizetype TextField::length() const
{
    if (m_line)
        return m_line->text().size();
    const QTextDocument *document = m_text ? m_text->document() : m_plain ? m_plain->document() : nullptr;
    // Qt counts the closing paragraph separator, so an empty document reports 1 character.
    return document ? document->characterCount() - 1 : 0;
}

qsizetype TextField::selectionLength() const
{
    if (m_line)
        return m_line->selectedText().size();
    // A default cursor reports the same position for both ends, which gives 0 for an empty field.
    const QTextCursor cursor = m_text ? m_text->textCursor() : m_plain ? m_plain->textCursor() : QTextCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TextField::undo() const
{
    if (m_line) m_line->undo();
    else if (m_text) m_text->undo();
    else if (m_plain) m_plain->undo();
}

void TextField::redo() const
{
    if (m_line) m_line->redo();
    else if (m_text) m_text->redo();
    else if (m_plain) m_plain->redo();
}

void TextField::cut() const
{
    if (m_line) m_line->cut();
    else if (m_text) m_text->cut();
    else if (m_plain) m_plain->cut();
}

void TextField::copy() const
{
    if (m_line) m_line->copy();
    else if (m_text) m_text->copy();
    else if (m_plain) m_plain->copy();
}

void TextField::clear() const
{
    // Both tests matter: a text cursor edits the document even when the widget is read-only, and
    // del() without a selection would delete the character after the cursor.
    if (readOnly() || !hasSelection())
        return;
    // textCursor() returns a copy, but the removal acts on the shared document, so the cursor need
    // not be set back.
    if (m_line) m_line->del();
    else if (m_text) m_text->textCursor().removeSelectedText();
    else if (m_plain) m_plain->textCursor().removeSelectedText();
}

void TextField::selectAll() const
{
    if (m_line) m_line->selectAll();
    else if (m_text) m_text->selectAll();
    else if (m_plain) m_plain->selectAll();
}

void TextField::paste(QClipboard::Mode mode) const
{
    if (!exists() || readOnly())
        return;
    const ClipboardText::Read read = ClipboardText::instance().read(widget()->window(), mode);
    if (read.isEmpty())
        return;
    // Only what the field has room for is decoded.
    bool cut = false;
    // The inserts below replace the selection, so its units count as room: a full field with 10
    // units selected takes up to 10.
    const QString text = read.within(room(true), &cut);
    if (cut)
        WindowStatus::say(widget()->window(), kStatus::kStatusTextCutToField());
    if (m_line) m_line->insert(text);
    else if (m_text) m_text->insertPlainText(text);
    else m_plain->insertPlainText(text);
}

void TextField::pasteSelectionAt(QWidget *clicked, const QPoint &pos) const
{
    if (!exists() || readOnly())
        return;
    // A line edit put its cursor under the press already.
    if (m_line) {
        // Dropping the selection keeps paste() from replacing it; the text is then inserted at the
        // cursor.
        m_line->deselect();
    } else if (m_text) {
        // cursorForPosition() expects viewport coordinates while pos belongs to clicked, which may
        // be the field or its viewport, so the point goes through global coordinates. The new
        // cursor has no selection, so nothing is replaced.
        m_text->setTextCursor(m_text->cursorForPosition(m_text->viewport()->mapFromGlobal(clicked->mapToGlobal(pos))));
    } else {
        m_plain->setTextCursor(m_plain->cursorForPosition(m_plain->viewport()->mapFromGlobal(clicked->mapToGlobal(pos))));
    }
    paste(QClipboard::Selection);
}
