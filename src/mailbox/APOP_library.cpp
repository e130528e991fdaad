/*
 * Computes the APOP login digest and cuts the timestamp it needs out of the server's greeting.
 */
#include "APOP_library.h"

#include <QCryptographicHash>

namespace APOP_library {

QString CreateMD5Digest(const QByteArray &timestamp, const QString &password)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    // The timestamp must come before the password, as the digest depends on byte order.
    md5.addData(timestamp);
    md5.addData(password.toUtf8());
    return QString::fromLatin1(md5.result().toHex()).toLower();
}

QByteArray timestampOf(const QByteArray &greeting)
{
    const qsizetype open = greeting.indexOf('<');
    if (open < 0)
        return QByteArrayLiteral("<>");
    QByteArray rest = greeting.mid(open + 1);
    // A second "<" ends the part: "<a<b>" gives "<a>".
    const qsizetype nextOpen = rest.indexOf('<');
    if (nextOpen >= 0)
        rest.truncate(nextOpen);
    const qsizetype close = rest.indexOf('>');
    if (close >= 0)
        rest.truncate(close);
    return '<' + rest + '>';
}

} // namespace APOP_library
