/*
 * Keeps a list box's rows and columns in memory and serves them to Qt's views. Cell positions
 * index plain vectors, so the code holds to one invariant: each row has m_columns cells, and the
 * heading, type and sortable vectors have that length too. Changes to rows or columns are wrapped
 * in the begin and end signals Qt expects, while text or check changes coming in through setData
 * also reach the list's cell handler. Code that writes through row() has to announce the change
 * itself with cellChanged or rowChanged.
 */
#include "ui/ListBoxModel.h"

#include "ui/ListBox.h"

ListBoxModel::ListBoxModel(ListBox *list) : QAbstractTableModel(list), m_list(list)
{
    // m_columns already starts at 1, but the per-column vectors start empty; this call gives them
    // their first entry.
    setColumns(1);
}

int ListBoxModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListBoxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ListBoxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns)
        return {};
    const Cell &c = m_rows[index.row()].cells[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return c.text;
    case Qt::CheckStateRole:
        // Without a check state the view draws no box, so a stored check shows only while the cell
        // counts as a check box.
        if (effectiveType(index.row(), index.column()) == ListBox::TypeCheckBox)
            return c.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::UserRole:
        return c.tag;
    default:
        return {};
    }
}

bool ListBoxModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    Cell &c = m_rows[index.row()].cells[index.column()];
    if (role == Qt::EditRole) {
        // Only the view's editor comes here: the user's commit of an edited cell.
        const QString text = value.toString();
        // An editor closed with the text unchanged counts as success but raises no event.
        if (text == c.text)
            return true;
        c.text = text;
        // The text is stored and the views are told before the handler runs, so the handler reads
        // the new value. Nothing uses c after the handler, which may change the rows.
        emit dataChanged(index, index);
        if (m_list->onCellAction)
            m_list->onCellAction(m_list, index.row(), index.column());
        return true;
    }
    if (role == Qt::CheckStateRole) {
        // A partial check counts as unchecked. Unlike the text branch, setting the same state
        // again is still reported.
        c.checked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        if (m_list->onCellAction)
            m_list->onCellAction(m_list, index.row(), index.column());
        return true;
    }
    return false;
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No cell is marked user-checkable, so Qt's standard delegate does not toggle a box on a
    // click.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int type = effectiveType(index.row(), index.column());
    if (type == ListBox::TypeEditable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns)
        return m_headings[section];
    return {};
}

void ListBoxModel::setColumns(int count)
{
    // At least one column remains, even for a count of zero or less.
    count = qMax(1, count);
    beginResetModel();
    m_columns = count;
    m_headings.resize(count);
    m_columnTypes.resize(count);
    // The fill value reaches only added columns; existing ones keep their setting.
    m_sortable.resize(count, true);
    // Restores the one-cell-per-column rule in rows already present. Going from 3 columns to 2
    // drops the third cell's contents, and going back to 3 gives an empty one.
    for (Row &r : m_rows)
        r.cells.resize(count);
    endResetModel();
}

void ListBoxModel::setHeading(int column, const QString &text)
{
    if (column < 0 || column >= m_columns)
        return;
    m_headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString ListBoxModel::heading(int column) const
{
    return column >= 0 && column < m_columns ? m_headings[column] : QString();
}

int ListBoxModel::columnType(int column) const
{
    return column >= 0 && column < m_columns ? m_columnTypes[column] : 0;
}

void ListBoxModel::setColumnType(int column, int type)
{
    if (column < 0 || column >= m_columns)
        return;
    m_columnTypes[column] = type;
    // With no rows the last index would be row -1, so there is nothing to announce.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
}

bool ListBoxModel::columnSortable(int column) const
{
    return column >= 0 && column < m_columns && m_sortable[column];
}

void ListBoxModel::setColumnSortable(int column, bool on)
{
    if (column >= 0 && column < m_columns)
        m_sortable[column] = on;
}

void ListBoxModel::insertRowAt(int row, const QStringList &cells)
{
    // Clamped before the insert is announced, so signal and vector agree: with 3 rows, 10 becomes
    // 3 (append) and -1 becomes 0.
    row = qBound(0, row, int(m_rows.size()));
    Row r;
    r.cells.resize(m_columns);
    // Surplus texts are dropped, and cells without a text stay empty.
    for (int i = 0; i < cells.size() && i < m_columns; ++i)
        r.cells[i].text = cells[i];
    beginInsertRows({}, row, row);
    m_rows.insert(row, r);
    endInsertRows();
}

void ListBoxModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void ListBoxModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ListBoxModel::moveRowTo(int from, int to)
{
    const int n = int(m_rows.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // beginMoveRows takes the destination as an index before the move.
    const int dest = to > from ? to + 1 : to;
    // For rows A B C D, moving 0 to 2 announces destination 3, the place before D, and the list
    // becomes B C A D. Moving 2 to 0 needs no adjustment.
    beginMoveRows({}, from, from, {}, dest);
    m_rows.move(from, to);
    endMoveRows();
}

// Expects each old row index exactly once. For rows A B C, the order {2, 0, 1} gives C A B and
// newIndexOf {1, 2, 0}.
void ListBoxModel::reorder(const QVector<int> &order)
{
    emit layoutAboutToBeChanged();
    // Read after the signal, because views may store their selection as persistent indexes in
    // answer to it.
    const QModelIndexList before = persistentIndexList();
    QVector<int> newIndexOf(m_rows.size());
    QVector<Row> rows;
    rows.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        rows.append(m_rows[order[i]]);
        newIndexOf[order[i]] = i;
    }
    m_rows = rows;
    QModelIndexList after;
    for (const QModelIndex &idx : before)
        after.append(index(newIndexOf[idx.row()], idx.column()));
    // Moves selection and current cell along with their rows instead of leaving them at the old
    // positions.
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// The index is not checked here, and the reference lasts only until rows are inserted, removed or
// reordered.
ListBoxModel::Row &ListBoxModel::row(int r)
{
    return m_rows[r];
}

const ListBoxModel::Row &ListBoxModel::row(int r) const
{
    return m_rows[r];
}

// The cell's own type wins, then the column's, and a column left at the default counts as normal.
int ListBoxModel::effectiveType(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return ListBox::TypeNormal;
    const int own = m_rows[row].cells[column].type;
    if (own != ListBox::TypeDefault)
        return own;
    const int col = m_columnTypes[column];
    return col == ListBox::TypeDefault ? ListBox::TypeNormal : col;
}

void ListBoxModel::cellChanged(int row, int column)
{
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

void ListBoxModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, m_columns - 1));
}
