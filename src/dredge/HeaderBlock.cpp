#include "HeaderBlock.h"

#include <iterator>

namespace {
// Far above any real Content-Type; what lies past it is not looked at.
constexpr qsizetype kValueLimit = 64 * 1024;
constexpr qsizetype kBoundaryLimit = 70;

bool isName(QByteArrayView name, QByteArrayView expected)
{
    return name.size() == expected.size() && expected.compare(name, Qt::CaseInsensitive) == 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

qsizetype HeaderBlock::fieldNameSize(QByteArrayView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ':')
            return i;
        if (c <= ' ' || c > '~')
            return 0;
    }
    return 0;
}

bool HeaderBlock::isEnvelopeLine(QByteArrayView line)
{
    qsizetype quotes = 0;
    while (quotes < line.size() && line[quotes] == '>')
        ++quotes;
    return line.sliced(quotes).startsWith("From ");
}

void HeaderBlock::addEnvelopeLine(QByteArrayView line)
{
    m_dated = m_dated || isDatedEnvelopeLine(line);
}

namespace {
// The words of a line, one at a time, split at blanks; an empty one after the last.
class Words {
public:
    explicit Words(QByteArrayView line) : m_line(line) {}
    QByteArrayView next()
    {
        while (m_at < m_line.size() && isBlank(m_line[m_at]))
            ++m_at;
        const qsizetype start = m_at;
        while (m_at < m_line.size() && !isBlank(m_line[m_at]))
            ++m_at;
        return m_line.sliced(start, m_at - start);
    }

private:
    QByteArrayView m_line;
    qsizetype m_at = 0;
};

template <size_t N>
bool isOneOf(QByteArrayView word, const char *const (&names)[N])
{
    for (const char *name : names)
        if (isName(word, name))
            return true;
    return false;
}

bool isWeekday(QByteArrayView word)
{
    static const char *const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (word.endsWith(','))
        word.chop(1);
    return isOneOf(word, kDays);
}

bool isMonth(QByteArrayView word)
{
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return isOneOf(word, kMonths);
}

bool isNumber(QByteArrayView word, qsizetype least, qsizetype most)
{
    if (word.size() < least || word.size() > most)
        return false;
    for (const char c : word)
        if (!isDigit(c))
            return false;
    return true;
}

// "hh:mm" or "hh:mm:ss".
bool isTime(QByteArrayView word)
{
    return (word.size() == 5 || word.size() == 8) && isNumber(word.first(2), 2, 2) && word[2] == ':'
        && isNumber(word.sliced(3, 2), 2, 2) && (word.size() == 5 || (word[5] == ':' && isNumber(word.sliced(6), 2, 2)));
}

// A zone as mailbox writers put it beside the time: "+0100", "UTC", "PDT".
bool isZone(QByteArrayView word)
{
    if ((word.startsWith('+') || word.startsWith('-')) && isNumber(word.sliced(1), 4, 4))
        return true;
    if (word.size() < 1 || word.size() > 5)
        return false;
    for (const char c : word)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}
} // namespace

bool HeaderBlock::isDatedEnvelopeLine(QByteArrayView line)
{
    if (!isEnvelopeLine(line))
        return false;
    Words words(line.sliced(line.indexOf("From ") + 5));
    QByteArrayView word = words.next();
    // The sender: an address, a name, "-" or "MAILER-DAEMON"; a writer that knew none may leave it out.
    if (!isWeekday(word))
        word = words.next();
    if (!isWeekday(word))
        return false;
    const QByteArrayView first = words.next();
    const QByteArrayView second = words.next();
    QByteArrayView year;
    QByteArrayView time;
    if (isMonth(first) && isNumber(second, 1, 2)) {
        // As ctime writes it: "Fri Mar 13 10:15:31 2026", a zone before or after the year.
        time = words.next();
        year = words.next();
        if (isZone(year))
            year = words.next();
    } else if (isNumber(first, 1, 2) && isMonth(second)) {
        // As a header's date: "Fri, 13 Mar 2026 10:15:31 +0000".
        year = words.next();
        time = words.next();
    }
    return isTime(time) && isNumber(year, 4, 4);
}

bool HeaderBlock::addLine(QByteArrayView line)
{
    if (!line.isEmpty() && isBlank(line[0])) {
        if (m_fields == 0)
            return false;
        addValue(line);
        return true;
    }
    const qsizetype name = fieldNameSize(line);
    if (name == 0)
        return false;
    ++m_fields;
    const QByteArrayView fieldName = line.first(name);
    if (isName(fieldName, "from")) {
        m_current = Field::From;
        m_fromSeen = true;
    } else if (isName(fieldName, "content-type") && !m_contentTypeSeen) {
        m_contentTypeSeen = true;
        m_current = Field::ContentType;
    } else {
        m_current = Field::Other;
    }
    static const char *const kMailSystems[] = {"return-path",  "received",     "message-id",    "mime-version",
                                               "content-type", "delivered-to", "auto-submitted"};
    m_mailSystems = m_mailSystems || isOneOf(fieldName, kMailSystems);
    static const char *const kOnce[] = {"from", "sender", "reply-to", "to", "cc", "subject", "date", "message-id",
                                        "in-reply-to", "references"};
    for (unsigned i = 0; i < std::size(kOnce); ++i)
        if (isName(fieldName, kOnce[i]))
            m_once |= 1u << i;
    addValue(line.sliced(name + 1));
    return true;
}

void HeaderBlock::append(const HeaderBlock &next)
{
    m_fields += next.m_fields;
    // A second Content-Type's folded lines are none of the first's.
    m_current = next.m_current == Field::ContentType && m_contentTypeSeen ? Field::Other : next.m_current;
    m_fromSeen = m_fromSeen || next.m_fromSeen;
    m_dated = m_dated || next.m_dated;
    m_fromHasAddress = m_fromHasAddress || next.m_fromHasAddress;
    m_mailSystems = m_mailSystems || next.m_mailSystems;
    m_once |= next.m_once;
    if (!m_contentTypeSeen) {
        m_contentTypeSeen = next.m_contentTypeSeen;
        m_contentType = next.m_contentType;
    }
}

void HeaderBlock::addValue(QByteArrayView value)
{
    if (m_current == Field::From)
        m_fromHasAddress = m_fromHasAddress || value.contains('@');
    else if (m_current == Field::ContentType)
        m_contentType.append(value.first(qMin(value.size(), kValueLimit - m_contentType.size())));
}

QByteArray HeaderBlock::boundary() const
{
    const QByteArray written = m_contentType.trimmed();
    const QByteArray type = written.toLower();
    if (!type.startsWith("multipart/"))
        return {};
    qsizetype at = type.indexOf("boundary=");
    // A parameter name stands after ";" or a blank, not inside another word.
    while (at > 0 && type.at(at - 1) != ';' && !isBlank(type.at(at - 1)))
        at = type.indexOf("boundary=", at + 1);
    if (at < 0)
        return {};
    // Taken from the value as written: a boundary keeps its case.
    const QByteArrayView rest = QByteArrayView(written).sliced(at + 9);
    qsizetype end = 0;
    QByteArrayView value;
    if (rest.startsWith('"')) {
        end = rest.indexOf('"', 1);
        value = end < 0 ? QByteArrayView() : rest.sliced(1, end - 1);
    } else {
        while (end < rest.size() && rest[end] != ';' && !isBlank(rest[end]))
            ++end;
        value = rest.first(end);
    }
    if (value.isEmpty() || value.size() > kBoundaryLimit)
        return {};
    return value.toByteArray();
}
