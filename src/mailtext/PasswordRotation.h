#pragma once

#include <QString>

namespace Library {

// Each ASCII letter moved 13 places within its case; every other character is kept. Its own inverse.
QString Rot13(QString text);

} // namespace Library

// The two stored forms of a mailbox password, each read back only by its own reader. Both are one
// line; reading drops every NUL character.
namespace StoredPassword {

// A named account's record in the preferences: Rot13 of the Base64 form of the password's UTF-8 bytes.
QString toAccountField(const QString &password);
QString fromAccountField(const QString &field);

// The "Password" line of a document: the Base64 form of the UTF-8 bytes of Rot13 of the password.
QString toDocumentField(const QString &password);
QString fromDocumentField(const QString &field);

} // namespace StoredPassword
