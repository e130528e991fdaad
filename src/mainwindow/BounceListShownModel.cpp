/*
 * Passes the bounce list model through to a view with the same row and column numbers, but may let
 * its row count lag behind while rows are held. The model's signals drive it: each change is
 * either forwarded at once, bracketed by this class's own begin and end calls, or kept until
 * showHeld(). m_rows is what the view believes the row count to be, so it changes only between
 * such a pair. Changes other than appended rows and a reset first bring the view level with the
 * model, which keeps row numbers interchangeable on both sides.
 */
#include "mainwindow/BounceListShownModel.h"

#include <algorithm>

#include "bouncelist/BounceListModel.h"
#include "bouncelist/BounceListOrder.h"

BounceListShownModel::BounceListShownModel(BounceListModel *model, std::function<QPixmap(const QString &)> picture,
                                           std::function<Qt::KeyboardModifiers()> modifiers, QObject *parent)
    : QAbstractTableModel(parent), m_model(model), m_picture(std::move(picture)), m_modifiers(std::move(modifiers)),
      m_rows(model->rowCount())
{
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beforeInsert(first, last); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &BounceListShownModel::afterInsert);
    // The first and last rows are the model's numbers and may lie past m_rows. With 10 of 13 rows
    // shown, removing row 11 would name a row the view was never given, so the held rows are shown
    // first.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        showHeld();
        beginRemoveRows(QModelIndex(), first, last);
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_rows = m_model->rowCount();
        endRemoveRows();
    });
    // Held rows need no showing here: the reset ends with m_rows set to the model's full count,
    // which takes them in.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_changed.clear(); // every row is read afresh
        beginResetModel();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_rows = m_model->rowCount();
        endResetModel();
    });
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this](const QList<QPersistentModelIndex> &, LayoutChangeHint hint) { beforeLayoutChange(hint); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
            [this](const QList<QPersistentModelIndex> &, LayoutChangeHint hint) { afterLayoutChange(hint); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &BounceListShownModel::modelDataChanged);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

int BounceListShownModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int BounceListShownModel::columnCount(const QModelIndex &parent) const
{
    return m_model->columnCount(parent);
}

QModelIndex BounceListShownModel::modelIndex(const QModelIndex &shown) const
{
    // Row numbers carry over unchanged because the shown rows are the model's first m_rows rows.
    return shown.isValid() ? m_model->index(shown.row(), shown.column()) : QModelIndex();
}

QVariant BounceListShownModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role != Qt::DecorationRole)
        return m_model->data(modelIndex(index), role);
    if (index.column() != BounceListModel::KindColumn || !m_picture)
        return {};
    const QString name = m_model->data(modelIndex(index), BounceListModel::PictureRole).toString();
    // The picture function is asked once per name; whatever it returns, even a null pixmap, is
    // kept for later paints.
    auto it = m_pictures.constFind(name);
    if (it == m_pictures.constEnd())
        it = m_pictures.insert(name, m_picture(name));
    return *it;
}

QModelIndexList BounceListShownModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                            Qt::MatchFlags flags) const
{
    if (start.model() != this)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    // The search is bounded by m_rows, so a held row can't be found. Without an answer from the
    // model, Qt's generic search runs over this model, which has the same bound.
    const std::optional<QList<int>> rows = m_model->startMatches(start, role, value, hits, flags, m_rows);
    if (!rows)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    QModelIndexList found;
    for (int r : *rows)
        found << index(r, start.column());
    return found;
}

bool BounceListShownModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return checkIndex(index, CheckIndexOption::IndexIsValid) && m_model->setData(modelIndex(index), value, role);
}

Qt::ItemFlags BounceListShownModel::flags(const QModelIndex &index) const
{
    return checkIndex(index, CheckIndexOption::IndexIsValid) ? m_model->flags(modelIndex(index)) : Qt::NoItemFlags;
}

QVariant BounceListShownModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_model->headerData(section, orientation, role);
}

void BounceListShownModel::sort(int column, Qt::SortOrder order)
{
    const bool alternate = m_modifiers && BounceListOrder::alternateOrder(m_modifiers());
    m_model->sortRowsAside(column, order, alternate);
}

void BounceListShownModel::setHolding(bool on)
{
    m_holding = on;
    if (!on)
        showHeld();
}

void BounceListShownModel::showHeld()
{
    // Also called while the model announces a change: its rows are then still those before it.
    if (m_inserting)
        return;
    // Changed rows are announced before the insertion, while their numbers and the view's row
    // count still agree.
    showChanged();
    const int rows = m_model->rowCount();
    if (rows <= m_rows)
        return;
    // With 10 rows shown and 13 in the model, this inserts rows 10 to 12.
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void BounceListShownModel::modelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                            const QList<int> &roles)
{
    // Held rows are read afresh when they are shown.
    if (topLeft.row() >= m_rows)
        return;
    // A change may straddle the shown and held rows: with 10 shown, a change of rows 8 to 12 is
    // announced as 8 to 9.
    const int last = std::min(bottomRight.row(), m_rows - 1);
    if (!m_holding || !m_model->isListing()) {
        emit dataChanged(index(topLeft.row(), topLeft.column()), index(last, bottomRight.column()), roles);
        return;
    }
    // The first change of a batch sets the column span afresh, since the fields still hold the
    // previous batch's columns.
    if (m_changed.isEmpty()) {
        m_changedLeft = topLeft.column();
        m_changedRight = bottomRight.column();
    }
    m_changedLeft = std::min(m_changedLeft, topLeft.column());
    m_changedRight = std::max(m_changedRight, bottomRight.column());
    m_changed.append({topLeft.row(), last});
}

void BounceListShownModel::showChanged()
{
    if (m_changed.isEmpty())
        return;
    // The list is emptied before any signal goes out, so a change arriving meanwhile starts a new
    // batch. Sorting by first row lets one pass merge the runs.
    QList<QPair<int, int>> runs = std::exchange(m_changed, {});
    std::sort(runs.begin(), runs.end());
    // Runs that touch or overlap make one; past a few runs, one span costs the view less than a signal
    // a run.
    constexpr qsizetype kMostRuns = 64;
    qsizetype merged = 0;
    for (qsizetype i = 1; i < runs.size(); ++i) {
        // The + 1 joins neighbours too: (2,4), (5,5), (9,9) become (2,5) and (9,9).
        if (runs.at(i).first <= runs.at(merged).second + 1)
            runs[merged].second = std::max(runs.at(merged).second, runs.at(i).second);
        else
            runs[++merged] = runs.at(i);
    }
    runs.resize(merged + 1);
    if (runs.size() > kMostRuns)
        runs = {{runs.first().first, runs.last().second}};
    for (const auto &[from, to] : std::as_const(runs))
        emit dataChanged(index(from, m_changedLeft), index(to, m_changedRight));
}

void BounceListShownModel::beforeInsert(int first, int last)
{
    // The model hasn't grown yet, so an insertion at its row count is an append. Returning with
    // m_inserting false makes afterInsert() leave m_rows behind, which is what holds the rows.
    if (m_holding && first == m_model->rowCount())
        return; // appended: held
    showHeld();
    beginInsertRows(QModelIndex(), first, last);
    m_inserting = true;
}

void BounceListShownModel::afterInsert()
{
    if (!std::exchange(m_inserting, false))
        return;
    m_rows = m_model->rowCount();
    endInsertRows();
}

void BounceListShownModel::beforeLayoutChange(LayoutChangeHint hint)
{
    // Sorting with rows still held could move them among the first m_rows, swapping rows under the
    // view without notice.
    showHeld();
    // Emitted before the persistent indexes are collected, because views may create more of them
    // in answer to this signal.
    emit layoutAboutToBeChanged({}, hint);
    m_layoutFrom = persistentIndexList();
    m_layoutTo.clear();
    m_layoutTo.reserve(m_layoutFrom.size());
    // Persistent indexes into the model follow their rows through its sort, so afterwards each one
    // tells where its row went.
    for (const QModelIndex &shown : std::as_const(m_layoutFrom))
        m_layoutTo << QPersistentModelIndex(modelIndex(shown));
}

void BounceListShownModel::afterLayoutChange(LayoutChangeHint hint)
{
    QModelIndexList to;
    to.reserve(m_layoutTo.size());
    // An index whose row is gone still gets an entry, an invalid one, because the two lists are
    // matched by position.
    for (const QPersistentModelIndex &moved : std::as_const(m_layoutTo))
        to << (moved.isValid() ? index(moved.row(), moved.column()) : QModelIndex());
    changePersistentIndexList(m_layoutFrom, to);
    m_layoutFrom.clear();
    m_layoutTo.clear();
    emit layoutChanged({}, hint);
}
