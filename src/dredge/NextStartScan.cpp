/*
 * Each line either extends an open candidate block, is passed over as part of a multipart body, or
 * is tested as the opener of a block. The line that ends a block goes on to the later tests, so
 * one call can report a start and open another block.
 */
#include "NextStartScan.h"

namespace {
bool isFold(QByteArrayView line)
{
    if (line.isEmpty() || (line[0] != ' ' && line[0] != '\t'))
        return false;
    for (const char c : line)
        if (c != ' ' && c != '\t' && c != '\r')
            return true;
    return false;
}

QByteArray closeOf(const HeaderBlock &head)
{
    const QByteArray boundary = head.boundary();
    return boundary.isEmpty() ? QByteArray() : "--" + boundary + "--";
}
} // namespace

void NextStartScan::reset(const HeaderBlock &head)
{
    m_close = closeOf(head);
    m_inBlock = false;
    m_block.clear();
}

std::optional<qint64> NextStartScan::add(QByteArrayView line, qint64 index)
{
    std::optional<qint64> found;
    if (m_inBlock) {
        if (isFold(line) || (!HeaderBlock::isEnvelopeLine(line) && m_block.addLine(line)))
            return std::nullopt;
        found = blockEnded();
    }
    if (!m_close.isEmpty()) {
        // Inside the message's own parts nothing begins; its closing delimiter ends them.
        if (line.startsWith(m_close) && line.sliced(m_close.size()).trimmed().isEmpty())
            m_close.clear();
        // Not simply nullopt: the block that this line ended may have just set m_close.
        return found;
    }
    if (HeaderBlock::isDatedEnvelopeLine(line)) {
        m_inBlock = true;
        m_blockAt = index;
        m_block.clear();
        m_block.addEnvelopeLine(line);
    } else if (HeaderBlock::fieldNameSize(line) > 0 && !HeaderBlock::isEnvelopeLine(line)) {
        m_inBlock = true;
        m_blockAt = index;
        m_block.clear();
        m_block.addLine(line);
    }
    return found;
}

std::optional<qint64> NextStartScan::end()
{
    return m_inBlock ? blockEnded() : std::nullopt;
}

std::optional<qint64> NextStartScan::blockEnded()
{
    m_inBlock = false;
    if (!m_block.headsMessage() || m_block.fields() == 0)
        return std::nullopt;
    // What follows is what the new block heads.
    m_close = closeOf(m_block);
    return m_blockAt;
}
