#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The ordered phrase table that guesses a bounce's status from free text, and the markers that mail
// servers put between their explanation and the returned message. Both are found in one pass over a
// text (TextScan); the order of the table still decides which phrase wins.
namespace StatusGuessTable {

struct Row {
    const char *phrase;
    const char *second; // nullptr for a one-phrase row; otherwise both phrases must occur
    const char *code;
};

QList<Row> rows();
// The marker lines in the order they are tried.
QList<const char *> markers();

// The result of one pass over a text.
class TextScan {
public:
    explicit TextScan(QStringView text);

    // Position of the first occurrence of the first marker (in list order) that occurs, with its
    // index; -1 when none occurs.
    qsizetype firstMarker(qsizetype *position) const;

    // The guessed status of the text's first `limit` characters (the whole text by default).
    QString guess(qsizetype limit = -1) const;

private:
    bool occursBefore(qsizetype phrase, qsizetype limit) const;

    QStringView m_text;
    QList<qsizetype> m_firstEnd;
};

// The status guess of a whole text: the phrase table, then a status code written in the text, then
// "This is a permanent error", else Soft "Other / Undefined".
QString Bounce_StatusGuess(QStringView text);

// The first code of the form blank, digit "." digit "." digit, blank in " " + text + " " (a code at
// either end of the text counts); empty when there is none.
QString findBlankDelimitedCode(QStringView text);

} // namespace StatusGuessTable
