#pragma once

#include <QIdentityProxyModel>

class ListBox;

// How a ListBox shows rows kept by a model of their owner: the rows, texts, checks (Qt::CheckStateRole),
// tags (Qt::UserRole) and row pictures (Qt::DecorationRole of column 0) are the source's, while the
// headings, column types and events are the list's own. A check or edit the user makes goes to the
// source and is reported to the list's CellAction handler, as for the list's own rows.
class ListBoxProxyModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    explicit ListBoxProxyModel(ListBox *list);

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ListBox *m_list;
};
