#include "BounceListModel.h"

#include <algorithm>
#include <limits>

#include <QLocale>
#include <QScopedValueRollback>
#include <QSet>

#include "base/ExceptionGuard.h"
#include "bouncelist/BounceListOrder.h"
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

void BounceListModel::reserveRows(qsizetype more)
{
    const qsizetype wanted = m_rows.size() + std::clamp<qsizetype>(more, 0, kReservedAtMost);
    // Asked for less than it has, the index would still be rebuilt.
    if (m_index.capacity() < wanted)
        m_index.reserve(wanted);
    m_rows.reserve(wanted);
}

void BounceListModel::addToCounters(const QString &kind, qint64 count, int sign)
{
    addToCounters(BounceStatus::isSoftKind(kind), count, sign);
}

void BounceListModel::addToCounters(bool soft, qint64 count, int sign)
{
    (soft ? m_softCount : m_hardCount) += sign * count;
    if (count == 0)
        m_zeroCountRows += sign;
}

void BounceListModel::Bounce_AddToList(const QString &address, const QString &status, const QDateTime &date,
                                       qint64 count, bool marked, DailyLog log)
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_AddToList (method)"), [&] {
        const QScopedValueRollback listingNow(m_listing, true);
        m_softWord = Multilingua::kBounce_Soft();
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

void BounceListModel::Bounce_AddToList(const QList<Listing> &listings, DailyLog log)
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_AddToList (method)"), [&] {
        const QScopedValueRollback listingNow(m_listing, true);
        m_softWord = Multilingua::kBounce_Soft();
        // The new addresses take their rows in the index before the insertion is announced, so each
        // address is looked up once; the rows themselves are added inside the announcement.
        const int first = int(m_rows.size());
        int next = first;
        QList<int> rowOfListing;
        rowOfListing.reserve(listings.size());
        QStringList keys;
        keys.reserve(listings.size());
        for (const Listing &l : listings) {
            keys << keyOf(TextUtil::blankControls(l.address));
            const auto known = m_index.constFind(keys.last());
            if (known != m_index.constEnd()) {
                rowOfListing << *known;
            } else {
                m_index.insert(keys.last(), next);
                rowOfListing << next++;
            }
        }
        QList<int> updated;
        int last = -1;
        QStringList logLines;
        if (next > first)
            beginInsertRows(QModelIndex(), first, next - 1);
        for (qsizetype i = 0; i < listings.size(); ++i) {
            last = listOne(listings.at(i), keys.at(i), rowOfListing.at(i));
            if (last < first)
                updated.append(last);
            if (log == DailyLog::Write) {
                const Row &row = m_rows.at(last);
                logLines << DailyBounceLog::line(row.kind, row.address, row.reason, listings.at(i).date, row.count);
            }
        }
        if (next > first)
            endInsertRows();
        if (!logLines.isEmpty())
            DailyBounceLog::Bounce_Log(logLines);
        announceChanged(std::move(updated));
        if (last >= 0)
            emit rowListed(last);
        Interface_UpdateBounceCount();
    });
}

void BounceListModel::announceChanged(QList<int> rows)
{
    if (rows.isEmpty())
        return;
    // The rows listed again lie anywhere in the list: each run of them is announced alone, as a view
    // repaints what it is told of. Past a few runs, one span from the first to the last costs a view
    // less than a signal a run.
    constexpr qsizetype kMostRuns = 64;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QPair<int, int>> runs;
    for (int r : std::as_const(rows)) {
        if (!runs.isEmpty() && runs.last().second == r - 1)
            runs.last().second = r;
        else
            runs.append({r, r});
    }
    if (runs.size() > kMostRuns)
        runs = {{runs.first().first, runs.last().second}};
    for (const auto &[from, to] : std::as_const(runs))
        emit dataChanged(index(from, 0), index(to, CountColumn));
}

int BounceListModel::listOne(const Listing &l, const QString &key, int r)
{
    // Decoded mail text must not add lines or fields to a row or the day's log.
    const QString kind = TextUtil::blankControls(BounceStatus::kind(l.status));
    const bool soft = TextUtil::equalsNoCase(kind, m_softWord);
    if (r < 0)
        r = m_index.value(key, -1);
    if (r < 0 || r == m_rows.size()) {
        Row row;
        row.count = l.count >= 0 ? std::min(l.count, kMostCount) : 1;
        if (r < 0) {
            r = int(m_rows.size());
            m_index.insert(key, r);
        }
        m_rows.append(std::move(row));
        addToCounters(soft, m_rows.at(r).count, +1);
    } else {
        Row &row = m_rows[r];
        addToCounters(row.kind, row.count, -1);
        row.count = std::min(row.count + 1, kMostCount);
        addToCounters(soft, row.count, +1);
    }

    Row &row = m_rows[r];
    row.kind = kind;
    row.address = TextUtil::blankControls(l.address);
    row.reason = TextUtil::blankControls(BounceStatus::reason(l.status));
    row.date = l.date;
    row.marked = l.marked;
    setListedPicture(row, soft);
    return r;
}

void BounceListModel::setListedPicture(Row &row, bool soft) const
{
    row.picture = soft ? Picture::IconAlert : Picture::IconStop;
    if (m_limitEnabled && row.count >= m_limit)
        row.picture = Picture::IconStop;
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
        doomed.reserve(addresses.size());
        for (const QString &address : addresses) {
            const int r = rowOf(address);
            if (r >= 0)
                doomed.append(r);
        }
        removeRowsAt(std::move(doomed));
    });
}

bool BounceListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || qsizetype(row) + count > m_rows.size())
        return false;
    removeRuns({{row, count}});
    Interface_UpdateBounceCount();
    return true;
}

void BounceListModel::removeRowsAt(QList<int> rows)
{
    const int n = int(m_rows.size());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    QList<BlockList<Row>::Run> runs;
    for (int r : std::as_const(rows)) {
        if (!runs.isEmpty() && runs.last().first + runs.last().count == r)
            ++runs.last().count;
        else
            runs.append({r, 1});
    }
    removeRuns(runs);
    Interface_UpdateBounceCount();
}

void BounceListModel::removeRuns(const QList<BlockList<Row>::Run> &runs)
{
    // A view spends time in proportion to the list on each removal it is told of, so many runs are
    // announced as a reset. Either way the rows go in one pass.
    constexpr qsizetype kMostRuns = 64;
    QList<qsizetype> removedBefore{0}; // rows of the runs before each run
    for (const BlockList<Row>::Run &run : runs) {
        for (qsizetype r = run.first; r < run.first + run.count; ++r) {
            const Row &row = m_rows.at(r);
            addToCounters(row.kind, row.count, -1);
            m_index.remove(keyOf(row.address));
        }
        removedBefore.append(removedBefore.last() + run.count);
    }
    // The rows after a run move up by the rows removed before them; their index entries follow.
    const auto followRows = [&] {
        const qsizetype from = runs.first().first;
        for (auto it = m_index.begin(); it != m_index.end(); ++it) {
            if (it.value() < from)
                continue;
            const auto after = std::upper_bound(runs.begin(), runs.end(), it.value(),
                                                [](qsizetype r, const BlockList<Row>::Run &run) { return r < run.first; });
            it.value() -= int(removedBefore.at(after - runs.begin()));
        }
    };
    if (runs.size() > kMostRuns) {
        beginResetModel();
        m_rows.remove(runs);
        followRows();
        endResetModel();
        return;
    }
    // The index follows once every run is announced: the views read rows by number, not by address.
    m_rows.remove(runs, [this](qsizetype first, qsizetype count, const auto &take) {
        beginRemoveRows(QModelIndex(), int(first), int(first + count - 1));
        take();
        endRemoveRows();
    });
    followRows();
}

void BounceListModel::removeWrittenRows(const QList<WrittenRow> &written)
{
    QList<int> doomed;
    doomed.reserve(written.size());
    int lowest = int(m_rows.size());
    int highest = -1;
    for (const WrittenRow &w : written) {
        if (w.row < 0 || w.row >= m_rows.size())
            continue;
        Row &row = m_rows[w.row];
        if (row.count <= w.count) {
            doomed.append(w.row);
            continue;
        }
        const bool soft = BounceStatus::isSoftKind(row.kind);
        addToCounters(soft, row.count, -1);
        row.count -= w.count;
        addToCounters(soft, row.count, +1);
        setListedPicture(row, soft);
        lowest = std::min(lowest, w.row);
        highest = std::max(highest, w.row);
    }
    if (highest >= 0)
        emit dataChanged(index(lowest, 0), index(highest, CountColumn));
    if (doomed.isEmpty())
        Interface_UpdateBounceCount();
    else
        removeRowsAt(std::move(doomed));
}

void BounceListModel::sortRows(int column, Qt::SortOrder order, bool alternate)
{
    const int n = int(m_rows.size());
    if (n < 2 || column < 0 || column >= ColumnCount)
        return;
    // Each row's key is worked out once; the comparisons then only compare keys.
    QList<int> orderOf(n);
    for (int i = 0; i < n; ++i)
        orderOf[i] = i;
    const bool ascending = order == Qt::AscendingOrder;
    auto sortBy = [&](auto key, auto compare) {
        using Key = decltype(key(m_rows.at(0)));
        QList<Key> keys;
        keys.reserve(n);
        for (const Row &row : std::as_const(m_rows))
            keys.append(key(row));
        std::stable_sort(orderOf.begin(), orderOf.end(), [&](int a, int b) {
            const int c = compare(keys.at(a), keys.at(b));
            return ascending ? c < 0 : c > 0;
        });
    };
    // Texts are compared ignoring case through keys folded once per row.
    const auto text = [](const QString &a, const QString &b) { return QString::compare(a, b); };
    const auto number = [](qint64 a, qint64 b) { return a < b ? -1 : a > b ? 1 : 0; };
    switch (column) {
    case KindColumn:
        if (alternate)
            sortBy([](const Row &r) { return qint64(r.marked); }, number);
        else
            sortBy([](const Row &r) { return r.kind.toCaseFolded(); }, text);
        break;
    case AddressColumn:
        if (alternate)
            sortBy([](const Row &r) { return BounceListOrder::domainOf(r.address).toCaseFolded(); }, text);
        else
            sortBy([](const Row &r) { return r.address.toCaseFolded(); }, text);
        break;
    case ReasonColumn:
        sortBy([](const Row &r) { return r.reason.toCaseFolded(); }, text);
        break;
    case DateColumn:
        // The date to the second, as its tag "yyyy-MM-dd hh:mm:ss" orders it: the wall time, read without
        // asking the C library for the zone once per row.
        sortBy(
            [](const Row &r) {
                return r.date.isValid() ? r.date.date().toJulianDay() * 86400 + r.date.time().msecsSinceStartOfDay() / 1000
                                        : std::numeric_limits<qint64>::min();
            },
            number);
        break;
    case CountColumn:
        sortBy([](const Row &r) { return r.count; }, number);
        break;
    default:
        return; // empty columns: every row is equal
    }
    applyOrder(orderOf);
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
    applyOrder(order);
    return true;
}

void BounceListModel::applyOrder(const QList<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> newIndexOf(m_rows.size());
    QList<Row> rows;
    rows.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        rows.append(std::move(m_rows[order.at(i)]));
        newIndexOf[order.at(i)] = i;
    }
    m_rows = std::move(rows);
    // The addresses stay; only their row numbers change.
    for (auto it = m_index.begin(); it != m_index.end(); ++it)
        it.value() = newIndexOf.at(it.value());
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(index(newIndexOf.at(idx.row()), idx.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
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
