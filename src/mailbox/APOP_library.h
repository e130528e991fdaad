#pragma once

#include <QByteArray>
#include <QString>

namespace APOP_library {

// The APOP digest: MD5 of the greeting's timestamp (bytes as received) followed by the password's
// UTF-8 bytes, as 32 lowercase hexadecimal characters.
QString CreateMD5Digest(const QByteArray &timestamp, const QString &password);

// The timestamp of an APOP greeting line: its first bracketed part, brackets included; "<>" when the
// line has no "<".
QByteArray timestampOf(const QByteArray &greeting);

} // namespace APOP_library
