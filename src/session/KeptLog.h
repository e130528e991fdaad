#pragma once

#include <QString>

// A window's connection log as the window and its document keep it: lines ending in CR LF, bounded as
// lines are appended. An append that takes it past its bound drops the oldest lines and puts one notice
// line at the top in their place. A text set whole (a document read) is kept whole, however long, until
// the next append. Appending costs the length of what is appended and dropped, never of the whole log.
class KeptLog {
public:
    explicit KeptLog(int maxLines);

    // What an append did, for a view that mirrors the log.
    struct Appended {
        // A CR LF put first, because the log's last line had none.
        bool lineEndAdded = false;
        // Lines dropped from the top (below the notice), their characters and how many of those are
        // CR LF pairs.
        qsizetype droppedLines = 0;
        qsizetype droppedChars = 0;
        qsizetype droppedPairs = 0;
        // The notice line (with its CR LF) was put at the top by this append.
        bool noticeAdded = false;
    };

    // Appends text (lines ending in CR LF). notice is the top line's text should lines be dropped now.
    Appended append(const QString &text, const QString &notice);
    // Replaces the whole log, keeping every line. A first line equal to notice is taken as the notice.
    void setText(const QString &text, const QString &notice);
    void clear();

    // The log, notice first.
    QString text() const;
    // Lines below the notice; a last line without a line end counts.
    qsizetype lineCount() const { return m_ends + (m_open ? 1 : 0); }
    bool hasNotice() const { return !m_notice.isEmpty(); }
    // The notice line without its CR LF; empty when there is none.
    const QString &notice() const { return m_notice; }

private:
    void compact();

    int m_maxLines;
    QString m_notice;
    // The log below the notice is m_text from m_head: dropped lines are skipped first and cut off
    // when they make up half the text, so each character is moved a bounded number of times.
    QString m_text;
    qsizetype m_head = 0;
    qsizetype m_ends = 0; // LF characters from m_head
    bool m_open = false; // the last line has no line end
};
