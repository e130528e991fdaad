#pragma once

#include <functional>

#include <QClipboard>
#include <QObject>
#include <QString>

#include "ui/OfferedData.h"

class QMimeData;
class QWidget;

// What the program knows of the clipboard without asking its owner, and the one read of its text when
// the user pastes. The program that holds the clipboard answers each question about it (its formats,
// its text) only while it runs: one that is stopped or hung makes the asker wait, up to 5 s a question
// under X. So menus, timers and listed rows never ask: whether the clipboard may hold text comes from
// the clipboard's change notices (which come without a question) and from the last read.
class ClipboardText : public QObject {
    Q_OBJECT

public:
    static ClipboardText &instance();

    // False only after a read found no text, until the clipboard changes.
    bool mayHaveText() const { return m_mayHaveText; }

    // The text, kept as the owner's UTF-8 bytes where the platform gives them so, decoded only as far
    // as it is used (see OfferedData::Read). Not answered when the owner gave no formats in the time the
    // platform waits, or offered text and gave none (a transfer that stalled): nothing was read.
    using Read = OfferedData::Read;
    // The text, for a paste into window: one question for the formats and, when they hold text, one for
    // the text of one format. The clipboard, or the selection a middle click pastes. A silent owner is
    // said in the window's status line (see WindowStatus).
    Read read(QWidget *window, QClipboard::Mode mode = QClipboard::Clipboard);

    // What the clipboard (or the selection) offers, asked only by read(); tests put a stand-in in its place.
    static std::function<const QMimeData *(QClipboard::Mode)> &source();
    // An empty list of formats that took this long comes from an owner that did not answer (Qt's X
    // clipboard gives up after 5 s and answers as for an empty clipboard). Measured on the program's
    // clock, which tests pin.
    static constexpr qint64 kNoAnswerMs = 4000;

private:
    ClipboardText();
    bool m_mayHaveText = true;
};
