/*
 * Stateless helpers that split, search, convert and shorten text. Callers pass 1-based positions
 * and field numbers, which are turned into Qt's 0-based indexes inside. Some build on others:
 * valueInRange clamps what value reads, both blanking functions run through blanked, and
 * graphemesWithinUtf8 decodes a bounded start and lets graphemesWithin make the cut.
 */
#include "TextUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QTextBoundaryFinder>

namespace TextUtil {

QString field(const QString &text, const QString &separator, qsizetype n)
{
    // An empty separator splits nothing, so the whole text is field 1 and the other fields are
    // empty.
    if (n < 1 || separator.isEmpty())
        return n == 1 ? text : QString();
    // Skips n - 1 separators, then takes the text up to the next one or the end. For field 2 of
    // "a,b,c", start moves to 2 and end is 3, which gives "b".
    qsizetype start = 0;
    for (qsizetype i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, start, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        start = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, start, Qt::CaseInsensitive);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

qsizetype countFields(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return 0;
    if (separator.isEmpty())
        return 1;
    qsizetype count = 1;
    qsizetype at = 0;
    while ((at = text.indexOf(separator, at, Qt::CaseInsensitive)) >= 0) {
        ++count;
        // Steps over the whole separator, as field() does, so both agree on overlaps: "aaa" split
        // at "aa" has two fields.
        at += separator.size();
    }
    return count;
}

qsizetype inStr(const QString &text, const QString &find, qsizetype start)
{
    if (find.isEmpty() || start < 1)
        return 0;
    // Looking for "BC" in "abcabc" from position 3 searches from index 2, finds index 4 and
    // returns 5.
    const qsizetype at = text.indexOf(find, start - 1, Qt::CaseInsensitive);
    return at < 0 ? 0 : at + 1;
}

QString replaceFirst(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return text;
    const qsizetype at = text.indexOf(find, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString out = text;
    out.replace(at, find.size(), replacement);
    return out;
}

double value(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype begin = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    // Counts the digits on both sides of the point, so a lone "-" or "." gives 0. Reading stops at
    // the first other character: "12.5kg" is 12.5 and "1e3" is 1.
    qsizetype digits = 0;
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    bool ok = false;
    const double v = text.mid(begin, i - begin).toDouble(&ok);
    return ok ? v : 0.0;
}

qint64 valueInRange(const QString &text, qint64 minimum, qint64 maximum)
{
    const double v = std::trunc(value(text));
    // The bounds are checked before the cast, because casting a double outside the range of qint64
    // is undefined. The comparison with maximum includes equality, since the largest qint64 rounds
    // up to 2^63 as a double.
    if (std::isnan(v) || v <= double(minimum))
        return minimum;
    if (v >= double(maximum))
        return maximum;
    return qint64(v);
}

QString groupedNumber(qint64 n)
{
    const bool negative = n < 0;
    // The sign is cut from the text instead of negating n, as the smallest qint64 has no positive
    // counterpart.
    QString digits = QString::number(n);
    if (negative)
        digits.remove(0, 1);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    // Length of the short first group. 1234567 has lead 1, so commas go before indexes 1 and 4:
    // "1,234,567". When lead is 0, the i > 0 test prevents a comma at the front.
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return negative ? QLatin1Char('-') + out : out;
}

namespace {

// A copy only when something changes: most texts hold nothing to replace.
template <typename Replaced>
QString blanked(const QString &text, Replaced replaced)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), [&](QChar c) { return replaced(c.unicode()); });
    if (first == text.cend())
        return text;
    QString out = text;
    for (qsizetype i = first - text.cbegin(); i < out.size(); ++i)
        if (replaced(out.at(i).unicode()))
            out[i] = QLatin1Char(' ');
    return out;
}

} // namespace

QString blankControls(const QString &text)
{
    return blanked(text, [](char16_t c) { return c < 0x20; });
}

QString oneField(const QString &text)
{
    return blanked(text, [](char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n'; });
}

QString firstChars(const QString &text, qsizetype n)
{
    if (text.size() <= n)
        return text;
    // A high surrogate in the last kept place has its other half at n, so both are dropped.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QString graphemesWithin(const QString &text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    units = qMax<qsizetype>(0, units);
    // Whether a character ends at units depends on what comes before it and the character after it
    // (which may be a surrogate pair), never on the rest.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(text).left(qMin(text.size(), units + 2)));
    // When units falls inside a character, the finder steps back to where that character starts
    // and leaves it out whole.
    finder.setPosition(units);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    return text.left(qMax<qsizetype>(0, finder.position()));
}

QString graphemesWithinUtf8(QByteArrayView utf8, qsizetype units, bool *cut)
{
    // For 10 units, at most 52 bytes are decoded. Stepping back gives up at most three, and the 49
    // left still hold the 12 units that graphemesWithin looks at.
    units = qMax<qsizetype>(0, units);
    // A unit comes of at most four bytes (a wrong byte is one unit, a character of four bytes two):
    // the units kept and the two after them, which tell where a character ends, lie in this start.
    qsizetype read = qMin(utf8.size(), 4 * (units + 3));
    // The start ends where a character does, never on the continuation bytes of one.
    for (int back = 0; back < 3 && read < utf8.size() && read > 0 && (uchar(utf8.at(read)) & 0xC0) == 0x80; ++back)
        --read;
    const QString decoded = QString::fromUtf8(utf8.first(read));
    QString kept = graphemesWithin(decoded, units);
    // Text can be lost in two places: bytes never decoded, or decoded units dropped by the
    // grapheme cut.
    if (cut)
        *cut = read < utf8.size() || kept.size() < decoded.size();
    return kept;
}

bool equalsNoCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace TextUtil
