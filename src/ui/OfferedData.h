#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

// What another program offers (the clipboard, the selection, a drag), read with one question. Each
// read of its data is a question the other program answers only while it runs, and under X a question
// it does not answer holds the window up to 5 s: so one text format is asked for, never the several
// Qt's text() tries in turn, and the files of a drag come as one list.
class OfferedData {
public:
    enum class Prefer { Text, Files };
    // Whether the text is decoded as it is read, or kept as the UTF-8 bytes the other program gave
    // where the platform hands them over so: a paste of tens of megabytes is then decoded only as far
    // as it is kept (a field), or off the window's turn (the dredge).
    enum class Decode { Whole, AsNeeded };

    struct Read {
        // The text, or the links one a line when only links were offered; empty when it came as bytes.
        QString text;
        // The text as the UTF-8 bytes given, read with Decode::AsNeeded where the platform gave bytes.
        QByteArray utf8;
        // The links, when they were what was read.
        QList<QUrl> urls;
        // False when the formats offered text or links and the read gave nothing.
        bool answered = true;

        bool isEmpty() const { return text.isEmpty() && utf8.isEmpty(); }
        // Of the text, at most units UTF-16 units, cut where a character ends: no more of bytes is
        // decoded than that. cut, when given, tells whether anything was left out.
        QString within(qsizetype units, bool *cut = nullptr) const;
    };

    // Whether formats (already asked) hold text or links.
    static bool offersText(const QStringList &formats);
    // One read of data, of the text or of the links as preferred among what formats offers.
    static Read read(const QMimeData &data, const QStringList &formats, Prefer prefer, Decode decode = Decode::Whole);
};
