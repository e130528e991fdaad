#include "BounceEngine.h"

#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <utility>

#include "base/Clock.h"
#include "base/ExceptionGuard.h"
#include "engine/BounceEngineWindow.h"
#include "bouncelist/BounceStatus.h"
#include "engine/EnhancedStatusTable.h"
#include "engine/MultipartBody.h"
#include "engine/StatusGuessTable.h"
#include "mailtext/EnvelopeLine.h"
#include "mailtext/MailParsingLib_v2.h"
#include "mailtext/moToolbox_Date.h"
#include "mailtext/moToolbox_Internet.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"

using TextUtil::equalsNoCase;
using TextUtil::field;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kBlankLine = QStringLiteral("\r\n\r\n");
constexpr Qt::CaseSensitivity kNoCase = Qt::CaseInsensitive;

const char *const kDeliveryStatusTypes[] = {
    "message/delivery-status",
    "message/xdelivery-status",
    "message/x-delivery-status",
};

const char *const kSkippedLineMarkers[] = {
    "Delivered-To:", "Message-id:", "Received:", "In-reply-to:", "X-Sender:", "References:", "Errors-to:", "X-Face:",
    "X-UIDL:", "X-MS-TNEF-Correlator:", "with ESMTPA id <", "with ESMTP id <", "with SMTP id <", "filename=", "+OK ",
};

const char *const kSystemAddressPrefixes[] = {
    "Mailer-Daemon@", "postmaster@", "postmaster_no_reply@", "postoffice@", "FETCHMAIL-DAEMON@",
};

// X-Actual-Recipient names an alias target or a pipe, so the subscriber's own fields come first.
const char16_t *const kDsnRecipientFields[] = {
    u"Original-Recipient: ", u"Final-Recipient: ", u"X-Actual-Recipient: ", u"Remote-Recipient: ",
};

// A local delivery target as a recipient value: a pipe command ("|/usr/bin/filter #user@host") or a
// mailbox file ("/home/user/.folder/user@example.com"), quoted or not.
bool isPipeOrPath(const QString &value)
{
    const QStringView v = QStringView(value).startsWith(QLatin1Char('"')) ? QStringView(value).mid(1) : QStringView(value);
    return v.startsWith(QLatin1Char('|')) || v.startsWith(QLatin1Char('/'));
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

// Whether a and b, of one length, are the same in any case, as Qt compares them: ASCII is compared
// here, what follows the first character beyond it by Qt.
bool sameNoCase(QStringView a, QStringView b)
{
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x >= 128 || y >= 128)
            return a.sliced(i).compare(b.sliced(i), kNoCase) == 0;
        if (x != y && asciiLower(x) != asciiLower(y))
            return false;
    }
    return true;
}

// Where c first occurs in text at or after from; -1 when it does not. The next few characters are
// looked at one by one, as a header's next line end or colon is near; Qt's wide search goes further.
qsizetype indexOfChar(QStringView text, QChar c, qsizetype from)
{
    const qsizetype near = std::min(text.size(), from + 32);
    for (qsizetype at = std::max<qsizetype>(from, 0); at < near; ++at)
        if (text.at(at) == c)
            return at;
    return near < text.size() ? text.indexOf(c, near) : -1;
}

// Where word first occurs in text at or after from, in any case; -1 when it does not. A word that ends
// in a character no other one folds to (a field name's colon, a ";") is found by that character, which
// a plain search passes over at the speed of memory, and compared where it stands: a header of half a
// million fields costs a pass, not a case folding of every character.
qsizetype findNoCase(QStringView text, QStringView word, qsizetype from = 0)
{
    const QChar last = word.back();
    if (last.unicode() >= 128 || last.isLetter())
        return text.indexOf(word, from, kNoCase);
    const qsizetype before = word.size() - 1;
    for (qsizetype at = indexOfChar(text, last, from + before); at >= 0; at = indexOfChar(text, last, at + 1))
        if (sameNoCase(text.sliced(at - before, before), word.first(before)))
            return at - before;
    return -1;
}

// Where the first line end ("\r\n") at or after from begins; -1 when there is none.
qsizetype crlfAt(QStringView text, qsizetype from)
{
    const QChar lineFeed = QLatin1Char('\n');
    for (qsizetype at = indexOfChar(text, lineFeed, from + 1); at >= 0; at = indexOfChar(text, lineFeed, at + 1))
        if (text.at(at - 1) == QLatin1Char('\r'))
            return at - 1;
    return -1;
}

// Where the first blank line ("\r\n\r\n") at or after from begins; -1 when there is none.
qsizetype blankLineAt(QStringView text, qsizetype from = 0)
{
    for (qsizetype at = crlfAt(text, from); at >= 0; at = crlfAt(text, at + 2))
        if (at + 3 < text.size() && text.at(at + 2) == QLatin1Char('\r') && text.at(at + 3) == QLatin1Char('\n'))
            return at;
    return -1;
}

// Where the value after the first name (a field's name, its colon and a blank) in text begins, in any
// case; -1 when there is none. The name is looked for without its blank, which is checked after: a
// search for a pattern that ends in a blank goes through a run of blanks a character at a time.
qsizetype valueStart(QStringView text, QStringView name)
{
    const QStringView word = name.chopped(1);
    for (qsizetype at = findNoCase(text, word); at >= 0; at = findNoCase(text, word, at + 1))
        if (at + name.size() <= text.size() && text.at(at + word.size()) == name.back())
            return at + name.size();
    return -1;
}

// A field's value as written from start: to its line end, at most kFieldChars characters. The line
// end is looked for only that far.
QStringView valueFrom(QStringView text, qsizetype start)
{
    const QStringView rest = text.sliced(start);
    const QStringView near = rest.first(std::min(rest.size(), BounceEngine::kFieldChars + 1));
    const qsizetype end = crlfAt(near, 0);
    return rest.first(std::min(end < 0 ? near.size() : end, BounceEngine::kFieldChars));
}

bool isFailedOrDelayed(QStringView action)
{
    return action.compare(QLatin1String("failed"), kNoCase) == 0
        || action.compare(QLatin1String("delayed"), kNoCase) == 0;
}

// The records of a report's rest that would have been read, each "Action: " of one failed or delayed.
qsizetype failedRecords(QStringView rest)
{
    qsizetype count = 0;
    const QStringView name(u"Action: ");
    for (qsizetype at = valueStart(rest, name); at >= 0; rest = rest.sliced(at), at = valueStart(rest, name))
        count += isFailedOrDelayed(valueFrom(rest, at).trimmed());
    return count;
}

QString cutAt(const QString &text, const QString &separator)
{
    return field(text, separator, 1);
}

// Mail text as the log, the status line or a row's reason show it: no longer than a log line, so that a
// huge field is never copied or laid out whole.
QString shown(const QString &text)
{
    return TextUtil::firstChars(text, TextUtil::kMaxLogChars);
}

// An address as the log names it: text longer than an address can be is cut there.
QString named(const QString &address)
{
    if (address.size() <= MailParsingLib_v2::kMaxAddress)
        return address;
    return TextUtil::firstChars(address, MailParsingLib_v2::kMaxAddress) + QStringLiteral("...");
}

char16_t foldedLatin1(char c)
{
    return char16_t(QChar::toCaseFolded(char32_t(uchar(c))));
}

// Whether the line holds a skipped-line marker, in any case. One pass over the line however long it
// is: only the markers that begin with a position's first two letters are tried there, and two ASCII
// characters no marker begins with are passed by one look in a table.
bool holdsSkippedMarker(QStringView line)
{
    constexpr qsizetype kMarkers = qsizetype(std::size(kSkippedLineMarkers));
    using Pair = std::pair<char16_t, char16_t>;
    static const std::array<Pair, kMarkers> starts = [] {
        std::array<Pair, kMarkers> out{};
        for (qsizetype m = 0; m < kMarkers; ++m)
            out[m] = {foldedLatin1(kSkippedLineMarkers[m][0]), foldedLatin1(kSkippedLineMarkers[m][1])};
        return out;
    }();
    static const std::array<bool, 128> asciiStarts = [] {
        std::array<bool, 128> out{};
        for (int c = 0; c < 128; ++c)
            for (const Pair &start : starts)
                out[c] = out[c] || foldedLatin1(char(c)) == start.first;
        return out;
    }();
    static const std::array<std::bitset<128>, 128> asciiPairs = [] {
        std::array<std::bitset<128>, 128> out{};
        for (const Pair &start : starts)
            for (int c = 0; c < 128; ++c)
                for (int d = 0; d < 128 && foldedLatin1(char(c)) == start.first; ++d)
                    out[c][d] = out[c][d] || foldedLatin1(char(d)) == start.second;
        return out;
    }();
    static const std::array<QString, kMarkers> markers = [] {
        std::array<QString, kMarkers> out;
        for (qsizetype m = 0; m < kMarkers; ++m)
            out[m] = QString::fromLatin1(kSkippedLineMarkers[m]);
        return out;
    }();
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const char16_t c = line.at(i).unicode();
        const char16_t d = line.at(i + 1).unicode();
        if (c < 128 && (d < 128 ? !asciiPairs[c][d] : !asciiStarts[c]))
            continue;
        const Pair here = c < 128 && d < 128
            ? Pair{asciiLower(c), asciiLower(d)}
            : Pair{line.at(i).toCaseFolded().unicode(), line.at(i + 1).toCaseFolded().unicode()};
        for (qsizetype m = 0; m < kMarkers; ++m)
            if (starts[m] == here && line.size() - i >= markers[m].size()
                && sameNoCase(line.sliced(i, markers[m].size()), markers[m]))
                return true;
    }
    return false;
}

qsizetype longestSkippedMarker()
{
    static const qsizetype longest = [] {
        qsizetype most = 0;
        for (const char *marker : kSkippedLineMarkers)
            most = std::max<qsizetype>(most, qstrlen(marker));
        return most;
    }();
    return longest;
}

bool isContinuation(QStringView line)
{
    return !line.isEmpty() && (line.at(0) == QLatin1Char(' ') || line.at(0) == QLatin1Char('\t'));
}

// The header with each field cut after its first kFieldChars characters as written (its continuation
// lines and their line ends among them), counted from after its name, colon and blank; a line that
// names no field counts from its start. Real fields are far shorter and stay whole. Every later reading
// of the header, the walk for addresses too, then costs at most so much a field. Null when no field is
// cut: the header stays where it stands, uncopied.
QString cutFields(QStringView header)
{
    if (header.size() <= BounceEngine::kFieldChars)
        return QString();
    QString out;
    bool cut = false;
    QStringView firstLine;  // of the field of the line in hand
    qsizetype fieldEnd = 0; // where that field is cut
    bool valueFound = true; // fieldEnd counts from the field's value: until then, from its start
    for (qsizetype at = 0; at < header.size();) {
        const qsizetype newline = indexOfChar(header, QLatin1Char('\n'), at);
        const qsizetype end = newline < 0 ? header.size() : newline + 1;
        const QStringView line = header.sliced(at, end - at);
        if (at == 0 || !isContinuation(line)) {
            firstLine = line;
            fieldEnd = at + BounceEngine::kFieldChars;
            valueFound = false;
        }
        // Where the value begins is looked for only in a field that reaches that far.
        if (end > fieldEnd && !valueFound) {
            valueFound = true;
            const QStringView start = firstLine.first(std::min(firstLine.size(), BounceEngine::kFieldChars));
            const qsizetype colon = start.indexOf(QLatin1Char(':'));
            qsizetype valueAt = colon + 1;
            const QChar after = valueAt < firstLine.size() ? firstLine.at(valueAt) : QChar();
            if (colon >= 0 && (after == QLatin1Char(' ') || after == QLatin1Char('\t')))
                ++valueAt;
            fieldEnd += valueAt;
        }
        if (end <= fieldEnd) {
            if (cut)
                out += line;
        } else {
            if (!cut) {
                // What was kept whole so far is copied once; only pages written are paid for.
                cut = true;
                out.reserve(header.size());
                out += header.first(at);
            }
            if (at < fieldEnd) {
                QStringView kept = line.first(fieldEnd - at);
                if (kept.endsWith(QLatin1Char('\r')))
                    kept.chop(1);
                out += kept;
                if (newline >= 0)
                    out += kCrLf;
            }
        }
        at = end;
    }
    return out;
}

} // namespace

// The address candidates of a text in order, as the extraction sees them: the word around every "@"
// of every line, or a file path or pipe command word, which is no address. A line holding a
// skipped-line marker, and its folded continuation, give none. A walk can stop after any candidate and
// go on from there later.
class BounceEngine::CandidateWalk {
public:
    explicit CandidateWalk(QStringView text) : m_text(text) {}

    bool done() const { return !m_inLine && m_lineStart > m_text.size(); }
    // Characters of the text walked: up to the next candidate's "@", or to where the line being
    // checked is checked, or to the next line.
    qsizetype position() const
    {
        if (!m_inLine)
            return std::min(m_lineStart, m_text.size());
        const qsizetype lineAt = m_line.constData() - m_text.constData();
        return lineAt + (m_checked >= 0 ? std::min(m_checked, m_line.size()) : m_sign >= 0 ? m_sign : m_line.size());
    }

    // Calls visit(address, deliveryTarget) for the next candidates (one of the two empty) as long as
    // take() allows one more, up to most of them, and stops once about chars characters have been
    // checked for skipped-line markers, which is done a stretch at a time within a line (negative: no
    // bound). Once take() refuses, the rest of the text is only counted: returns how many candidates
    // were left unread.
    template<typename Take, typename Visit>
    qsizetype run(Take take, Visit visit, qsizetype most = -1, qsizetype chars = -1)
    {
        const QChar at = QLatin1Char('@');
        qsizetype unread = 0;
        qsizetype visited = 0;
        qsizetype checked = 0;
        for (;;) {
            if (!m_inLine) {
                if (m_lineStart > m_text.size() || (chars >= 0 && checked >= chars))
                    return unread;
                const qsizetype lineStart = m_lineStart;
                qsizetype lineEnd = crlfAt(m_text, lineStart);
                if (lineEnd < 0)
                    lineEnd = m_text.size();
                m_line = m_text.mid(lineStart, lineEnd - lineStart);
                m_lineStart = lineEnd + 2;
                // A folded "Message-Id:" or "Received:" line carries its identifier or "for <...>" on
                // the next line.
                if (m_skipping && isContinuation(m_line))
                    continue;
                if (m_signAhead < lineStart) {
                    m_signAhead = m_text.indexOf(at, lineStart);
                    if (m_signAhead < 0)
                        m_signAhead = m_text.size();
                }
                // A line without "@" gives no candidate: whether it holds a marker matters only to a
                // folded line after it.
                if (m_signAhead >= lineEnd
                    && (m_lineStart >= m_text.size() || !isContinuation(m_text.sliced(m_lineStart)))) {
                    m_skipping = false;
                    checked += std::max<qsizetype>(m_line.size(), 1);
                    continue;
                }
                m_inLine = true;
                m_checked = 0;
                m_sign = -1;
            }
            if (m_checked >= 0) {
                // A marker anywhere in the line skips all of it, so the line is checked before its
                // first candidate; the stretches overlap by a marker's length.
                if (chars >= 0 && checked >= chars)
                    return unread;
                const qsizetype left = m_line.size() - m_checked;
                const qsizetype stretch = chars < 0 ? left : std::min(std::max<qsizetype>(chars - checked, 1), left);
                m_skipping = holdsSkippedMarker(m_line.mid(m_checked, stretch + longestSkippedMarker()));
                m_checked += stretch;
                checked += std::max<qsizetype>(stretch, 1);
                if (m_skipping) {
                    m_inLine = false;
                } else if (m_checked >= m_line.size()) {
                    m_checked = -1;
                    if (m_stopped) {
                        unread += m_line.count(at);
                        m_inLine = false;
                    } else {
                        m_from = 0;
                        m_sign = m_line.indexOf(at);
                    }
                }
                continue;
            }
            if (m_sign < 0) {
                m_inLine = false;
                continue;
            }
            if (most >= 0 && visited >= most)
                return unread;
            // The candidate of an "@" reaches from the "@" before it to the "@" after it.
            const qsizetype next = m_line.indexOf(at, m_sign + 1);
            if (!take()) {
                m_stopped = true;
                unread += 1 + (next < 0 ? 0 : m_line.sliced(next).count(at));
                m_inLine = false;
                continue;
            }
            // The candidate holds this one "@": only its word is read, however long the candidate.
            const QStringView candidate = m_line.mid(m_from, (next < 0 ? m_line.size() : next) - m_from);
            QString deliveryTarget;
            const QString address = MailParsingLib_v2::ExtractMailFromText(
                MailParsingLib_v2::AddressStretch(candidate, m_sign - m_from).toString(), &deliveryTarget);
            visit(address, address.isEmpty() ? deliveryTarget : QString());
            ++visited;
            m_from = m_sign + 1;
            m_sign = next;
        }
    }

private:
    QStringView m_text;
    qsizetype m_lineStart = 0; // where the next line begins
    bool m_inLine = false;     // a line is being checked or walked
    QStringView m_line;
    qsizetype m_checked = -1;  // in the line: how far it is checked for markers; -1 when all of it is
    qsizetype m_from = 0;      // in the line: where the next candidate begins
    qsizetype m_sign = -1;     // in the line: the next candidate's "@"; -1 when the line is done
    bool m_skipping = false;   // the last line read holds a skipped-line marker
    qsizetype m_signAhead = -1; // the first "@" of the text at or after a line start passed; its size when none
    bool m_stopped = false;    // take() refused: the rest is only counted
};

namespace {

// A MIME part's type: the text after its first "Content-Type: ", up to the next one, its first ";" or
// its line end, trimmed and without double quotes. Only the part itself is read, and of the value its
// first kFieldChars characters, as of every field.
QString partType(QStringView part)
{
    const QStringView name(u"Content-Type: ");
    const qsizetype at = valueStart(part, name);
    if (at < 0)
        return QString();
    QStringView value = part.mid(at, BounceEngine::kFieldChars);
    const qsizetype next = valueStart(value, name);
    for (const qsizetype end :
         {next < 0 ? next : next - name.size(), value.indexOf(QLatin1Char(';')), value.indexOf(kCrLf)})
        if (end >= 0)
            value = value.left(end);
    QString type = value.trimmed().toString();
    type.remove(QLatin1Char('"'));
    return type;
}

bool isDeliveryStatusType(const QString &type)
{
    for (const char *t : kDeliveryStatusTypes)
        if (equalsNoCase(type, QLatin1String(t)))
            return true;
    return false;
}

// The message as one text: header, blank line, body. Where they stand so in one buffer, as the engine
// reads a message, it is that stretch of the buffer; else they are joined into joined.
QStringView wholeMessage(QStringView header, QStringView body, QString &joined)
{
    if (!header.isNull() && !body.isNull() && header.data() + header.size() + kBlankLine.size() == body.data()
        && QStringView(header.end(), kBlankLine.size()) == kBlankLine)
        return QStringView(header.data(), body.data() + body.size());
    joined.reserve(header.size() + kBlankLine.size() + body.size());
    joined.append(header).append(kBlankLine).append(body);
    return joined;
}

// The size of the envelope lines a message begins with where header fields follow them, their line ends
// included; 0 where there are none. A dredged message keeps those of its mailbox: "From " (or ">From ")
// with the sender and the date of delivery, the first after a separator without its "From ".
qsizetype envelopeSize(QStringView header)
{
    const auto beginsField = [](QStringView line) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == QLatin1Char(':'))
                return i > 0;
            if (c.unicode() <= ' ' || c.unicode() > '~')
                return false;
        }
        return false;
    };
    for (qsizetype at = 0;;) {
        // A field's name ends at its colon, before the line's end is looked for.
        if (beginsField(header.sliced(at)))
            return at;
        const qsizetype end = crlfAt(header, at);
        const QStringView line = header.sliced(at, (end < 0 ? header.size() : end) - at);
        qsizetype quotes = 0;
        while (quotes < line.size() && line.at(quotes) == QLatin1Char('>'))
            ++quotes;
        QStringView rest = line.sliced(quotes);
        if (rest.startsWith(QLatin1String("From ")))
            rest = rest.sliced(5);
        else if (quotes > 0 || at > 0)
            return 0;
        // A date is a few words: a line longer than an envelope line can be is none. A character past
        // Latin-1 is in no date, and becomes one that is in none either.
        constexpr qsizetype kLongest = 512;
        if (end < 0 || rest.size() > kLongest)
            return 0;
        char latin1[kLongest];
        for (qsizetype i = 0; i < rest.size(); ++i)
            latin1[i] = rest.at(i).unicode() < 0x100 ? char(rest.at(i).unicode()) : '?';
        if (!EnvelopeLine::isDatedSender(QByteArrayView(latin1, rest.size())))
            return 0;
        at = end + 2;
    }
}

} // namespace

BounceEngine::BounceEngine(BounceEngineWindow &window, BounceListModel &list) : m_window(window), m_list(list) {}

class BounceEngine::ListingBatch {
public:
    explicit ListingBatch(BounceEngine &engine) : m_engine(engine) { ++m_engine.m_batchDepth; }
    ~ListingBatch()
    {
        if (--m_engine.m_batchDepth == 0)
            m_engine.listWaiting();
    }
    ListingBatch(const ListingBatch &) = delete;
    ListingBatch &operator=(const ListingBatch &) = delete;

private:
    BounceEngine &m_engine;
};

void BounceEngine::listWaiting()
{
    if (m_waiting.isEmpty())
        return;
    const QList<BounceListModel::Listing> waiting = std::exchange(m_waiting, {});
    m_waitingKeys.clear();
    m_list.Bounce_AddToList(waiting, BounceListModel::DailyLog::Write);
}

void BounceEngine::log(const QString &text)
{
    // Mail text never adds lines to the log (the status separator, TAB, stays) nor makes one without bound.
    QString line = TextUtil::firstChars(text, TextUtil::kMaxLogChars);
    for (QChar &c : line)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            c = QLatin1Char(' ');
    m_window.POP3_Log(line + QLatin1Char('\n'), -1);
    --m_budget.logLines;
}

bool BounceEngine::takeCandidate()
{
    if (!m_budget.left())
        return false;
    --m_budget.candidates;
    ++m_budget.read;
    return true;
}

bool BounceEngine::POP3_GetMessage(QByteArrayView start, qint64 size)
{
    const ListingBatch batch(*this);
    return ExceptionGuard(QStringLiteral("[Dlg_Main] POP3_GetMessage (method)"), false, [&] {
        const QByteArrayView raw = readPart(start, size);
        if (raw.size() < size)
            log(QStringLiteral(" ~ Message of ") + QString::number(size) + QStringLiteral(" bytes: its first ")
                + QString::number(raw.size()) + QStringLiteral(" bytes are read"));
        return readMessage(raw, raw.size());
    });
}

std::unique_ptr<BounceEngine::TextListing> BounceEngine::POP3_GetText(const QByteArray &text)
{
    // Only the part a message would be read in is analysed, so that a text of any length costs the
    // window no more than a message before its listing begins.
    const QByteArrayView part = readPart(text, text.size());
    m_wholeText = true;
    m_wholeTextBytes = text;
    ExceptionGuard(QStringLiteral("[Dlg_Main] POP3_GetMessage (method)"), false,
                   [&] { return readMessage(part, text.size()); });
    m_wholeText = false;
    m_wholeTextBytes = QByteArray();
    return std::move(m_listing);
}

QByteArrayView BounceEngine::readPart(QByteArrayView raw, qint64 size)
{
    if (qMax<qint64>(size, raw.size()) <= kReadLimit)
        return raw;
    // Cut after a line end, so that no line is read in half.
    const QByteArrayView read = raw.first(qMin(raw.size(), kReadLimit));
    const qsizetype lineEnd = read.lastIndexOf('\n');
    return read.first(lineEnd > 0 ? lineEnd + 1 : read.size());
}

bool BounceEngine::readMessage(QByteArrayView raw, qsizetype textSize)
{
    // Bytes map one to one onto characters here; header values are decoded in their charset later.
    // The message is decoded once: header, body and the text walked for addresses are stretches of it,
    // so a message of megabytes is never copied whole. A listing of a text of the user's own grows it by
    // the text's rest.
    const auto release = qScopeGuard([this] {
        m_text = QString();
        m_header = QString();
        m_rest = QByteArrayView();
    });
    m_text = QString::fromLatin1(raw);
    m_rest = QByteArrayView(raw.data(), textSize).sliced(raw.size());
    QChar *const text = m_text.data();
    const qsizetype split = blankLineAt(m_text);
    QStringView header;
    QStringView body;
    m_noBlankLine = split < 0;
    if (m_noBlankLine) {
        // Dredged and pasted texts often have no header: the whole text is header and body alike.
        body = m_text;
        if (body.contains(QLatin1Char('\t'))) {
            m_header = QString(m_text).replace(QLatin1Char('\t'), QLatin1Char(' '));
            header = m_header;
        } else {
            header = body;
        }
    } else {
        body = QStringView(m_text).sliced(split + kBlankLine.size());
        // A field cut stays where its header stood, right before the blank line, so that the message is
        // still one text; only a cut that came out longer (an LF alone made CR LF) stands apart.
        QString cut = cutFields(QStringView(text, split));
        QChar *start = text;
        if (cut.isNull()) {
            header = QStringView(text, split);
        } else if (cut.size() <= split) {
            start = std::copy(cut.cbegin(), cut.cend(), text + split - cut.size()) - cut.size();
            header = QStringView(start, cut.size());
        } else {
            m_header = std::move(cut);
            start = m_header.data();
            header = m_header;
        }
        std::replace(start, start + header.size(), QChar(QLatin1Char('\t')), QChar(QLatin1Char(' ')));
    }
    m_budget = Budget();
    const bool taken = Bounce_Process(header, body);
    if (m_budget.passedOver > 0) {
        ++m_budgetCuts;
        log(TextCatalog::fill(kStatus::kStatusMessageBudgetSpent(), QString::number(m_budget.read),
                              QString::number(m_budget.passedOver)));
    }
    return taken;
}

QString BounceEngine::Bounce_GetFullHeader(QStringView text, const QString &name, bool trimAndJoin)
{
    return ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_GetFullHeader (method)"), QString(), [&] {
        const QString head = name + QLatin1Char(' ');
        qsizetype start;
        if (text.startsWith(head, kNoCase)) {
            start = head.size();
        } else {
            start = valueStart(text, QString(kCrLf + head));
            if (start < 0)
                return QString();
        }
        QStringView written = text.sliced(start);
        if (written.size() > kFieldChars) {
            written.truncate(kFieldChars);
            if (written.endsWith(QLatin1Char('\r')))
                written.chop(1);
        }
        qsizetype end = written.indexOf(kCrLf);
        QString value = (end < 0 ? written : written.first(end)).toString();
        while (end >= 0) {
            const qsizetype lineStart = end + 2;
            const qsizetype next = written.indexOf(kCrLf, lineStart);
            QString line = written.sliced(lineStart, (next < 0 ? written.size() : next) - lineStart).toString();
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
            if (!line.startsWith(QLatin1Char(' ')))
                break;
            if (trimAndJoin)
                value += QLatin1Char(' ') + line.trimmed();
            else
                value += line;
            end = next;
        }
        return value;
    });
}

bool BounceEngine::Bounce_Process(QStringView header, QStringView body)
{
    const ListingBatch batch(*this);
    return ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_Process (method)"), false, [&] {
        // What stands above the header and after a multipart body's closing delimiter (a dredged
        // message's envelope lines, a note of the user's under a saved bounce) is no part of the message:
        // it never names a failed recipient, nor changes what the message says.
        const qsizetype envelope = envelopeSize(header);
        header = header.sliced(envelope);
        if (m_noBlankLine)
            body = body.sliced(envelope);
        QString contentType = fullHeader(header, QStringLiteral("Content-type:"));
        contentType.remove(QLatin1Char('"'));
        QString boundary;
        if (findNoCase(contentType, u"boundary=") >= 0) {
            boundary = cutAt(field(contentType, QStringLiteral("boundary="), 2), QStringLiteral(";")).trimmed();
        } else {
            const qsizetype typeAt = findNoCase(header, u"Content-type:");
            const QStringView rest = typeAt < 0 ? QStringView() : header.mid(typeAt + 13, kFieldChars);
            const qsizetype at = findNoCase(rest, u"boundary=");
            if (at >= 0) {
                boundary = cutAt(cutAt(rest.mid(at + 9).toString(), kCrLf), QStringLiteral(";")).trimmed();
                boundary.remove(QLatin1Char('"'));
            }
        }
        // The parts, once cut, are the ones a delivery notification is read from: looked for once.
        std::optional<MultipartBody> multipart;
        const QStringView multipartType = u"multipart/";
        if (!m_noBlankLine && !boundary.isEmpty() && contentType.size() >= multipartType.size()
            && sameNoCase(QStringView(contentType).first(multipartType.size()), multipartType))
            body = multipart.emplace(body, boundary).endAtClose();

        const QString trackingField = QStringLiteral("X-Bounce-Tracking-Info:");
        QString trackingValue;
        if (findNoCase(header, trackingField) >= 0)
            trackingValue = fullHeader(header, trackingField);
        else if (findNoCase(body, trackingField) >= 0)
            trackingValue = fullHeader(body, trackingField);
        const QString token = cutAt(field(trackingValue, QStringLiteral("<"), 2), QStringLiteral(">"));

        const bool reportType =
            equalsNoCase(cutAt(contentType, QStringLiteral(";")).trimmed(), QStringLiteral("multipart/report"))
            && equalsNoCase(cutAt(field(contentType, QStringLiteral("report-type="), 2), QStringLiteral(";")).trimmed(),
                            QStringLiteral("delivery-status"));
        bool notification = reportType;
        for (const char *type : kDeliveryStatusTypes)
            notification = notification
                || findNoCase(body, QString(QStringLiteral("Content-Type: ") + QLatin1String(type) + QLatin1Char(';'))) >= 0;
        if (!notification)
            return Bounce_Process_Default(header, body, token);

        // The parts are looked at where they lie: a body of very many delimiters costs one pass and no
        // copies.
        MultipartBody parts = multipart ? std::move(*multipart) : MultipartBody(body, boundary);
        for (QStringView part; parts.next(&part);)
            if (isDeliveryStatusType(partType(part)))
                return Bounce_Process_DSN(header, part, token);
        return Bounce_Process_Default(header, body, token);
    });
}

QString BounceEngine::decode(const QString &value) const
{
    return TextUtil::blankControls(
        moToolbox::Internet_ISOStringDecode(value.toLatin1(), true, false, m_window.defaultCharset()).trimmed());
}

QDateTime BounceEngine::bounceDate(const QString &dateText) const
{
    // Worked out once a second: a bounce's date shows no finer time.
    const QDateTime now = Clock::nowToTheSecond();
    // A missing or unreadable date gives now.
    QDateTime date = dateText.isEmpty() ? now : moToolbox::Date_DecodeInternetDate(dateText);
    if (!date.isValid())
        date = now;
    // A bounce is never dated on a later day than today; its time of day stays.
    if (moToolbox::Date_ConvertToNumber(date) > moToolbox::Date_ConvertToNumber(now))
        date = moToolbox::Date_LocalDateTime(now.date(), date.time());
    return date;
}

bool BounceEngine::Bounce_Process_DSN(QStringView header, QStringView part, const QString &token)
{
    const ListingBatch batch(*this);
    return ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_Process_DSN (method)"), false, [&] {
        const QString subject = shown(decode(valueAfter(header, u"\r\nSubject: ")));
        const QDateTime date = bounceDate(valueAfter(header, u"Date: ").trimmed());

        QString partGuess; // the status guessed from the whole part, computed once when needed
        bool taken = false;
        // The records, split at blank lines, are read where they lie, one after another, each counted
        // against the message's budget; once it is spent the rest of the part is only counted.
        for (qsizetype at = 0; at <= part.size();) {
            if (!m_budget.left()) {
                m_budget.passedOver += failedRecords(part.sliced(at));
                break;
            }
            --m_budget.records;
            qsizetype end = blankLineAt(part, at);
            if (end < 0)
                end = part.size();
            const QStringView record = part.sliced(at, end - at).trimmed();
            at = end + kBlankLine.size();
            if (!isFailedOrDelayed(QStringView(valueAfter(record, u"Action: ")).trimmed()))
                continue;

            QString code;
            QString status;
            if (const qsizetype at = valueStart(record, u"Diagnostic-Code: "); at >= 0) {
                code = StatusGuessTable::findBlankDelimitedCode(takeValue(record, at));
                if (!code.isEmpty())
                    status = Bounce_StatusLookup(code);
            }
            if (code.isEmpty()) {
                if (const qsizetype at = valueStart(record, u"Status: "); at >= 0) {
                    code = cutAt(takeValue(record, at), QStringLiteral(" ")).trimmed();
                    status = Bounce_StatusLookup(code);
                }
            }
            if (status.trimmed().isEmpty()
                || equalsNoCase(BounceStatus::reason(status), Multilingua::kBounceReasonOther())) {
                if (partGuess.isEmpty())
                    partGuess = Bounce_StatusGuess(part);
                status = partGuess;
            }

            m_window.Interface_UpdateStatus(kStatus::kStatusBounceFound(), 0, false);
            log(QStringLiteral(" ~ Mail Subject: '") + subject + QLatin1Char('\''));
            log(QStringLiteral("[x] Extracting address from DSN record (#") + code + QLatin1Char(')'));

            QString recipient;
            QStringView recipientField;
            for (const char16_t *name : kDsnRecipientFields) {
                if (!recipient.isEmpty())
                    break;
                const qsizetype at = valueStart(record, QStringView(name));
                if (at < 0)
                    continue;
                const QString value = takeValue(record, at).trimmed();
                QString candidate;
                if (value.contains(QLatin1Char(';')))
                    candidate = field(value, QStringLiteral(";"), 2).trimmed();
                else if (value.contains(QLatin1Char('<')) && value.contains(QLatin1Char('>')))
                    candidate = cutAt(field(value, QStringLiteral("<"), 2), QStringLiteral(">")).trimmed();
                else
                    candidate = value;
                // A bare local name, a pipe command or a mailbox file is no address; the next field may
                // hold one.
                if (candidate.contains(QLatin1Char('@')) && !isPipeOrPath(candidate)) {
                    recipient = candidate;
                    recipientField = QStringView(name).chopped(2);
                }
            }
            taken = extractRecipient(recipient, recipientField, status, date, token) || taken;
        }
        if (!taken)
            logNothingListed(subject);
        return taken;
    });
}

void BounceEngine::logNothingListed(const QString &subject)
{
    // Such a message is left where it is (on the server too), so the log has to say why.
    log(QStringLiteral(" ~ Not a bounce, no address found: '") + subject + QLatin1Char('\''));
}

QString BounceEngine::headerValue(QStringView header, const QString &name)
{
    if (header.startsWith(name, kNoCase))
        return takeValue(header, name.size());
    return valueAfter(header, QString(kCrLf + name));
}

QString BounceEngine::valueAfter(QStringView text, QStringView name)
{
    const qsizetype at = valueStart(text, name);
    return at < 0 ? QString() : takeValue(text, at);
}

QString BounceEngine::takeValue(QStringView text, qsizetype start)
{
    const QStringView value = valueFrom(text, start);
    m_budget.fieldChars += value.size();
    return value.toString();
}

QString BounceEngine::fullHeader(QStringView text, const QString &name)
{
    const QString value = Bounce_GetFullHeader(text, name, true);
    m_budget.fieldChars += value.size();
    return value;
}

QSet<QString> BounceEngine::ownAddresses(QStringView header)
{
    // The walk has an allowance of its own, so that a stranger's long "To:" never spends the budget
    // the failed recipients need.
    QSet<QString> own;
    CandidateWalk(decode(fullHeader(header, QStringLiteral("To:"))))
        .run(
            [this] {
                if (m_budget.ownRead >= kMessageCandidates)
                    return false;
                ++m_budget.ownRead;
                return true;
            },
            [&own](const QString &address, const QString &) {
                if (!address.isEmpty())
                    own.insert(address.toCaseFolded());
            });
    return own;
}

bool BounceEngine::Bounce_Process_Default(QStringView header, QStringView body, const QString &token)
{
    const ListingBatch batch(*this);
    return ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_Process_Default (method)"), false, [&] {
        const QString fullSubject = decode(headerValue(header, QStringLiteral("Subject: ")));
        const QString subject = shown(fullSubject);
        const QString sender = decode(headerValue(header, QStringLiteral("From: ")));
        const QString recipient = decode(headerValue(header, QStringLiteral("To: ")));
        const QDateTime date = bounceDate(headerValue(header, QStringLiteral("Date: ")).trimmed());

        log(QStringLiteral(" ~ Mail Subject: '") + subject + QLatin1Char('\''));

        qint64 source = 0;
        QString ruleReason;
        if (m_window.skipAllRules()) {
            log(QStringLiteral("[x] Bounce detected -> Skipping rules"));
        } else {
            const QString result = Mail_ApplyRules(fullSubject, sender, body, recipient);
            if (result.isEmpty()) {
                source = -1;
            } else {
                source = TextUtil::valueInRange(field(result, QStringLiteral("\t"), 1), -1, 1000000);
                ruleReason = field(result, QStringLiteral("\t"), 2).trimmed();
                if (equalsNoCase(ruleReason, Multilingua::kBounceReasonUndefined()))
                    ruleReason.clear();
            }
        }
        if (source < 0)
            return false;

        m_window.Interface_UpdateStatus(QStringLiteral("Bounce found..."), 0, false);

        QString status;
        QStringView beforeMarker;
        if (!ruleReason.isEmpty()) {
            status = BounceStatus::make(Multilingua::kBounce_Hard(), ruleReason);
        } else {
            const StatusGuessTable::TextScan scan(body);
            qsizetype markerAt = -1;
            if (scan.firstMarker(&markerAt) >= 0) {
                beforeMarker = body.first(markerAt);
                status = scan.guess(markerAt);
                source = RuleLines::SourceBeforeReturnedMessage;
            } else if (Multilingua::kUnsubscribeCommand().contains(QLatin1Char('<') + fullSubject + QLatin1Char('>'), kNoCase)) {
                status = BounceStatus::make(Multilingua::kBounce_Hard(), subject);
            } else {
                status = scan.guess();
            }
            if (equalsNoCase(BounceStatus::reason(status), Multilingua::kBounceReasonOther()))
                status += QStringLiteral(" \"") + subject + QLatin1Char('"');
        }

        QString joined;
        const QStringView fullMessage = m_noBlankLine ? body : wholeMessage(header, body, joined);
        QStringView text;
        QString where;
        bool toTheEnd = false; // the text reaches the message's end
        switch (source) {
        case RuleLines::SourceSender:
            text = sender;
            where = QStringLiteral("Sender");
            break;
        case RuleLines::SourceRecipient:
            text = recipient;
            where = QStringLiteral("Recipient");
            break;
        case RuleLines::SourceHeaders:
            text = header;
            where = QStringLiteral("Headers");
            break;
        case RuleLines::SourceBody:
            text = body;
            where = QStringLiteral("message body");
            toTheEnd = true;
            break;
        case RuleLines::SourceBeforeReturnedMessage:
            text = beforeMarker;
            where = QStringLiteral("message body");
            break;
        default:
            text = fullMessage;
            where = QStringLiteral("full message");
            toTheEnd = true;
            break;
        }
        // The mailbox receiving the reports is named in nearly every one; only a rule reading the
        // recipient on purpose may list it.
        QSet<QString> own;
        if (source != RuleLines::SourceRecipient)
            own = ownAddresses(header);
        if (m_wholeText) {
            // The listing keeps the text it walks: the message's own, to be grown by the rest of the
            // text, or else a copy.
            QString storage;
            qsizetype from = 0;
            const QStringView read(m_text);
            // A body cut before its end (at a multipart body's closing delimiter) grows by no rest.
            toTheEnd = toTheEnd && body.data() + body.size() == read.data() + read.size();
            if (toTheEnd && text.data() + text.size() == read.data() + read.size()) {
                from = text.data() - read.data();
                storage = m_text;
            } else {
                storage = text.toString();
            }
            const QByteArray rest = toTheEnd && !m_rest.isEmpty() ? m_wholeTextBytes : QByteArray();
            m_listing.reset(new TextListing(*this, std::move(storage), from, rest,
                                            rest.isEmpty() ? 0 : rest.size() - m_rest.size(),
                                            startExtraction(status, date, token, own), where, subject));
            return false;
        }
        const bool result = Mail_Extract(text, status, date, token, own);
        log(QStringLiteral("[x] Extracting address from ") + where);
        if (!result)
            logNothingListed(subject);
        return result;
    });
}

QString BounceEngine::Mail_ApplyRules(const QString &subject, const QString &sender, QStringView body,
                                      const QString &recipient)
{
    m_window.Interface_UpdateStatus(TextCatalog::fill(kStatus::kStatusApplyingRulesCustom(), shown(subject)), 0, false);
    log(QStringLiteral(" ~ Applying rules to \"") + shown(subject) + QLatin1Char('"'));
    const QList<RuleLine> rules = m_window.rulesSnapshot();
    for (const RuleLine &rule : rules) {
        // A blank value would otherwise take every message as a bounce.
        if (!rule.active || rule.value.trimmed().isEmpty())
            continue;
        QStringView text;
        QLatin1String word;
        switch (rule.field) {
        case RuleLines::FieldSubject:
            text = subject;
            word = QLatin1String("Subject");
            break;
        case RuleLines::FieldSender:
            text = sender;
            word = QLatin1String("Sender");
            break;
        case RuleLines::FieldMessage:
            text = body;
            word = QLatin1String("Body");
            break;
        case RuleLines::FieldRecipient:
            text = recipient;
            word = QLatin1String("Recipient");
            break;
        default:
            continue; // an unknown field tests nothing
        }
        bool hit = false;
        QLatin1String words;
        switch (rule.op) {
        case RuleLines::OpContains:
            hit = text.contains(rule.value, kNoCase);
            words = QLatin1String(" contains ");
            break;
        case RuleLines::OpIsEqualTo:
            hit = text.compare(rule.value, kNoCase) == 0;
            words = QLatin1String(" = ");
            break;
        case RuleLines::OpStartsWith:
            hit = text.startsWith(rule.value, kNoCase);
            words = QLatin1String(" starts with ");
            break;
        case RuleLines::OpEndsWith:
            hit = text.endsWith(rule.value, kNoCase);
            words = QLatin1String(" ends with ");
            break;
        default:
            continue;
        }
        if (hit) {
            log(QStringLiteral("[x] Bounce detected -> ") + word + words + rule.value);
            return QString::number(rule.source) + QLatin1Char('\t') + rule.result;
        }
    }
    m_window.Interface_UpdateStatus(kStatus::kStatusNoBounceFound(), 0, false);
    log(QStringLiteral(" ~ No bounce found."));
    return QString();
}

QString BounceEngine::Bounce_StatusLookup(const QString &code)
{
    return EnhancedStatusTable::Bounce_StatusLookup(code);
}

QString BounceEngine::Bounce_StatusGuess(QStringView text)
{
    return ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_StatusGuess (method)"), QString(),
                          [&] { return StatusGuessTable::Bounce_StatusGuess(text); });
}

bool BounceEngine::Mail_ValidLine(const QString &line)
{
    return line.contains(QLatin1Char('@')) && !holdsSkippedMarker(line);
}

bool BounceEngine::Mail_Duplicate(const QString &address) const
{
    return m_list.containsAddress(address) || m_waitingKeys.contains(address.trimmed().toCaseFolded());
}

bool BounceEngine::Mail_Extract(QStringView text, const QString &status, const QDateTime &date, const QString &token,
                                const QSet<QString> &ownAddresses)
{
    const ListingBatch batch(*this);
    return ExceptionGuard(QStringLiteral("[Dlg_Main] Mail_Extract (method)"), false, [&] {
        Extraction extraction = startExtraction(status, date, token, ownAddresses);
        m_budget.passedOver += CandidateWalk(text).run([this] { return takeCandidate(); },
                                                       [&](const QString &address, const QString &deliveryTarget) {
                                                           handOn(extraction, address, deliveryTarget);
                                                       });
        return extraction.taken;
    });
}

bool BounceEngine::extractRecipient(QStringView value, QStringView fieldName, const QString &status,
                                    const QDateTime &date, const QString &token)
{
    Extraction extraction = startExtraction(status, date, token, {});
    bool first = true;
    bool refused = false; // the budget refused the first
    const qsizetype unread = CandidateWalk(value).run(
        [&] {
            if (!std::exchange(first, false))
                return false;
            refused = !takeCandidate();
            return !refused;
        },
        [&](const QString &address, const QString &deliveryTarget) { handOn(extraction, address, deliveryTarget); });
    if (refused)
        m_budget.passedOver += unread;
    else if (unread > 0)
        log(TextCatalog::fill(kStatus::kStatusRecordNamesOneRecipient(), QString::number(unread), fieldName.toString()));
    return extraction.taken;
}

BounceEngine::Extraction BounceEngine::startExtraction(const QString &status, const QDateTime &date,
                                                       const QString &token, const QSet<QString> &ownAddresses)
{
    const QString reason = status.contains(QLatin1Char('\t')) ? field(status, QStringLiteral("\t"), 2) : status;
    m_window.Interface_UpdateStatus(TextCatalog::fill(kStatus::kStatusExtractingBounceAddress(), reason), 0, false);
    log(QStringLiteral(" ~ Extracting bounce email addresses from \"") + status + QLatin1Char('"'));
    Extraction extraction;
    extraction.status = status;
    extraction.date = date;
    extraction.token = token;
    extraction.own = ownAddresses;
    return extraction;
}

void BounceEngine::handOn(Extraction &x, const QString &address, const QString &deliveryTarget)
{
    const QString key = address.toCaseFolded();
    if (!deliveryTarget.isEmpty()) {
        log(QStringLiteral(" ~ Not an address, a file path or a pipe command: <") + deliveryTarget + QLatin1Char('>'));
    } else if (x.handedOn.contains(key)) {
        log(QStringLiteral(" ~ Already processed: <") + address + QLatin1Char('>'));
    } else if (!MailParsingLib_v2::ValidMailAddress(address)) {
        log(QStringLiteral(" ~ Address invalid: <") + named(address) + QLatin1Char('>'));
    } else if (x.own.contains(key)) {
        log(QStringLiteral(" ~ Skipped, the bounce's own recipient: <") + address + QLatin1Char('>'));
    } else {
        log((Mail_Duplicate(address) ? QStringLiteral(" ~ Duplicate Address: <") : QStringLiteral(" ~ Address found: <"))
            + address + QLatin1Char('>'));
        --m_budget.addresses;
        x.taken = Bounce_Add(address, x.status, x.date, x.token) || x.taken;
        x.handedOn.insert(key);
    }
}

bool BounceEngine::isExcluded(const QString &address) const
{
    const QString tab = QStringLiteral("\t");
    const QString at = QStringLiteral("@");
    const QString any = QStringLiteral("*");
    for (const QString &entry : m_window.emailExclusion()) {
        const QString flag = field(entry, tab, 2);
        if (!flag.isEmpty() && flag != QLatin1String("1"))
            continue;
        const QString pattern = field(entry, tab, 1);
        const QString local = field(pattern, at, 1);
        const QString domain = field(pattern, at, 2);
        bool match;
        if (local.isEmpty() || local == any)
            match = equalsNoCase(field(address, at, 2), domain);
        else if (domain.isEmpty() || domain == any)
            match = equalsNoCase(field(address, at, 1), local);
        else
            match = equalsNoCase(address, pattern);
        if (match)
            return true;
    }
    return false;
}

bool BounceEngine::Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token,
                              BounceListModel::DailyLog dailyLog)
{
    return ExceptionGuard(QStringLiteral("[Dlg_Main] Bounce_Add (method)"), false, [&] {
        const QString trimmed = address.trimmed();
        if (trimmed.isEmpty())
            return false;
        // Whatever a row comes from (a message, a quoted address list, a daily log), what is longer
        // than an address can be is none; listed, it would cost every view and printout of the list.
        if (!MailParsingLib_v2::WithinAddressLength(trimmed)) {
            log(QStringLiteral(" ~ Address invalid: <") + named(trimmed) + QLatin1Char('>'));
            return false;
        }
        // The user chose to drop it: the bounce was still found.
        if (isExcluded(trimmed))
            return true;
        for (const char *prefix : kSystemAddressPrefixes)
            if (trimmed.startsWith(QLatin1String(prefix), kNoCase))
                return false;
        if (m_verdictOnly)
            return true;
        if (m_batchDepth > 0 && dailyLog == BounceListModel::DailyLog::Write) {
            m_waiting.append({trimmed, status, date, -1, false});
            m_waitingKeys.insert(trimmed.toCaseFolded());
        } else {
            listWaiting();
            m_list.Bounce_AddToList(trimmed, status, date, -1, false, dailyLog);
        }
        m_window.Document_HasChanged(true);
        const QString server = m_window.remoteListManagerAddress();
        if (!token.isEmpty() && !server.isEmpty()) {
            log(QStringLiteral(" ~ Send <") + trimmed + QStringLiteral("> to Harvo"));
            m_notifier.send(server, token);
        }
        return true;
    });
}

BounceEngine::TextListing::TextListing(BounceEngine &engine, QString storage, qsizetype from, const QByteArray &rest,
                                       qsizetype restAt, Extraction extraction, const QString &where,
                                       const QString &subject)
    : m_engine(engine), m_storage(std::move(storage)), m_from(from), m_rest(rest), m_restAt(restAt),
      m_signs(QStringView(m_storage).sliced(m_from).count(QLatin1Char('@'))), m_extraction(std::move(extraction)),
      m_where(where), m_subject(subject)
{
    // Room for the whole text at once: its pages are touched as the pieces come in.
    if (m_rest.size() > m_restAt)
        m_storage.reserve(m_from + size());
}

BounceEngine::TextListing::~TextListing() = default;

qsizetype BounceEngine::TextListing::done() const
{
    return m_walk ? m_walk->position() : 0;
}

bool BounceEngine::TextListing::listSome()
{
    if (m_ended)
        return false;
    return ExceptionGuard(QStringLiteral("[Dlg_Main] Mail_Extract (method)"), false, [&] {
        if (!m_walk) {
            if (m_restAt < m_rest.size()) {
                const QByteArrayView piece = QByteArrayView(m_rest).sliced(m_restAt).first(
                    std::min(kMadeAtOnce, m_rest.size() - m_restAt));
                m_storage.append(QLatin1String(piece.data(), piece.size()));
                m_signs += piece.count('@');
                m_restAt += piece.size();
                return true;
            }
            m_rest = QByteArray();
            // A list of a million addresses would otherwise stop the listing while the list, its index
            // and the set of what was handed on grow.
            m_engine.m_list.reserveRows(m_signs);
            m_extraction.handedOn.reserve(std::min(m_signs, BounceListModel::kReservedAtMost));
            m_walk = std::make_unique<CandidateWalk>(QStringView(m_storage).sliced(m_from));
            return true;
        }
        {
            // The rows of the stretch go into the list in one insertion, also when it stops early.
            const ListingBatch batch(m_engine);
            m_walk->run([] { return true; },
                        [this](const QString &address, const QString &deliveryTarget) {
                            m_engine.handOn(m_extraction, address, deliveryTarget);
                        },
                        kCandidatesAtOnce, kCharsAtOnce);
        }
        if (!m_walk->done())
            return true;
        m_ended = true;
        m_engine.log(QStringLiteral("[x] Extracting address from ") + m_where);
        if (!m_extraction.taken)
            m_engine.logNothingListed(m_subject);
        return false;
    });
}
