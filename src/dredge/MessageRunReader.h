#pragma once

#include "BoundedMessage.h"
#include "DredgeLineReader.h"
#include "HeaderBlock.h"
#include "NextStartScan.h"
#include "engine/BounceEngine.h"
#include "text/TextUtil.h"

#include <QByteArray>

#include <deque>
#include <vector>
#include <functional>
#include <optional>

class QIODevice;

// Hands out the messages of a text of mail one at a time, holding no more than the current message (and,
// while a block's verdict waits, what that block heads); pasted, dropped and read from a file alike. A
// message's start is told by its own lines and by what follows them, never by what the message above
// left open:
// - a dated envelope line ("From ", a sender word, a date in the ctime shape; see
//   HeaderBlock::isDatedEnvelopeLine) begins a message under any line. At the text's top or after an
//   empty line (a line of blanks is one, see isEmptyLine) it is a mailbox separator: the message begins
//   with the rest of that line, then its own envelope lines if any ("From ", ">From "), and the empty
//   line and the line end before it belong to no message. An escaped one (">From ") begins a message
//   after a break, in the user's text or after a complete message. A line that begins "From " without
//   the date is text, at the top and after an empty line too;
// - a header block that heads a message (see HeaderBlock), under a break (an empty line, or a line that
//   joins messages: only dashes or underscores, or a reply's or a forward's marker), a marker or any line
//   that is not a field of it, begins one where the message above is complete (a multipart message
//   after its own closing delimiter, itself a break) or the text is the user's, and a break stands above
//   it; anywhere else, but inside a multipart message's parts before its closing delimiter, exactly when
//   what it heads, read alone up to where the next message may begin (see NextStartScan) or surely
//   begins (at most kKept bytes of it), is a bounce by the judge given (setJudge: the engine's verdict);
//   or, where it is not, with the next such starts that are no bounce alone (kCopiesTaken at most), which
//   are then its text. Otherwise the first such block of a message is its text, so that a bounce's copy
//   of the message it returns stays its own, and a later one begins a message of its own (a reply, a
//   notice, a digest's entry), whose addresses the message above does not read; in the user's text each
//   stays the user's. A message that is complete stays complete. Every such block is judged,
//   however many came before; each line is read by a bounded number of verdicts. The block's message
//   begins with its envelope lines;
// - the text is the user's from its top until a message begins, however many paragraphs, marker lines
//   or blocks of fields it holds: what begins there and has no header that heads a message (a line that
//   is no field under fields that head none, a dated envelope line among them, or a block that heads
//   none, then a break) is the user's, unless a field of it is one only a mail system writes (a message
//   whose server wrote no From:). In the user's text, a block under a break begins a message as at the
//   top itself. A forward's marker over the fields of the message it forwards is such a break, so the
//   forwarded message begins at its fields. Fields a user writes of a person (Name:, Email:, ...) right
//   above a message's header are the user's text, none of that header.
// Never at a "from:" inside a line or inside a message (its returned headers, its report, a quote).
// Empty lines (and lines of blanks) before the first message belong to none; an empty message is not
// handed out. Line ends become CR LF.
// The same reader tells whether a text is mail at all (isMail), so that a text is cut where it is told.
// A header block there is lines of "Name: value" (a name of printable characters without space or
// colon) and their folded lines, after the message's own envelope lines, up to an empty line or the
// text's end. A line of blanks in a message's header is a fold where the header goes on after it (a
// field or a folded line follows), as the engine reads it, and ends the header anywhere else; under
// what so far is the user's (fields that head no message, none of them a mail system's) it is a fold
// only where no field a header holds once (From:, To:, Subject:, Date:, ...) stands both above it and
// in the block below it, and else the break it looks like.
// A message is kept as far as the engine reads one, and so is a line, so that a message reads the same
// dredged as from a mailbox; the rest of a longer line is dropped, that of a longer message counted.
class MessageRunReader {
public:
    static constexpr qsizetype kLineLimit = BounceEngine::kReadLimit;
    static constexpr qsizetype kKept = BounceEngine::kReadLimit;

    explicit MessageRunReader(QIODevice *device, qsizetype chunkSize = DredgeLineReader::kDefaultChunkSize,
                              qint64 messageLimit = TextUtil::kMessageCeiling);
    // A reader fed a line at a time (addLine, then end) that only tells whether the text is mail: it
    // keeps and hands out no message.
    explicit MessageRunReader(qint64 messageLimit);

    // Tells whether a message read alone (its start, its size) is a bounce, as the engine takes it.
    using Judge = std::function<bool(QByteArrayView start, qint64 size)>;
    // Where a block begins a message only when what it heads is a bounce (see above); without a judge
    // such a block is text of the message before.
    void setJudge(Judge judge) { m_judge = std::move(judge); }
    // Where what a block heads up to the next possible start is no bounce, the following starts, each no
    // bounce alone, that its verdict may take in (a bounce's copy of the message it returns).
    static constexpr int kCopiesTaken = 2;

    // One line, without its line end; ended tells whether one followed it.
    void addLine(const QByteArray &line, bool ended);
    // The text has ended: what is still open ends with it.
    void end();
    // A line of nothing but blanks (any Unicode white space, a form feed, a stray CR, the zero-width space
    // and the byte-order mark, and the format characters that show nothing: the zero-width joiners, the
    // word joiner, the soft hyphen, the Mongolian vowel separator, the braille blank, the Hangul filler)
    // is empty wherever a break or a message's top is looked for (in a message's header, where a field
    // or a folded line follows it, it is a fold): an editor or a selection leaves them where the line
    // looks empty.
    static bool isEmptyLine(QByteArrayView line);
    // Whether the text read so far is mail: a message begun with a header block that heads one (see
    // HeaderBlock), after a break whatever its From: says, at a separator or under its own dated
    // envelope lines when its block heads a message whatever its From: says (or without one), or at the
    // text's top (or under a note there) with an address in its From:. A message alone whose From:
    // names no address reads the same as a list of the user's own under a heading ("From: the marketing
    // desk", "To: everyone"), which a message's budget would cut: such a text is the user's own, read
    // whole.
    bool isMail() const { return m_mail; }
    // The lines that notes of the user's at the text's top, and the breaks under them, take above the
    // message begun under them; 0 where there is none. A text of the user's own is read from there as
    // it is without them.
    qint64 linesAboveText() const { return m_textLine > 0 ? m_textLine - 1 : 0; }
    // The line the last message read so far that is not the user's text began at (its envelope lines
    // included); 0: none.
    qint64 lastMessageLine() const { return m_lastMessageLine; }
    // Whether a message other than the user's text has begun and its header ended: what is read on
    // moves linesAboveText no more.
    bool messageBegun() const { return m_started && !m_inHeader && !m_usersText; }

    // Ready gives the next message: all of it, or its first kKept bytes when it is longer; size (when
    // asked for) tells its size. Pending after every chunk read; End when none is left or the device
    // failed (failed() then tells); TooLong in place of a message over the message limit, whose text
    // is dropped as it is read.
    DredgeRead next(QByteArray &message, qint64 *size = nullptr);

    bool failed() const { return m_lines && m_lines->failed(); }
    QString errorString() const { return m_lines ? m_lines->errorString() : QString(); }
    qint64 consumed() const { return m_lines ? m_lines->consumed() : 0; }

private:
    struct Line {
        QByteArray line;
        bool ended = false;
    };
    void readLine(const QByteArray &line, bool ended);
    void pump();
    const Line &extentLine(size_t index) const { return index == 0 ? m_resume : m_ahead[index - 1]; }
    void scanExtent(size_t index);
    void endExtent(size_t end);
    void closeSegment(size_t end);
    bool judged(bool withHeld, size_t from, size_t to);
    void decide();
    static bool isDatedStart(QByteArrayView line);
    void takeHeld(bool begins, bool bounce = false);
    void takeUsersFields();
    void takeJudged(bool bounce);
    // headerFollows: the line after this one carries a header on, so that a line of blanks before it in a
    // header is a fold.
    void addMessageLine(const QByteArray &line, bool ended, bool headerFollows);
    void endHeader();
    bool closes(const QByteArray &line) const;
    bool noteAtTop() const;
    void append(const QByteArray &line, bool ended);
    bool settleHeldBlock(const Line *next = nullptr, bool headerFollows = false);
    void endMessage();
    void beginMessage(qint64 line);

    std::optional<DredgeLineReader> m_lines; // none when fed lines
    qint64 m_limit;
    BoundedMessage m_message;
    bool m_started = false;    // a message has begun
    bool m_emptyHeld = false;  // an empty line was read: it belongs to no message when a separator follows
    QByteArray m_emptyLine;    // that line, its blanks kept
    bool m_emptyEnded = true;
    // The message's own header, its multipart close and where a header block may begin after it.
    bool m_inHeader = true;
    HeaderBlock m_header;
    bool m_headerIntact = true;  // every line of the header so far a field, its fold or an envelope line
    bool m_atSeparator = false;  // the message began at a separator
    bool m_mail = false;
    QByteArray m_close;        // "--boundary--"; empty for a message of another kind
    bool m_complete = false;
    // What is read is the user's text: what began at the top, or in the user's text, has no header that
    // heads a message (a note, prose, a marker line), and no message has begun since.
    bool m_usersText = false;
    bool m_afterBreak = false; // the line before was empty, joined messages or the closing delimiter
    // The line before was a line of blanks under fields that so far are the user's, a field under it: the
    // block held there folds into them where both hold no field a header holds once.
    bool m_mayFold = false;
    // A header block, or envelope lines, where a message may begin, held until it is known whether
    // they head a message.
    bool m_holding = false;
    qint64 m_heldLine = 0; // where the held lines began
    bool m_heldAfterBreak = false; // a break stood right above them
    bool m_heldEnvelope = false;   // they begin with a dated envelope line that may begin a message
    HeaderBlock m_held;
    BoundedMessage m_heldText;
    struct Ready {
        DredgeRead read;
        QByteArray message;
        qint64 size;
    };
    std::deque<Ready> m_ready;
    bool m_done = false;
    bool m_ended = false; // end() was called
    // A held block whose verdict waits for what it heads: the line that ended the block and the lines
    // added since (the extent, read again once the verdict is known), how many of them were scanned for
    // where the next message may begin, where each such start after the block was found, and what the
    // held block and the extent scanned hold.
    Judge m_judge;
    bool m_judging = false;
    bool m_pumping = false;
    std::deque<Line> m_ahead;
    size_t m_scanned = 0;
    Line m_resume;
    bool m_resumeHeaderFollows = false;
    NextStartScan m_scan;
    std::vector<size_t> m_starts;
    qint64 m_extentSize = 0;
    std::optional<bool> m_verdict;
    size_t m_takenEnd = 0; // a message begun took in the starts before this extent line (its copy)
    qint64 m_textUntil = 0; // blocks held above this line are text of the message begun
    bool m_copyTaken = false; // a judged block that is no bounce was taken in as the message's copy
    // The verdicts on starts read alone, by their first line and the line after their end, kept for
    // when each is judged as a block of its own.
    struct Known {
        qint64 from;
        qint64 to;
        bool bounce;
    };
    std::deque<Known> m_known;
    qint64 m_lineCount = 0; // lines added so far
    qint64 m_textLine = 0;  // the line the last message under notes at the top began at; 0: none
    qint64 m_startLine = 0; // the line the message being read began at
    qint64 m_lastMessageLine = 0;
};
