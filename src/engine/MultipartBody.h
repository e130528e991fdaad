#pragma once

#include <QString>
#include <QStringView>

// The parts of a multipart body one after another: the pieces between the delimiter lines of its
// boundary, after the first one. A delimiter is "--" and the boundary, in any case, at the body's start
// or a line's; it is compared only there and never past that line, so finding every part reads each
// character of the body at most once, however long a boundary the message chose. Without a boundary
// the whole body is one part.
class MultipartBody {
public:
    MultipartBody(QStringView body, QStringView boundary);

    // The next part; false when none is left.
    bool next(QStringView *part);

    // Ends the body where the line of the closing delimiter (the delimiter and "--") ends: the text after
    // it is no part of the message, nor of its last part. The body as it then is (whole when there is no
    // such line).
    QStringView endAtClose();

    // Characters of the body compared with the delimiter so far.
    qsizetype compared() const { return m_compared; }

private:
    // Where the line of the closing delimiter ends; the body's size when there is none.
    qsizetype closedAt();
    // Where the first delimiter at or after from begins; -1 when there is none.
    qsizetype findDelimiter(qsizetype from);

    QStringView m_body;
    QString m_delimiter; // case-folded, one character for each of the delimiter's
    bool m_whole;        // no boundary: the body is one part
    qsizetype m_at;      // where the next part's delimiter begins; -1 when no part is left
    qsizetype m_compared = 0;
};
