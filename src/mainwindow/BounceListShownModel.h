#pragma once

#include <functional>

#include <QHash>
#include <QIdentityProxyModel>
#include <QPixmap>

class BounceListModel;

// The bounce list model as the list box shows it: the row picture as a pixmap (Qt::DecorationRole of
// column 0) from its name, and a sort by the header that reads the modifier keys once per sort.
class BounceListShownModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    BounceListShownModel(BounceListModel *model, std::function<QPixmap(const QString &)> picture,
                         std::function<Qt::KeyboardModifiers()> modifiers, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    BounceListModel *m_model;
    std::function<QPixmap(const QString &)> m_picture;
    std::function<Qt::KeyboardModifiers()> m_modifiers;
    // Two pictures serve every row.
    mutable QHash<QString, QPixmap> m_pictures;
};
