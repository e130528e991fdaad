/*
 * Each writer combines a letter rotation with Base64, in opposite orders, and its reader undoes
 * the same two steps last one first.
 */
#include "PasswordRotation.h"

#include <QByteArray>

namespace Library {

QString Rot13(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        // The sum is an int and may pass the last letter: "N" (78) gives 91, above "Z" (90), so 13
        // comes off instead, giving "A" (65).
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 13 > u'Z' ? u - 13 : u + 13));
        else if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u + 13 > u'z' ? u - 13 : u + 13));
    }
    return text;
}

} // namespace Library

namespace StoredPassword {

namespace {

QString withoutNul(QString text)
{
    text.remove(QChar(u'\0'));
    return text;
}

} // namespace

QString toAccountField(const QString &password)
{
    // Base64 of "a" is "YQ==", stored as "LD==".
    return Library::Rot13(QString::fromLatin1(password.toUtf8().toBase64()));
}

QString fromAccountField(const QString &field)
{
    const QByteArray bytes = QByteArray::fromBase64(Library::Rot13(field).toLatin1());
    return withoutNul(QString::fromUtf8(bytes));
}

QString toDocumentField(const QString &password)
{
    // Rotated first, "a" becomes "n", stored as "bg==".
    return QString::fromLatin1(Library::Rot13(password).toUtf8().toBase64());
}

QString fromDocumentField(const QString &field)
{
    const QByteArray bytes = QByteArray::fromBase64(field.toLatin1());
    return withoutNul(Library::Rot13(QString::fromUtf8(bytes)));
}

} // namespace StoredPassword
