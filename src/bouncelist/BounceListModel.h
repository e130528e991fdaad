#pragma once

#include <functional>
#include <limits>
#include <optional>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/BlockList.h"

// The bounce list of a document window: one row per bounced address with its kind, reason, date, repeat
// count, mark and picture, the hard and soft counters, the bounce limit and the totals. One hash index
// over the addresses serves both as the window's record of listed addresses and as the row lookup, so
// listing an address costs the same whether the list holds ten rows or a million.
class BounceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Sixteen columns, of which the first five are used.
    enum Column { KindColumn = 0, AddressColumn, ReasonColumn, DateColumn, CountColumn, ColumnCount = 16 };
    enum class Picture { IconStop, IconAlert };
    enum Role {
        // Column 3: the date and time as "yyyy-MM-dd hh:mm:ss" (the cell tag).
        DateTagRole = Qt::UserRole,
        // Any column: the row picture as its resource name ("IconStop" / "IconAlert").
        PictureRole = Qt::UserRole + 1,
        // Any column: the row's date as a QDateTime.
        DateTimeRole = Qt::UserRole + 2,
    };
    // Whether a listing appends its line to the day's bounce log. Opening a document and re-importing
    // a daily log list without writing.
    enum class DailyLog { Write, Skip };

    struct Row {
        QString kind;
        QString address;
        QString reason;
        QDateTime date;
        qint64 count = 0;
        bool marked = false;
        Picture picture = Picture::IconStop;
    };

    explicit BounceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The mark (check box of column 0) is the only cell the user edits.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    const Row &row(int r) const { return m_rows.at(r); }
    // Every row; a copy (a save's snapshot) costs a reference for each few thousand rows, and shares
    // them until the list changes them: a change then copies only a few thousand rows.
    const BlockList<Row> &rows() const { return m_rows; }
    // The row of an address (ignoring case), or -1.
    int rowOf(const QString &address) const;
    // True when the address has a row: the window's record of addresses already listed.
    bool containsAddress(const QString &address) const { return rowOf(address) >= 0; }

    // Type-to-select's look for a row whose text in a column begins so, read from the rows themselves
    // (a date's text made once a day), never through a cell's variant: a key in a million rows costs the
    // window some milliseconds whatever the order. The first row from `from` up to `end`, or -1.
    int rowStartingWith(int column, const QString &begins, Qt::CaseSensitivity cs, int from, int end) const;
    // The rows of the first `rows` that QAbstractItemModel::match finds for such a look (a display
    // text's start, wrapping or not), or nothing for any other look.
    std::optional<QList<int>> startMatches(const QModelIndex &start, int role, const QVariant &value, int hits,
                                           Qt::MatchFlags flags, int rows) const;
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    // Lists one bounce: adds the address's row, or raises the count of its row. count is used for a new
    // row only (negative means 1). The mark is set to marked on every call. The row picture follows
    // the kind and the bounce limit; the counters and totals follow the row.
    void Bounce_AddToList(const QString &address, const QString &status, const QDateTime &date, qint64 count,
                          bool marked, DailyLog log = DailyLog::Write);

    // One bounce to list, as Bounce_AddToList takes it.
    struct Listing {
        QString address;
        QString status;
        QDateTime date;
        qint64 count = -1;
        bool marked = false;
    };
    // Makes room for this many more rows, in the list and in its address index, so that a long listing
    // does not stop while they grow (a million rows copied, a million addresses moved, at once). At most
    // kReservedAtMost are made room for; a larger listing grows them as it goes.
    void reserveRows(qsizetype more);
    static constexpr qsizetype kReservedAtMost = 4000000;

    // Lists many bounces with the outcome of one Bounce_AddToList each: the new rows arrive as one
    // insertion, the rows whose counts rose are announced in runs of neighbouring rows, and the totals
    // once, so a list of a million rows is listed in one linear pass. Opening a document writes no daily-log lines; the bounces of one message write theirs in
    // one append.
    void Bounce_AddToList(const QList<Listing> &listings, DailyLog log = DailyLog::Skip);
    // True while a listing announces its rows: a view that shows a session's listings with its own
    // updates tells them from the user's edits by it.
    bool isListing() const { return m_listing; }

    // The bounce limit as the settings panel holds it: applied to new bounces only while enabled.
    void setBounceLimit(bool enabled, qint64 limit);
    bool bounceLimitEnabled() const { return m_limitEnabled; }
    qint64 bounceLimit() const { return m_limit; }

    // Marks the rows again after the limit changed: rows at or above it are marked with the stop picture,
    // rows below it that are not Hard lose their mark and get the alert picture, Hard rows below it keep
    // theirs. Visits at most maxRows rows from firstRow, so a window can run it in slices; returns the row
    // after the last one visited (rowCount() when done). The window marks the document changed.
    int Interface_SetThreshold(qint64 limit, int firstRow = 0, int maxRows = -1);

    // Gives each row the mark that mark(row) says, in one pass, and announces the marks that changed as
    // one change from the first such row to the last: a choice of half a million rows costs a view one
    // repaint, not a signal a row. Returns the number of marks changed.
    qsizetype setMarks(const std::function<bool(const Row &)> &mark);

    // Removes the rows of exactly these addresses (taken from the selection before the user was asked)
    // and takes their counts off the counters. The window asks first and marks the document changed.
    void Bounce_Remove(const QStringList &addresses);

    // Removes count rows from row on in one step, taking their counts off the counters and their
    // addresses out of the index; false (and nothing removed) for a range outside the list.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Removes the rows at these numbers (any order, repeats and numbers outside the list ignored) in one
    // pass, linear in the size of the list: announced a run of neighbouring rows at a time, or, when the
    // rows lie in many runs, as a reset.
    void removeRowsAt(QList<int> rows);

    // A row an export wrote, with the count it had then.
    struct WrittenRow {
        int row = -1;
        qint64 count = 0;
    };
    // Takes exported rows off the list (numbers outside it ignored) as removeRowsAt does, except a row
    // whose count rose after it was written: it stays, holding the bounces listed since, as the row
    // they would have made had the export come first.
    void removeWrittenRows(const QList<WrittenRow> &written);
    // The same, except that from a list of more than removedAtOnce() rows the rows that go are taken
    // on a thread of their own: the rows kept and their index are made there from a snapshot and put
    // in place at once, told as one reset. Meanwhile the list shows the rows as they were; a change
    // to it first puts the removal in place here (finishRemoval), so that it applies to the rows left.
    void removeWrittenRowsAside(const QList<WrittenRow> &written);
    bool isRemoving() const { return m_removing; }
    // Puts a removal aside still running in place at once, on this thread.
    void finishRemoval();
    qsizetype removedAtOnce() const { return m_removedAtOnce; }
    void setRemovedAtOnce(qsizetype rows) { m_removedAtOnce = rows; }

    // Sorts the rows by a column as the list's header does: alternate turns the mark and address
    // columns to their other order (mark; domain). Equal rows keep their order.
    void sortRows(int column, Qt::SortOrder order, bool alternate);
    // The same sort, of a list larger than sortedAtOnce() rows worked out on a thread of its own from a
    // snapshot of the rows, and the order applied at once when it comes back. Meanwhile the list takes
    // every change: rows listed meanwhile stay after the sorted ones, marks and counts set meanwhile
    // stay with their rows, and a removal or another order meanwhile has the rows then listed sorted
    // again. A later sort takes the place of one still running.
    void sortRowsAside(int column, Qt::SortOrder order, bool alternate);
    bool isSorting() const { return m_sorting; }
    qsizetype sortedAtOnce() const { return m_sortedAtOnce; }
    void setSortedAtOnce(qsizetype rows) { m_sortedAtOnce = rows; }
    // The order of the rows sorted so (order[i] is the row that becomes row i), or nothing when the
    // column orders nothing. Reads only rows, so that a thread may work it out from a snapshot.
    static QList<int> sortedOrder(const BlockList<Row> &rows, int column, Qt::SortOrder order, bool alternate);

    // Puts the rows in the order given by their old indexes (order[i] is the old index of new row i),
    // as when the list is sorted by a column. A list that is not a permutation of the rows is refused.
    bool reorder(const QList<int> &order);

    qint64 hardBounceCount() const { return m_hardCount; }
    qint64 softBounceCount() const { return m_softCount; }
    // Bounces beyond the first of each address; a row whose count is 0 has none.
    qint64 repeatingCount() const { return m_hardCount + m_softCount - m_rows.size() + m_zeroCountRows; }

    // The highest count a row holds: with at most INT_MAX rows, no total can overflow.
    static constexpr qint64 kMostCount = std::numeric_limits<qint64>::max() / std::numeric_limits<int>::max();
    // "List empty", "1 entry" or "%1 entries".
    QString entriesLabel() const;
    // The three badge figures, thousands grouped.
    QString hardBadgeText() const;
    QString softBadgeText() const;
    QString repeatingBadgeText() const;

    // Announces that the totals changed; the window then reads the label and badge texts.
    void Interface_UpdateBounceCount();

signals:
    void totalsChanged();
    // A sort aside began (true) or ended (false).
    void sortingChanged(bool sorting);
    // A removal aside began (true) or was put in place (false).
    void removingChanged(bool removing);
    // A listing made this row the one to select; the export button is enabled from now on.
    void rowListed(int row);

private:
    // A case-folded address with its hash, worked out once: an erasure moves the entries after it by
    // the hashes kept, without reading their texts again.
    struct AddressKey {
        QString text;
        size_t hash = 0;
        bool operator==(const AddressKey &other) const { return hash == other.hash && text == other.text; }
        friend size_t qHash(const AddressKey &key, size_t) { return key.hash; }
    };
    static AddressKey keyOf(const QString &address);
    // Adds (sign +1) or takes off (sign -1) a row's count on the counter of its kind.
    void addToCounters(const QString &kind, qint64 count, int sign);
    void addToCounters(bool soft, qint64 count, int sign);
    // Adds or updates the row of key (the listing's case-folded address); returns its row. row, when
    // known, is the key's row in the index, or the next new row.
    int listOne(const Listing &listing, const AddressKey &key, int row = -1);
    // Announces the change of these rows (any order, repeats allowed) in runs of neighbouring rows.
    void announceChanged(QList<int> rows);
    // The picture a listing gives a row: by its kind, and the stop picture from the bounce limit on.
    void setListedPicture(Row &row, bool soft) const;
    void applyOrder(const QList<int> &order);
    // Lets go of a sort aside still running.
    void endSorting();
    // Removes the runs (in ascending order, none overlapping another), as removeRowsAt does.
    void removeRuns(const QList<BlockList<Row>::Run> &runs);
    // The runs of these row numbers (any order, repeats and numbers outside the list dropped).
    QList<BlockList<Row>::Run> runsOf(QList<int> rows) const;
    // Lowers the count of each written row listed again since, and returns the rows to remove.
    QList<int> takeWritten(const QList<WrittenRow> &written);
    // The number a row shown now has once the removal aside is in place, or -1 when it goes.
    int afterRemoval(int row) const;
    // Puts the removal aside in place and renumbers rows as it does.
    void finishRemoval(QList<int> &rows);

    BlockList<Row> m_rows;
    QHash<AddressKey, int> m_index; // case-folded address -> row
    qint64 m_hardCount = 0;
    qint64 m_softCount = 0;
    qint64 m_zeroCountRows = 0;
    bool m_limitEnabled = false;
    bool m_listing = false;
    // The kind word of soft bounces in the current language, taken once per listing call.
    QString m_softWord;
    qint64 m_limit = 1;
    // Raised whenever rows go or move, so that an order worked out before is known to be out of date.
    quint64 m_renumbered = 0;
    // The latest sort aside; an answer of an earlier one is dropped.
    quint64 m_sortTicket = 0;
    bool m_sorting = false;
    // About 30 ms of sorting on the window's thread.
    qsizetype m_sortedAtOnce = 20000;
    // The latest removal aside, and its runs while it runs.
    quint64 m_removalTicket = 0;
    bool m_removing = false;
    QList<BlockList<Row>::Run> m_removalRuns;
    QList<qsizetype> m_removalGoneBefore; // the rows of the runs before each run
    qsizetype m_removedAtOnce = 20000;
};

// Rows move in memory as a whole when the list grows.
Q_DECLARE_TYPEINFO(BounceListModel::Row, Q_RELOCATABLE_TYPE);
