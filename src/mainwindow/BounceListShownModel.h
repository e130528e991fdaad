#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPixmap>

class BounceListModel;

// The bounce list model as the list box shows it: its rows, less any new ones held back, with the row
// picture as a pixmap (Qt::DecorationRole of column 0) from its name, and a sort by the header that
// reads the modifier keys once per sort.
//
// While rows are held, rows the model appends reach the view only with showHeld(), as one insertion:
// a session that lists a row a message costs the view one layout and one repaint a batch, not one a
// message. A listing that raises the counts of shown rows waits for showHeld() too, which announces
// the rows listed since in runs of neighbouring rows, so a row counted again is repainted once a batch
// and alone. The user's own edits are announced at once. Any other change to the model's rows
// (removal, insertion, sort) shows what is held first, so the view's rows are always the model's
// first rows, in its order.
class BounceListShownModel : public QAbstractTableModel {
    Q_OBJECT

public:
    BounceListShownModel(BounceListModel *model, std::function<QPixmap(const QString &)> picture,
                         std::function<Qt::KeyboardModifiers()> modifiers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;
    // Type-to-select looks through the rows shown as the model's own look does.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    // Holding on, appended rows wait for showHeld(); off, they and any waiting are shown at once.
    void setHolding(bool on);
    bool isHolding() const { return m_holding; }
    // Shows the rows appended since the last showing, in one insertion, and announces the shown rows
    // listed again since.
    void showHeld();

private:
    QModelIndex modelIndex(const QModelIndex &shown) const;
    void modelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void showChanged();
    void beforeInsert(int first, int last);
    void afterInsert();
    void beforeLayoutChange(LayoutChangeHint hint);
    void afterLayoutChange(LayoutChangeHint hint);

    BounceListModel *m_model;
    std::function<QPixmap(const QString &)> m_picture;
    std::function<Qt::KeyboardModifiers()> m_modifiers;
    // Two pictures serve every row.
    mutable QHash<QString, QPixmap> m_pictures;
    int m_rows = 0; // the model's rows shown
    bool m_holding = false;
    bool m_inserting = false;
    // Shown rows a held listing changed (first, last), in the order listed, and the columns they span.
    QList<QPair<int, int>> m_changed;
    int m_changedLeft = 0;
    int m_changedRight = 0;
    // Across a sort: the view's kept indexes, and the model's rows they stood for.
    QModelIndexList m_layoutFrom;
    QList<QPersistentModelIndex> m_layoutTo;
};
