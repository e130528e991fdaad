#include "EnvelopeLine.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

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

// Whether word is name, a name of ASCII letters, in any case: a byte matches a letter in either case and
// nothing else, so the names of days and months are compared in place.
bool isLetters(QByteArrayView word, QByteArrayView name)
{
    if (word.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if ((word[i] | 0x20) != (name[i] | 0x20))
            return false;
    return true;
}

template <size_t N>
bool isOneOf(QByteArrayView word, const QByteArrayView (&names)[N])
{
    for (const QByteArrayView name : names)
        if (isLetters(word, name))
            return true;
    return false;
}

bool isWeekday(QByteArrayView word)
{
    static constexpr QByteArrayView kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (word.endsWith(','))
        word.chop(1);
    return isOneOf(word, kDays);
}

bool isMonth(QByteArrayView word)
{
    static constexpr QByteArrayView kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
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

bool EnvelopeLine::isDatedSender(QByteArrayView rest)
{
    Words words(rest);
    QByteArrayView word = words.next();
    // The sender: an address, a name, "-" or "MAILER-DAEMON".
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
