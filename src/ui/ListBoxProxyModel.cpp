/*
 * Puts the list's own headings, column types and events over a model that someone else owns. Reads
 * and writes pass through to that source, with the list consulted on the way.
 */
#include "ui/ListBoxProxyModel.h"

#include "ui/ListBox.h"

ListBoxProxyModel::ListBoxProxyModel(ListBox *list) : QIdentityProxyModel(list), m_list(list) {}

QVariant ListBoxProxyModel::data(const QModelIndex &index, int role) const
{
    // Only a check-box column shows checks.
    if (role == Qt::CheckStateRole && m_list->columnType(index.column()) != ListBox::TypeCheckBox)
        return {};
    return QIdentityProxyModel::data(index, role);
}

bool ListBoxProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole && role != Qt::EditRole)
        return false;
    // A change the source refuses raises no event; the handler runs only once the source has taken
    // the value.
    if (!QIdentityProxyModel::setData(index, value, role))
        return false;
    if (m_list->onCellAction)
        m_list->onCellAction(m_list, index.row(), index.column());
    return true;
}

Qt::ItemFlags ListBoxProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The list toggles checks itself; the view's own check handling stays out of it.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editability follows the list's column type alone; the source's own flags are not asked.
    if (m_list->columnType(index.column()) == ListBox::TypeEditable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ListBoxProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString own = m_list->ownHeading(section);
        // An empty heading in the list lets the source's heading show through.
        if (!own.isEmpty())
            return own;
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}
