#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <QVariant>
#include <QVector>

class ListBox;

// The rows of a ListBox: per cell a text, tag, type and check; per row a tag and a picture. Changes
// made through the list's own calls raise no event; setData from the view (the user's edit or check)
// is reported to the list's CellAction handler.
class ListBoxModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Cell {
        QString text;
        QVariant tag;
        int type = 0; // 0: the column's type
        bool checked = false;
    };
    struct Row {
        QVector<Cell> cells;
        QVariant tag;
        QPixmap picture;
    };

    explicit ListBoxModel(ListBox *list);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setColumns(int count);
    void setHeading(int column, const QString &text);
    QString heading(int column) const;
    int columnType(int column) const;
    void setColumnType(int column, int type);
    bool columnSortable(int column) const;
    void setColumnSortable(int column, bool on);

    void insertRowAt(int row, const QStringList &cells);
    void removeRowAt(int row);
    void clearRows();
    void moveRowTo(int from, int to);
    // Puts the rows in the order given by the old indexes in order.
    void reorder(const QVector<int> &order);

    Row &row(int r);
    const Row &row(int r) const;
    int effectiveType(int row, int column) const;
    void cellChanged(int row, int column);
    void rowChanged(int row);

private:
    ListBox *m_list;
    int m_columns = 1;
    QVector<QString> m_headings;
    QVector<int> m_columnTypes;
    QVector<bool> m_sortable;
    QVector<Row> m_rows;
};
