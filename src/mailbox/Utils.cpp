/*
 * Prepares text for a mail server or the log and picks server replies apart. The functions keep no
 * state and none calls another. A field cut out by fieldOf can go straight to leadingNumber or
 * sameWord.
 */
#include "Utils.h"

#include "text/TextUtil.h"

#include <QList>

#include <limits>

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
    // An empty text needs the quotes, or the argument would vanish from the command.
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
        // Only these two are escaped; CR, LF and NUL would pass into the quotes unchanged.
        if (c == u'"' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

QByteArray fieldOf(const QByteArray &line, int n)
{
    qsizetype start = 0;
    // For "* 12 EXISTS" and n = 2, start becomes 2 and end 4, giving "12"; two blanks in a row
    // enclose an empty field.
    for (int i = 1; i < n; ++i) {
        const qsizetype blank = line.indexOf(' ', start);
        if (blank < 0)
            return QByteArray();
        start = blank + 1;
    }
    const qsizetype end = line.indexOf(' ', start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

qint64 leadingNumber(const QByteArray &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stops before n * 10 + 9 could overflow; the remaining digits are dropped, not clamped.
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        n = n * 10 + (text[i] - '0');
    }
    return negative ? -n : n;
}

bool sameWord(const QByteArray &a, const char *b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sameWord(const QByteArray &a, const QString &b)
{
    return a.compare(b.toLatin1(), Qt::CaseInsensitive) == 0;
}

QString logForm(const QByteArray &line)
{
    // Invalid UTF-8 becomes replacement characters here.
    return TextUtil::blankControls(QString::fromUtf8(line));
}

} // namespace Utils
