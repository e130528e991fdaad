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

} // namespace

QString ZapBadChars(QString text)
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
    for (const QString &s : sequences)
        text.replace(s, QStringLiteral(" "), s == QLatin1String("=3D") ? Qt::CaseInsensitive : Qt::CaseSensitive);
    for (QChar &c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return text.trimmed();
}

QString ExtractMailFromText(QString text)
{
    const QString s = ZapBadChars(std::move(text));
    const QChar blank = QLatin1Char(' ');
    QString candidate;
    qsizetype from = 0;
    for (;;) {
        const qsizetype x = s.indexOf(QLatin1Char('@'), from);
        if (x < 0)
            return candidate;
        qsizetype end = s.indexOf(blank, x);
        if (end < 0)
            end = s.size();
        const qsizetype begin = x == 0 ? 0 : s.lastIndexOf(blank, x - 1) + 1;
        candidate = s.mid(begin, end - begin).trimmed().toLower();
        if (candidate.contains(QLatin1Char('.')))
            return candidate;
        from = x + 1;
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
