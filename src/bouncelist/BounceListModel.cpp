/*
 * Holds the bounce table: the rows, an index from folded address to row number, and running totals
 * for the badges. Listing adds a row or counts one up; removals and sorts renumber rows and index
 * together. On a long list both are worked out on another thread from a shared snapshot, and a
 * ticket tells whether the answer is still wanted. While a removal is pending, the doomed rows are
 * still listed, so the methods that change rows first put it in place with finishRemoval(). Row
 * numbers taken before that must be translated by afterRemoval().
 */
#include "BounceListModel.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>

#include <QLocale>
#include <QScopedValueRollback>
#include <QSet>

#include "base/ExceptionGuard.h"
#include "base/OffThread.h"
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
    // The tag keeps the time to the second, which the short date shown in the cell drops.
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
    // A pending removal is put in place before the mark is set, and the row number follows it.
    // With rows 2 and 3 going, row 5 becomes 3, while row 2 leaves the list empty.
    QList<int> shown{index.row()};
    finishRemoval(shown);
    if (shown.isEmpty())
        return false; // the row went
    const bool marked = value.toInt() == Qt::Checked;
    Row &r = m_rows[shown.first()];
    // A mark that is already as asked sends no signal, yet the call still succeeds.
    if (r.marked != marked) {
        r.marked = marked;
        emit dataChanged(this->index(shown.first(), 0), this->index(shown.first(), 0), {Qt::CheckStateRole});
    }
    return true;
}

BounceListModel::AddressKey BounceListModel::keyOf(const QString &address)
{
    AddressKey key{address.trimmed().toCaseFolded()};
    key.hash = qHash(key.text, QHashSeed::globalSeed());
    return key;
}

// Finds the first row in [from, end) whose shown text begins with the given one, or -1. It reads
// the fields directly, so its answers must agree with what data() gives for DisplayRole in the
// same column.
int BounceListModel::rowStartingWith(int column, const QString &begins, Qt::CaseSensitivity cs, int from, int end) const
{
    from = std::max(from, 0);
    end = int(std::min<qsizetype>(end, m_rows.size()));
    const auto first = [&](const auto &begun) {
        for (int r = from; r < end; ++r)
            if (begun(m_rows.at(r)))
                return r;
        return -1;
    };
    switch (column) {
    case KindColumn:
        return first([&](const Row &row) { return row.kind.startsWith(begins, cs); });
    case AddressColumn:
        return first([&](const Row &row) { return row.address.startsWith(begins, cs); });
    case ReasonColumn:
        return first([&](const Row &row) { return row.reason.startsWith(begins, cs); });
    case DateColumn: {
        // A list holds few days: each day's text is made and looked at once.
        const QLocale locale;
        // Days are keyed by their Julian number. Invalid dates share the lowest key, so they too
        // are formatted once.
        QHash<qint64, bool> dayBegins;
        return first([&](const Row &row) {
            const QDate day = row.date.date();
            const qint64 key = day.isValid() ? day.toJulianDay() : std::numeric_limits<qint64>::min();
            auto it = dayBegins.constFind(key);
            if (it == dayBegins.constEnd())
                it = dayBegins.insert(key, locale.toString(day, QLocale::ShortFormat).startsWith(begins, cs));
            return *it;
        });
    }
    case CountColumn:
        return first([&](const Row &row) {
            // 24 characters hold any 64-bit number with its sign. to_chars writes no closing zero,
            // so the length comes from the pointer it returns. A count of 120 matches "12" but not
            // "1203".
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, row.count);
            const qsizetype size = written.ptr - digits;
            if (begins.size() > size)
                return false;
            for (qsizetype i = 0; i < begins.size(); ++i)
                if (begins.at(i) != QLatin1Char(digits[i]))
                    return false;
            return true;
        });
    default:
        // The empty columns' text begins only with nothing.
        return begins.isEmpty() && from < end ? from : -1;
    }
}

// Answers just the plain search for a beginning in the shown text, with or without wrapping and
// case. Anything else gives nullopt, which is not the same as an empty list: match() then asks the
// base class, whereas an empty list means that no row matches.
std::optional<QList<int>> BounceListModel::startMatches(const QModelIndex &start, int role, const QVariant &value,
                                                        int hits, Qt::MatchFlags flags, int rows) const
{
    const Qt::MatchFlags how = flags & ~Qt::MatchFlags(Qt::MatchWrap | Qt::MatchCaseSensitive);
    if (role != Qt::DisplayRole || how != Qt::MatchStartsWith || start.parent().isValid()
        || value.typeId() != QMetaType::QString || start.column() < 0 || start.column() >= ColumnCount)
        return std::nullopt;
    const QString begins = value.toString();
    const Qt::CaseSensitivity cs = flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    rows = int(std::min<qsizetype>(rows, m_rows.size()));
    const int from = std::clamp(start.row(), 0, rows);
    QList<int> found;
    const auto look = [&](int first, int end) {
        // rowStartingWith() moves r to the row it found, and the loop's step goes on behind it. A
        // negative hits sets no limit.
        for (int r = first; r < end && (hits < 0 || found.size() < hits); ++r) {
            r = rowStartingWith(start.column(), begins, cs, r, end);
            if (r < 0)
                break;
            found << r;
        }
    };
    look(from, rows);
    // The wrapped part ends where the first one began, so no row is found twice: from row 7 of 10,
    // rows 7 to 9 are looked at, then 0 to 6.
    if (flags & Qt::MatchWrap)
        look(0, from);
    return found;
}

QModelIndexList BounceListModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                       Qt::MatchFlags flags) const
{
    const std::optional<QList<int>> rows = startMatches(start, role, value, hits, flags, rowCount());
    if (!rows)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    QModelIndexList found;
    for (int r : *rows)
        found << index(r, start.column());
    return found;
}

// While a removal is pending this still finds the rows that are going, by their old numbers. A
// caller that goes on to change rows has to finish the removal before it asks.
int BounceListModel::rowOf(const QString &address) const
{
    return m_index.value(keyOf(address), -1);
}

void BounceListModel::reserveRows(qsizetype more)
{
    // A pending removal would later swap in rows and an index of its own, and the room made here
    // would go with the old ones.
    finishRemoval();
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

// The totals add up counts, not rows: a soft row with count 3 adds 3. A row with count 0 leaves
// both sums as they are, so such rows are numbered apart. The sign is +1 when a row comes in and
// -1 when it goes; a changed row is taken out with its old values and put back with its new ones.
void BounceListModel::addToCounters(bool soft, qint64 count, int sign)
{
    (soft ? m_softCount : m_hardCount) += sign * count;
    if (count == 0)
        m_zeroCountRows += sign;
}

void BounceListModel::Bounce_AddToList(const QString &address, const QString &status, const QDateTime &date,
                                       qint64 count, bool marked, DailyLog log)
{
    finishRemoval();
    ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_AddToList (method)"), [&] {
        // The flag is put back when this block is left, also by an exception on its way to the
        // guard.
        const QScopedValueRollback listingNow(m_listing, true);
        m_softWord = Multilingua::kBounce_Soft();
        const Listing listing{address, status, date, count, marked};
        const AddressKey key = keyOf(TextUtil::blankControls(address));
        int r = m_index.value(key, -1);
        if (r < 0) {
            r = int(m_rows.size());
            // Views must hear of the insertion while the list still has its old length, so
            // listOne() appends the row between the two announcements.
            beginInsertRows(QModelIndex(), r, r);
            r = listOne(listing, key);
            endInsertRows();
        } else {
            listOne(listing, key);
        }
        const Row &row = m_rows.at(r);
        emit dataChanged(index(r, 0), index(r, CountColumn));
        emit rowListed(r);

        // The logged count is the row's total after this listing, not the count passed in.
        if (log == DailyLog::Write)
            DailyBounceLog::Bounce_Log(DailyBounceLog::line(row.kind, row.address, row.reason, date, row.count));

        Interface_UpdateBounceCount();
    });
}

void BounceListModel::Bounce_AddToList(const QList<Listing> &listings, DailyLog log)
{
    finishRemoval();
    ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_AddToList (method)"), [&] {
        const QScopedValueRollback listingNow(m_listing, true);
        m_softWord = Multilingua::kBounce_Soft();
        // The new addresses take their rows in the index before the insertion is announced, so each
        // address is looked up once; the rows themselves are added inside the announcement.
        const int first = int(m_rows.size());
        int next = first;
        QList<int> rowOfListing;
        rowOfListing.reserve(listings.size());
        QList<AddressKey> keys;
        keys.reserve(listings.size());
        // Suppose ten rows are listed and the batch is a (new), b (known, row 4), a again. The
        // rows noted are 10, 4, 10 and next ends at 11, so one new row is announced. New numbers
        // are given in the order of the batch, which is what lets listOne() tell the first listing
        // of a, where 10 equals the list's length, from the second, which counts the row up.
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
            // Rows added by this batch are covered by the insertion signal, even when listed twice
            // in it. Just the older ones need a change signal.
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
        // A batch names its last listed row alone, once all rows are in place. An empty batch
        // names none.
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
    // Sorting brings neighbours together and repeats are dropped: rows 9, 4, 3, 5, 4 become the
    // runs 3 to 5 and 9 to 9, which makes two signals.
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

// Lists one bounce and returns its row. A negative r is looked up by key; an r equal to the list's
// length is a new row whose index entry the batch has already made; any other r is a row listed
// before. A new row must be appended inside the caller's insertion announcement, as no signal is
// sent here.
int BounceListModel::listOne(const Listing &l, const AddressKey &key, int r)
{
    // Decoded mail text must not add lines or fields to a row or the day's log.
    const QString kind = TextUtil::blankControls(BounceStatus::kind(l.status));
    // Both forms of Bounce_AddToList() fetch m_softWord before they come here, so the text catalog
    // is asked once a call, not once a listing.
    const bool soft = TextUtil::equalsNoCase(kind, m_softWord);
    if (r < 0)
        r = m_index.value(key, -1);
    if (r < 0 || r == m_rows.size()) {
        Row row;
        // A new row keeps the count it is given, up to kMostCount. A negative count starts it at
        // 1, while 0 stays 0.
        row.count = l.count >= 0 ? std::min(l.count, kMostCount) : 1;
        if (r < 0) {
            r = int(m_rows.size());
            m_index.insert(key, r);
        }
        m_rows.append(std::move(row));
        addToCounters(soft, m_rows.at(r).count, +1);
    } else {
        Row &row = m_rows[r];
        // The old count leaves the total of the old kind before the kind is overwritten below,
        // since a row that was soft may now be listed as hard. The count passed in plays no part
        // for a known address: each listing adds one, up to kMostCount.
        addToCounters(row.kind, row.count, -1);
        row.count = std::min(row.count + 1, kMostCount);
        addToCounters(soft, row.count, +1);
    }

    // The latest listing replaces all that is shown of the row but its count, including a mark set
    // by hand.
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
    // With a limit of 5, a soft row gets the stop picture on reaching count 5. A hard row has it
    // at any count.
    if (m_limitEnabled && row.count >= m_limit)
        row.picture = Picture::IconStop;
}

// Just stores the limit for rows listed or counted down from now on. Pictures already given stay
// as they are until Interface_SetThreshold() goes over the rows.
void BounceListModel::setBounceLimit(bool enabled, qint64 limit)
{
    m_limitEnabled = enabled;
    m_limit = limit;
}

// Applies the limit to at most maxRows rows, or to all that follow when maxRows is negative, and
// returns the row where it stopped. A long list can thus be done in slices: 1000 rows from row 0
// return 1000, which is the next firstRow.
int BounceListModel::Interface_SetThreshold(qint64 limit, int firstRow, int maxRows)
{
    finishRemoval();
    m_limit = limit;
    int r = std::max(firstRow, 0);
    // The sum is made in qsizetype, so that a large maxRows cannot overflow an int.
    const int end = maxRows < 0 ? int(m_rows.size()) : int(std::min<qsizetype>(m_rows.size(), qsizetype(r) + maxRows));
    const int begin = r;
    const QString hard = Multilingua::kBounce_Hard();
    for (; r < end; ++r) {
        Row &row = m_rows[r];
        if (row.count >= limit) {
            row.marked = true;
            row.picture = Picture::IconStop;
        } else if (!TextUtil::equalsNoCase(row.kind, hard)) {
            // Below the limit, rows of other kinds lose their mark and get the alert picture. A
            // hard row keeps whatever mark and picture it has.
            row.marked = false;
            row.picture = Picture::IconAlert;
        }
    }
    if (end > begin)
        emit dataChanged(index(begin, 0), index(end - 1, CountColumn));
    return r;
}

qsizetype BounceListModel::setMarks(const std::function<bool(const Row &)> &mark)
{
    finishRemoval();
    qsizetype changed = 0;
    int first = -1;
    int last = -1;
    const int n = int(m_rows.size());
    for (int r = 0; r < n; ++r) {
        const bool marked = mark(m_rows.at(r));
        if (marked == m_rows.at(r).marked)
            continue;
        // Only a block with a changed mark stops sharing its rows with a save's snapshot.
        m_rows[r].marked = marked;
        ++changed;
        if (first < 0)
            first = r;
        last = r;
    }
    // One signal spans the first to the last changed row: with rows 2 and 90 changed it names 2 to
    // 90, for the mark alone.
    if (first >= 0)
        emit dataChanged(index(first, KindColumn), index(last, KindColumn), {Qt::CheckStateRole});
    return changed;
}

void BounceListModel::Bounce_Remove(const QStringList &addresses)
{
    finishRemoval();
    ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_Remove (method)"), [&] {
        QList<int> doomed;
        doomed.reserve(addresses.size());
        // The pending removal is finished by now, so the numbers found here are current. Unknown
        // addresses are passed over, and an address given twice yields a repeated row, which
        // runsOf() drops.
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
    // The sum is widened before it is compared, so a huge count cannot wrap round and pass. A
    // range that runs past the end is refused whole, not shortened.
    if (parent.isValid() || row < 0 || count <= 0 || qsizetype(row) + count > m_rows.size())
        return false;
    // The range is in the numbers from before the pending removal and may hold rows that are
    // going, so it need not stay one run. removeRowsAt() translates it row by row.
    if (m_removing) {
        QList<int> rows(count);
        std::iota(rows.begin(), rows.end(), row);
        removeRowsAt(rows);
        return true;
    }
    removeRuns({{row, count}});
    Interface_UpdateBounceCount();
    return true;
}

// Turns row numbers in any order into ascending runs that neither touch nor overlap, as
// removeRuns() needs them. In a list of ten, 7, 3, 4, 4, -1 becomes {3, 2} and {7, 1}.
QList<BlockList<BounceListModel::Row>::Run> BounceListModel::runsOf(QList<int> rows) const
{
    const int n = int(m_rows.size());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
    // An export's rows come in list order.
    if (!std::is_sorted(rows.cbegin(), rows.cend()))
        std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<BlockList<Row>::Run> runs;
    runs.reserve(rows.size());
    for (int r : std::as_const(rows)) {
        if (!runs.isEmpty() && runs.last().first + runs.last().count == r)
            ++runs.last().count;
        else
            runs.append({r, 1});
    }
    return runs;
}

void BounceListModel::removeRowsAt(QList<int> rows)
{
    // The numbers are translated before they are made into runs, because rows that lay apart may
    // have become neighbours.
    finishRemoval(rows);
    const QList<BlockList<Row>::Run> runs = runsOf(std::move(rows));
    if (runs.isEmpty())
        return;
    removeRuns(runs);
    Interface_UpdateBounceCount();
}

// Removes the runs, which must be in range, ascending, apart and at least one. The counters, the
// rows and the index are brought in line here; telling of the new totals is left to the caller.
void BounceListModel::removeRuns(const QList<BlockList<Row>::Run> &runs)
{
    // A view spends time in proportion to the list on each removal it is told of, so many runs are
    // announced as a reset. Either way the rows go in one pass, and the index follows in one pass
    // over it, however many rows go: no address is looked up or folded again.
    constexpr qsizetype kMostRuns = 64;
    const QString softWord = Multilingua::kBounce_Soft();
    const qsizetype n = m_rows.size();
    const qsizetype from = runs.first().first;
    // Each row's number after the removal from the first run on, -1 for a row that goes.
    QList<int> renumbered(n - from);
    qsizetype gone = 0;
    qsizetype next = from;
    // With 8 rows and the runs {2, 2} and {5, 1}, from is 2 and the list becomes -1, -1, 2, -1, 3,
    // 4: old row 4 is now 2, row 6 is 3 and row 7 is 4. Rows before the first run keep their
    // numbers and have no entry. The counters are settled in the same pass, while the doomed rows
    // can still be read.
    for (const BlockList<Row>::Run &run : runs) {
        for (; next < run.first; ++next)
            renumbered[next - from] = int(next - gone);
        for (; next < run.first + run.count; ++next) {
            const Row &row = m_rows.at(next);
            addToCounters(TextUtil::equalsNoCase(row.kind, softWord), row.count, -1);
            renumbered[next - from] = -1;
        }
        gone += run.count;
    }
    for (; next < n; ++next)
        renumbered[next - from] = int(next - gone);
    const auto followRows = [&] {
        // Tells a sort under way on another thread that the row numbers in its answer no longer
        // hold.
        ++m_renumbered;
        // Erasing may bring an entry round twice, so the test that erases changes nothing; the numbers
        // follow in a pass of their own. (A new index of the entries kept costs more: the old index's
        // million entries let go.)
        m_index.removeIf([&](const QHash<AddressKey, int>::iterator &it) {
            return it.value() >= from && renumbered.at(it.value() - from) < 0;
        });
        for (auto it = m_index.begin(); it != m_index.end(); ++it)
            if (it.value() >= from)
                it.value() = renumbered.at(it.value() - from);
    };
    if (runs.size() > kMostRuns) {
        beginResetModel();
        m_rows.remove(runs);
        // The index is brought in line before the reset ends, since views may turn to the model as
        // soon as they hear of it.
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

// Takes what was written off the rows and returns those with nothing left, without removing them.
// A row written with count 3 and listed twice since stands at 5, so it stays with 2. The numbers
// must be current, so no removal may be pending; those out of range are skipped.
QList<int> BounceListModel::takeWritten(const QList<WrittenRow> &written)
{
    QList<int> doomed;
    doomed.reserve(written.size());
    int lowest = int(m_rows.size());
    int highest = -1;
    for (const WrittenRow &w : written) {
        if (w.row < 0 || w.row >= m_rows.size())
            continue;
        if (m_rows.at(w.row).count <= w.count) {
            doomed.append(w.row);
            continue;
        }
        // Only a row listed again since it was written is written to.
        Row &row = m_rows[w.row];
        const bool soft = BounceStatus::isSoftKind(row.kind);
        addToCounters(soft, row.count, -1);
        row.count -= w.count;
        addToCounters(soft, row.count, +1);
        // The smaller count may lie under the limit again, so the picture is worked out anew.
        setListedPicture(row, soft);
        lowest = std::min(lowest, w.row);
        highest = std::max(highest, w.row);
    }
    if (highest >= 0)
        emit dataChanged(index(lowest, 0), index(highest, CountColumn));
    return doomed;
}

void BounceListModel::removeWrittenRows(const QList<WrittenRow> &written)
{
    // Row numbers are translated while the pending runs are still known, and finishRemoval()
    // forgets them. The second call finds nothing pending, so it goes no deeper.
    if (m_removing) {
        QList<WrittenRow> now;
        now.reserve(written.size());
        for (const WrittenRow &w : written)
            if (const int r = afterRemoval(w.row); r >= 0)
                now.append({r, w.count});
        finishRemoval();
        removeWrittenRows(now);
        return;
    }
    const QList<int> doomed = takeWritten(written);
    // removeRowsAt() tells of the new totals itself. With no row to remove, the lowered counts
    // still have to be told.
    if (doomed.isEmpty())
        Interface_UpdateBounceCount();
    else
        removeRowsAt(doomed);
}

namespace {

// The rows a removal keeps and their index, made off the window's thread, with what the rows that go
// held on the counters.
template <typename Row, typename Key>
struct KeptRows {
    BlockList<Row> rows;
    QHash<Key, int> index;
    // These are amounts to take off the live counters, not new totals.
    qint64 soft = 0;
    qint64 hard = 0;
    qint64 zeroCountRows = 0;
};

} // namespace

void BounceListModel::removeWrittenRowsAside(const QList<WrittenRow> &written)
{
    // A short list is not worth a thread, and a second removal is not laid over a pending one:
    // removeWrittenRows() finishes the first and does this one at once.
    if (m_removing || m_rows.size() <= m_removedAtOnce) {
        removeWrittenRows(written);
        return;
    }
    // The counts of rows that stay are lowered here and now, before the snapshot is taken, so that
    // the copy the worker makes has them too.
    QList<BlockList<Row>::Run> runs = runsOf(takeWritten(written));
    if (runs.isEmpty()) {
        Interface_UpdateBounceCount();
        return;
    }
    // finishRemoval() raises this number as well, which makes the worker's answer stale if the
    // removal is put in place before it comes.
    const quint64 ticket = ++m_removalTicket;
    m_removing = true;
    m_removalRuns = runs;
    m_removalGoneBefore.clear();
    m_removalGoneBefore.reserve(runs.size());
    qsizetype before = 0;
    // Notes how many rows go before each run, for afterRemoval(): the runs {2, 2} and {5, 1} give
    // 0 and 2.
    for (const BlockList<Row>::Run &run : std::as_const(runs)) {
        m_removalGoneBefore.append(before);
        before += run.count;
    }
    emit removingChanged(true);
    using Kept = KeptRows<Row, AddressKey>;
    // The snapshots share the rows' blocks and the index; until the removal is put in place the list
    // changes neither (every change puts it in place first), and a change then copies what it touches.
    auto rows = std::make_shared<BlockList<Row>>(m_rows);
    auto index = std::make_shared<QHash<AddressKey, int>>(m_index);
    const QString softWord = Multilingua::kBounce_Soft();
    OffThread::then<std::shared_ptr<Kept>>(
        this,
        [rows, index, runs = std::move(runs), softWord]() mutable {
            auto kept = std::make_shared<Kept>();
            const qsizetype n = rows->size();
            QList<int> renumbered(n);
            qsizetype gone = 0;
            qsizetype next = 0;
            kept->rows.reserve(n);
            // Copies the rows up to the given one and notes their new numbers. next just moves
            // forward, so the runs and the gaps between them make one pass over the list.
            const auto keep = [&](qsizetype to) {
                for (; next < to; ++next) {
                    renumbered[next] = int(next - gone);
                    kept->rows.append(rows->at(next));
                }
            };
            for (const BlockList<Row>::Run &run : std::as_const(runs)) {
                keep(run.first);
                for (; next < run.first + run.count; ++next) {
                    const Row &row = rows->at(next);
                    (TextUtil::equalsNoCase(row.kind, softWord) ? kept->soft : kept->hard) += row.count;
                    kept->zeroCountRows += row.count == 0;
                    renumbered[next] = -1;
                }
                gone += run.count;
            }
            keep(n);
            // The keys keep their hashes: no address is folded or hashed again.
            kept->index.reserve(n - gone);
            for (auto it = index->cbegin(); it != index->cend(); ++it)
                if (const int r = renumbered.at(it.value()); r >= 0)
                    kept->index.emplace(it.key(), r);
            // Let go here, so that the list's blocks and index are its own alone when the answer comes.
            rows.reset();
            index.reset();
            return kept;
        },
        [this, ticket](std::shared_ptr<Kept> kept) {
            if (ticket != m_removalTicket)
                return; // put in place meanwhile
            // The pending state is cleared before anything is announced. A slot that calls back
            // into a changing method then finds no removal to finish, and the new row numbers are
            // not translated a second time.
            m_removing = false;
            m_removalRuns.clear();
            m_removalGoneBefore.clear();
            beginResetModel();
            ++m_renumbered;
            // After the swap, kept holds the old rows and index, which is how they come to be
            // freed by the thread below.
            std::swap(m_rows, kept->rows);
            std::swap(m_index, kept->index);
            m_softCount -= kept->soft;
            m_hardCount -= kept->hard;
            m_zeroCountRows -= kept->zeroCountRows;
            endResetModel();
            // The old rows and index are let go off the window's thread: half a million texts freed.
            std::thread([kept = std::move(kept)]() mutable { kept.reset(); }).detach();
            emit removingChanged(false);
            Interface_UpdateBounceCount();
        });
}

// Puts a pending removal in place on the calling thread instead of waiting for the worker. The
// stored runs still fit, because the rows have not been renumbered since they were made.
void BounceListModel::finishRemoval()
{
    if (!m_removing)
        return;
    // The worker's answer is made stale and the state is cleared before removeRuns() sends its
    // signals, so a slot that comes back here returns at once and the rows go just once.
    ++m_removalTicket;
    m_removing = false;
    m_removalGoneBefore.clear();
    const QList<BlockList<Row>::Run> runs = std::exchange(m_removalRuns, {});
    removeRuns(runs);
    emit removingChanged(false);
    Interface_UpdateBounceCount();
}

// For callers that hold row numbers from before the removal: they are translated first, as
// finishing clears the runs this needs. Numbers of rows that go are dropped, so the list may come
// back shorter or empty. With nothing pending it is left alone.
void BounceListModel::finishRemoval(QList<int> &rows)
{
    if (!m_removing)
        return;
    QList<int> now;
    now.reserve(rows.size());
    for (int r : std::as_const(rows))
        if (const int after = afterRemoval(r); after >= 0)
            now.append(after);
    rows = std::move(now);
    finishRemoval();
}

// Gives the number a row will have once the pending removal is in place, or -1 if it goes. With
// the runs {2, 2} and {5, 1}, row 1 stays 1, row 3 gives -1, row 4 becomes 4 - 0 - 2 = 2 and row 6
// becomes 6 - 2 - 1 = 3.
int BounceListModel::afterRemoval(int row) const
{
    if (!m_removing || row < 0 || row >= m_rows.size())
        return row;
    // The last run that begins at or before the row.
    const auto after = std::upper_bound(m_removalRuns.cbegin(), m_removalRuns.cend(), row,
                                        [](int r, const BlockList<Row>::Run &run) { return r < run.first; });
    if (after == m_removalRuns.cbegin())
        return row;
    const qsizetype i = std::distance(m_removalRuns.cbegin(), after) - 1;
    const BlockList<Row>::Run &run = m_removalRuns.at(i);
    if (row < run.first + run.count)
        return -1;
    return int(row - m_removalGoneBefore.at(i) - run.count);
}

namespace {

// The order of n rows by an integer key each, equal keys in their order: ascending, or descending.
QList<int> orderByKey(const QList<qint64> &keys, bool ascending)
{
    // Place i of the result holds the old number of the row that comes there. Descending swaps the
    // comparison rather than reversing the result, so equal rows keep their order both ways: keys
    // 5, 7, 5 give 0, 2, 1 ascending and 1, 0, 2 descending.
    QList<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        return ascending ? keys.at(a) < keys.at(b) : keys.at(b) < keys.at(a);
    });
    return order;
}

// Each row's text as a rank among the texts, compared ignoring case: rows share few kinds, reasons
// and domains, so each distinct text is folded and compared once, not once a row.
template <typename TextOf>
QList<qint64> textRanks(qsizetype n, TextOf textOf)
{
    // The views point into the rows' own texts, so the rows must stay unchanged while this runs.
    QHash<QStringView, int> idOf;
    QList<QStringView> distinct;
    QList<qint64> ids(n);
    for (qsizetype r = 0; r < n; ++r) {
        const QStringView text = textOf(r);
        auto it = idOf.constFind(text);
        if (it == idOf.constEnd()) {
            it = idOf.insert(text, int(distinct.size()));
            distinct.append(text);
        }
        ids[r] = *it;
    }
    idOf = {};
    QList<QString> folded;
    folded.reserve(distinct.size());
    for (QStringView text : std::as_const(distinct))
        folded.append(text.toString().toCaseFolded());
    QList<int> byText(distinct.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(), [&folded](int a, int b) { return folded.at(a) < folded.at(b); });
    // Texts equal once folded share a rank.
    QList<qint64> rankOf(distinct.size());
    qint64 rank = 0;
    // The texts "Hard", "soft", "HARD" are three distinct ones, but folded the first and last are
    // equal, so their ranks are 0, 1, 0. The stable sort then leaves those rows in the order they
    // had.
    for (qsizetype i = 0; i < byText.size(); ++i) {
        if (i > 0 && folded.at(byText.at(i)) != folded.at(byText.at(i - 1)))
            ++rank;
        rankOf[byText.at(i)] = rank;
    }
    for (qint64 &id : ids)
        id = rankOf.at(id);
    return ids;
}

} // namespace

// Works on the rows it is given and touches no member, so that a worker can run it on a snapshot.
// Each column is reduced to one integer a row, and those are sorted. An empty result means that
// the order stays as it is. The alternate sort is by mark in the kind column and by the part after
// "@" in the address column; elsewhere it changes nothing.
QList<int> BounceListModel::sortedOrder(const BlockList<Row> &rows, int column, Qt::SortOrder order, bool alternate)
{
    const qsizetype n = rows.size();
    if (n < 2 || column < 0 || column > CountColumn)
        return {}; // the empty columns: every row is equal
    const bool ascending = order == Qt::AscendingOrder;
    const auto numbers = [&](auto key) {
        QList<qint64> keys;
        keys.reserve(n);
        for (const Row &row : rows)
            keys.append(key(row));
        return keys;
    };
    QList<qint64> keys;
    switch (column) {
    case KindColumn:
        keys = alternate ? numbers([](const Row &r) { return qint64(r.marked); })
                         : textRanks(n, [&rows](qsizetype r) { return QStringView(rows.at(r).kind); });
        break;
    case AddressColumn:
        if (alternate) {
            keys = textRanks(n, [&rows](qsizetype r) {
                // Field 2 of the address split at "@".
                const QStringView address(rows.at(r).address);
                // "a@b@c" is ranked by "b". An address without "@" gives an empty text, which
                // comes first when ascending.
                const qsizetype at = address.indexOf(QLatin1Char('@'));
                if (at < 0)
                    return QStringView();
                const QStringView after = address.sliced(at + 1);
                const qsizetype end = after.indexOf(QLatin1Char('@'));
                return end < 0 ? after : after.first(end);
            });
        } else {
            keys = textRanks(n, [&rows](qsizetype r) { return QStringView(rows.at(r).address); });
        }
        break;
    case ReasonColumn:
        keys = textRanks(n, [&rows](qsizetype r) { return QStringView(rows.at(r).reason); });
        break;
    case DateColumn:
        // The date to the second, as its tag "yyyy-MM-dd hh:mm:ss" orders it: the wall time, read without
        // asking the C library for the zone once per row.
        keys = numbers([](const Row &r) {
            // A day has 86400 seconds, so 01:00 is its day's number times 86400 plus 3600.
            // Milliseconds are dropped, and an invalid date comes before all others when
            // ascending.
            return r.date.isValid() ? r.date.date().toJulianDay() * 86400 + r.date.time().msecsSinceStartOfDay() / 1000
                                    : std::numeric_limits<qint64>::min();
        });
        break;
    case CountColumn:
        keys = numbers([](const Row &r) { return r.count; });
        break;
    }
    return orderByKey(keys, ascending);
}

void BounceListModel::sortRows(int column, Qt::SortOrder order, bool alternate)
{
    // A sort asked for at once takes the place of one still running.
    finishRemoval();
    // Raises the ticket, so that the answer of a sort still running is thrown away when it comes.
    endSorting();
    const QList<int> sorted = sortedOrder(m_rows, column, order, alternate);
    if (!sorted.isEmpty())
        applyOrder(sorted);
}

void BounceListModel::sortRowsAside(int column, Qt::SortOrder order, bool alternate)
{
    finishRemoval();
    if (m_rows.size() <= m_sortedAtOnce) {
        sortRows(column, order, alternate);
        return;
    }
    // Three things are noted to judge the answer by: the ticket shows a later sort, the
    // renumbering count shows rows gone or moved, and the row count shows where rows added
    // meanwhile begin.
    const quint64 ticket = ++m_sortTicket;
    const quint64 renumbered = m_renumbered;
    const qsizetype sortedRows = m_rows.size();
    // The signal is sent when sorting begins, not again when one sort takes the place of another.
    if (!std::exchange(m_sorting, true))
        emit sortingChanged(true);
    // The worker lets its snapshot go before it answers, so that the order applied here copies no block.
    auto snapshot = std::make_shared<BlockList<Row>>(m_rows);
    OffThread::then<QList<int>>(
        this,
        [snapshot, column, order, alternate]() mutable {
            QList<int> sorted = sortedOrder(*snapshot, column, order, alternate);
            snapshot.reset();
            return sorted;
        },
        [this, ticket, renumbered, sortedRows, column, order, alternate](QList<int> sorted) {
            if (ticket != m_sortTicket)
                return; // a later sort took its place
            // This comes before the comparison because putting a removal in place renumbers rows,
            // which the next line has to notice.
            finishRemoval();
            if (renumbered != m_renumbered) {
                // Rows went or moved meanwhile: the rows now listed are sorted instead.
                sortRowsAside(column, order, alternate);
                return;
            }
            // Rows listed meanwhile stay after the sorted ones, where they were.
            if (!sorted.isEmpty()) {
                // applyOrder() needs a place for every row. If 1000 rows were sorted and 3 were
                // added since, 1000, 1001 and 1002 are put at the end.
                sorted.reserve(m_rows.size());
                for (qsizetype r = sortedRows; r < m_rows.size(); ++r)
                    sorted.append(int(r));
                applyOrder(sorted);
            }
            endSorting();
        });
}

void BounceListModel::endSorting()
{
    // The ticket goes up even when no sort is running, which does no harm: it is just compared for
    // equality. The signal is sent only if one was.
    ++m_sortTicket;
    if (std::exchange(m_sorting, false))
        emit sortingChanged(false);
}

// Takes an order made elsewhere, so it is checked in full before anything changes. With the right
// length, no number out of range and none twice, every row must occur once: for three rows {2, 0,
// 1} is taken and {0, 0, 1} refused.
bool BounceListModel::reorder(const QList<int> &order)
{
    finishRemoval();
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

// The order must name every row once; reorder() checks this, and sortedOrder() gives such an order
// by the way it is made. Views hear of a changed layout rather than a reset, so selections and the
// current row can follow their rows.
void BounceListModel::applyOrder(const QList<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    ++m_renumbered;
    // Taken after the first signal, since views may make persistent indexes of their own when they
    // hear it.
    const QModelIndexList before = persistentIndexList();
    // This is the order turned round, from old number to new: {2, 0, 1} gives 1, 2, 0, so old row
    // 0 is now row 1. The index and the persistent indexes both need it this way.
    QList<int> newIndexOf(m_rows.size());
    for (int i = 0; i < order.size(); ++i)
        newIndexOf[order.at(i)] = i;
    m_rows.permute(order);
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
    // Rows of a pending removal are still counted here until it is put in place.
    const qsizetype n = m_rows.size();
    if (n == 0)
        return Multilingua::kListEmpty();
    if (n == 1)
        return Multilingua::kEntrySingle();
    return TextCatalog::fill(Multilingua::kEntriesCustom(), TextUtil::groupedNumber(n));
}

QString BounceListModel::hardBadgeText() const
{
    // This is the sum of the counts, not a number of rows: two hard rows with counts 3 and 4 show
    // 7.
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

// Called once rows and counters agree again, so that a slot which reads the badge texts gets the
// new totals. The signal carries no numbers itself.
void BounceListModel::Interface_UpdateBounceCount()
{
    emit totalsChanged();
}
