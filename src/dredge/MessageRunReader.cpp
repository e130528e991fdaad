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
// Forwarded message ---------", "Begin forwarded message:", and the same markers in German, Spanish,
// French, Italian, Dutch and Portuguese). Any other line above a message's header serves as well where
// what it heads is a bounce (see MessageRunReader).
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
    // The markers of the common mail programs in the common languages (UTF-8).
    static constexpr QByteArrayView kMarkers[] = {
        "Original Message",          "Forwarded message",        "Urspr\xC3\xBCngliche Nachricht",
        "Weitergeleitete Nachricht", "Mensaje original",         "Mensaje reenviado",
        "Message d'origine",         "Message transf\xC3\xA9r\xC3\xA9", "Messaggio originale",
        "Messaggio inoltrato",       "Oorspronkelijk bericht",   "Doorgestuurd bericht",
        "Mensagem original",         "Mensagem encaminhada"};
    return std::any_of(std::begin(kMarkers), std::end(kMarkers), [&](QByteArrayView marker) {
        return words.size() == marker.size() && words.compare(marker, Qt::CaseInsensitive) == 0;
    });
}

// A field of a message's header, none of those a user writes of a person.
bool isMessageField(QByteArrayView line)
{
    return HeaderBlock::fieldNameSize(line) > 0 && !HeaderBlock::isEnvelopeLine(line) && !HeaderBlock::isUsersField(line);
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
    : m_limit(messageLimit), m_message(messageLimit, 0), m_heldText(messageLimit, kKept)
{
}

void MessageRunReader::end()
{
    m_ended = true;
    pump();
    if (std::exchange(m_emptyHeld, false)) {
        addMessageLine(m_emptyLine, m_emptyEnded, false);
        pump();
    }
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
    if (!m_judging && m_ahead.empty() && !m_pumping) {
        readLine(line, ended);
        if (!m_judging)
            return;
    } else {
        m_ahead.push_back({line, ended});
    }
    pump();
}

// Reads the lines added, in order, until a block's verdict waits for the lines that follow it.
void MessageRunReader::pump()
{
    if (std::exchange(m_pumping, true))
        return;
    for (;;) {
        if (m_judging) {
            while (!m_verdict && m_scanned <= m_ahead.size())
                scanExtent(m_scanned++);
            if (!m_verdict && !m_ended)
                break;
            if (!m_verdict) {
                if (const auto start = m_scan.end())
                    closeSegment(size_t(*start));
                endExtent(m_ahead.size() + 1);
            }
            decide();
            continue;
        }
        if (m_ahead.empty())
            break;
        const Line next = std::move(m_ahead.front());
        m_ahead.pop_front();
        readLine(next.line, next.ended);
    }
    m_pumping = false;
}

// What a block being judged heads runs to where the next message may begin (NextStartScan), or surely
// begins (a dated envelope line), or to the text's end; where that is no bounce, on through the next
// starts that are no bounce alone, kCopiesTaken at most. So each line is read by a bounded number of
// verdicts, and none reads more than the engine reads of a message.
void MessageRunReader::scanExtent(size_t index)
{
    const Line &line = extentLine(index);
    const bool surely = isDatedStart(line.line);
    if (const auto start = m_scan.add(line.line, qint64(index)))
        closeSegment(size_t(*start));
    if (surely)
        endExtent(index);
    if (m_verdict)
        return;
    m_extentSize += line.line.size() + (line.ended ? 2 : 0);
    if (m_extentSize > kKept)
        endExtent(index + 1);
}

void MessageRunReader::endExtent(size_t end)
{
    closeSegment(end);
    if (!m_verdict)
        m_verdict = false;
}

// The lines from the block held (or the last start found) to end are what it heads: the verdict, where
// they tell it.
void MessageRunReader::closeSegment(size_t end)
{
    if (m_verdict)
        return;
    if (m_starts.empty()) {
        if (judged(true, 0, end))
            m_verdict = true;
        else
            m_starts.push_back(end);
        return;
    }
    // A message of its own begins at a later start where that start, with the ones after it up to here,
    // is a bounce (a bounce with its copy): the block's own lines are no bounce.
    for (size_t start = m_starts.size(); start > 0; --start) {
        if (judged(false, m_starts[start - 1], end)) {
            m_verdict = false;
            return;
        }
    }
    if (judged(true, 0, end)) {
        m_verdict = true;
        m_takenEnd = end;
    } else if (int(m_starts.size()) >= kCopiesTaken) {
        m_verdict = false;
    } else {
        m_starts.push_back(end);
    }
}

// The verdict on the extent's lines from to to, under the held block or not; a start's verdict alone
// is kept for when it is judged as a block of its own.
bool MessageRunReader::judged(bool withHeld, size_t from, size_t to)
{
    const qint64 fromLine = withHeld ? m_heldLine : m_lineCount + qint64(from);
    const qint64 toLine = m_lineCount + qint64(to);
    if (!withHeld || m_starts.empty()) {
        for (const Known &known : m_known)
            if (known.from == fromLine && known.to == toLine)
                return known.bounce;
    }
    QByteArray text = withHeld ? m_heldText.text() : QByteArray();
    qint64 size = withHeld ? m_heldText.size() : 0;
    for (size_t i = from; i < to; ++i) {
        const Line &line = extentLine(i);
        const qsizetype room = kKept - text.size();
        if (room > 0) {
            text.append(line.line.first(qMin(room, line.line.size())));
            if (line.ended && text.size() < kKept)
                text.append(kCrLf);
        }
        size += line.line.size() + (line.ended ? 2 : 0);
    }
    const bool bounce = m_judge(text, size);
    if (!withHeld) {
        m_known.push_back({fromLine, toLine, bounce});
        if (m_known.size() > size_t(kCopiesTaken) + 1)
            m_known.pop_front();
    }
    return bounce;
}

bool MessageRunReader::isDatedStart(QByteArrayView line)
{
    return line.size() > 5 && line[0] == 'F' && HeaderBlock::isDatedEnvelopeLine(line);
}

// The verdict on the block held: it begins a message, or it is text of the one before; then the line that
// ended it is read.
void MessageRunReader::decide()
{
    m_judging = false;
    m_holding = false;
    const bool bounce = *m_verdict;
    m_verdict.reset();
    takeJudged(bounce);
    if (bounce && m_takenEnd > 0)
        m_textUntil = m_lineCount + qint64(m_takenEnd);
    m_takenEnd = 0;
    const Line resume = std::exchange(m_resume, Line());
    addMessageLine(resume.line, resume.ended, m_resumeHeaderFollows);
}

void MessageRunReader::readLine(const QByteArray &line, bool ended)
{
    ++m_lineCount;
    // A mailbox's separator: an envelope line with its date, at the top or after an empty line; one
    // without the date is text ("From what I can see, ...").
    if ((m_emptyHeld || !m_started) && line.startsWith(kSeparator) && isDatedStart(line)) {
        settleHeldBlock();
        // The line end before the empty line belongs to the separator.
        if (std::exchange(m_emptyHeld, false))
            m_message.chop(2);
        endMessage();
        beginMessage(m_lineCount);
        m_atSeparator = true;
        m_header.addEnvelopeLine(line);
        append(line.sliced(kSeparator.size()), ended);
        return;
    }
    if (std::exchange(m_emptyHeld, false)) {
        addMessageLine(m_emptyLine, m_emptyEnded, continuesHeader(line));
        if (m_judging) {
            // The empty line ended a block whose verdict waits: this line is read after it.
            --m_lineCount;
            m_ahead.push_front({line, ended});
            return;
        }
    }
    if (isEmptyLine(line)) {
        m_emptyHeld = m_started; // before the first message, it belongs to none
        m_emptyLine = line;
        m_emptyEnded = ended;
        return;
    }
    if (!m_started)
        beginMessage(m_lineCount);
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
        if (m_held.usersOnly() && (isMessageField(line) || HeaderBlock::isDatedEnvelopeLine(line))) {
            // The user's own fields right above a message's header or its envelope line are the user's
            // text, of no message's.
            takeUsersFields();
            return addMessageLine(line, ended, headerFollows);
        }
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
        const Line next{line, ended};
        if (settleHeldBlock(&next, headerFollows))
            return;
    }
    // Looked at only where it counts: most lines of a mailbox begin with neither "From " nor a field.
    const bool envelopeShaped = HeaderBlock::isEnvelopeLine(line);
    const bool dated = envelopeShaped && HeaderBlock::isDatedEnvelopeLine(line);
    const bool bareDated = dated && line[0] == 'F';
    // A dated envelope line under fields ends them as any line that is no field does: where they head no
    // message they are the user's text, and anywhere a message begins under it.
    if (m_inHeader && m_header.fields() > 0 && dated && (bareDated || noteAtTop())) {
        if (noteAtTop())
            m_headerIntact = false;
        endHeader();
    }
    // Fields of the user's own at the top, a message's header right under them: the user's text.
    if (m_inHeader && m_header.usersOnly() && !m_atSeparator && !m_header.enveloped() && isMessageField(line))
        endHeader();
    const bool open = m_complete || m_usersText;
    // Where a message may begin, held until its block shows whether it heads one: at a dated envelope line
    // (an escaped one after a break, or in the user's text or after a complete message); and at a block of
    // fields anywhere in a body but inside a multipart message's parts before its close.
    const bool envelopeStart
        = dated && !(m_inHeader && m_header.fields() == 0) && (bareDated || m_afterBreak || open);
    const bool inParts = !m_complete && !m_close.isEmpty();
    // In a header a line that is no field (a forward's marker) ends it as the engine does not: fields under
    // it may head a message of their own.
    const bool underHeader = m_inHeader && !m_headerIntact && m_header.fields() > 0;
    const bool fieldStart
        = (!m_inHeader || underHeader) && !envelopeShaped && !inParts && HeaderBlock::fieldNameSize(line) > 0;
    if (envelopeStart || fieldStart) {
        m_holding = true;
        m_heldLine = m_lineCount;
        m_heldAfterBreak = m_afterBreak;
        m_heldEnvelope = envelopeStart;
        m_held.clear();
        if (envelopeStart) {
            m_held.addEnvelopeLine(line);
        } else {
            m_held.addLine(line);
            // Should the block head no message, it is the header's.
            if (m_inHeader)
                m_header.addLine(line);
        }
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
            // The message's own envelope lines stand before its header, and are none of it: after a
            // separator, or from a dated one on; an undated line at the top is text.
            if (envelopeShaped && m_header.fields() == 0 && (m_atSeparator || m_header.enveloped() || dated)) {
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
    if (!m_usersText)
        m_lastMessageLine = m_startLine;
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

// A held block that heads a message begins the next one where a message surely begins there: at its
// dated envelope lines, in the user's text or after a complete message under a break. Anywhere else it
// begins one exactly when what it heads, read alone, is a bounce; any other block joins the message
// before it. True when the verdict waits for the lines after next, the line that ended the block.
bool MessageRunReader::settleHeldBlock(const Line *next, bool headerFollows)
{
    if (!m_holding)
        return false;
    if (std::exchange(m_mayFold, false) && !m_header.sharesOnceField(m_held)) {
        // The fields above the line of blanks and those below it make one header, as the engine reads
        // them: it folded. A field on both sides (a forward's Subject: over a message's) tells a note of
        // the user's from the start of a header.
        m_holding = false;
        m_header.append(m_held);
        m_inHeader = true;
        m_usersText = false;
        m_afterBreak = false;
        m_message.take(m_heldText);
        return false;
    }
    // In the user's text a block that could head a message (fields only a mail system writes, a server
    // that wrote no From:) begins one under a break; fields of the user's (a list's "Name:" lines) stay the
    // user's text, read whole.
    const bool mayHead = m_held.headsMessage() || m_held.mailSystems() || (m_held.dated() && m_held.fields() > 0);
    if ((m_usersText && (m_heldAfterBreak || m_heldEnvelope) && mayHead)
        || (m_held.headsMessage() && (m_heldEnvelope || (m_complete && m_heldAfterBreak)))) {
        m_holding = false;
        takeHeld(true);
        return false;
    }
    // The starts a bounce above took in, as the copy of the message it returns, are its text.
    if (!m_held.headsMessage() || !m_judge || m_heldLine < m_textUntil) {
        m_holding = false;
        m_copyTaken = m_copyTaken || m_heldLine < m_textUntil;
        takeHeld(false);
        return false;
    }
    m_starts.clear();
    m_takenEnd = 0;
    m_verdict.reset();
    if (next && !isDatedStart(next->line)) {
        // What it heads runs on past the lines read so far: they are held until it is known.
        m_judging = true;
        m_resume = *next;
        m_resumeHeaderFollows = headerFollows;
        m_scan.reset(m_held);
        m_extentSize = m_heldText.size();
        m_scanned = 0;
        scanExtent(m_scanned++);
        return true;
    }
    m_holding = false;
    takeJudged(m_judge(m_heldText.text(), m_heldText.size()));
    return false;
}

// A judged block begins a message where it is a bounce. One that is not is the copy of the message the
// message above returns; after that copy, another is a message of its own (a reply, a notice, a digest's
// entry, a forward that is no bounce), so that the message above reads no address of theirs.
void MessageRunReader::takeJudged(bool bounce)
{
    if (bounce || !m_copyTaken || m_usersText) {
        m_copyTaken = m_copyTaken || (!bounce && !m_usersText);
        takeHeld(bounce, bounce);
        return;
    }
    takeHeld(true);
}

void MessageRunReader::takeUsersFields()
{
    m_holding = false;
    if (std::exchange(m_mayFold, false)) {
        // Under the user's fields above a line of blanks: one note with them.
        m_header.append(m_held);
        m_message.take(m_heldText);
        return;
    }
    endMessage();
    beginMessage(m_heldLine);
    m_header = m_held;
    m_message.take(m_heldText);
    endHeader();
}

void MessageRunReader::takeHeld(bool begins, bool bounce)
{
    if (!begins) {
        // A block that heads no message (a note, a forward's fields without From:, a returned message's
        // header) is text of the message before, which stays as it was: a message after the next break
        // begins as it would without the block.
        m_afterBreak = false;
        m_message.take(m_heldText);
        return;
    }
    const bool usersText = m_usersText;
    endMessage();
    beginMessage(m_heldLine);
    m_header = m_held;
    if (usersText) {
        // In the user's text, a block begins a message as at the top itself, whatever it holds; and as
        // there, only an address or a mailbox's date tells a message from a list of the user's under a
        // heading, or a bounce read alone.
        m_textLine = m_heldLine;
        m_mail = m_mail || bounce;
    } else {
        // A message that begins after a break, or a bounce, is mail's, whatever its sender is called.
        m_mail = true;
    }
    m_message.take(m_heldText);
}

void MessageRunReader::append(const QByteArray &line, bool ended)
{
    m_message.append(line);
    if (ended)
        m_message.append(kCrLf);
}

void MessageRunReader::beginMessage(qint64 line)
{
    m_started = true;
    m_startLine = line;
    m_inHeader = true;
    m_header.clear();
    m_headerIntact = true;
    m_atSeparator = false;
    m_close.clear();
    m_complete = false;
    m_usersText = false;
    m_afterBreak = false;
    m_textUntil = 0;
    m_copyTaken = false;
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
