#include "mainwindow/BounceListShownModel.h"

#include "bouncelist/BounceListModel.h"
#include "bouncelist/BounceListOrder.h"

BounceListShownModel::BounceListShownModel(BounceListModel *model, std::function<QPixmap(const QString &)> picture,
                                           std::function<Qt::KeyboardModifiers()> modifiers, QObject *parent)
    : QIdentityProxyModel(parent), m_model(model), m_picture(std::move(picture)), m_modifiers(std::move(modifiers))
{
    setSourceModel(model);
}

QVariant BounceListShownModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DecorationRole)
        return QIdentityProxyModel::data(index, role);
    if (index.column() != BounceListModel::KindColumn || !m_picture)
        return {};
    const QString name = QIdentityProxyModel::data(index, BounceListModel::PictureRole).toString();
    auto it = m_pictures.constFind(name);
    if (it == m_pictures.constEnd())
        it = m_pictures.insert(name, m_picture(name));
    return *it;
}

void BounceListShownModel::sort(int column, Qt::SortOrder order)
{
    const bool alternate = m_modifiers && BounceListOrder::alternateOrder(m_modifiers());
    m_model->sortRows(column, order, alternate);
}
