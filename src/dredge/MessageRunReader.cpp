#include "MessageRunReader.h"

#include <algorithm>
#include <utility>

namespace {
const QByteArray kCrLf("\r\n");
const QByteArray kSeparator("From ");

// The closing delimiter, then nothing but transport padding. Asked of every line of a multipart body:
// most fail at their first character, told before the delimiter is compared.
bool isClose(const QByteArray &line, const QByteArray &close)
{
    if (line.size() < close.size() || line.at(0) != '-' || !line.startsWith(close))
        return false;
    for (qsizetype i = close.size(); i < line.size(); ++i)
        if (line.at(i) != ' ' && line.at(i) != '\t')
            return false;
    return true;
}

// A line mail programs and people put between messages they join: a line of dashes or underscores, and
// the markers above a reply's quote or a forwarded message ("-----Original Message-----", "----------
// Forwarded message ---------", "Begin forwarded message:").
bool isJoinLine(QByteArrayView line)
{
    line = line.trimmed();
    if (line.size() >= 3 && std::all_of(line.begin(), line.end(), [](char c) { return c == '-' || c == '_'; }))
        return true;
    static constexpr QByteArrayView kBeginForwarded("Begin forwarded message:");
    if (line.size() == kBeginForwarded.size() && line.compare(kBeginForwarded, Qt::CaseInsensitive) == 0)
        return true;
    qsizetype head = 0;
    while (head < line.size() && line[head] == '-')
        ++head;
    if (head == 0)
        return false;
    qsizetype tail = line.size();
    while (tail > head && line[tail - 1] == '-')
        --tail;
    if (tail == line.size())
        return false;
    const QByteArrayView words = line.sliced(head, tail - head).trimmed();
    return words.compare("Original Message", Qt::CaseInsensitive) == 0
        || words.compare("Forwarded message", Qt::CaseInsensitive) == 0;
}

// A line that carries a header on: a field, or the fold of one.
bool continuesHeader(QByteArrayView line)
{
    return (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) || HeaderBlock::fieldNameSize(line) > 0;
}
} // namespace

bool MessageRunReader::isEmptyLine(QByteArrayView line)
{
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size;) {
        const auto c = uchar(line[i]);
        if (c < 0x80) {
            // Space, tab, and the line and page ends: LF, vertical tab, form feed, CR.
            if (c != ' ' && (c < '\t' || c > '\r'))
                return false;
            ++i;
            continue;
        }
        const auto at = [&](qsizetype k) { return i + k < size ? uchar(line[i + k]) : 0; };
        const uchar b1 = at(1);
        const uchar b2 = at(2);
        qsizetype blank = 0;
        if (c == 0xC2)
            blank = b1 == 0x85 || b1 == 0xA0 || b1 == 0xAD ? 2 : 0; // NEL, no-break space, soft hyphen
        else if (c == 0xE1)
            // ogham space mark, Mongolian vowel separator
            blank = (b1 == 0x9A && b2 == 0x80) || (b1 == 0xA0 && b2 == 0x8E) ? 3 : 0;
        else if (c == 0xE2 && b1 == 0x80)
            // U+2000 to U+200D (the spaces of typesetting, the zero-width space and joiners), the line and
            // paragraph separators, the narrow no-break space
            blank = (b2 >= 0x80 && b2 <= 0x8D) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF ? 3 : 0;
        else if (c == 0xE2 && b1 == 0x81)
            blank = b2 == 0x9F || b2 == 0xA0 ? 3 : 0; // medium mathematical space, word joiner
        else if (c == 0xE2 && b1 == 0xA0)
            blank = b2 == 0x80 ? 3 : 0; // braille blank
        else if (c == 0xE3)
            // ideographic space, Hangul filler
            blank = (b1 == 0x80 && b2 == 0x80) || (b1 == 0x85 && b2 == 0xA4) ? 3 : 0;
        else if (c == 0xEF)
            blank = b1 == 0xBB && b2 == 0xBF ? 3 : 0; // byte-order mark
        if (blank == 0)
            return false;
        i += blank;
    }
    return true;
}

MessageRunReader::MessageRunReader(QIODevice *device, qsizetype chunkSize, qint64 messageLimit)
    : m_lines(std::in_place, device, chunkSize, kLineLimit), m_limit(messageLimit), m_message(messageLimit, kKept),
      m_heldText(messageLimit, kKept)
{
}

MessageRunReader::MessageRunReader(qint64 messageLimit)
    : m_limit(messageLimit), m_message(messageLimit, 0), m_heldText(messageLimit, 0)
{
}

void MessageRunReader::end()
{
    if (std::exchange(m_emptyHeld, false))
        addMessageLine(m_emptyLine, m_emptyEnded, false);
    settleHeldBlock();
    endMessage();
}

DredgeRead MessageRunReader::next(QByteArray &message, qint64 *size)
{
    message.clear();
    QByteArray line;
    bool ended = false;
    while (m_ready.empty() && !m_done) {
        const DredgeRead got = m_lines ? m_lines->readLine(line, &ended) : DredgeRead::End;
        if (got == DredgeRead::Pending)
            return got;
        if (got == DredgeRead::End) {
            m_done = true;
            // A message cut short by a read fault is not handed on.
            if (failed())
                return DredgeRead::End;
            end();
            break;
        }
        addLine(line, ended);
    }
    if (m_ready.empty())
        return DredgeRead::End;
    Ready &ready = m_ready.front();
    const DredgeRead got = ready.read;
    message.swap(ready.message);
    if (size)
        *size = ready.size;
    m_ready.pop_front();
    return got;
}

void MessageRunReader::addLine(const QByteArray &line, bool ended)
{
    ++m_lineCount;
    if (line.startsWith(kSeparator) && (m_emptyHeld || !m_started)) {
        settleHeldBlock();
        // The line end before the empty line belongs to the separator.
        if (std::exchange(m_emptyHeld, false))
            m_message.chop(2);
        endMessage();
        beginMessage();
        m_atSeparator = true;
        m_header.addEnvelopeLine(line);
        append(line.sliced(kSeparator.size()), ended);
        return;
    }
    if (std::exchange(m_emptyHeld, false))
        addMessageLine(m_emptyLine, m_emptyEnded, continuesHeader(line));
    if (isEmptyLine(line)) {
        m_emptyHeld = m_started; // before the first message, it belongs to none
        m_emptyLine = line;
        m_emptyEnded = ended;
        return;
    }
    if (!m_started)
        beginMessage();
    addMessageLine(line, ended, false);
}

void MessageRunReader::addMessageLine(const QByteArray &line, bool ended, bool headerFollows)
{
    if (m_holding) {
        // The next message's envelope lines stand before its header; the close of the message before
        // stands in no header.
        const bool envelope = m_held.fields() == 0 && HeaderBlock::isEnvelopeLine(line);
        if (envelope)
            m_held.addEnvelopeLine(line);
        // A line of blanks ends the block as an empty line does (under a note, a break before what follows).
        if (!isEmptyLine(line) && !closes(line) && (envelope || m_held.addLine(line))) {
            // Should the block head no message, it was the header of the message before.
            if (m_inHeader)
                m_header.addLine(line);
            m_heldText.append(line);
            if (ended)
                m_heldText.append(kCrLf);
            if (m_heldText.size() > m_limit)
                settleHeldBlock();
            return;
        }
        settleHeldBlock();
    }
    // Where a message may begin, whatever the message before left open: after a break, a message's
    // envelope lines; after a complete message, or in the user's text, also its header block alone after
    // a break, and its dated envelope lines right under any line. Either is held until its header block
    // shows whether it heads a message.
    // Looked at only where it counts: in the body of a message being read, away from a break (most lines
    // of a mailbox), an envelope line begins nothing.
    const bool envelope
        = (m_inHeader || m_afterBreak || m_complete || m_usersText) && HeaderBlock::isEnvelopeLine(line);
    // A dated envelope line under fields that so far head no message (a note, a forward's fields) ends
    // them as any line that is no field does: they are the user's text, under which it begins a message.
    if (m_inHeader && m_header.fields() > 0 && noteAtTop() && HeaderBlock::isDatedEnvelopeLine(line)) {
        m_headerIntact = false;
        endHeader();
    }
    const bool open = m_complete || m_usersText;
    if ((m_afterBreak && (envelope || (open && HeaderBlock::fieldNameSize(line) > 0)))
        || (open && envelope && HeaderBlock::isDatedEnvelopeLine(line))) {
        m_holding = true;
        m_heldLine = m_lineCount;
        m_held.clear();
        if (envelope)
            m_held.addEnvelopeLine(line);
        else
            m_held.addLine(line);
        m_heldText.clear();
        m_heldText.append(line);
        if (ended)
            m_heldText.append(kCrLf);
        return;
    }
    const bool closing = closes(line);
    const bool blank = isEmptyLine(line);
    // A line of blanks in a message's header is the fold of a field, as the engine reads it, where the
    // header goes on after it; anywhere else it is the break it looks like. Under fields that so far are
    // the user's, whether it folds is told by the block after it (see settleHeldBlock).
    const bool foldable = m_inHeader && blank && !line.isEmpty() && headerFollows;
    const bool fold = foldable && !noteAtTop();
    const bool breaks = blank && !fold;
    m_mayFold = foldable && m_headerIntact && !fold;
    if (m_inHeader) {
        if (breaks) {
            endHeader();
        } else if (!fold) {
            // The message's own envelope lines stand before its header, and are none of it.
            if (envelope && m_header.fields() == 0) {
                m_header.addEnvelopeLine(line);
            } else if (!m_header.addLine(line)) {
                m_headerIntact = false;
                // A line that is no field under fields that head no message: what began here is the
                // user's text, which has no header.
                if (noteAtTop())
                    endHeader();
            }
        }
    } else if (closing) {
        m_complete = true;
    }
    m_afterBreak = breaks || isJoinLine(line) || closing;
    append(line, ended);
}

// At a separator, or under an envelope line with its time, the mailbox tells that a message begins, so
// any sender will do; at the text's top only an address tells a message from a list under a heading.
void MessageRunReader::endHeader()
{
    m_inHeader = false;
    const QByteArray boundary = m_header.boundary();
    if (!boundary.isEmpty())
        m_close = "--" + boundary + "--";
    m_usersText = noteAtTop();
    m_mail = m_mail
        || (m_headerIntact && m_header.headsMessage()
            && (m_atSeparator || m_header.dated() || m_header.fromHasAddress()));
}

// What began at the text's top, or in the user's text, has no header that heads a message, nor one a
// mail system wrote: the user's text, under which a message's header block after a break begins that
// message.
bool MessageRunReader::noteAtTop() const
{
    return !m_atSeparator && m_header.fields() + int(!m_headerIntact) > 0 && !m_header.headsMessage()
        && !m_header.dated() && !m_header.mailSystems();
}

// The closing delimiter of the message being read, before it is complete.
bool MessageRunReader::closes(const QByteArray &line) const
{
    return !m_inHeader && !m_complete && !m_close.isEmpty() && isClose(line, m_close);
}

// A held block that heads a message begins the next one; any other joins the message before it.
void MessageRunReader::settleHeldBlock()
{
    if (!std::exchange(m_holding, false))
        return;
    if (std::exchange(m_mayFold, false) && !m_header.sharesOnceField(m_held)) {
        // The fields above the line of blanks and those below it make one header, as the engine reads
        // them: it folded. A field on both sides (a forward's Subject: over a message's) tells a note of
        // the user's from the start of a header.
        m_header.append(m_held);
        m_inHeader = true;
        m_usersText = false;
        m_afterBreak = false;
        m_message.take(m_heldText);
        return;
    }
    if (m_usersText) {
        // In the user's text, a block begins a message as at the top itself, whatever it holds; and as
        // there, only an address or a mailbox's date tells a message from a list of the user's under a
        // heading.
        endMessage();
        beginMessage();
        m_header = m_held;
        m_textLine = m_heldLine;
    } else if (m_held.headsMessage()) {
        endMessage();
        beginMessage();
        m_header = m_held;
        // A message that begins after a break is mail's, whatever its sender is called.
        m_mail = true;
    } else {
        // A block that heads no message (a note, a forward's fields without From:) is text of the
        // message before, which stays complete: a message after the next break begins as it would
        // without the block.
        m_afterBreak = false;
    }
    m_message.take(m_heldText);
}

void MessageRunReader::append(const QByteArray &line, bool ended)
{
    m_message.append(line);
    if (ended)
        m_message.append(kCrLf);
}

void MessageRunReader::beginMessage()
{
    m_started = true;
    m_inHeader = true;
    m_header.clear();
    m_headerIntact = true;
    m_atSeparator = false;
    m_close.clear();
    m_complete = false;
    m_usersText = false;
    m_afterBreak = false;
}

void MessageRunReader::endMessage()
{
    if (!std::exchange(m_started, false))
        return;
    if (m_inHeader)
        endHeader(); // the text ended in the header
    QByteArray text;
    qint64 size = 0;
    const DredgeRead got = m_message.handOut(text, size);
    if (m_lines && (got == DredgeRead::TooLong || size > 0))
        m_ready.push_back({got, std::move(text), size});
}
