#include "WideTextDevice.h"

#include <cstring>
#include <utility>

std::optional<QStringConverter::Encoding> WideTextDevice::encodingOf(QByteArrayView head)
{
    // UTF-16 text begins with no NUL character, so FF FE 00 00 is UTF-32's mark.
    if (head.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return QStringConverter::Utf32LE;
    if (head.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return QStringConverter::Utf32BE;
    if (head.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

WideTextDevice::WideTextDevice(QIODevice &source, QStringConverter::Encoding encoding)
    : m_source(source), m_encoding(encoding),
      m_unit(encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE ? 4 : 2),
      m_decoder(encoding)
{
}

qint64 WideTextDevice::size() const
{
    return qMax<qint64>(0, m_source.size() - m_unit) / m_unit;
}

bool WideTextDevice::seek(qint64 pos)
{
    if (pos != 0 || !m_source.seek(m_unit))
        return false;
    m_decoder = QStringDecoder(m_encoding);
    m_decoded.clear();
    m_decodedAt = 0;
    m_highSurrogate.clear();
    return true;
}

qint64 WideTextDevice::readData(char *data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    // A read of at least a surrogate pair's bytes (a UTF-32 unit's) decodes something but at the
    // file's end; the first half of a pair that a read ends with waits for the second.
    QByteArray raw;
    while (m_decodedAt >= m_decoded.size()) {
        raw.resize(qsizetype(qBound<qint64>(4, maxSize, qint64(1) << 30)) & ~(m_unit - 1));
        const qint64 got = m_source.read(raw.data(), raw.size());
        if (got < 0) {
            setErrorString(m_source.errorString());
            return -1;
        }
        QString text = std::exchange(m_highSurrogate, QString());
        if (got == 0 && text.isEmpty())
            return 0;
        // A half pair at the end stands as any lone half does in UTF-8 ("?").
        text += m_decoder.decode(QByteArrayView(raw.constData(), got));
        if (got > 0 && !text.isEmpty() && text.back().isHighSurrogate()) {
            m_highSurrogate = text.back();
            text.chop(1);
        }
        m_decoded = text.toUtf8();
        m_decodedAt = 0;
    }
    const qint64 n = qMin<qint64>(maxSize, m_decoded.size() - m_decodedAt);
    std::memcpy(data, m_decoded.constData() + m_decodedAt, size_t(n));
    m_decodedAt += n;
    return n;
}
