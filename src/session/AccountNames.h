#pragma once

#include <QString>

class KeyedTexts;

// The rules for the name a user gives an account.
namespace AccountNames {

// The name as it will be stored: TAB, CR, LF and other control characters become blanks, and the blanks
// around it go. "" means no name (the dialog was cancelled or left blank).
QString clean(const QString &typed);

// Whether typed, once cleaned, may name an account: no account has that name yet (ignoring case), or,
// when renaming, it is the account's own name in any case.
bool isFree(const KeyedTexts &accounts, const QString &typed, bool renaming, const QString &currentName);

} // namespace AccountNames
