#include "TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Each conversion is of a complete piece of text, so every one starts with a fresh converter.
constexpr auto kFlags = QStringConverter::Flag::Stateless;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

TextEncoding::TextEncoding(std::optional<QStringConverter::Encoding> builtin, const QByteArray &name)
    : m_builtin(builtin), m_name(name)
{
}

TextEncoding TextEncoding::fromInternetName(const QString &name)
{
    // Charset names are printable ASCII without blanks. Qt's own pseudo-names stand for this machine's
    // settings, not for a charset that a mail can name.
    if (name.isEmpty() || name.compare(QLatin1String("Locale"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        return {};
    for (const QChar c : name)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return {};
    const QByteArray n = name.toLatin1();
    if (const auto builtin = QStringConverter::encodingForName(n.constData()))
        return TextEncoding(*builtin, QByteArray());
    const QStringDecoder decoder(n.constData(), kFlags);
    if (!decoder.isValid() || !QStringEncoder(n.constData(), kFlags).isValid())
        return {};
    const char *canonical = decoder.name();
    TextEncoding encoding(std::nullopt, n);
    encoding.m_canonicalName = canonical && *canonical ? QByteArray(canonical) : n;
    return encoding;
}

TextEncoding TextEncoding::systemDefault()
{
    return TextEncoding(QStringConverter::System, QByteArray());
}

QString TextEncoding::name() const
{
    if (m_builtin)
        return QString::fromLatin1(QStringConverter::nameForEncoding(*m_builtin));
    return QString::fromLatin1(m_canonicalName);
}

bool TextEncoding::hasConverter() const
{
    // Only names with both converters are ever kept.
    return !isNone();
}

QString TextEncoding::decode(const QByteArray &bytes) const
{
    return Decoder(*this).decode(bytes);
}

TextEncoding::Decoder::Decoder(const TextEncoding &encoding)
    : m_decoder(encoding.m_builtin ? QStringDecoder(*encoding.m_builtin, kFlags)
                : encoding.isNone() ? QStringDecoder()
                                    : QStringDecoder(encoding.m_name.constData(), kFlags))
{
}

QString TextEncoding::Decoder::decode(const QByteArray &bytes)
{
    if (!m_decoder.isValid())
        return QString::fromLatin1(bytes);
    // Nothing of the piece before (a sequence it left open) carries into this one.
    m_decoder.resetState();
    return m_decoder.decode(bytes);
}

QByteArray TextEncoding::encode(const QString &text) const
{
    if (m_builtin)
        return QStringEncoder(*m_builtin, kFlags).encode(text);
    QStringEncoder encoder(m_name.constData(), kFlags);
    if (isNone() || !encoder.isValid())
        return text.toLatin1();
    // The ICU converters do not flush at the end of a piece, so a stateful encoding (ISO-2022-JP, HZ)
    // would end still shifted. A closing line end makes the encoder shift back; its byte is then taken
    // off again. Encodings that do not write the line end as that byte are encoded as they are.
    QByteArray out = encoder.encode(text + QLatin1Char('\n'));
    if (out.endsWith('\n')) {
        out.chop(1);
        return out;
    }
    return QStringEncoder(m_name.constData(), kFlags).encode(text);
}

bool TextEncoding::operator==(const TextEncoding &other) const
{
    if (isNone() || other.isNone())
        return isNone() && other.isNone();
    if (m_builtin || other.m_builtin)
        return m_builtin == other.m_builtin;
    return m_canonicalName.compare(other.m_canonicalName, Qt::CaseInsensitive) == 0;
}

QByteArray TextEncoding::decodeQuotedPrintable(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        // Soft line break: "=" before CR LF or LF, with blanks a sender may have left in between.
        qsizetype j = i + 1;
        while (j < n && (data.at(j) == ' ' || data.at(j) == '\t'))
            ++j;
        if (j < n && data.at(j) == '\n') {
            i = j;
            continue;
        }
        if (j + 1 < n && data.at(j) == '\r' && data.at(j + 1) == '\n') {
            i = j + 1;
            continue;
        }
        if (i + 2 < n) {
            const int hi = hexDigit(data.at(i + 1));
            const int lo = hexDigit(data.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QByteArray TextEncoding::decodeBase64(const QByteArray &data)
{
    return QByteArray::fromBase64(data);
}
