#pragma once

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

    struct Read {
        // The text, or the links one a line when only links were offered.
        QString text;
        // The links, when they were what was read.
        QList<QUrl> urls;
        // False when the formats offered text or links and the read gave nothing.
        bool answered = true;
    };

    // Whether formats (already asked) hold text or links.
    static bool offersText(const QStringList &formats);
    // One read of data, of the text or of the links as preferred among what formats offers.
    static Read read(const QMimeData &data, const QStringList &formats, Prefer prefer);
};
