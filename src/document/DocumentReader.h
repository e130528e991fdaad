#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "document/DocumentData.h"

// Reads the bytes of a document file into DocumentData, a number of lines at a time, so that a window can
// open a large document in slices and show its progress. Lines may end in CR LF, CR or LF; a leading
// byte-order mark is skipped; keys are compared ignoring case and take effect in file order, a later line
// winning; a line of no known kind is skipped. Numbers are read by their leading digits (0 when none) and
// kept within the range of what they set.
class DocumentReader {
public:
    // openingTime dates the bounce rows stored without a valid date.
    DocumentReader(const QByteArray &bytes, const QDateTime &openingTime);

    // Reads up to maxLines further lines; true once every line is read.
    bool readLines(qsizetype maxLines);
    bool atEnd() const { return m_pos > m_text.size(); }
    // The share of the text read so far, 0 to 100 (100 for an empty file).
    double progress() const;

    const DocumentData &data() const { return m_data; }
    DocumentData takeData() { return std::move(m_data); }

    // The whole file in one call.
    static DocumentData read(const QByteArray &bytes, const QDateTime &openingTime);

private:
    void readLine(QStringView line);

    QString m_text;
    qsizetype m_pos = 0;
    QDateTime m_openingTime;
    DocumentData m_data;
};
