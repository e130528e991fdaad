#include "ui/FieldEditing.h"

#include <functional>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyleHints>

#include "text/CatalogKeys.h"
#include "ui/ClipboardText.h"
#include "ui/OfferedData.h"
#include "ui/TextField.h"
#include "ui/WindowStatus.h"

namespace {

// The widget whose policy decides a context menu: a text edit's, for a click on its viewport.
QWidget *menuOwner(QObject *watched)
{
    auto *w = static_cast<QWidget *>(watched);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget()); area && area->viewport() == w)
        return area;
    return w;
}

// A drag over a field that can take its text, from anywhere but the field itself (which moves or copies
// its own text as it did).
bool dragForField(QObject *watched, const QDropEvent *drag)
{
    if (!drag->mimeData())
        return false;
    const TextField field = TextField::of(watched);
    if (!field.exists() || field.readOnly() || (drag->source() && TextField::of(drag->source()).widget() == field.widget()))
        return false;
    return OfferedData::offersText(drag->mimeData()->formats());
}

// An outside drag over a field that can take its text; a drag of the program's own carries its data.
bool outsideDragForField(QObject *watched, const QDropEvent *drag)
{
    return !drag->source() && dragForField(watched, drag);
}

// A key that types into a full text edit (a line edit keeps its own limit) types nothing: the key of a
// character, or a line break.
bool typesIntoFull(const QKeyEvent *key)
{
    const TextField field = TextField::focused();
    if (!field.exists() || field.readOnly() || qobject_cast<QLineEdit *>(field.widget()) || !field.full())
        return false;
    const QString text = key->text();
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    return text.at(0).isPrint() || text == QLatin1String("\r");
}

} // namespace

void FieldEditing::install()
{
    static FieldEditing *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new FieldEditing;
    installed->setParent(qApp);
    installed->m_standIn.setText(QStringLiteral(" "));
    qApp->installEventFilter(installed);
}

bool FieldEditing::eventFilter(QObject *watched, QEvent *event)
{
    if (m_forwarding || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::ContextMenu: {
        if (menuOwner(watched)->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        const TextField field = TextField::of(watched);
        if (!field.exists())
            return false;
        showMenu(field, static_cast<QContextMenuEvent *>(event)->globalPos());
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::MiddleButton)
            return false;
        // The selection another program holds, pasted where the press put the cursor.
        const TextField field = TextField::of(watched);
        if (!field.exists() || field.readOnly())
            return false;
        field.pasteSelectionAt(static_cast<QWidget *>(watched), mouse->position().toPoint());
        return true;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched != QApplication::focusWidget())
            return false;
        if (!key->matches(QKeySequence::Paste))
            return typesIntoFull(key);
        const TextField field = TextField::focused();
        if (!field.exists() || field.readOnly())
            return false;
        field.paste();
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return dragOver(watched, static_cast<QDragMoveEvent *>(event));
    case QEvent::Drop:
        return drop(watched, static_cast<QDropEvent *>(event));
    default:
        return false;
    }
}

void FieldEditing::showMenu(const TextField &field, const QPoint &globalPos)
{
    auto *menu = new QMenu(field.widget());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QWidget> target = field.widget();
    auto add = [&](const QString &caption, QKeySequence::StandardKey key, const char *icon, bool enabled,
                   std::function<void(const TextField &)> run) {
        QString text = caption;
        if (key != QKeySequence::UnknownKey && QGuiApplication::styleHints()->showShortcutsInContextMenus())
            text += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(QIcon::fromTheme(QLatin1String(icon)), text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, menu, [target, run = std::move(run)] {
            if (target)
                run(TextField::of(target));
        });
    };
    const bool editable = !field.readOnly();
    if (editable) {
        add(StandardMenus::kEditUndoMenu(), QKeySequence::Undo, "edit-undo", field.canUndo(), &TextField::undo);
        add(StandardMenus::kEditRedoMenu(), QKeySequence::Redo, "edit-redo", field.canRedo(), &TextField::redo);
        menu->addSeparator();
        add(StandardMenus::kEditCutMenu(), QKeySequence::Cut, "edit-cut", field.canCopy(), &TextField::cut);
    }
    add(StandardMenus::kEditCopyMenu(), QKeySequence::Copy, "edit-copy", field.canCopy(), &TextField::copy);
    if (editable) {
        // Enabled from what the program knows of the clipboard without asking its owner; read when chosen.
        add(StandardMenus::kEditPasteMenu(), QKeySequence::Paste, "edit-paste", ClipboardText::instance().mayHaveText(),
            [](const TextField &f) { f.paste(); });
        add(StandardMenus::kEditClearMenu(), QKeySequence::UnknownKey, "edit-delete", field.hasSelection(),
            &TextField::clear);
    }
    menu->addSeparator();
    add(StandardMenus::kEditSelectAllMenu(), QKeySequence::SelectAll, "edit-select-all", field.canSelectAll(),
        &TextField::selectAll);
    menu->popup(globalPos);
}

bool FieldEditing::dragOver(QObject *watched, QDragMoveEvent *drag)
{
    if (!outsideDragForField(watched, drag))
        return false;
    // The field decides from the formats alone, through data that stands for the text: Qt's text edit
    // would read the text at every move of the mouse.
    const QPoint pos = drag->position().toPoint();
    QDragEnterEvent enter(pos, drag->possibleActions(), &m_standIn, drag->buttons(), drag->modifiers());
    QDragMoveEvent move(pos, drag->possibleActions(), &m_standIn, drag->buttons(), drag->modifiers());
    QDragMoveEvent &forwarded = drag->type() == QEvent::DragEnter ? enter : move;
    {
        const QScopedValueRollback forwarding(m_forwarding, true);
        QCoreApplication::sendEvent(watched, &forwarded);
    }
    drag->setDropAction(forwarded.dropAction());
    if (forwarded.isAccepted())
        drag->accept(forwarded.answerRect());
    else
        drag->ignore(forwarded.answerRect());
    return true;
}

bool FieldEditing::drop(QObject *watched, QDropEvent *drop)
{
    // The program's own drags too: a field takes no more of them than it has room for.
    if (!dragForField(watched, drop))
        return false;
    const OfferedData::Read read
        = OfferedData::read(*drop->mimeData(), drop->mimeData()->formats(), OfferedData::Prefer::Text);
    if (!read.answered) {
        // The field ends the drag it showed, as for a drag that left it.
        QDragLeaveEvent leave;
        {
            const QScopedValueRollback forwarding(m_forwarding, true);
            QCoreApplication::sendEvent(watched, &leave);
        }
        drop->ignore();
        WindowStatus::say(static_cast<QWidget *>(watched)->window(), kStatus::kStatusDropNotAnswered());
        return true;
    }
    QMimeData text;
    text.setText(TextField::of(watched).fitting(read.text, false));
    // What was cut stays where it came from: the drop copies.
    const bool cut = text.text().size() < read.text.size();
    QDropEvent forwarded(drop->position(), cut ? Qt::CopyAction : drop->possibleActions(), &text, drop->buttons(),
                         drop->modifiers());
    {
        const QScopedValueRollback forwarding(m_forwarding, true);
        QCoreApplication::sendEvent(watched, &forwarded);
    }
    drop->setDropAction(forwarded.dropAction());
    drop->setAccepted(forwarded.isAccepted());
    return true;
}
