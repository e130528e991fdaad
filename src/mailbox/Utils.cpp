#include "Utils.h"

#include <QList>

namespace Utils {

QString MasqueradePassword(const QString &password, const QString &mask)
{
    // Characters, not UTF-16 units: a character outside the BMP counts once.
    const qsizetype n = password.toUcs4().size();
    return mask.repeated(n);
}

bool hasLineBreakOrNul(const QString &text)
{
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

QString imapArgument(const QString &text)
{
    static const QString specials = QStringLiteral("(){%*\"\\]");
    bool atom = !text.isEmpty();
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || specials.contains(c)) {
            atom = false;
            break;
        }
    }
    if (atom)
        return text;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

} // namespace Utils
