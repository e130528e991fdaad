#include "BounceListModel.h"

#include <algorithm>

#include <QLocale>
#include <QSet>

#include "base/ExceptionGuard.h"
#include "bouncelist/DailyBounceLog.h"
#include "bouncelist/BounceStatus.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"

BounceListModel::BounceListModel(QObject *parent) : QAbstractTableModel(parent) {}

int BounceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BounceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BounceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case KindColumn:
            return r.kind;
        case AddressColumn:
            return r.address;
        case ReasonColumn:
            return r.reason;
        case DateColumn:
            return QLocale().toString(r.date.date(), QLocale::ShortFormat);
        case CountColumn:
            return QString::number(r.count);
        default:
            return QString();
        }
    case Qt::CheckStateRole:
        if (index.column() == KindColumn)
            return r.marked ? Qt::Checked : Qt::Unchecked;
        return {};
    case DateTagRole:
        if (index.column() == DateColumn)
            return r.date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return {};
    case PictureRole:
        return r.picture == Picture::IconStop ? QStringLiteral("IconStop") : QStringLiteral("IconAlert");
    case DateTimeRole:
        return r.date;
    default:
        return {};
    }
}

QVariant BounceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case KindColumn:
        return Multilingua::kType();
    case AddressColumn:
        return GenericStrings::kEmailAddress();
    case ReasonColumn:
        return Multilingua::kBounceReason();
    case DateColumn:
        return Dates::kDate();
    case CountColumn:
        return Multilingua::kCount();
    default:
        return QString();
    }
}

Qt::ItemFlags BounceListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == KindColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool BounceListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() != KindColumn || role != Qt::CheckStateRole)
        return false;
    const bool marked = value.toInt() == Qt::Checked;
    Row &r = m_rows[index.row()];
    if (r.marked != marked) {
        r.marked = marked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    return true;
}

QString BounceListModel::keyOf(const QString &address)
{
    return address.trimmed().toCaseFolded();
}

int BounceListModel::rowOf(const QString &address) const
{
    return m_index.value(keyOf(address), -1);
}

void BounceListModel::addToCounter(const QString &kind, qint64 delta)
{
    if (BounceStatus::isSoftKind(kind))
        m_softCount += delta;
    else
        m_hardCount += delta;
}

void BounceListModel::Bounce_AddToList(const QString &address, const QString &status, const QDateTime &date,
                                       qint64 count, bool marked, DailyLog log)
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_AddToList (method)"), [&] {
        const Listing listing{address, status, date, count, marked};
        const QString key = keyOf(TextUtil::blankControls(address));
        int r = m_index.value(key, -1);
        if (r < 0) {
            r = int(m_rows.size());
            beginInsertRows(QModelIndex(), r, r);
            r = listOne(listing, key);
            endInsertRows();
        } else {
            listOne(listing, key);
        }
        const Row &row = m_rows.at(r);
        emit dataChanged(index(r, 0), index(r, CountColumn));
        emit rowListed(r);

        if (log == DailyLog::Write)
            DailyBounceLog::Bounce_Log(DailyBounceLog::line(row.kind, row.address, row.reason, date, row.count));

        Interface_UpdateBounceCount();
    });
}

void BounceListModel::Bounce_AddToList(const QList<Listing> &listings)
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_AddToList (method)"), [&] {
        QStringList keys;
        keys.reserve(listings.size());
        QSet<QString> added;
        for (const Listing &l : listings) {
            keys << keyOf(TextUtil::blankControls(l.address));
            if (!m_index.contains(keys.last()))
                added.insert(keys.last());
        }
        const int first = int(m_rows.size());
        int lowestUpdated = first;
        int last = -1;
        if (!added.isEmpty())
            beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
        for (qsizetype i = 0; i < listings.size(); ++i) {
            last = listOne(listings.at(i), keys.at(i));
            lowestUpdated = std::min(lowestUpdated, last);
        }
        if (!added.isEmpty())
            endInsertRows();
        if (lowestUpdated < first)
            emit dataChanged(index(lowestUpdated, 0), index(first - 1, CountColumn));
        if (last >= 0)
            emit rowListed(last);
        Interface_UpdateBounceCount();
    });
}

int BounceListModel::listOne(const Listing &l, const QString &key)
{
    // Decoded mail text must not add lines or fields to a row or the day's log.
    const QString kind = TextUtil::blankControls(BounceStatus::kind(l.status));
    int r = m_index.value(key, -1);
    if (r < 0) {
        r = int(m_rows.size());
        Row row;
        row.count = l.count >= 0 ? l.count : 1;
        row.kind = kind;
        m_rows.append(row);
        m_index.insert(key, r);
        addToCounter(kind, row.count);
    } else {
        Row &row = m_rows[r];
        addToCounter(row.kind, -row.count);
        row.count += 1;
        addToCounter(kind, row.count);
    }

    Row &row = m_rows[r];
    row.kind = kind;
    row.address = TextUtil::blankControls(l.address);
    row.reason = TextUtil::blankControls(BounceStatus::reason(l.status));
    row.date = l.date;
    row.marked = l.marked;
    row.picture = BounceStatus::isSoftKind(kind) ? Picture::IconAlert : Picture::IconStop;
    if (m_limitEnabled && row.count >= m_limit)
        row.picture = Picture::IconStop;
    return r;
}

void BounceListModel::setBounceLimit(bool enabled, qint64 limit)
{
    m_limitEnabled = enabled;
    m_limit = limit;
}

int BounceListModel::Interface_SetThreshold(qint64 limit, int firstRow, int maxRows)
{
    m_limit = limit;
    int r = std::max(firstRow, 0);
    const int end = maxRows < 0 ? int(m_rows.size()) : int(std::min<qsizetype>(m_rows.size(), qsizetype(r) + maxRows));
    const int begin = r;
    const QString hard = Multilingua::kBounce_Hard();
    for (; r < end; ++r) {
        Row &row = m_rows[r];
        if (row.count >= limit) {
            row.marked = true;
            row.picture = Picture::IconStop;
        } else if (!TextUtil::equalsNoCase(row.kind, hard)) {
            row.marked = false;
            row.picture = Picture::IconAlert;
        }
    }
    if (end > begin)
        emit dataChanged(index(begin, 0), index(end - 1, CountColumn));
    return r;
}

void BounceListModel::Bounce_Remove(const QStringList &addresses)
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_Remove (method)"), [&] {
        QList<int> doomed;
        for (const QString &address : addresses) {
            const int r = rowOf(address);
            if (r >= 0)
                doomed.append(r);
        }
        std::sort(doomed.begin(), doomed.end(), std::greater<int>());
        doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
        // Remove runs of neighbouring rows together, from the last row to the first.
        for (qsizetype i = 0; i < doomed.size();) {
            const int last = doomed.at(i);
            int first = last;
            qsizetype j = i + 1;
            while (j < doomed.size() && doomed.at(j) == first - 1)
                first = doomed.at(j++);
            for (int r = first; r <= last; ++r)
                addToCounter(m_rows.at(r).kind, -m_rows.at(r).count);
            beginRemoveRows(QModelIndex(), first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            i = j;
        }
        if (!doomed.isEmpty())
            rebuildIndex();
        Interface_UpdateBounceCount();
    });
}

bool BounceListModel::reorder(const QList<int> &order)
{
    if (order.size() != m_rows.size())
        return false;
    QList<bool> seen(m_rows.size(), false);
    for (int old : order) {
        if (old < 0 || old >= m_rows.size() || seen.at(old))
            return false;
        seen[old] = true;
    }
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<int> newIndexOf(m_rows.size());
    QList<Row> rows;
    rows.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        rows.append(m_rows.at(order.at(i)));
        newIndexOf[order.at(i)] = i;
    }
    m_rows = rows;
    rebuildIndex();
    QModelIndexList after;
    for (const QModelIndex &idx : before)
        after.append(index(newIndexOf.at(idx.row()), idx.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
    return true;
}

void BounceListModel::rebuildIndex()
{
    m_index.clear();
    m_index.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        m_index.insert(keyOf(m_rows.at(r).address), r);
}

QString BounceListModel::entriesLabel() const
{
    const qsizetype n = m_rows.size();
    if (n == 0)
        return Multilingua::kListEmpty();
    if (n == 1)
        return Multilingua::kEntrySingle();
    return TextCatalog::fill(Multilingua::kEntriesCustom(), TextUtil::groupedNumber(n));
}

QString BounceListModel::hardBadgeText() const
{
    return TextUtil::groupedNumber(m_hardCount);
}

QString BounceListModel::softBadgeText() const
{
    return TextUtil::groupedNumber(m_softCount);
}

QString BounceListModel::repeatingBadgeText() const
{
    return TextUtil::groupedNumber(repeatingCount());
}

void BounceListModel::Interface_UpdateBounceCount()
{
    emit totalsChanged();
}
