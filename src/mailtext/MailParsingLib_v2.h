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

// True when the address passes every rule of a plain address (one "@", a dotted domain, an alphabetic
// top-level field of two or more letters, no character outside the allowed classes). The argument is
// neither trimmed nor lower-cased.
bool ValidMailAddress(QString address);

} // namespace MailParsingLib_v2
