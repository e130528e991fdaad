/*
 * Interprets the text that comes back during an update check: whether it is an error, which
 * version it names, and which address and file name it leads to. Each function works on its
 * arguments alone. Unreadable input yields a neutral result, such as false, 0 or an empty string,
 * so callers need no exception handling.
 */
#include "web/UpdateReplies.h"

#include <algorithm>
#include <limits>

#include <QStringList>
#include <QUrl>

namespace UpdateReplies {

bool isErrorReply(int status, const QByteArray &body)
{
    if (status >= 400)
        return true;
    const QByteArray trimmed = body.trimmed();
    // The whole trimmed body is compared, so a longer text that merely contains the word is not
    // taken as an error here.
    return trimmed.isEmpty() || trimmed.compare("ERROR", Qt::CaseInsensitive) == 0;
}

bool isValidURL(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool isSecureDownloadURL(const QString &url)
{
    // Strict parsing rejects malformed addresses instead of repairing them, which the default
    // tolerant mode would do.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !parsed.host().isEmpty();
}

namespace {

qint64 leadingNumber(const QString &field)
{
    int i = 0;
    while (i < field.size() && (field[i] == QLatin1Char(' ') || field[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+'))) {
        negative = field[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value; the test below 128 keeps to ASCII.
    for (; i < field.size() && field[i].isDigit() && field[i].unicode() < 128; ++i) {
        // Up to this limit, value * 10 + 9 still fits in a qint64. Beyond it the digits read so
        // far are kept.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break; // a number this long is no version; stop before it overflows
        value = value * 10 + (field[i].unicode() - '0');
    }
    return negative ? -value : value;
}

} // namespace

std::array<qint64, 3> versionFields(const QString &reply)
{
    const QStringList fields = reply.split(QLatin1Char('.'));
    std::array<qint64, 3> numbers{0, 0, 0};
    for (int i = 0; i < 3 && i < fields.size(); ++i)
        numbers[i] = leadingNumber(fields[i]);
    return numbers;
}

bool isNewerVersion(const QString &reply, qint64 major, qint64 minor, qint64 patch)
{
    const auto [n1, n2, n3] = versionFields(reply);
    // A major of 0 also results from a reply that starts with no number, so such text is not
    // offered as an update.
    if (n1 == 0 || major == 0)
        return false;
    if (n1 != major)
        return n1 > major;
    // Fields are compared as numbers, not text: 4.10.0 is newer than 4.9.3 because 10 > 9.
    if (n2 != minor)
        return n2 > minor;
    return n3 > patch;
}

QString linkFromRedirectBody(const QString &body)
{
    const int bodyTag = body.indexOf(QLatin1String("<BODY>"), 0, Qt::CaseInsensitive);
    if (bodyTag < 0)
        return QString();
    const int start = bodyTag + 6;
    const int end = body.indexOf(QLatin1String("</BODY>"), start, Qt::CaseInsensitive);
    if (end < 0)
        return QString();
    // The link is looked for inside the body alone, so one in the page's head is not picked up.
    const QString inner = body.mid(start, end - start);
    const int href = inner.indexOf(QLatin1String("<A HREF=\""), 0, Qt::CaseInsensitive);
    if (href < 0)
        return QString();
    const int from = href + 9;
    const int close = inner.indexOf(QLatin1String("\">"), from);
    if (close < 0)
        return QString();
    return inner.mid(from, close - from);
}

QString fileNameFromLink(const QString &link)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole link.
    const QString field = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
    const QString decoded = QUrl::fromPercentEncoding(field.toUtf8());
    // A decoded name must still be one plain file name.
    const auto unsafe = [](QChar c) { return c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F; };
    const bool plain = decoded != QLatin1String(".") && decoded != QLatin1String("..") &&
                       std::none_of(decoded.cbegin(), decoded.cend(), unsafe);
    // "Setup%201.exe" becomes "Setup 1.exe", but "a%2Fb.exe" stays encoded because decoding would
    // bring in a slash.
    return plain ? decoded : field;
}

} // namespace UpdateReplies
