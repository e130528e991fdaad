#include "MailParsingLib_v2.h"

#include <optional>

namespace MailParsingLib_v2 {

namespace {

const QString kLocalPartClass = QStringLiteral(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&+-/=?^_{}~@.'");
const QString kDomainClass = QStringLiteral(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.");
const QString kTopLevelClass = QStringLiteral(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

bool allIn(QStringView text, const QString &characterClass)
{
    for (const QChar c : text)
        if (!characterClass.contains(c))
            return false;
    return true;
}

// A character that ZapBadChars makes a blank on its own.
bool isBadChar(char16_t c, bool keepBars)
{
    switch (c) {
    case u'"': case 0x00CA: case u'(': case u')': case u'<': case u'>': case u'[': case u']': case u',':
    case u':': case u';': case u'\\': case u'`': case u'=':
        return true;
    case u'|':
        return !keepBars;
    default:
        return c < 0x20;
    }
}

// ZapBadChars without the final trim. With keepBars the vertical bars stay; a bar is one blank
// otherwise, so both results hold every other character at the same position. One pass, however long
// the text: "=3D" (its letter in either case) and "%20" become one blank each before a lone "=" would;
// the character 202 is matched as it stands.
QString zap(const QString &text, bool keepBars)
{
    const qsizetype n = text.size();
    const QChar *in = text.constData();
    QString out(n, Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        if (i + 2 < n
            && ((c == u'=' && in[i + 1] == u'3' && (in[i + 2] == u'D' || in[i + 2] == u'd'))
                || (c == u'%' && in[i + 1] == u'2' && in[i + 2] == u'0'))) {
            o[w++] = QLatin1Char(' ');
            i += 2;
        } else {
            o[w++] = isBadChar(c, keepBars) ? QChar(QLatin1Char(' ')) : in[i];
        }
    }
    out.truncate(w);
    return out;
}

// What zap makes one blank of, in the word-splitting text (bars too): a blank, a bad character, "=3D"
// or "%20". Every "=3D" and "%20" is made a blank where it stands, as none can begin inside another.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || isBadChar(c.unicode(), false);
}
bool isTriple(const QChar *c)
{
    return (c[0] == QLatin1Char('%') && c[1] == QLatin1Char('2') && c[2] == QLatin1Char('0'))
        || (c[0] == QLatin1Char('=') && c[1] == QLatin1Char('3') && (c[2] == QLatin1Char('D') || c[2] == QLatin1Char('d')));
}
// The length of what makes a blank of text, beginning at at: 0 when nothing does.
qsizetype blankAt(QStringView text, qsizetype at)
{
    if (isBlank(text.at(at)))
        return 1;
    return at + 3 <= text.size() && isTriple(text.data() + at) ? 3 : 0;
}
// The same of what ends right before end.
qsizetype blankBefore(QStringView text, qsizetype end)
{
    if (end >= 3 && isTriple(text.data() + end - 3))
        return 3;
    return isBlank(text.at(end - 1)) ? 1 : 0;
}

// The word around the "@" signs of one stretch without blanks, and what tells whether one of its "@"
// signs ends a local delivery target rather than a mailbox: a file path ("/" before that "@") or the
// tail of a pipe command ("#" or "|" opening it). Found once for all the "@" signs of the word.
struct Word {
    qsizetype begin = 0;
    qsizetype end = -1;
    qsizetype firstSlash = -1; // -1: none
    bool piped = false;        // "#" opens the word, or "|" stands right before it
    bool taken = false;        // already read as a candidate
    bool target = false;       // already given as a delivery target

    // withBars is the zapped text with its bars kept, s the same with bars as blanks.
    Word(const QString &withBars, const QString &s, qsizetype at)
    {
        const QChar blank = QLatin1Char(' ');
        end = s.indexOf(blank, at);
        if (end < 0)
            end = s.size();
        begin = at == 0 ? 0 : s.lastIndexOf(blank, at - 1) + 1;
        const QStringView word = QStringView(s).mid(begin, end - begin);
        firstSlash = word.indexOf(QLatin1Char('/'));
        if (firstSlash >= 0)
            firstSlash += begin;
        const QStringView opening = word.trimmed();
        piped = (!opening.isEmpty() && opening.front() == QLatin1Char('#') && opening.data() - s.constData() < at)
            || (begin > 0 && withBars.at(begin - 1) == QLatin1Char('|'));
    }
    bool isDeliveryTarget(qsizetype at) const { return piped || (firstSlash >= 0 && firstSlash < at); }
};

} // namespace

QString ZapBadChars(QString text)
{
    return zap(text, false).trimmed();
}

QString ExtractMailFromText(QString text, QString *deliveryTarget)
{
    const QString withBars = zap(text, true);
    QString s = withBars;
    s.replace(QLatin1Char('|'), QLatin1Char(' '));
    QString candidate;
    std::optional<Word> word;
    qsizetype from = 0;
    for (;;) {
        const qsizetype x = s.indexOf(QLatin1Char('@'), from);
        if (x < 0)
            return candidate;
        from = x + 1;
        if (!word || x >= word->end)
            word.emplace(withBars, s, x);
        // Every "@" of a word gives that same word: each outcome is made once.
        const auto wordText = [&] {
            return QStringView(s).mid(word->begin, word->end - word->begin).trimmed().toString().toLower();
        };
        if (word->isDeliveryTarget(x)) {
            if (deliveryTarget && !word->target)
                *deliveryTarget = wordText();
            word->target = true;
            continue;
        }
        if (word->taken)
            continue; // it holds no "." (else it was returned)
        word->taken = true;
        candidate = wordText();
        if (candidate.contains(QLatin1Char('.')))
            return candidate;
    }
}

QStringView AddressStretch(QStringView text, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < text.size() && blankAt(text, end) == 0)
        ++end;
    qsizetype begin = at;
    while (begin > 0 && blankBefore(text, begin) == 0)
        --begin;
    if (begin > 0)
        begin -= blankBefore(text, begin);
    return text.sliced(begin, end - begin);
}

bool WithinAddressLength(QStringView address)
{
    if (address.size() > kMaxAddress)
        return false;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return at < 0 || (at <= kMaxLocalPart && address.size() - at - 1 <= kMaxDomain);
}

bool ValidMailAddress(QString address)
{
    const QString &a = address;
    if (!WithinAddressLength(a))
        return false;
    if (!a.contains(QLatin1Char('@')) || !a.contains(QLatin1Char('.')))
        return false;
    if (a.contains(QLatin1String("@.")) || a.contains(QLatin1String(".@")) || a.contains(QLatin1String("..")))
        return false;
    if (a.startsWith(QLatin1Char('.')) || a.endsWith(QLatin1Char('.')))
        return false;
    if (a.startsWith(QLatin1Char('@')) || a.endsWith(QLatin1Char('@')))
        return false;

    const qsizetype at = a.indexOf(QLatin1Char('@'));
    const QStringView local = QStringView(a).left(at);
    QStringView domain = QStringView(a).mid(at + 1);
    const qsizetype secondAt = domain.indexOf(QLatin1Char('@'));
    if (secondAt >= 0)
        domain = domain.left(secondAt);

    if (!domain.contains(QLatin1Char('.')))
        return false;
    if (a.count(QLatin1Char('.')) > 9)
        return false;
    if (secondAt >= 0)
        return false;
    if (!allIn(local, kLocalPartClass) || !allIn(domain, kDomainClass))
        return false;
    const QStringView topLevel = QStringView(a).mid(a.lastIndexOf(QLatin1Char('.')) + 1);
    return topLevel.size() >= 2 && allIn(topLevel, kTopLevelClass);
}

} // namespace MailParsingLib_v2
