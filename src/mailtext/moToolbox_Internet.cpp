#include "moToolbox_Internet.h"

#include "text/TextUtil.h"

#include <map>
#include <optional>

namespace moToolbox {

namespace {

struct CharsetAlias {
    const char *name;
    const char *encoding;
};

// Names a mail or the export settings may use, with the encoding the converters know them by. Only
// consulted for names that the converters do not know themselves.
const CharsetAlias kCharsetAliases[] = {
    {"ISO-8859-1", "ISO-8859-1"},   {"ISO-8859-2", "ISO-8859-2"},   {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},   {"ISO-8859-5", "ISO-8859-5"},   {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},   {"ISO-8859-8", "ISO-8859-8"},   {"ISO-8859-9", "ISO-8859-9"},
    {"ISO-8859-10", "ISO-8859-10"}, {"ISO-8859-13", "ISO-8859-13"}, {"ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15"}, {"ISO-2022-JP", "ISO-2022-JP"}, {"ISO-2022-CN", "ISO-2022-CN"},
    {"ISO-2022-KR", "ISO-2022-KR"}, {"GBK", "GBK"},                 {"GB2312", "GB2312"},
    {"EUC-CN", "GB2312"},           {"HZ-GB-2312", "HZ-GB-2312"},   {"EUC-TW", "EUC-TW"},
    {"Big5", "Big5"},               {"Big5-HKSCS", "Big5"},         {"Shift-JIS", "Shift_JIS"},
    {"EUC-JP", "EUC-JP"},           {"KOI8-R", "KOI8-R"},           {"EUC-KR", "windows-949"},
    {"US-ASCII", "US-ASCII"},       {"UTF-8", "UTF-8"},             {"UTF-16", "UTF-16"},
    {"UTF-16LE", "UTF-16LE"},       {"UTF-16BE", "UTF-16BE"},       {"UTF-32", "UTF-32"},
    {"UTF-32LE", "UTF-32LE"},       {"UTF-32BE", "UTF-32BE"},       {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"}, {"windows-1252", "windows-1252"}, {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"}, {"windows-1255", "windows-1255"}, {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"}, {"windows-1258", "windows-1258"}, {"x-mac-thai", "windows-874"},
};

// The bytes that an encoded word's data stands for. The data is ASCII in a well-formed word; a
// character read from the value's 8-bit bytes is taken back as that byte.
QByteArray wordBytes(const QString &data)
{
    for (const QChar c : data)
        if (c.unicode() > 0xFF)
            return data.toUtf8();
    return data.toLatin1();
}

// The charsets that the encoded words of one text name, each found, and its converter opened, once
// however many words name it. A text naming more than a few is no real header: the words of the
// charsets beyond them stay as they are, as words of an unknown charset do.
class WordCharsets {
public:
    struct Charset {
        std::optional<TextEncoding::Decoder> decoder; // of a charset the converters know
        bool ownUtf7 = false;                         // else our own UTF-7 reader may stand in
    };

    Charset *find(const QString &name)
    {
        const QString key = name.toCaseFolded();
        auto it = m_known.find(key);
        if (it != m_known.end())
            return &it->second;
        if (m_known.size() >= kMaxCharsets)
            return nullptr;
        Charset &charset = m_known[key];
        const TextEncoding encoding = TextEncoding::fromInternetName(name);
        // Our own UTF-7 reader stands in when the converters lack one.
        charset.ownUtf7 = encoding.isNone() && TextUtil::equalsNoCase(name, QStringLiteral("unicode-1-1-utf-7"));
        if (!encoding.isNone())
            charset.decoder.emplace(encoding);
        return &charset;
    }

private:
    static constexpr std::size_t kMaxCharsets = 64;
    std::map<QString, Charset> m_known;
};

// The text of one encoded word, or nothing when the word is to stay as it is.
std::optional<QString> decodeWord(WordCharsets &charsets, const QString &charsetName, const QString &letter,
                                  const QString &data)
{
    WordCharsets::Charset *charset = charsets.find(charsetName);
    if (!charset || (!charset->decoder && !charset->ownUtf7) || letter.size() != 1)
        return std::nullopt;

    QByteArray raw = wordBytes(data);
    QByteArray bytes;
    const QChar kind = letter.at(0).toUpper();
    if (kind == QLatin1Char('Q')) {
        // In Q words "_" stands for a blank; an underscore written as "=5F" stays one.
        raw.replace('_', ' ');
        bytes = TextEncoding::decodeQuotedPrintable(raw);
    } else if (kind == QLatin1Char('B')) {
        bytes = TextEncoding::decodeBase64(raw);
    } else {
        return std::nullopt;
    }
    if (charset->ownUtf7)
        return Internal_DecodeUTF7(QString::fromLatin1(bytes));
    return charset->decoder->decode(bytes);
}

// Replaces each encoded word of the text by its decoded text, left to right, so that decoded text is
// never read again as a word. Words that do not decode, and all text between words, stay as they are.
QString decodeEncodedWords(const QString &text, bool lastMayBeOpen)
{
    const QChar q = QLatin1Char('?');
    WordCharsets charsets;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = text.indexOf(QLatin1String("=?"), pos);
        if (start < 0)
            break;
        const qsizetype charsetEnd = text.indexOf(q, start + 2);
        const qsizetype letterEnd = charsetEnd < 0 ? -1 : text.indexOf(q, charsetEnd + 1);
        const qsizetype dataEnd = letterEnd < 0 ? -1 : text.indexOf(q, letterEnd + 1);
        const bool closed = dataEnd >= 0 && dataEnd + 1 < text.size() && text.at(dataEnd + 1) == QLatin1Char('=');
        const bool open = letterEnd >= 0 && dataEnd < 0 && lastMayBeOpen;
        std::optional<QString> decoded;
        if (closed || open) {
            const qsizetype dataStart = letterEnd + 1;
            decoded = decodeWord(charsets, text.mid(start + 2, charsetEnd - start - 2),
                                 text.mid(charsetEnd + 1, letterEnd - charsetEnd - 1),
                                 open ? text.mid(dataStart) : text.mid(dataStart, dataEnd - dataStart));
        }
        if (!decoded) {
            out += QStringView(text).mid(pos, start + 2 - pos);
            pos = start + 2;
            continue;
        }
        out += QStringView(text).mid(pos, start - pos);
        out += *decoded;
        pos = open ? text.size() : dataEnd + 2;
    }
    out += QStringView(text).mid(pos);
    return out;
}

} // namespace

TextEncoding Internet_CharsetToEncoding(const QString &charsetName)
{
    QString name = charsetName;
    name.remove(QLatin1Char('"'));
    name = name.trimmed();
    const TextEncoding known = TextEncoding::fromInternetName(name);
    if (!known.isNone())
        return known;
    for (const CharsetAlias &alias : kCharsetAliases) {
        if (TextUtil::equalsNoCase(name, QLatin1String(alias.name))) {
            const TextEncoding encoding = TextEncoding::fromInternetName(QLatin1String(alias.encoding));
            if (!encoding.isNone())
                return encoding;
            break;
        }
    }
    return TextEncoding::systemDefault();
}

QString Internet_ISOStringDecode(const QByteArray &text, bool convertFromDefault, bool decodeWholeQP,
                                 const QString &defaultCharset)
{
    const TextEncoding defaultEncoding = TextEncoding::fromInternetName(defaultCharset);
    if (!defaultEncoding.hasConverter())
        return QString::fromLatin1(TextEncoding::decodeQuotedPrintable(text));

    const bool hasOpen = text.contains("=?");
    const bool hasClose = text.contains("?=");
    QString working;
    if (!convertFromDefault) {
        working = QString::fromLatin1(text);
    } else {
        if (!hasOpen && !hasClose)
            return defaultEncoding.decode(decodeWholeQP ? TextEncoding::decodeQuotedPrintable(text) : text);
        working = defaultEncoding.decode(text);
    }
    if (!hasOpen)
        return working;
    return decodeEncodedWords(working, !hasClose);
}

QString Internal_DecodeUTF7(const QString &text)
{
    auto base64Value = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            return u - 'A';
        if (u >= 'a' && u <= 'z')
            return u - 'a' + 26;
        if (u >= '0' && u <= '9')
            return u - '0' + 52;
        if (u == '+')
            return 62;
        if (u == '/')
            return 63;
        return -1;
    };

    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text.at(i) != QLatin1Char('+')) {
            out += text.at(i++);
            continue;
        }
        qsizetype j = i + 1;
        if (j < n && text.at(j) == QLatin1Char('-')) {
            out += QLatin1Char('+');
            i = j + 1;
            continue;
        }
        // The run is the Base64 text after the "+"; it ends at the first other character, and a "-"
        // there closes it and is dropped. Bits left over short of a whole UTF-16 unit are dropped.
        quint32 bits = 0;
        int bitCount = 0;
        while (j < n) {
            const int v = base64Value(text.at(j));
            if (v < 0)
                break;
            bits = (bits << 6) | quint32(v);
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                out += QChar(char16_t((bits >> bitCount) & 0xFFFF));
            }
            bits &= (1u << bitCount) - 1;
            ++j;
        }
        if (j == i + 1) {
            // A "+" that starts no run is kept as it stands.
            out += QLatin1Char('+');
            i = j;
            continue;
        }
        if (j < n && text.at(j) == QLatin1Char('-'))
            ++j;
        i = j;
    }
    return out;
}

} // namespace moToolbox
