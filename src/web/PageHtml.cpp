#include "web/PageHtml.h"

#include <algorithm>

#include <QHash>
#include <QList>
#include <QStringList>

namespace PageHtml {

namespace {

bool isSpace(QChar c)
{
    return c.isSpace();
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isNameChar(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

// Elements that hold nothing: they open no level.
bool isVoid(const QString &name)
{
    static const QList<QString> names{"br", "img", "hr", "meta", "link", "input", "col", "area",
                                      "base", "param", "wbr", "source", "embed", "basefont"};
    return names.contains(name);
}

// Elements the view ends by itself when the same one starts again right inside it.
bool endsItself(const QString &name)
{
    static const QList<QString> names{"p", "li", "dt", "dd", "option"};
    return names.contains(name);
}

// Elements that start a paragraph of their own: a word never runs across them.
bool startsParagraph(const QString &name)
{
    static const QList<QString> names{"p",     "div",   "br",    "li",         "ul",  "ol",     "dl",      "dt",
                                      "dd",    "table", "tr",    "td",         "th",  "thead",  "tbody",   "tfoot",
                                      "caption", "h1",  "h2",    "h3",         "h4",  "h5",     "h6",      "blockquote",
                                      "pre",   "hr",    "center", "address",   "body", "html",  "head",    "title"};
    return names.contains(name);
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Where the view may break a line for certain; other places it may are not counted on.
bool isBreakingSpace(char32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0x200B;
}

// Of an inline style, only what colours, weighs and aligns the text: other properties float, keep
// from wrapping, size, space or set fonts, each of which the view lays out at a cost that can grow
// fast, and the maker's pages need none. A value keeps to characters the view reads one way only.
QString keptStyle(const QString &style)
{
    static const QList<QString> kept{"color",      "background-color", "font-weight",
                                     "font-style", "text-decoration",  "text-align"};
    const auto plain = [](QChar c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || QStringView(u"#%,.()- ").contains(c);
    };
    QStringList declarations;
    for (const QString &declaration : style.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (colon > 0 && kept.contains(property) && std::all_of(value.cbegin(), value.cend(), plain))
            declarations << property + u':' + value;
    }
    return declarations.join(u';');
}

// A declared length as the view may take it, or nothing: pixels up to the ceiling (a fraction or a
// unit dropped), or a share of the width up to the whole.
QString boundedLength(const QString &value, int ceiling)
{
    const QString length = value.trimmed();
    qsizetype digits = 0;
    while (digits < length.size() && isAsciiDigit(length.at(digits)))
        ++digits;
    if (digits == 0)
        return {};
    qsizetype end = digits;
    if (end < length.size() && length.at(end) == u'.') {
        ++end;
        while (end < length.size() && isAsciiDigit(length.at(end)))
            ++end;
    }
    const bool share = QStringView(length).mid(end).trimmed().startsWith(u'%');
    const int most = share ? 100 : ceiling;
    const int number = digits > 6 ? most : std::min(most, length.left(digits).toInt());
    return QString::number(number) + (share ? QStringLiteral("%") : QString());
}

bool isTableSection(const QString &name)
{
    return name == QLatin1String("tbody") || name == QLatin1String("thead") || name == QLatin1String("tfoot");
}

bool isCell(const QString &name)
{
    return name == QLatin1String("td") || name == QLatin1String("th");
}

bool isTablePart(const QString &name)
{
    return isCell(name) || isTableSection(name) || name == QLatin1String("tr") || name == QLatin1String("caption") ||
           name == QLatin1String("colgroup") || name == QLatin1String("col");
}

// Elements whose content is only rows, cells and their like.
bool holdsOnlyTableParts(const QString &name)
{
    return name == QLatin1String("table") || name == QLatin1String("tr") || isTableSection(name) ||
           name == QLatin1String("colgroup");
}

class Writer {
public:
    explicit Writer(const QString &html) : m_in(html) {}

    std::optional<QString> run()
    {
        m_out.reserve(m_in.size() + m_in.size() / 8);
        const qsizetype n = m_in.size();
        while (m_at < n) {
            const qsizetype lt = m_in.indexOf(u'<', m_at);
            const qsizetype textEnd = lt < 0 ? n : lt;
            const QStringView text = QStringView(m_in).mid(m_at, textEnd - m_at);
            // Text between a table's rows would make the view nest every table after it in this one.
            if (!inTableStructure() || std::all_of(text.cbegin(), text.cend(), isSpace))
                writeText(text);
            m_at = textEnd;
            if (m_at >= n)
                break;
            tag();
            if (overBudget())
                return std::nullopt;
        }
        if (overBudget())
            return std::nullopt;
        return m_out;
    }

private:
    bool overBudget() const
    {
        return m_weight > kMaxTableWeight || m_lines > kMaxLines || m_extent > kMaxExtent || m_out.size() > 4 * kMaxChars;
    }

    QChar peek(qsizetype offset = 0) const
    {
        const qsizetype i = m_at + offset;
        return i < m_in.size() ? m_in.at(i) : QChar();
    }

    void skipSpace()
    {
        while (m_at < m_in.size() && isSpace(m_in.at(m_at)))
            ++m_at;
    }

    void skipPast(QChar c)
    {
        const qsizetype end = m_in.indexOf(c, m_at);
        m_at = end < 0 ? m_in.size() : end + 1;
    }

    // Text as written, but for an invisible line break in a word grown too long and the marks of a
    // letter beyond the cap. A unit is a character, a surrogate pair or a character reference.
    void writeText(QStringView text)
    {
        // Each new line kept as written, and each paragraph separator however written, is a line of
        // its own.
        const bool keptAsWritten = lastIndexOf(QStringLiteral("pre")) >= 0;
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n) {
            qsizetype length = 1;
            char32_t c = text.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                length = 2;
            } else if (c == u'&') {
                length = reference(text.mid(i), c);
            }
            const QStringView unit = text.mid(i, length);
            i += length;
            if (c == 0x2028 || c == 0x2029 || (c == u'\n' && keptAsWritten))
                ++m_lines;
            if (isMark(c)) {
                if (m_marks >= kMaxMarks)
                    continue;
                ++m_marks;
                ++m_word;
                m_out += unit;
            } else if (isBreakingSpace(c)) {
                m_marks = 0;
                m_word = 0;
                m_out += unit;
            } else {
                letter();
                m_out += unit;
            }
        }
    }

    // Before a letter of a word.
    void letter()
    {
        m_marks = 0;
        if (m_word >= kMaxWordLength) {
            m_out += QChar(0x200B);
            m_word = 0;
        }
        ++m_word;
    }

    void endWord()
    {
        m_word = 0;
        m_marks = 0;
    }

    // The length of a character reference at the start of text, and the character it stands for
    // (a letter for a name); 1 and "&" when it is none.
    static qsizetype reference(QStringView text, char32_t &c)
    {
        c = u'&';
        const qsizetype end = text.left(12).indexOf(u';');
        if (end < 2)
            return 1;
        const QStringView body = text.mid(1, end - 1);
        if (std::any_of(body.cbegin(), body.cend(), [](QChar x) { return x.isSpace(); }))
            return 1;
        if (body.startsWith(u'#')) {
            bool ok = false;
            const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
            const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            c = ok && value <= QChar::LastValidCodePoint ? char32_t(value) : char32_t(u'x');
        } else {
            c = u'x';
        }
        return end + 1;
    }

    QString name()
    {
        const qsizetype from = m_at;
        while (m_at < m_in.size() && (isAsciiLetter(m_in.at(m_at)) || isAsciiDigit(m_in.at(m_at))))
            ++m_at;
        return m_in.mid(from, m_at - from).toLower();
    }

    // At "<".
    void tag()
    {
        const qsizetype start = m_at;
        ++m_at;
        skipSpace();
        const QChar c = peek();
        if (c == u'!' || c == u'?') {
            if (c == u'!' && peek(1) == u'-' && peek(2) == u'-') {
                const qsizetype end = m_in.indexOf(QLatin1String("-->"), m_at + 3);
                m_at = end < 0 ? m_in.size() : end + 3;
            } else {
                skipPast(u'>');
            }
            return;
        }
        if (c == u'/') {
            ++m_at;
            skipSpace();
            const QString closing = isAsciiLetter(peek()) ? name() : QString();
            skipPast(u'>');
            if (!closing.isEmpty() && closing != QLatin1String("nobr"))
                close(closing);
            return;
        }
        if (!isAsciiLetter(c)) {
            m_at = start + 1;
            letter();
            m_out += QLatin1String("&lt;");
            return;
        }
        const QString element = name();
        bool selfClosed = false;
        QString attributes = this->attributes(element, selfClosed);
        // A style sheet is matched against every element after it: it goes with what it holds.
        if (element == QLatin1String("style")) {
            if (!selfClosed) {
                const qsizetype end = m_in.indexOf(QLatin1String("</style"), m_at, Qt::CaseInsensitive);
                m_at = end < 0 ? m_in.size() : end;
                skipPast(u'>');
            }
            return;
        }
        if (element == QLatin1String("nobr"))
            return;
        if (element == QLatin1String("img") && ++m_pictures > kMaxPictures)
            return;
        if (element == QLatin1String("img"))
            m_extent += m_sizes.width + m_sizes.height;
        open(element, attributes, selfClosed);
    }

    // From after the element's name to past its ">": the attributes written again, each value in
    // double quotes with nothing in it that could end it or start a tag; those that float the element
    // or keep its lines from wrapping are left out.
    QString attributes(const QString &element, bool &selfClosed)
    {
        QString written;
        m_columnSpan = 1;
        m_rowSpan = 1;
        m_sizes = Sizes();
        const qsizetype n = m_in.size();
        while (m_at < n) {
            skipSpace();
            if (m_at >= n)
                break;
            const QChar c = m_in.at(m_at);
            if (c == u'>') {
                ++m_at;
                break;
            }
            if (c == u'<')
                break; // an unfinished tag: the next one starts here
            if (c == u'/') {
                selfClosed = true;
                ++m_at;
                continue;
            }
            selfClosed = false;
            const qsizetype from = m_at;
            while (m_at < n && !isSpace(m_in.at(m_at)) && m_in.at(m_at) != u'=' && m_in.at(m_at) != u'>' &&
                   m_in.at(m_at) != u'/' && m_in.at(m_at) != u'<')
                ++m_at;
            if (m_at == from) {
                ++m_at; // a lone "=": nothing to keep
                continue;
            }
            const QString key = m_in.mid(from, m_at - from).toLower();
            QString value;
            bool hasValue = false;
            skipSpace();
            if (peek() == u'=') {
                ++m_at;
                skipSpace();
                hasValue = true;
                const QChar quote = peek();
                if (quote == u'"' || quote == u'\'') {
                    ++m_at;
                    const qsizetype end = m_in.indexOf(quote, m_at);
                    const qsizetype stop = end < 0 ? n : end;
                    value = m_in.mid(m_at, stop - m_at);
                    m_at = end < 0 ? n : end + 1;
                } else {
                    const qsizetype vfrom = m_at;
                    while (m_at < n && !isSpace(m_in.at(m_at)) && m_in.at(m_at) != u'>' && m_in.at(m_at) != u'<')
                        ++m_at;
                    value = m_in.mid(vfrom, m_at - vfrom);
                }
            }
            if (!isAsciiLetter(key.at(0)) || !std::all_of(key.cbegin(), key.cend(), isNameChar))
                continue;
            if (key == QLatin1String("nowrap") || (key == QLatin1String("face") && element == QLatin1String("font")))
                continue;
            if (key == QLatin1String("style")) {
                value = keptStyle(value);
                if (value.isEmpty())
                    continue;
            }
            // A span makes a cell of every place it covers; a declared size is laid out whole.
            if (isCell(element) && (key == QLatin1String("colspan") || key == QLatin1String("rowspan"))) {
                bool ok = false;
                const int span = std::clamp(value.trimmed().toInt(&ok), 1, kMaxSpan);
                if (!ok)
                    continue;
                int &counted = key == QLatin1String("colspan") ? m_columnSpan : m_rowSpan;
                counted = std::max(counted, span); // the largest, whichever of the same the view takes
                value = QString::number(span);
            }
            if (hasValue && (key == QLatin1String("width") || key == QLatin1String("height") || key == QLatin1String("cellpadding") ||
                             key == QLatin1String("cellspacing") || key == QLatin1String("border"))) {
                value = boundedLength(value, key == QLatin1String("height") ? kMaxHeight : kMaxWidth);
                if (value.isEmpty())
                    continue;
                m_sizes.take(key, value);
            }
            if (key == QLatin1String("align") && element == QLatin1String("img")) {
                const QString side = value.trimmed().toLower();
                if (side == QLatin1String("left") || side == QLatin1String("right"))
                    continue;
            }
            written += u' ' + key;
            if (hasValue) {
                value.replace(u'"', QLatin1String("&quot;"));
                value.replace(u'<', QLatin1String("&lt;"));
                value.replace(u'>', QLatin1String("&gt;"));
                written += QLatin1String("=\"") + value + u'"';
            }
        }
        return written;
    }

    int tablesOpen() const { return m_tables; }

    bool inTableStructure() const { return !m_open.isEmpty() && holdsOnlyTableParts(m_open.last().name); }

    qsizetype lastIndexOf(const QString &element) const
    {
        for (qsizetype i = m_open.size() - 1; i >= 0; --i)
            if (m_open.at(i).name == element)
                return i;
        return -1;
    }

    // The innermost open table, -1 when none.
    qsizetype innermostTable() const { return lastIndexOf(QStringLiteral("table")); }

    void closeDownTo(qsizetype size)
    {
        while (m_open.size() > size) {
            const QString element = m_open.takeLast().name;
            if (element == QLatin1String("table")) {
                --m_tables;
                m_grids.removeLast();
            }
            m_out += QLatin1String("</") + element + u'>';
        }
    }

    // What a left-out element held stays apart from its neighbours' text, as its own box kept it.
    void drop(const QString &element)
    {
        ++m_dropped[element];
        m_out += u' ';
        endWord();
    }

    void open(const QString &element, const QString &attributes, bool selfClosed)
    {
        if (startsParagraph(element)) {
            endWord();
            ++m_lines;
        }
        const bool holdsNothing = isVoid(element) || selfClosed;
        // Anything else between a table's rows would make the view nest the tables after it.
        if (!isTablePart(element) && inTableStructure()) {
            if (!holdsNothing)
                drop(element);
            return;
        }
        // Table parts only where they belong: a row in a table, a cell in a row of the innermost table.
        const qsizetype table = innermostTable();
        if (isCell(element) || element == QLatin1String("tr") || isTableSection(element) ||
            element == QLatin1String("caption") || element == QLatin1String("colgroup")) {
            // Inside a table left out, its rows and cells go too: their text joins the cell around it.
            if (table < 0 || m_dropped.value(QStringLiteral("table")) > 0) {
                if (!holdsNothing)
                    drop(element);
                return;
            }
            if (isCell(element)) {
                const qsizetype row = lastIndexOf(QStringLiteral("tr"));
                if (row < table) {
                    if (!holdsNothing)
                        drop(element);
                    return;
                }
                closeDownTo(row + 1);
                cell();
            } else if (element == QLatin1String("tr")) {
                const qsizetype section = std::max({lastIndexOf(QStringLiteral("tbody")), lastIndexOf(QStringLiteral("thead")),
                                                    lastIndexOf(QStringLiteral("tfoot"))});
                closeDownTo((section > table ? section : table) + 1);
                Grid &grid = m_grids.last();
                ++grid.rows;
                grid.column = 0;
                m_weight += grid.columns << (m_tables - 1);
                m_extent += grid.around;
            } else {
                closeDownTo(table + 1);
            }
        } else if (!holdsNothing && endsItself(element) && !m_open.isEmpty() && m_open.last().name == element) {
            closeDownTo(m_open.size() - 1);
        }
        // The view adds each item of a list in time that grows with the items before it: a long list
        // goes on as a new one of the same kind.
        if (element == QLatin1String("li")) {
            const qsizetype list = std::max(lastIndexOf(QStringLiteral("ul")), lastIndexOf(QStringLiteral("ol")));
            if (list >= 0) {
                if (m_open.at(list).items >= kMaxListItems) {
                    const Open again{m_open.at(list).name, m_open.at(list).attributes, 0};
                    closeDownTo(list);
                    m_open.append(again);
                    m_out += u'<' + again.name + again.attributes + u'>';
                }
                ++m_open[list].items;
            }
        }
        if (!holdsNothing) {
            const bool isTable = element == QLatin1String("table");
            if (m_open.size() >= kMaxDepth || (isTable && m_tables >= kMaxTableDepth)) {
                drop(element);
                return;
            }
            m_open.append(Open{element, attributes, 0});
            if (isTable) {
                ++m_tables;
                Grid grid;
                grid.around = m_sizes.around();
                m_grids.append(grid);
                m_weight += qint64(1) << (m_tables - 1);
                m_extent += grid.around + m_sizes.width + m_sizes.height;
            }
        }
        m_out += u'<' + element + attributes + (holdsNothing && !isVoid(element) ? QLatin1String(" />") : QLatin1String(">"));
    }

    // A cell of the innermost table's last row, placed as the view places it: after the places that
    // cells of rows above span down into, and spanning its own. A row wider than those before widens
    // them all.
    void cell()
    {
        Grid &grid = m_grids.last();
        const qint64 row = grid.rows - 1;
        while (grid.column < grid.spannedTo.size() && grid.spannedTo.at(grid.column) > row)
            ++grid.column;
        const qsizetype from = grid.column;
        grid.column += m_columnSpan;
        if (grid.spannedTo.size() < grid.column)
            grid.spannedTo.resize(grid.column, 0);
        std::fill(grid.spannedTo.begin() + from, grid.spannedTo.begin() + grid.column, row + m_rowSpan);
        if (grid.column > grid.columns) {
            m_weight += (grid.column - grid.columns) * grid.rows << (m_tables - 1);
            m_extent += (grid.column - grid.columns) * grid.around;
            grid.columns = grid.column;
        }
        m_extent += m_sizes.width + m_sizes.height;
    }

    void close(const QString &element)
    {
        if (startsParagraph(element))
            endWord();
        auto dropped = m_dropped.find(element);
        if (dropped != m_dropped.end() && *dropped > 0) {
            --*dropped;
            return;
        }
        const qsizetype at = lastIndexOf(element);
        if (at < 0)
            return;
        closeDownTo(at);
    }

    // The places of a table open, as rows and columns.
    struct Grid {
        qint64 rows = 0;
        qint64 columns = 0;     // of the widest row
        qsizetype column = 0;   // where the last row goes on
        QList<qint64> spannedTo; // of each column, the row where the cells above stop spanning down
        qint64 around = 0;       // what the table lays out around each row and column of cells
    };

    // The sizes in pixels an element's tag declares (a share of the width counts nothing).
    struct Sizes {
        qint64 width = 0;
        qint64 height = 0;
        qint64 padding = 0;
        qint64 spacing = 0;
        qint64 border = 0;
        void take(const QString &key, const QString &bounded)
        {
            const qint64 pixels = bounded.endsWith(u'%') ? 0 : bounded.toLongLong();
            if (key == QLatin1String("width"))
                width = pixels;
            else if (key == QLatin1String("height"))
                height = pixels;
            else if (key == QLatin1String("cellpadding"))
                padding = pixels;
            else if (key == QLatin1String("cellspacing"))
                spacing = pixels;
            else
                border = pixels;
        }
        // A table's cell is padded on both sides, bordered on both and spaced from the next.
        qint64 around() const { return 2 * padding + 2 * border + spacing; }
    };

    struct Open {
        QString name;
        QString attributes; // as written, for a list that goes on as a new one
        int items = 0;      // of a list
    };

    const QString &m_in;
    qsizetype m_at = 0;
    QString m_out;
    QList<Open> m_open;
    QHash<QString, qint64> m_dropped;
    int m_tables = 0;
    QList<Grid> m_grids; // of the tables open, the innermost last
    qint64 m_weight = 0;
    qint64 m_lines = 0;
    qint64 m_extent = 0;  // pixels laid out across and down, as declared
    Sizes m_sizes;        // of the tag read last
    int m_columnSpan = 1; // of the cell whose tag was read last
    int m_rowSpan = 1;
    int m_pictures = 0;
    int m_word = 0;  // letters and marks since the last place to break a line
    int m_marks = 0; // on the last letter
};

} // namespace

std::optional<QString> fitForView(const QString &html)
{
    if (html.size() > kMaxChars)
        return std::nullopt;
    return Writer(html).run();
}

} // namespace PageHtml
