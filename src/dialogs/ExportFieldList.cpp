/*
 * Shows export fields as rows whose visible text is the label and whose code travels along as item
 * data, under a heading placed in the viewport's top margin. A drag is packed from the chosen rows
 * into text. A drop on the target list takes one of two paths: from the list itself the items are
 * moved here, and from elsewhere the text goes to the owner's callback. The source list refuses
 * drops.
 */
#include "dialogs/ExportFieldList.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QMimeData>

#include "export/ExportChoices.h"
#include "text/CatalogKeys.h"
#include "ui/OfferedData.h"
#include "ui/WindowStatus.h"

namespace {
constexpr int kCodeRole = Qt::UserRole;
}

ExportFieldList::ExportFieldList(Role role, QWidget *parent) : QListWidget(parent), m_role(role)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(true);
    m_headings = new QStandardItemModel(0, 1, this);
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setModel(m_headings);
    m_header->setStretchLastSection(true);
    m_header->setSectionsClickable(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Role::Source) {
        setDragDropMode(QAbstractItemView::DragOnly);
    } else {
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
    }
}

void ExportFieldList::setHeading(const QString &text)
{
    m_headings->setHorizontalHeaderLabels({text});
    updateGeometries();
}

QString ExportFieldList::heading() const
{
    return m_headings->headerData(0, Qt::Horizontal).toString();
}

void ExportFieldList::updateGeometries()
{
    // The heading sits in a margin above the rows, as a table's does.
    const int height = m_header->sizeHint().height();
    // Changing the margins resizes the viewport, which can bring Qt back into this method, so they
    // are set only when the height differs.
    if (viewportMargins().top() != height)
        setViewportMargins(0, height, 0, 0);
    const QRect rows = viewport()->geometry();
    m_header->setGeometry(rows.left(), rows.top() - height, rows.width(), height);
    QListWidget::updateGeometries();
}

void ExportFieldList::addField(const QString &label, const QString &code)
{
    auto *item = new QListWidgetItem(label);
    item->setData(kCodeRole, code);
    // Without this flag a row is no drop target in itself, so Qt's indicator marks a gap between
    // rows.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    addItem(item);
}

QString ExportFieldList::label(int row) const
{
    const QListWidgetItem *i = item(row);
    return i ? i->text() : QString();
}

QString ExportFieldList::code(int row) const
{
    const QListWidgetItem *i = item(row);
    return i ? i->data(kCodeRole).toString() : QString();
}

QList<int> ExportFieldList::chosenRows() const
{
    QList<int> rows;
    // Rows come out in ascending order, each once, whatever the order of selection; dropEvent
    // counts on that. With no current row, currentRow() is -1 and matches none.
    for (int r = 0; r < count(); ++r)
        if (item(r)->isSelected() || r == currentRow())
            rows.append(r);
    return rows;
}

QStringList ExportFieldList::mimeTypes() const
{
    QStringList types = QListWidget::mimeTypes();
    types << QStringLiteral("text/plain");
    return types;
}

QMimeData *ExportFieldList::mimeData(const QList<QListWidgetItem *> &) const
{
    auto *data = new QMimeData;
    QList<QPair<QString, QString>> fields;
    // The items passed in are left aside: they come from the selection and would miss a current
    // row that is not selected.
    for (int r : chosenRows())
        fields.append({label(r), code(r)});
    data->setText(ExportChoices::dragText(fields));
    return data;
}

void ExportFieldList::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_role == Role::Target && (event->source() == this || event->mimeData()->hasText()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ExportFieldList::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_role != Role::Target) {
        event->ignore();
        return;
    }
    // A drag from within needs the base class, which follows the position and draws the indicator.
    // Text from outside is accepted at any point, as onDropText gets no position.
    if (event->source() == this) {
        QListWidget::dragMoveEvent(event);
        return;
    }
    event->acceptProposedAction();
}

void ExportFieldList::dropEvent(QDropEvent *event)
{
    if (m_role != Role::Target) {
        event->ignore();
        return;
    }
    if (event->source() == this) {
        // Reordering within the list: the rows themselves move.
        const QList<int> moving = chosenRows();
        QList<QListWidgetItem *> items;
        int to = indexAt(event->position().toPoint()).row();
        if (to < 0)
            to = count();
        // Taking from the last row back keeps the smaller row numbers valid, and each row taken
        // from above the target shifts it up by one. With A B C D E, dropping rows 0 and 2 on row
        // 4 brings the target down to 2 and gives B D A C E.
        for (int i = int(moving.size()) - 1; i >= 0; --i) {
            if (moving.at(i) < to)
                --to;
            items.prepend(takeItem(moving.at(i)));
        }
        for (int i = 0; i < items.size(); ++i)
            insertItem(to + i, items.at(i));
        clearSelection();
        event->setDropAction(Qt::CopyAction); // the rows are moved already; nothing to delete at the source
        event->accept();
        if (onReordered)
            onReordered();
        return;
    }
    // One question to the program the drag comes from; one that does not answer is said.
    const QMimeData *data = event->mimeData();
    const OfferedData::Read read = OfferedData::read(*data, data->formats(), OfferedData::Prefer::Text);
    if (!read.answered) {
        event->ignore();
        WindowStatus::say(window(), kStatus::kStatusDropNotAnswered());
        return;
    }
    if (onDropText)
        onDropText(read.text);
    event->acceptProposedAction();
}

void ExportFieldList::keyPressEvent(QKeyEvent *event)
{
    // The callback runs first, and the base class still gets the key afterwards.
    if (m_role == Role::Target && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) &&
        onDeleteKey)
        onDeleteKey();
    QListWidget::keyPressEvent(event);
}
