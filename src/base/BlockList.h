#pragma once

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include <QList>

// A list kept in blocks of kBlock items, each block shared by the copies of the list until one of them
// changes it: a copy costs a reference a block, and a change afterwards copies only the block it
// touches, not the whole list. A removal moves each item after it once, however many runs it takes.
template <typename T>
class BlockList {
public:
    static constexpr qsizetype kBlock = 4096;

    // count items from first on.
    struct Run {
        qsizetype first = 0;
        qsizetype count = 0;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const_iterator(const BlockList *list, qsizetype i) : m_list(list), m_i(i) {}
        const T &operator*() const { return m_list->at(m_i); }
        const T *operator->() const { return &m_list->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_i;
            return was;
        }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

    private:
        const BlockList *m_list = nullptr;
        qsizetype m_i = 0;
    };

    BlockList() = default;
    BlockList &operator=(QList<T> &&items)
    {
        m_blocks.clear();
        m_size = 0;
        reserve(items.size());
        for (T &item : items)
            append(std::move(item));
        return *this;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T &at(qsizetype i) const
    {
        const qsizetype p = place(i);
        return m_blocks.at(p / kBlock).at(p % kBlock);
    }
    const T &operator[](qsizetype i) const { return at(i); }
    // The block of the item is made this list's own first.
    T &operator[](qsizetype i)
    {
        const qsizetype p = place(i);
        return m_blocks[p / kBlock][p % kBlock];
    }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // Puts the items in the order given by their places: the item at order[i] becomes item i (order
    // holds each place once). Each item moves once, in the blocks the list holds: a million items in a
    // new order make no block anew, which would cost a fault for each page of fresh memory.
    void permute(const QList<int> &order)
    {
        // Each block made this list's own once, then reached without a look at its sharing.
        QList<T *> blocks;
        blocks.reserve(m_blocks.size());
        for (QList<T> &block : m_blocks)
            blocks.append(block.data());
        const auto item = [&blocks](qsizetype i) -> T & { return blocks[i / kBlock][i % kBlock]; };
        QList<bool> placed(m_size, false);
        for (qsizetype start = 0; start < m_size; ++start) {
            if (placed.at(start) || order.at(start) == start)
                continue;
            // Follow the cycle through start: each place takes the item its order names.
            T held = std::move(item(start));
            qsizetype at = start;
            for (;;) {
                placed[at] = true;
                const qsizetype from = order.at(at);
                if (from == start) {
                    item(at) = std::move(held);
                    break;
                }
                item(at) = std::move(item(from));
                at = from;
            }
        }
    }

    void append(T item)
    {
        if (m_size % kBlock == 0)
            m_blocks.append(QList<T>());
        m_blocks.last().append(std::move(item));
        ++m_size;
    }
    // Room for the blocks of n items (the items of a block are made room for as it fills).
    void reserve(qsizetype n) { m_blocks.reserve((n + kBlock - 1) / kBlock); }

    // Removes count items from i on.
    void remove(qsizetype i, qsizetype count) { remove(QList<Run>{{i, count}}); }
    // Removes the runs (in ascending order, none overlapping another) in one pass.
    void remove(const QList<Run> &runs)
    {
        remove(runs, [](qsizetype, qsizetype, const auto &take) { take(); });
    }
    // The same, calling announce(first, count, take) for each run from the first on, with first as the
    // list numbers the run then (the runs before it gone): take() takes it out. Before and after take()
    // the list reads as it then is; announce does not change it. The blocks before the first run stay
    // shared; blocks let go at the end are read, not made this list's own.
    template <typename Announce>
    void remove(const QList<Run> &runs, Announce announce)
    {
        const qsizetype held = m_size; // the items held, removed ones included
        qsizetype left = m_size;
        for (const Run &run : runs)
            left -= std::max<qsizetype>(run.count, 0);
        if (left == m_size)
            return;
        m_blocks.detach();
        m_keptBlocks = (left + kBlock - 1) / kBlock;
        bool first = true;
        for (const Run &run : runs) {
            if (run.count <= 0)
                continue;
            if (std::exchange(first, false)) {
                m_gapAt = run.first;
            } else {
                // The items between the run before and this one close up on those before them.
                moveDown(m_gapAt + m_gap, run.first);
                m_gapAt = run.first - m_gap;
            }
            announce(run.first - m_gap, run.count, [this, &run] {
                m_gap += run.count;
                m_size -= run.count;
            });
        }
        moveDown(m_gapAt + m_gap, held);
        m_gapAt = kNoGap;
        m_gap = 0;
        m_blocks.resize(m_keptBlocks);
        if (m_size % kBlock != 0)
            m_blocks.last().resize(m_size % kBlock);
    }

private:
    static constexpr qsizetype kNoGap = std::numeric_limits<qsizetype>::max();

    // Where item i is held: while a removal runs, the items after its gap are still where they were.
    qsizetype place(qsizetype i) const { return i < m_gapAt ? i : i + m_gap; }

    // Moves the items held from from up to to down over the gap, a stretch within a block at a time.
    void moveDown(qsizetype from, qsizetype to)
    {
        while (from < to) {
            const qsizetype into = from - m_gap;
            const qsizetype n = std::min({to - from, kBlock - from % kBlock, kBlock - into % kBlock});
            T *out = m_blocks[into / kBlock].data() + into % kBlock;
            const qsizetype b = from / kBlock;
            if (b < m_keptBlocks || m_blocks.at(b).isDetached()) {
                T *in = m_blocks[b].data() + from % kBlock;
                std::move(in, in + n, out);
            } else {
                // A block let go at the end that a copy shares is read, not made this list's own.
                const T *in = m_blocks.at(b).constData() + from % kBlock;
                std::copy(in, in + n, out);
            }
            from += n;
        }
    }

    QList<QList<T>> m_blocks;
    qsizetype m_size = 0;
    // While a removal runs: the items from m_gapAt on are held m_gap places further on, and the blocks
    // from m_keptBlocks on go at its end.
    qsizetype m_gapAt = kNoGap;
    qsizetype m_gap = 0;
    qsizetype m_keptBlocks = 0;
};
