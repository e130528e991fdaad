#include "document/DocumentReader.h"

#include <limits>

#include "mailtext/PasswordRotation.h"
#include "text/TextUtil.h"

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// The n-th TAB-separated field (0 first), empty when the line has fewer.
QStringView field(const QList<QStringView> &fields, qsizetype n)
{
    return n < fields.size() ? fields.at(n) : QStringView();
}

int intValue(QStringView text, int minimum = kIntMin, int maximum = kIntMax)
{
    return int(TextUtil::valueInRange(text.toString(), minimum, maximum));
}

// "yyyy-mm-dd hh:mm:ss", read by hand: the general date parser costs tens of microseconds a call, which
// a million rows feel. Anything else gives an invalid date.
QDateTime dateValue(QStringView text)
{
    if (text.size() != 19 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return {};
    const auto number = [text](qsizetype from, qsizetype length) {
        int n = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!date.isValid() || !QTime::isValid(hour, minute, second, 0))
        return {};
    return QDateTime(date, QTime(hour, minute, second));
}

bool flagValue(QStringView text)
{
    return text == QLatin1String("1");
}

} // namespace

DocumentReader::DocumentReader(const QByteArray &bytes, const QDateTime &openingTime)
    : m_text(QString::fromUtf8(bytes)), m_openingTime(openingTime)
{
    if (m_text.startsWith(QChar(0xFEFF)))
        m_pos = 1;
}

DocumentData DocumentReader::read(const QByteArray &bytes, const QDateTime &openingTime)
{
    DocumentReader reader(bytes, openingTime);
    reader.readLines(std::numeric_limits<qsizetype>::max());
    return reader.takeData();
}

double DocumentReader::progress() const
{
    if (m_text.isEmpty() || atEnd())
        return 100.0;
    return double(m_pos) / double(m_text.size()) * 100.0;
}

bool DocumentReader::readLines(qsizetype maxLines)
{
    const QStringView text(m_text);
    const qsizetype size = text.size();
    for (qsizetype n = 0; n < maxLines && m_pos <= size; ++n) {
        qsizetype end = m_pos;
        while (end < size && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        readLine(text.mid(m_pos, end - m_pos));
        if (end < size && text.at(end) == QLatin1Char('\r') && end + 1 < size && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        // A line end at the very end leaves a last, empty line, which reads as nothing.
        m_pos = end + 1;
    }
    return atEnd();
}

void DocumentReader::readLine(QStringView line)
{
    if (line.isEmpty())
        return;
    const QList<QStringView> fields = line.split(QLatin1Char('\t'));
    const QStringView key = fields.at(0);
    const QStringView value = field(fields, 1);
    const auto is = [&key](const char *name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    DocumentData &d = m_data;

    if (is("/emailAddress")) {
        DocumentBounce b;
        b.address = field(fields, 1).trimmed().toString();
        b.reason = field(fields, 2).toString();
        b.count = TextUtil::valueInRange(field(fields, 3).toString(), 0, std::numeric_limits<qint64>::max());
        const QStringView marked = field(fields, 4);
        b.marked = marked.isEmpty() || marked == QLatin1String("1");
        const QStringView date = field(fields, 5);
        if (!date.trimmed().isEmpty())
            b.date = dateValue(date);
        if (!b.date.isValid())
            b.date = m_openingTime;
        b.hard = flagValue(field(fields, 6));
        d.bounces.append(std::move(b));
    } else if (is("/log")) {
        if (!d.log.isEmpty())
            d.log += QStringLiteral("\r\n");
        d.log += value;
    } else if (is("/Rule")) {
        QString rule = QStringLiteral("/Rule");
        for (qsizetype i = 1; i <= 6; ++i) {
            rule += QLatin1Char('\t');
            rule += field(fields, i);
        }
        d.rules.append(rule);
    } else if (is("FileVersion")) {
        d.fileVersion = TextUtil::valueInRange(value.toString(), std::numeric_limits<qint64>::min(),
                                               std::numeric_limits<qint64>::max());
    } else if (is("EmailCount")) {
        // Not trusted as a count, only as room to make: no more rows than the file has lines for.
        const qint64 stated = TextUtil::valueInRange(value.toString(), 0, m_text.size() / 16);
        d.bounces.reserve(qsizetype(stated));
    } else if (is("HostAddress")) {
        d.hostAddress = value.toString();
    } else if (is("UserID")) {
        d.userId = value.toString();
    } else if (is("Mailbox")) {
        d.mailbox = value.toString();
    } else if (is("BounceSkipBySizeValue")) {
        d.skipBySizeValue = value.toString();
    } else if (is("Password")) {
        d.password = StoredPassword::fromDocumentField(value.toString());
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
