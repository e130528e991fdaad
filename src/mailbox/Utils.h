#pragma once

#include <QByteArray>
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

// Field n (from 1) of a reply line split at single blanks; "" past the last.
QByteArray fieldOf(const QByteArray &line, int n);

// The whole number a text begins with; 0 when it does not begin with one.
qint64 leadingNumber(const QByteArray &text);

// Reply words compare ignoring case.
bool sameWord(const QByteArray &a, const char *b);
bool sameWord(const QByteArray &a, const QString &b);

// A reply line as it goes into the log: the server's text with control characters blanked.
QString logForm(const QByteArray &line);


} // namespace Utils
