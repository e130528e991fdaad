#pragma once

#include <QString>

// Finding and judging e-mail addresses in free mail text (bounce lines, log columns).
namespace MailParsingLib_v2 {

// Turns the quotes, brackets, separators and control characters around addresses into blanks, so
// that each address stands as a blank-delimited word; the result is trimmed.
QString ZapBadChars(QString text);

// One address-like word of the text, trimmed and in lower case: the first word around an "@" that
// holds a full stop, else the word of the last "@"; "" when the text holds no "@". Not validated.
// A word that is part of a file path ("/" before its "@") or the tail of a pipe command ("#" or "|"
// opening it) is no candidate; the last one passed over goes to deliveryTarget when given.
QString ExtractMailFromText(QString text, QString *deliveryTarget = nullptr);

// Of a text whose only "@" stands at at, the stretch ExtractMailFromText reads: the word around that
// "@" and what stands right before the word, so that a candidate of megabytes costs its word alone.
// ExtractMailFromText gives the same for the stretch as for the whole text.
QStringView AddressStretch(QStringView text, qsizetype at);

// The most an address can hold (RFC 5321): a local part of 64 octets, a domain of 255, and a path of
// 256 with its two angle brackets.
inline constexpr qsizetype kMaxLocalPart = 64;
inline constexpr qsizetype kMaxDomain = 255;
inline constexpr qsizetype kMaxAddress = 254;

// True when the text is no longer than an address can be: as a whole, and its local part and domain
// (around its last "@") each. Anything longer is no address, whatever it looks like.
bool WithinAddressLength(QStringView address);

// True when the address passes every rule of a plain address (no longer than an address can be, one
// "@", a dotted domain, an alphabetic top-level field of two or more letters, no character outside
// the allowed classes). The argument is neither trimmed nor lower-cased.
bool ValidMailAddress(QString address);

} // namespace MailParsingLib_v2
