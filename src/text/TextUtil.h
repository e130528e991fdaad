#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The small text rules that the whole program shares. Positions are 1-based; searching, splitting and
// replacing ignore case unless a function says otherwise.
namespace TextUtil {

// Field n (1-based) of text split at separator; "" when n is below 1 or past the last field.
QString field(const QString &text, const QString &separator, qsizetype n);
// Number of fields: 0 for an empty text, else the count of separators plus one.
qsizetype countFields(const QString &text, const QString &separator);

// 1-based position of find in text from position start, ignoring case; 0 when absent or find is empty.
qsizetype inStr(const QString &text, const QString &find, qsizetype start = 1);

// Replaces the first occurrence of find, ignoring case.
QString replaceFirst(const QString &text, const QString &find, const QString &replacement);

// The number that the leading characters spell (optional blanks, sign, digits, decimal part);
// 0 when the text does not begin with a number.
double value(const QString &text);
// value() truncated toward zero and clamped into [minimum, maximum].
qint64 valueInRange(const QString &text, qint64 minimum, qint64 maximum);

// Digits grouped by thousands with commas ("1,250"), the "###,###,###" format.
QString groupedNumber(qint64 n);

// Replaces control characters (below U+0020) by blanks, so that outside text cannot add lines or
// fields to a row, a log or a stored record.
QString blankControls(const QString &text);
// Replaces TAB, CR and LF by blanks, so that a value stays one field of one line of a stored file.
QString oneField(const QString &text);

// The first n characters of text, never half of a surrogate pair.
QString firstChars(const QString &text, qsizetype n);
// The longest start of text, at most units UTF-16 units, that ends where a character (a grapheme: an
// emoji sequence, a flag, a letter with its accents) ends. Its cost grows with units, not the text.
QString graphemesWithin(const QString &text, qsizetype units);
// The same start of a text given as UTF-8 bytes, decoding only about four bytes a unit kept, so that a
// field that keeps a few thousand characters of a paste of megabytes decodes no more. cut tells
// whether anything of the text was left out.
QString graphemesWithinUtf8(QByteArrayView utf8, qsizetype units, bool *cut = nullptr);
// How much of one line a log keeps: enough for any real line, bounded for one that is not.
constexpr qsizetype kMaxLogChars = 1000;
// The most any single message may hold, from a server or a file: far above real mail, it keeps a
// runaway peer or file from taking all memory.
constexpr qint64 kMessageCeiling = 256LL * 1024 * 1024;

// Case-insensitive equality.
bool equalsNoCase(const QString &a, const QString &b);

} // namespace TextUtil
