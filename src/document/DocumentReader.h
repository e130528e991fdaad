#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>

#include "document/DocumentData.h"

// Reads the bytes of a document file into DocumentData, a number of lines at a time, so that a window can
// open a large document in slices and show its progress. Lines may end in CR LF, CR or LF; a leading
// byte-order mark is skipped; keys are compared ignoring case and take effect in file order, a later line
// winning; a line of no known kind is skipped. Numbers are read by their leading digits (0 when none) and
// kept within the range of what they set. A bounce date that is not a real date and time written as
// yyyy-mm-dd hh:mm:ss gives the opening time; one inside the hour skipped when clocks go forward moves
// past the gap. Every "/log" line keeps its place in the log, empty ones too.
class DocumentReader {
public:
    // openingTime dates the bounce rows stored without a valid date.
    DocumentReader(const QByteArray &bytes, const QDateTime &openingTime);

    // Reads up to maxLines further lines; true once every line is read.
    bool readLines(qsizetype maxLines);
    bool atEnd() const { return m_pos > m_bytes.size(); }
    // The share of the file read so far, 0 to 100 (100 for an empty file).
    double progress() const;

    const DocumentData &data() const { return m_data; }
    DocumentData takeData() { return std::move(m_data); }

    // The whole file in one call.
    static DocumentData read(const QByteArray &bytes, const QDateTime &openingTime);

private:
    void readLine(QByteArrayView line);
    QDateTime dateValue(QByteArrayView text);
    QString reasonValue(QByteArrayView text);

    // The lines are read where they lie; only the values kept become text.
    QByteArray m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_nextLineFeed = -1;
    QDateTime m_openingTime;
    DocumentData m_data;
    bool m_logStarted = false;
    // Making a local time asks the C library for the zone each time, and rows share their dates and
    // reasons: each distinct one is made once.
    QHash<qint64, QDateTime> m_dates;
    QHash<QByteArray, QString> m_reasons;
};
