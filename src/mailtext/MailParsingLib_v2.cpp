#include "MailParsingLib_v2.h"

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

// A word that names a local delivery target rather than a mailbox: a file path ("/" before its "@")
// or the tail of a pipe command ("#" or "|" opening it). withBars is the zapped text with its bars kept.
bool isDeliveryTarget(const QString &withBars, QStringView word, qsizetype begin, qsizetype at)
{
    const QStringView local = word.left(at - begin).trimmed();
    return local.contains(QLatin1Char('/')) || local.startsWith(QLatin1Char('#'))
        || (begin > 0 && withBars.at(begin - 1) == QLatin1Char('|'));
}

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
    const QChar blank = QLatin1Char(' ');
    QString candidate;
    qsizetype from = 0;
    for (;;) {
        const qsizetype x = s.indexOf(QLatin1Char('@'), from);
        if (x < 0)
            return candidate;
        from = x + 1;
        qsizetype end = s.indexOf(blank, x);
        if (end < 0)
            end = s.size();
        const qsizetype begin = x == 0 ? 0 : s.lastIndexOf(blank, x - 1) + 1;
        const QStringView word = QStringView(s).mid(begin, end - begin);
        if (isDeliveryTarget(withBars, word, begin, x)) {
            if (deliveryTarget)
                *deliveryTarget = word.trimmed().toString().toLower();
            continue;
        }
        candidate = word.trimmed().toString().toLower();
        if (candidate.contains(QLatin1Char('.')))
            return candidate;
    }
}

bool ValidMailAddress(QString address)
{
    const QString &a = address;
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
