#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QRegularExpression>

#include <memory>

#include "base/FileLook.h"

// The entries of the folder a file chooser shows, as they are listed: each batch is added at the end,
// in the order the file system gives it, and once the listing ends the whole is sorted on a thread of
// its own, as is a change of the type filter, of hidden files or of the order. The window's thread only
// ever handles one batch at a time, whatever the folder holds.
class FolderEntriesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kName, kSize, kModified, kColumns };

    explicit FolderEntriesModel(QObject *parent = nullptr);

    // Empties the model for a folder about to be listed.
    void clear();
    // Adds a listed batch; until the listing ends, unsorted.
    void add(const QList<FileLook::Facts> &batch);
    // The listing ended: sorts what it holds.
    void finish();

    // Wildcards a file's name is shown by ("*" or none: every file); folders always show.
    void setPatterns(const QStringList &wildcards);
    void setShowHidden(bool shown);
    void setOrder(int column, Qt::SortOrder order);

    const FileLook::Facts &entry(int row) const;
    // The row of the entry named name, or -1.
    int rowOf(const QString &name) const;
    // Entries listed, whether shown or not.
    int listed() const { return m_listed; }
    // Whether the listing ended.
    bool ended() const { return m_ended; }
    // Whether a sort or a filter is being worked out.
    bool arranging() const { return m_arranging; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Type-to-select's look for a name that begins with what was typed reads an array of the names'
    // folded starts, and a name only where its start agrees, not a cell's text row by row: a key in a
    // million entries costs the window a few milliseconds.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

signals:
    // A sort or filter was worked out and is shown.
    void arranged();

private:
    bool shows(const FileLook::Facts &facts) const;
    void arrange();

    // The batches as listed, each kept whole and never moved: a list of a million entries grown on the
    // window's thread would be copied to a larger place now and then. A row's key is its batch's index
    // times FileLook::kBatch plus its place in the batch.
    using Batch = std::shared_ptr<const QList<FileLook::Facts>>;
    QList<Batch> m_batches;
    int m_listed = 0;
    QList<int> m_shown;
    // For each row shown, its name's first units case-folded (see match()).
    QList<quint64> m_starts;
    QList<QRegularExpression> m_patterns;
    bool m_showHidden = false;
    bool m_ended = false;
    bool m_arranging = false;
    int m_column = kName;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    quint64 m_generation = 0;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
};
