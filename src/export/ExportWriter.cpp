#include "export/ExportWriter.h"

#include "export/ExportChoices.h"

namespace {

// CR and LF in a value become blanks, so a value never breaks its line; a quoted value has its quotes
// doubled.
void appendFlat(QString &out, const QString &value, bool quoted)
{
    const qsizetype start = out.size();
    out += value;
    QChar *c = out.data() + start;
    QChar *const end = out.data() + out.size();
    bool hasQuote = false;
    for (; c != end; ++c) {
        if (*c == QLatin1Char('\r') || *c == QLatin1Char('\n'))
            *c = QLatin1Char(' ');
        else if (*c == QLatin1Char('"'))
            hasQuote = true;
    }
    if (quoted && hasQuote) {
        QString tail = out.mid(start);
        out.truncate(start);
        out += tail.replace(QLatin1Char('"'), QLatin1String("\"\""));
    }
}

} // namespace

ExportWriter::ExportWriter(ExportSettings settings, const QLocale &locale)
    : m_settings(std::move(settings)), m_locale(locale), m_quoted(m_settings.delimiter == QLatin1String(","))
{
    for (int code : m_settings.order)
        if (code >= 1 && code <= ExportChoices::kFieldCount)
            m_codes.append(code);
}

void ExportWriter::appendField(QString &out, bool first, const QString &value) const
{
    if (!first)
        out += m_settings.delimiter;
    // Without quotes a value that holds the delimiter would split its column, and one that starts
    // with a quote would be read as quoted.
    const bool quoted = m_quoted || value.contains(m_settings.delimiter) || value.contains(QLatin1Char('"'));
    if (quoted)
        out += QLatin1Char('"');
    appendFlat(out, value, quoted);
    if (quoted)
        out += QLatin1Char('"');
}

void ExportWriter::appendHeader(QString &out) const
{
    bool first = true;
    for (int code : m_codes) {
        appendField(out, first, ExportChoices::fieldLabel(code));
        first = false;
    }
    out += QLatin1String("\r\n");
}

void ExportWriter::appendRow(QString &out, const BounceListModel::Row &row) const
{
    bool first = true;
    for (int code : m_codes) {
        appendField(out, first, value(code, row));
        first = false;
    }
    out += QLatin1String("\r\n");
}

QString ExportWriter::value(int code, const BounceListModel::Row &row) const
{
    switch (code) {
    case ExportChoices::BounceType: return row.kind;
    case ExportChoices::EmailAddress: return row.address;
    case ExportChoices::BounceReason: return row.reason;
    case ExportChoices::Date: {
        if (!row.date.isValid())
            return QString();
        // Rows of one day follow each other; the locale's formatting is the costly part of a line.
        const QDate day = row.date.date();
        if (day != m_lastDay) {
            m_lastDay = day;
            m_lastDayText = m_locale.toString(day, QLocale::ShortFormat);
        }
        return m_lastDayText;
    }
    case ExportChoices::Count: return QString::number(row.count);
    default: return QString();
    }
}

QByteArray ExportWriter::encode(const QString &lines) const
{
    return m_settings.encoding.encode(lines);
}

QByteArray ExportWriter::byteOrderMark() const
{
    // Spreadsheet programs read UTF-16 without its mark as a single-byte text.
    if (!m_settings.encoding.name().startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive))
        return QByteArray();
    return m_settings.encoding.encode(QString(QChar(QChar::ByteOrderMark)));
}

QString ExportWriter::proposedName(const QString &stem, const QString &delimiter)
{
    return stem + (delimiter == QLatin1String(",") ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}
