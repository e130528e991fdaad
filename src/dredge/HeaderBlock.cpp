#include "HeaderBlock.h"

#include "mailtext/EnvelopeLine.h"

#include <QString>

#include <algorithm>

namespace {
// Far above any real Content-Type; what lies past it is not looked at.
constexpr qsizetype kValueLimit = 64 * 1024;
constexpr qsizetype kBoundaryLimit = 70;

// expected is in lower case. A field's name is held against a table of names: most differ in size or in
// their first letter, told apart before the names are compared.
bool isName(QByteArrayView name, QByteArrayView expected)
{
    return name.size() == expected.size() && (name[0] | 0x20) == expected[0]
        && expected.compare(name, Qt::CaseInsensitive) == 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The sender's field as the common mail programs write it over a message they forward or quote in other
// languages (UTF-8), read as From:.
constexpr QByteArrayView kSenderNames[] = {
    "von", "de", "da", "van", "fra", "od", "kimden", "saatja", "feladó", "lähettäjä", "från", "от", "від", "από",
    "odesílatel"};

bool isSenderName(QByteArrayView name)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    return std::any_of(std::begin(kSenderNames), std::end(kSenderNames), [&](QByteArrayView sender) {
        if (name.size() != sender.size())
            return false;
        if (ascii)
            return isName(name, sender);
        return QString::fromUtf8(name).compare(QString::fromUtf8(sender), Qt::CaseInsensitive) == 0;
    });
}

// Fields a user writes of a person above what they paste (a member's name, address, phone): never a
// message's header, though shaped as its fields.
constexpr QByteArrayView kUsersNames[] = {"name", "email", "e-mail", "phone", "tel", "telephone", "mobile", "fax",
                                          "company", "address", "website", "contact"};

bool isUsersName(QByteArrayView name)
{
    return !name.isEmpty() && std::any_of(std::begin(kUsersNames), std::end(kUsersNames), [&](QByteArrayView users) {
        return isName(name, users);
    });
}

// The bytes of a blank at at: a space, a tab, or a no-break space (U+00A0, U+202F) in UTF-8; 0: none.
qsizetype blankSize(QByteArrayView line, qsizetype at)
{
    if (isBlank(line[at]))
        return 1;
    if (uchar(line[at]) == 0xC2 && at + 1 < line.size() && uchar(line[at + 1]) == 0xA0)
        return 2;
    if (uchar(line[at]) == 0xE2 && at + 2 < line.size() && uchar(line[at + 1]) == 0x80 && uchar(line[at + 2]) == 0xAF)
        return 3;
    return 0;
}

// The size of a field's name, without the blanks before its colon.
qsizetype nameSize(QByteArrayView line, qsizetype colon)
{
    qsizetype name = 0;
    while (name < colon && blankSize(line, name) == 0)
        ++name;
    return name;
}
} // namespace

qsizetype HeaderBlock::fieldNameSize(QByteArrayView line)
{
    // Mail programs write the names of the fields they show over a forwarded message in the user's
    // language, letters past ASCII among them, and French ones a blank before the colon ("De :").
    // A name begins with a printable ASCII character or a letter of the Latin, Greek or Cyrillic ranges: a
    // byte-order mark or a zero-width space before a header is none of it.
    if (line.isEmpty() || (uchar(line[0]) >= 0x80 && (uchar(line[0]) < 0xC3 || uchar(line[0]) > 0xD4)))
        return 0;
    qsizetype name = 0;
    while (name < line.size() && line[name] != ':' && blankSize(line, name) == 0
           && (uchar(line[name]) > ' ' && line[name] != '\x7f'))
        ++name;
    if (name == 0)
        return 0;
    qsizetype colon = name;
    for (qsizetype blank; colon < line.size() && (blank = blankSize(line, colon)) > 0;)
        colon += blank;
    if (colon == line.size() || line[colon] != ':' || (colon > name && (colon - name > 3 || name > 32)))
        return 0;
    return colon;
}

QByteArrayView HeaderBlock::fieldName(QByteArrayView line)
{
    return line.first(nameSize(line, fieldNameSize(line)));
}

bool HeaderBlock::isUsersField(QByteArrayView line)
{
    return isUsersName(fieldName(line));
}

bool HeaderBlock::isEnvelopeLine(QByteArrayView line)
{
    qsizetype quotes = 0;
    while (quotes < line.size() && line[quotes] == '>')
        ++quotes;
    // Asked of every line a mailbox holds: most fail at their first character.
    return line.size() - quotes >= 5 && line[quotes] == 'F' && line.sliced(quotes).startsWith("From ");
}

void HeaderBlock::addEnvelopeLine(QByteArrayView line)
{
    m_enveloped = true;
    m_dated = m_dated || isDatedEnvelopeLine(line);
}

bool HeaderBlock::isDatedEnvelopeLine(QByteArrayView line)
{
    return isEnvelopeLine(line) && EnvelopeLine::isDatedSender(line.sliced(line.indexOf("From ") + 5));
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
    const QByteArrayView fieldName = line.first(nameSize(line, name));
    m_usersOnly = m_usersOnly && isUsersName(fieldName);
    if (isName(fieldName, "from") || isSenderName(fieldName)) {
        m_current = Field::From;
        m_fromSeen = true;
    } else if (isName(fieldName, "content-type") && !m_contentTypeSeen) {
        m_contentTypeSeen = true;
        m_current = Field::ContentType;
    } else {
        m_current = Field::Other;
    }
    // The names told apart here, each name once, the most frequent first: whether only a mail system
    // writes the field, and its bit among the fields a header holds once (-1: none).
    struct Known {
        QByteArrayView name;
        bool mailSystems;
        int once;
    };
    static constexpr Known kKnown[] = {
        {"received", true, -1},      {"from", false, 0},           {"to", false, 3},
        {"subject", false, 5},       {"date", false, 6},           {"message-id", true, 7},
        {"content-type", true, -1},  {"mime-version", true, -1},   {"return-path", true, -1},
        {"delivered-to", true, -1},  {"auto-submitted", true, -1}, {"sender", false, 1},
        {"reply-to", false, 2},      {"cc", false, 4},             {"in-reply-to", false, 8},
        {"references", false, 9}};
    for (const Known &known : kKnown) {
        if (isName(fieldName, known.name)) {
            m_mailSystems = m_mailSystems || known.mailSystems;
            if (known.once >= 0)
                m_once |= 1u << known.once;
            break;
        }
    }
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
    m_enveloped = m_enveloped || next.m_enveloped;
    m_fromHasAddress = m_fromHasAddress || next.m_fromHasAddress;
    m_mailSystems = m_mailSystems || next.m_mailSystems;
    m_usersOnly = m_usersOnly && next.m_usersOnly;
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
