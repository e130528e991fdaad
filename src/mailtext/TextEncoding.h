#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

// The one place where text meets bytes by charset name: headers, bodies, exports and migrated files
// all read and write through it. An encoding is known by the name Qt's converters (ICU-backed) accept;
// reading bytes of an encoding without a converter takes them as Latin-1, byte for byte.
class TextEncoding {
public:
    // No encoding ("none").
    TextEncoding() = default;

    // The encoding of an internet (IANA) charset name such as "ISO-8859-1", "windows-1252",
    // "ISO-2022-JP" or "UTF-7", ignoring case; none when no converter knows the name.
    static TextEncoding fromInternetName(const QString &name);
    // The system's default encoding.
    static TextEncoding systemDefault();

    bool isNone() const { return !m_builtin && m_name.isEmpty(); }
    // The converters' own name of the encoding ("Shift_JIS" for "Shift-JIS"); "" for none.
    QString name() const;
    // True when bytes of this encoding can be read and written.
    bool hasConverter() const;

    // Bytes of this encoding as text; without a converter the bytes are read as Latin-1.
    QString decode(const QByteArray &bytes) const;
    // Text written in this encoding; characters the encoding lacks are written as the converter's
    // replacement. Without a converter the text is written as Latin-1.
    QByteArray encode(const QString &text) const;

    bool operator==(const TextEncoding &other) const;

    // Reads one piece of bytes of an encoding after another, each as a whole, through one converter:
    // opening a converter costs far more than reading a short piece.
    class Decoder {
    public:
        explicit Decoder(const TextEncoding &encoding);
        QString decode(const QByteArray &bytes);

    private:
        QStringDecoder m_decoder; // invalid: Latin-1, byte for byte
    };

    // Transfer decodings of mail: quoted-printable ("=" and two hex digits, soft line breaks dropped;
    // an "=" that starts no escape stays as it is) and Base64.
    static QByteArray decodeQuotedPrintable(const QByteArray &data);
    static QByteArray decodeBase64(const QByteArray &data);

private:
    TextEncoding(std::optional<QStringConverter::Encoding> builtin, const QByteArray &name);

    std::optional<QStringConverter::Encoding> m_builtin;
    QByteArray m_name;          // the name the converters are opened by, when none is built in
    QByteArray m_canonicalName; // the converters' own name of it
};
