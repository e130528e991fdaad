#pragma once

#include <iterator>

#include <QList>

// A list kept in blocks of kBlock items, each block shared by the copies of the list until one of them
// changes it: a copy costs a reference a block, and a change afterwards copies only the block it
// touches, not the whole list. Removing items moves every item after them, as in a QList.
template <typename T>
class BlockList {
public:
    static constexpr qsizetype kBlock = 4096;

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
    const T &at(qsizetype i) const { return m_blocks.at(i / kBlock).at(i % kBlock); }
    const T &operator[](qsizetype i) const { return at(i); }
    // The block of the item is made this list's own first.
    T &operator[](qsizetype i) { return m_blocks[i / kBlock][i % kBlock]; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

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
    void remove(qsizetype i, qsizetype count)
    {
        if (count <= 0)
            return;
        QList<T> after;
        after.reserve(m_size - i - count);
        for (qsizetype k = i + count; k < m_size; ++k)
            after.append(std::move((*this)[k]));
        m_blocks.resize((i + kBlock - 1) / kBlock);
        if (i % kBlock != 0)
            m_blocks.last().resize(i % kBlock);
        m_size = i;
        for (T &item : after)
            append(std::move(item));
    }

private:
    QList<QList<T>> m_blocks;
    qsizetype m_size = 0;
};
