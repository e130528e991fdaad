#pragma once

#include <array>

#include <QByteArray>
#include <QString>

// How the version check reads the maker's replies. Pure functions, no network.
namespace UpdateReplies {

// "ERROR" in any case (blanks around it allowed), a body blank once trimmed, or a status of 400 or more.
bool isErrorReply(int status, const QByteArray &body);

// True when the text begins with "http://" or "https://", ignoring case; nothing else is examined.
bool isValidURL(const QString &url);
// True only for an absolute https address with a host: the one kind of address the program downloads from.
bool isSecureDownloadURL(const QString &url);

// The first three "."-separated fields of a version reply as numbers: each the number its field
// begins with (after blanks), truncated; 0 for a missing field or one that begins with no number.
std::array<qint64, 3> versionFields(const QString &reply);

// A reply is newer than the running major.minor.patch when both majors are not 0 and the reply's
// numbers are greater, compared field by field from the major.
bool isNewerVersion(const QString &reply, qint64 major, qint64 minor, qint64 patch);

// The address of a redirection page's first link: after "<BODY>", up to "</BODY>", the text after
// `<A HREF="` up to the next `">`. Tags match ignoring case; "" when any piece is missing.
QString linkFromRedirectBody(const QString &body);

// The installer's file name: the text after the link's last "/" (all of it when there is none),
// percent-decoded unless decoding would make it a path or put a control character in it.
QString fileNameFromLink(const QString &link);

} // namespace UpdateReplies
