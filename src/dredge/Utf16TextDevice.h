#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QStringConverter>
#include <QStringDecoder>
#include <QString>

#include <optional>

// A file of UTF-16 text, read as UTF-8 so that the dredge's readers read it as any text. A read takes
// no more of the file than the bytes it was asked for (at least a surrogate pair's), so a reader's chunk
// bounds each step as it does for any file. The file begins with its byte-order mark, which is not
// handed on. It reads forward only; a seek goes back to the start.
class Utf16TextDevice : public QIODevice {
public:
    // The byte order that a file's first bytes name by their mark (FF FE little-endian, FE FF
    // big-endian); none when they hold no such mark.
    static std::optional<QStringConverter::Encoding> encodingOf(QByteArrayView head);

    // source is open and outlives the device.
    Utf16TextDevice(QIODevice &source, QStringConverter::Encoding encoding);

    bool isSequential() const override { return true; }
    // At least one byte a UTF-16 unit of the file: the text's size when it is all ASCII.
    qint64 size() const override;
    // Only to the start.
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static constexpr qint64 kMarkSize = 2;

    QIODevice &m_source;
    QStringConverter::Encoding m_encoding;
    QStringDecoder m_decoder;
    QByteArray m_decoded; // decoded, not yet read from m_decodedAt
    qsizetype m_decodedAt = 0;
    QString m_highSurrogate; // the first half of a pair whose second is not read yet
};
