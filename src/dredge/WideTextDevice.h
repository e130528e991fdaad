#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QStringConverter>
#include <QStringDecoder>
#include <QString>

#include <optional>

// A file of UTF-16 or UTF-32 text, read as UTF-8 so that the dredge's readers read it as any text. A
// read takes no more of the file than the bytes it was asked for (at least four: a surrogate pair's, or
// a UTF-32 unit's), so a reader's chunk bounds each step as it does for any file. The file begins with
// its byte-order mark, which is not handed on. It reads forward only; a seek goes back to the start.
class WideTextDevice : public QIODevice {
public:
    // The encoding that a file's first bytes name by their mark (FF FE 00 00 UTF-32 little-endian,
    // 00 00 FE FF UTF-32 big-endian, else FF FE UTF-16 little-endian, FE FF UTF-16 big-endian); none
    // when they hold no such mark.
    static std::optional<QStringConverter::Encoding> encodingOf(QByteArrayView head);
    // The most bytes encodingOf looks at.
    static constexpr qsizetype kLongestMark = 4;

    // source is open and outlives the device; encoding is one that encodingOf gives.
    WideTextDevice(QIODevice &source, QStringConverter::Encoding encoding);

    bool isSequential() const override { return true; }
    // At least one byte a unit of the file: the text's size when it is all ASCII.
    qint64 size() const override;
    // Only to the start.
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    QStringConverter::Encoding m_encoding;
    qsizetype m_unit; // bytes of a unit, and of the mark
    QStringDecoder m_decoder;
    QByteArray m_decoded; // decoded, not yet read from m_decodedAt
    qsizetype m_decodedAt = 0;
    QString m_highSurrogate; // the first half of a pair whose second is not read yet
};
