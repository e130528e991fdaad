#include "MailParsingLib_v2.h"

#include <QStringList>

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

// ZapBadChars without the final trim. With keepBars the vertical bars stay; a bar is one blank
// otherwise, so both results hold every other character at the same position.
QString zap(QString text, bool keepBars)
{
    // Order matters: "=3D" goes before the lone "=" so that the three characters become one blank.
    // Only "=3D" holds a letter whose case is ignored; the character 202 is matched as it stands.
    static const QStringList sequences = {
        QStringLiteral("\""), QString(QChar(0x00CA)), QStringLiteral("=3D"), QStringLiteral("%20"),
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("<"), QStringLiteral(">"),
        QStringLiteral("["), QStringLiteral("]"), QStringLiteral(","), QStringLiteral(":"),
        QStringLiteral(";"), QStringLiteral("\\"), QStringLiteral("`"), QStringLiteral("|"),
        QStringLiteral("="),
    };
    for (const QString &s : sequences) {
        if (keepBars && s == QLatin1String("|"))
            continue;
        text.replace(s, QStringLiteral(" "), s == QLatin1String("=3D") ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    for (QChar &c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return text;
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
    return zap(std::move(text), false).trimmed();
}

QString ExtractMailFromText(QString text, QString *deliveryTarget)
{
    const QString withBars = zap(text, true);
    const QString s = zap(std::move(text), false);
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
