#pragma once

#include "mailtext/TextEncoding.h"

#include <QByteArray>
#include <QString>

// Charset names and MIME encoded words of mail headers.
namespace moToolbox {

// The encoding of a charset name as headers and the export settings write it ("US-ASCII",
// "\"windows-1252\" "): quotes and surrounding blanks are dropped, the converters' names are tried,
// then a table of common mail charset names; anything else gives the system's default encoding.
TextEncoding Internet_CharsetToEncoding(const QString &charsetName);

// Decodes a header value: the bytes outside encoded words are read in defaultCharset (when
// convertFromDefault; else as Latin-1, byte for byte), and every "=?charset?Q|B?data?=" word whose
// charset is known is decoded in place. A last word that lacks its closing "?=" still decodes when the
// value holds no "?=" at all. With no encoded word, decodeWholeQP decodes the whole value as
// quoted-printable first. An unknown defaultCharset gives the quoted-printable decoding of the value,
// read as Latin-1.
QString Internet_ISOStringDecode(const QByteArray &text, bool convertFromDefault, bool decodeWholeQP,
                                 const QString &defaultCharset);

// Decodes the UTF-7 runs ("+" Base64 of UTF-16 big-endian, optionally closed by "-") of a text in one
// pass; "+-" is a plus sign and text outside runs is kept.
QString Internal_DecodeUTF7(const QString &text);

} // namespace moToolbox
