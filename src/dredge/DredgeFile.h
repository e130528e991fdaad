#pragma once

#include "BoundedMessage.h"
#include "DredgeLineReader.h"
#include "MessageRunReader.h"

#include "engine/BounceEngine.h"
#include "engine/BounceVerdict.h"
#include "text/TextUtil.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>

#include <memory>
#include <optional>

class DredgeSink;
class WideTextDevice;

// The dredge of one file, or of a pasted or dropped text, in steps small enough for a slice of the event
// loop. A ".eml" or ".emlx" file is one message, the last the reader would begin in it as in a text: what
// stands above it (the user's notes, a note that reads as a message; MessageRunReader::lastMessageLine),
// and an ".emlx" file's line of its size, are dropped. Any other file is read as a daily bounce log when its name says so (".list") and a line of
// the user's text at its top is a log line (a note of any length may stand above them), as a quoted
// address list when its first line is one, or, when the reader that cuts mail into its messages
// (MessageRunReader) tells it is mail, as that mail; any other text is the user's own. A pasted
// text is read as mail or as the user's own in the same way. Mail is read as a stream, so that only one
// message or line is held at a time, and a step reads at most one chunk. A text of the user's own is read
// whole (its line ends made CR LF as it is read, its leading empty lines and lines of blanks dropped as
// mail's and a single message's are), then its addresses are listed a stretch at each step; notes of the
// user's above it that the reader tells (MessageRunReader::linesAboveText) are such a text before it. The
// form is decided within the message ceiling: a text not told as mail by then is one text over the
// ceiling, passed over there without reading on. A file whose first chunk holds more than a stray NUL byte (one, or one in 4 KB) is no text: it is
// passed over with a line in the connection log. A file that begins with a UTF-16 or UTF-32 byte-order mark
// is such text, read as UTF-8 (WideTextDevice). A UTF-8 byte-order mark where a line begins is dropped
// (DredgeLineReader); one further on in a line is read as it stands. A message, of mail or a file's one,
// keeps what the engine reads of it (MessageRunReader::kKept), the rest only counted, and so does a line of
// it (MessageRunReader::kLineLimit); a line of a daily log or a quoted list, or one read to tell the form,
// is cut at DredgeLineReader's limit.
class DredgeFile {
public:
    enum class Form { Unknown, DailyLog, QuotedList, Mail, OneMessage, Text };

    DredgeFile(const QString &path, DredgeSink &sink);
    // A pasted or dropped text (UTF-8, any line ends); status is its status line.
    DredgeFile(const QByteArray &text, const QString &status, DredgeSink &sink);
    ~DredgeFile();

    // Lowers the most a message may hold (before open), so that a test need not write hundreds of
    // megabytes; a message over it is passed over with a line in the connection log.
    void setMessageCeiling(qint64 bytes) { m_messageCeiling = bytes; }
    // What tells whether a message read alone is a bounce, where that decides where a message begins
    // (see MessageRunReader); set before open. None: no such block begins a message.
    void setVerdict(std::shared_ptr<const BounceVerdict::Settings> settings) { m_verdictSettings = std::move(settings); }

    // Opens the file (or text) and takes the current moment as its date. On failure nothing has been
    // handed on.
    bool open();
    // One unit of work: a line of a log or list, one message, one chunk of reading, or a stretch of a
    // text's listing. False once the file is done or has failed.
    bool step();

    bool failed() const { return m_failed; }
    // The file was passed over as no text.
    bool skipped() const { return m_skipped; }
    int errorNumber() const { return m_errorNumber; }
    QString errorString() const { return m_errorString; }

    // The status line for this file: loading a daily log, or extracting from any other file or a text.
    QString statusText() const;
    QString fileName() const;
    Form form() const { return m_form; }
    // Bytes read of the file's size, or, while a text's addresses are listed, characters listed of its.
    qint64 size() const;
    qint64 done() const;

private:
    bool detectStep();
    bool startReading();
    bool fail();
    bool endOfFile(bool readerFailed);
    bool logLineStep();
    bool quotedLineStep();
    bool oneMessageStep();
    bool listingStep();
    bool messageStep(DredgeRead got, bool readerFailed);
    bool isText();
    void logTooLong();

    QString m_path;
    QString m_status; // of a text; empty for a file
    DredgeSink &m_sink;
    QFile m_file;
    QByteArray m_text;
    QBuffer m_buffer;
    std::unique_ptr<WideTextDevice> m_wide; // the file read as UTF-8, when it is UTF-16 or UTF-32 text
    QIODevice *m_device; // the file, the text or the file read as UTF-8
    QDateTime m_moment;
    Form m_form = Form::Unknown;
    bool m_finished = false;
    bool m_failed = false;
    bool m_skipped = false;
    int m_errorNumber = 0;
    QString m_errorString;

    // The form test: the first lines, and whether the text is mail.
    std::unique_ptr<DredgeLineReader> m_lines;
    qint64 m_lineNumber = 0;
    bool m_lookForLog = false; // the name says daily log: a log's line is looked for
    bool m_single = false;     // the name says one message
    int m_sizeLine = 0;        // an .emlx file's line of its message's size
    std::optional<MessageRunReader> m_look;

    std::unique_ptr<MessageRunReader> m_runs;
    std::optional<BoundedMessage> m_oneMessage; // of a file that is one message
    QByteArray m_message;
    qint64 m_notesLeft = 0; // lines of notes of the user's above a text still to read (see linesAboveText)
    QByteArray m_notes;     // those read
    qint64 m_messageSize = 0; // of a message of mail, of which m_message may be the start
    std::unique_ptr<BounceEngine::TextListing> m_listing;
    qint64 m_messageCeiling = TextUtil::kMessageCeiling;
    std::shared_ptr<const BounceVerdict::Settings> m_verdictSettings;
    std::unique_ptr<BounceVerdict> m_verdict; // made with the first question, on the thread that reads
    MessageRunReader::Judge judge();
};
