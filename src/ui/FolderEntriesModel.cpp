/*
 * Keeps the entries of one folder in fixed batches and shows them through m_shown, a list of
 * integer keys, so that filtering and sorting rearrange numbers and leave the entries where they
 * are. A folder goes through clear, then add for each batch, then finish; filter and order may
 * change at any time. Such a change and finish both call arrange, which works on a snapshot off
 * the window's thread and swaps the result in only if m_generation has not moved on. m_starts runs
 * parallel to m_shown, and whatever changes one must change the other, since match reads both.
 */
#include "ui/FolderEntriesModel.h"

#include <algorithm>

#include <QApplication>
#include <QLocale>
#include <QStyle>

#include "base/OffThread.h"
#include "text/CatalogKeys.h"

namespace {

// The filter and order as plain values, so that the sorting thread works from its own copy and
// reads no member of the model.
struct Arrangement {
    QList<QRegularExpression> patterns;
    bool showHidden = false;
    int column = FolderEntriesModel::kName;
    Qt::SortOrder order = Qt::AscendingOrder;
};

bool passes(const FileLook::Facts &facts, const Arrangement &how)
{
    if (facts.isHidden && !how.showHidden)
        return false;
    // Patterns are tested on files only, so a folder can still be gone into under any type filter.
    if (facts.isDir || how.patterns.isEmpty())
        return true;
    return std::any_of(how.patterns.cbegin(), how.patterns.cend(),
                       [&](const QRegularExpression &pattern) { return pattern.match(facts.name).hasMatch(); });
}

// Folders first, then by the column, then by name.
bool before(const FileLook::Facts &a, const FileLook::Facts &b, const Arrangement &how)
{
    // Folders stay on top in a descending order too; match relies on this to find where the files
    // begin.
    if (a.isDir != b.isDir)
        return a.isDir;
    const bool down = how.order == Qt::DescendingOrder;
    if (how.column == FolderEntriesModel::kSize && a.size != b.size)
        return down ? a.size > b.size : a.size < b.size;
    if (how.column == FolderEntriesModel::kModified && a.modified != b.modified)
        return down ? a.modified > b.modified : a.modified < b.modified;
    // Case is ignored first and decides only between names otherwise equal, so "b.txt" and "B.txt"
    // stand together and still have a fixed order.
    int named = a.name.compare(b.name, Qt::CaseInsensitive);
    if (named == 0)
        named = a.name.compare(b.name);
    // Only the name column turns names round; entries of equal size or date run by ascending name
    // in either direction.
    if (how.column == FolderEntriesModel::kName && down)
        return named > 0;
    return named < 0;
}

using Batches = QList<std::shared_ptr<const QList<FileLook::Facts>>>;

const FileLook::Facts &entryAt(const Batches &batches, int key)
{
    // A key splits back into batch and place by division, so no batch may hold more than kBatch
    // entries. A shorter one only leaves some keys unused.
    return batches.at(key / FileLook::kBatch)->at(key % FileLook::kBatch);
}

// The first four UTF-16 units of name, each case-folded, packed so that the first is highest; where
// the name is shorter, nothing. Type-to-select reads these, eight bytes a row in one array, and reads
// a name only where they agree with what was typed.
quint64 foldedStart(const QString &name)
{
    // "Ab" gives 0x0061006200000000: two folded units, then two empty places.
    quint64 key = 0;
    for (qsizetype i = 0; i < 4; ++i)
        key = (key << 16) | (i < name.size() ? name.at(i).toCaseFolded().unicode() : 0);
    return key;
}

} // namespace

FolderEntriesModel::FolderEntriesModel(QObject *parent)
    : QAbstractTableModel(parent),
      m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      m_fileIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon))
{
}

void FolderEntriesModel::clear()
{
    beginResetModel();
    m_batches.clear();
    m_listed = 0;
    m_shown.clear();
    m_starts.clear();
    m_ended = false;
    m_arranging = false;
    // Makes the result of an arrangement still running for the folder before come back stale, so
    // it is dropped and cannot fill the emptied model. The filter and order are kept for the next
    // folder.
    ++m_generation;
    endResetModel();
}

bool FolderEntriesModel::shows(const FileLook::Facts &facts) const
{
    return passes(facts, Arrangement{m_patterns, m_showHidden, m_column, m_order});
}

void FolderEntriesModel::add(const QList<FileLook::Facts> &listed)
{
    QList<int> shown;
    QList<quint64> starts;
    for (qsizetype from = 0; from < listed.size(); from += FileLook::kBatch) {
        auto batch = std::make_shared<QList<FileLook::Facts>>(listed.mid(from, FileLook::kBatch));
        // The batch's index is the current count, so the keys must be made before the batch is
        // appended. A list longer than kBatch is cut into several batches here.
        const int base = int(m_batches.size()) * FileLook::kBatch;
        for (int i = 0; i < batch->size(); ++i) {
            // The folder's path is the chooser's: a million copies of it are not kept.
            (*batch)[i].path.clear();
            if (shows(batch->at(i))) {
                shown.append(base + i);
                starts.append(foldedStart(batch->at(i).name));
            }
        }
        m_listed += int(batch->size());
        m_batches.append(std::move(batch));
    }
    // While an arrangement runs, its result will replace m_shown whole; rows added now would be
    // lost with it. The batch is already in m_batches, where the callback in arrange finds it.
    if (shown.isEmpty() || m_arranging)
        return;
    beginInsertRows(QModelIndex(), int(m_shown.size()), int(m_shown.size() + shown.size() - 1));
    m_shown.append(shown);
    m_starts.append(starts);
    endInsertRows();
}

void FolderEntriesModel::finish()
{
    m_ended = true;
    arrange();
}

void FolderEntriesModel::setPatterns(const QStringList &wildcards)
{
    m_patterns.clear();
    for (const QString &wildcard : wildcards) {
        // One "*" among the wildcards makes the others pointless: the list is left empty, which
        // passes reads as every file.
        if (wildcard == QLatin1String("*")) {
            m_patterns.clear();
            break;
        }
        m_patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                         QRegularExpression::CaseInsensitiveOption);
    }
    arrange();
}

void FolderEntriesModel::setShowHidden(bool shown)
{
    m_showHidden = shown;
    arrange();
}

void FolderEntriesModel::setOrder(int column, Qt::SortOrder order)
{
    m_column = column;
    m_order = order;
    arrange();
}

// On a thread of its own: sorting a million names takes a second or more. Until it is done, the
// rows stay as they were, and batches still listed wait in m_batches for the next arrangement.
void FolderEntriesModel::arrange()
{
    const Arrangement how{m_patterns, m_showHidden, m_column, m_order};
    // This copies the list of pointers, not the entries. The batches are const once stored, so the
    // thread can read them while add appends more to m_batches.
    const Batches batches = m_batches;
    // Each call outdates the ones before it: of several quick changes, only the last one's result
    // is shown.
    const quint64 generation = ++m_generation;
    m_arranging = true;
    using Arranged = std::pair<QList<int>, QList<quint64>>;
    OffThread::then<Arranged>(
        this,
        [batches, how] {
            QList<int> shown;
            for (int b = 0; b < batches.size(); ++b)
                for (int i = 0; i < batches.at(b)->size(); ++i)
                    if (passes(batches.at(b)->at(i), how))
                        shown.append(b * FileLook::kBatch + i);
            // Only the keys are moved; every comparison looks its two entries up in the snapshot.
            std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
                return before(entryAt(batches, a), entryAt(batches, b), how);
            });
            QList<quint64> starts;
            starts.reserve(shown.size());
            for (const int key : std::as_const(shown))
                starts.append(foldedStart(entryAt(batches, key).name));
            return Arranged{std::move(shown), std::move(starts)};
        },
        [this, generation, sorted = batches.size()](Arranged result) {
            // m_arranging is left alone here: it now belongs to the newer arrangement, or was
            // reset by clear.
            if (generation != m_generation)
                return;
            beginResetModel();
            m_shown = std::move(result.first);
            m_starts = std::move(result.second);
            endResetModel();
            m_arranging = false;
            // What was listed while this was worked out, or all again when the listing has not ended.
            if (m_batches.size() != sorted) {
                // An ended listing must stand sorted throughout, as the binary searches in match
                // assume, so the later batches cannot just be put at the end. arranged() then
                // waits for the second pass.
                if (m_ended) {
                    arrange();
                    return;
                }
                QList<int> later;
                QList<quint64> starts;
                for (qsizetype b = sorted; b < m_batches.size(); ++b)
                    for (int i = 0; i < m_batches.at(b)->size(); ++i)
                        if (shows(m_batches.at(b)->at(i))) {
                            later.append(int(b) * FileLook::kBatch + i);
                            starts.append(foldedStart(m_batches.at(b)->at(i).name));
                        }
                if (!later.isEmpty()) {
                    beginInsertRows(QModelIndex(), int(m_shown.size()), int(m_shown.size() + later.size() - 1));
                    m_shown.append(later);
                    m_starts.append(starts);
                    endInsertRows();
                }
            }
            emit arranged();
        });
}

const FileLook::Facts &FolderEntriesModel::entry(int row) const
{
    return entryAt(m_batches, m_shown.at(row));
}

int FolderEntriesModel::rowOf(const QString &name) const
{
    // Looks through the shown rows one by one and minds case; an entry the filter leaves out gives
    // -1 although it was listed.
    for (int row = 0; row < m_shown.size(); ++row)
        if (entry(row).name == name)
            return row;
    return -1;
}

int FolderEntriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int FolderEntriesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant FolderEntriesModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reset may point past the rows now shown.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const FileLook::Facts &facts = entry(index.row());
    if (role == Qt::DecorationRole && index.column() == kName)
        return facts.isDir ? m_folderIcon : m_fileIcon;
    if (role == Qt::TextAlignmentRole && index.column() == kSize)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kName:
        return facts.name;
    case kSize:
        return facts.isDir ? QString() : QLocale().formattedDataSize(facts.size);
    case kModified:
        return QLocale().toString(facts.modified, QLocale::ShortFormat);
    default:
        return {};
    }
}

QModelIndexList FolderEntriesModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                          Qt::MatchFlags flags) const
{
    // With wrapping and case taken out, what remains must be exactly "starts with". Every other
    // kind of search goes to the base class, which reads cell by cell.
    const Qt::MatchFlags how = flags & ~Qt::MatchFlags(Qt::MatchWrap | Qt::MatchCaseSensitive);
    if (role != Qt::DisplayRole || start.column() != kName || start.parent().isValid() || how != Qt::MatchStartsWith
        || value.typeId() != QMetaType::QString)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const QString begins = value.toString();
    const Qt::CaseSensitivity cs = flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The folded start of a name rules it out without reading it; a character beyond one UTF-16 unit
    // folds otherwise, so what holds one is looked for in every name.
    const bool byStart = !std::any_of(begins.cbegin(), begins.cend(), [](QChar c) { return c.isSurrogate(); });
    // The mask covers only the units typed. For "ab", known is 2, the shift is 32 and the mask
    // 0xFFFFFFFF00000000, so the third and fourth units of a name do not count. Nothing typed
    // needs its own case, since shifting 64 bits by 64 is undefined.
    const qsizetype known = std::min<qsizetype>(begins.size(), 4);
    const quint64 mask = known == 0 ? 0 : ~quint64(0) << (16 * (4 - known));
    const quint64 wanted = foldedStart(begins) & mask;
    const int rows = int(m_shown.size());
    const int from = std::clamp(start.row(), 0, rows);
    QModelIndexList found;
    // Sorted by name, the folders and then the files that begin so stand together: two binary searches
    // find them, however long the names' common start (a Maildir's names all begin alike).
    if (hits == 1 && cs == Qt::CaseInsensitive && byStart && !begins.isEmpty() && m_ended && !m_arranging
        && m_column == kName && m_order == Qt::AscendingOrder) {
        // Gives the first row in lo to hi for which holds is false, or hi where there is none. It
        // needs the rows for which holds is true to come before all the others.
        const auto rowsFrom = [](int lo, int hi, const auto &holds) {
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (holds(mid))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo;
        };
        const int folders = rowsFrom(0, rows, [&](int row) { return entry(row).isDir; });
        int top = -1; // the first from the top, where none is below
        // The folders and the files are each sorted by name but not together, so each part is
        // searched by itself, the folders first because their rows come first.
        for (const auto &[lo, hi] : {std::pair{0, folders}, std::pair{folders, rows}}) {
            const int first = rowsFrom(lo, hi, [&](int row) { return entry(row).name.compare(begins, cs) < 0; });
            const int end = rowsFrom(first, hi, [&](int row) { return entry(row).name.startsWith(begins, cs); });
            if (first == end)
                continue;
            // The run reaches the start row or lies below it. With a run of rows 3 to 7 and from
            // at 5, this gives 5; with from at 1 it gives 3.
            if (end > from)
                return {index(std::max(first, from), kName)};
            if (top < 0)
                top = first;
        }
        // Every match lies above the start row, so it counts only when the search may wrap.
        if (top >= 0 && (flags & Qt::MatchWrap))
            found << index(top, kName);
        return found;
    }
    // The plain search, for rows not sorted by ascending name, several hits or a search that minds
    // case. A negative hits takes every match.
    const auto look = [&](int first, int end) {
        for (int row = first; row < end && (hits < 0 || found.size() < hits); ++row)
            if ((!byStart || (m_starts.at(row) & mask) == wanted) && entry(row).name.startsWith(begins, cs))
                found << index(row, kName);
    };
    look(from, rows);
    // Stops short of from, so no row is looked at twice.
    if (flags & Qt::MatchWrap)
        look(0, from);
    return found;
}

QVariant FolderEntriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case kName:
        return kFileChooser::kChooserNameColumn();
    case kSize:
        return kFileChooser::kChooserSizeColumn();
    case kModified:
        return kFileChooser::kChooserDateColumn();
    default:
        return {};
    }
}
