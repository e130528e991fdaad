#pragma once

#include <QString>
#include <QtGlobal>

namespace Utils {

// The platform line end that ends every log text and pointer-log line.
#ifdef Q_OS_WIN
inline constexpr char kLineEnd[] = "\r\n";
#else
inline constexpr char kLineEnd[] = "\n";
#endif

// The mask repeated once per character of the password; "" for an empty password.
QString MasqueradePassword(const QString &password, const QString &mask);

// True when a text would add a line or end a string on the wire (CR, LF or NUL).
bool hasLineBreakOrNul(const QString &text);

// An IMAP argument: the text itself when it is a plain atom, else a quoted string.
QString imapArgument(const QString &text);

} // namespace Utils
