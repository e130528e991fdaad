/*
 * Parses a document file held in memory, one line at a time, into a DocumentData. readLines()
 * finds the line ends and gives each line to readLine(), which splits it at its TABs and picks the
 * member to set by the first field. The fields are views into m_bytes, so those bytes must stay
 * unchanged while lines are read. The position, the log state and the two caches last between
 * calls, so a caller may stop after any batch and go on later; takeData() belongs after the last
 * one.
 */
#include "document/DocumentReader.h"

#include <array>
#include <cstring>
#include <limits>

#include <QStringDecoder>

#include "mailtext/PasswordRotation.h"
#include "mailtext/moToolbox_Date.h"
#include "text/TextUtil.h"

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kCountMax = std::numeric_limits<qint64>::max();
// The caches are emptied when they reach this size, so that a file of all-different values costs no
// more memory than a file of a few.
constexpr qsizetype kCacheLimit = 1 << 16;

// The first seven TAB-separated fields of a line (0 the key); the missing ones are empty.
using Fields = std::array<QByteArrayView, 7>;

// Cuts the line without copying it. "Mailbox", TAB, "INBOX" gives those two fields and five empty
// ones; whatever follows a seventh TAB is dropped.
Fields split(QByteArrayView line)
{
    Fields fields;
    qsizetype start = 0;
    for (QByteArrayView &f : fields) {
        const char *from = line.data() + start;
        const auto *tab = static_cast<const char *>(std::memchr(from, '\t', size_t(line.size() - start)));
        const qsizetype end = tab ? tab - line.data() : line.size();
        f = line.sliced(start, end - start);
        if (!tab)
            break;
        start = end + 1;
    }
    return fields;
}

// A field as text. Only the file's first bytes may be a byte-order mark: one at the start of a field is
// a character of the field, as in the file read whole.
QString fieldText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

// The sizes must agree first: the key is a view with no ending zero, and a comparison by prefix
// alone would take "SchedulePeriod" for "Schedule".
bool isKey(QByteArrayView key, const char *name)
{
    const qsizetype n = qsizetype(std::strlen(name));
    return key.size() == n && qstrnicmp(key.data(), name, size_t(n)) == 0;
}

qint64 numberInRange(QByteArrayView text, qint64 minimum, qint64 maximum)
{
    return TextUtil::valueInRange(fieldText(text), minimum, maximum);
}

// The cast loses nothing, as both bounds are themselves ints.
int intValue(QByteArrayView text, int minimum = kIntMin, int maximum = kIntMax)
{
    return int(numberInRange(text, minimum, maximum));
}

// The count of a bounce row: plain digits, as the writer writes them, are read on the spot.
qint64 countValue(QByteArrayView text)
{
    // Eighteen digits fit a qint64 whatever they are, so the loop below cannot overflow; longer or
    // empty text takes the general way, which keeps to the range.
    if (text.isEmpty() || text.size() > 18)
        return numberInRange(text, 0, kCountMax);
    qint64 n = 0;
    for (const char c : text) {
        // A sign, a blank or a letter anywhere gives up the quick way and reads the whole field
        // again.
        if (c < '0' || c > '9')
            return numberInRange(text, 0, kCountMax);
        n = n * 10 + (c - '0');
    }
    return n;
}

// Only the single character 1 is true; an empty field, "01" or "true" is false.
bool flagValue(QByteArrayView text)
{
    return text == QByteArrayView("1");
}

} // namespace

DocumentReader::DocumentReader(const QByteArray &bytes, const QDateTime &openingTime)
    : m_bytes(bytes), m_openingTime(openingTime)
{
    if (m_bytes.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

DocumentData DocumentReader::read(const QByteArray &bytes, const QDateTime &openingTime)
{
    DocumentReader reader(bytes, openingTime);
    reader.readLines(std::numeric_limits<qsizetype>::max());
    return reader.takeData();
}

// Once the last line is read m_pos lies past the size, which the division would show as more than
// 100.
double DocumentReader::progress() const
{
    if (m_bytes.isEmpty() || atEnd())
        return 100.0;
    return double(m_pos) / double(m_bytes.size()) * 100.0;
}

bool DocumentReader::readLines(qsizetype maxLines)
{
    const char *text = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    // The position may equal the size: that is the empty line after a final line end, or the one
    // line of an empty file. Reading it moves m_pos to size + 1, which is what atEnd() looks for.
    for (qsizetype n = 0; n < maxLines && m_pos <= size; ++n) {
        // The next LF is looked for once, so a file of CR line ends is not searched to its end per line.
        if (m_nextLineFeed < m_pos) {
            const auto *lf = static_cast<const char *>(std::memchr(text + m_pos, '\n', size_t(size - m_pos)));
            m_nextLineFeed = lf ? lf - text : size;
        }
        const auto *cr = static_cast<const char *>(std::memchr(text + m_pos, '\r', size_t(m_nextLineFeed - m_pos)));
        qsizetype end = cr ? cr - text : m_nextLineFeed;
        readLine(QByteArrayView(text + m_pos, end - m_pos));
        // CR LF counts as one line end. In "a", CR, LF, "b" the first line ends at 1, end moves to
        // 2 and the next line starts at 3; without this step the LF would end an extra, empty
        // line.
        if (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        // A line end at the very end leaves a last, empty line, which reads as nothing.
        m_pos = end + 1;
    }
    return atEnd();
}

// Takes only the exact 19-character form, its separators checked by position before any digit is
// read. An invalid result makes readLine() fall back on the opening time.
QDateTime DocumentReader::dateValue(QByteArrayView text)
{
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return {};
    bool digits = true;
    // Clears digits when it meets anything but a digit; its number is then meaningless and must
    // not be used before that flag is checked.
    const auto number = [text, &digits](qsizetype from, qsizetype length) {
        int n = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char c = text[i];
            digits = digits && c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!digits)
        return {};
    // Packs the parts into one decimal number, so different texts never share a key: 2024-03-05
    // 06:07:08 becomes 20240305060708.
    const qint64 key = ((((qint64(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
    const auto known = m_dates.constFind(key);
    if (known != m_dates.constEnd())
        return *known;
    const QDate date(year, month, day);
    QDateTime value;
    // An impossible date such as 2023-02-30 leaves value invalid, and is cached like the others so
    // that it is not worked out again.
    if (date.isValid() && QTime::isValid(hour, minute, second, 0))
        value = moToolbox::Date_LocalDateTime(date, QTime(hour, minute, second));
    if (m_dates.size() >= kCacheLimit)
        m_dates.clear();
    m_dates.insert(key, value);
    return value;
}

QString DocumentReader::reasonValue(QByteArrayView text)
{
    // The lookup key only wraps the line's bytes, so a reason already known costs no copy.
    const auto known = m_reasons.constFind(QByteArray::fromRawData(text.data(), text.size()));
    if (known != m_reasons.constEnd())
        return *known;
    const QString reason = fieldText(text);
    if (m_reasons.size() >= kCacheLimit)
        m_reasons.clear();
    // The stored key is a real copy, since the cache must not depend on where the line lies.
    m_reasons.insert(text.toByteArray(), reason);
    return reason;
}

void DocumentReader::readLine(QByteArrayView line)
{
    if (line.isEmpty())
        return;
    const Fields f = split(line);
    const QByteArrayView key = f[0];
    const QByteArrayView value = f[1];
    const auto is = [key](const char *name) { return isKey(key, name); };
    DocumentData &d = m_data;

    if (is("/emailAddress")) {
        DocumentBounce b;
        b.address = fieldText(f[1]).trimmed();
        b.reason = reasonValue(f[2]);
        b.count = countValue(f[3]);
        // An empty or missing field means marked, the default of a bounce; any other text than 1
        // unmarks the row.
        b.marked = f[4].isEmpty() || flagValue(f[4]);
        b.date = dateValue(f[5]);
        if (!b.date.isValid())
            b.date = m_openingTime;
        b.hard = flagValue(f[6]);
        d.bounces.append(std::move(b));
    } else if (is("/log")) {
        // A flag tells the first log line, not an empty log: the first line may itself be empty,
        // and its line break would then be lost. An empty line followed by "a" gives CR LF and
        // "a".
        if (m_logStarted)
            d.log += QStringLiteral("\r\n");
        m_logStarted = true;
        d.log += fieldText(value);
    } else if (is("/Rule")) {
        QString rule = QStringLiteral("/Rule");
        // Writes out all six fields after the key, missing ones as empty, so a stored rule has its
        // seven fields however short the line was. The key is spelled "/Rule" whatever case the
        // file used.
        for (qsizetype i = 1; i <= 6; ++i) {
            rule += QLatin1Char('\t');
            rule += fieldText(f[i]);
        }
        d.rules.append(rule);
    } else if (is("FileVersion")) {
        d.fileVersion = numberInRange(value, std::numeric_limits<qint64>::min(), kCountMax);
    } else if (is("EmailCount")) {
        // Not trusted as a count, only as room to make: no more rows than the file has lines for.
        d.bounces.reserve(qsizetype(numberInRange(value, 0, m_bytes.size() / 16)));
    } else if (is("HostAddress")) {
        d.hostAddress = fieldText(value);
    } else if (is("UserID")) {
        d.userId = fieldText(value);
    } else if (is("Mailbox")) {
        d.mailbox = fieldText(value);
    } else if (is("BounceSkipBySizeValue")) {
        d.skipBySizeValue = fieldText(value);
    } else if (is("Password")) {
        // The field holds the encoded form; DocumentData keeps the password in the clear.
        d.password = StoredPassword::fromDocumentField(fieldText(value));
    } else if (is("HostType")) {
        d.hostType = intValue(value);
    } else if (is("HostSecurity")) {
        d.hostSecurity = intValue(value);
    } else if (is("SchedulePeriod")) {
        d.schedulePeriod = intValue(value);
    } else if (is("BounceLimitValue")) {
        d.bounceLimitValue = intValue(value);
    } else if (is("Schedule")) {
        d.schedule = flagValue(value);
    } else if (is("BounceLimit")) {
        d.bounceLimit = flagValue(value);
    } else if (is("BounceSkipBySize")) {
        d.skipBySize = flagValue(value);
    } else if (is("DeleteBounces")) {
        d.deleteBounces = flagValue(value);
    } else if (is("LogToFile")) {
        d.logToFile = flagValue(value);
    } else if (is("SkipAllRules")) {
        d.skipAllRules = flagValue(value);
    } else if (is("WindowMaximized")) {
        d.windowMaximized = flagValue(value);
    } else if (is("WindowWidth")) {
        // Width and height have a lower bound of 0, while the left and top edges below may be
        // negative.
        d.windowWidth = intValue(value, 0);
    } else if (is("WindowHeight")) {
        d.windowHeight = intValue(value, 0);
    } else if (is("WindowLeft")) {
        d.windowLeft = intValue(value, -1000000, 1000000);
    } else if (is("WindowTop")) {
        d.windowTop = intValue(value, -1000000, 1000000);
    }
    // Any other key: nothing.
}
