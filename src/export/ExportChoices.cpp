/*
 * Supplies the fixed choices of an export and converts between what is shown or stored and what
 * the export uses. Delimiters and encodings are known by row position, so the order of their lists
 * is part of the stored data. An encoding row's text is cut to its charset name, which is then
 * looked up as an encoding. Fields travel in a drag as label and code pairs, written and read back
 * by two matching functions.
 */
#include "export/ExportChoices.h"

#include "text/CatalogKeys.h"

namespace ExportChoices {

QString fieldLabel(int code)
{
    switch (code) {
    case BounceType: return Multilingua::kBounceType();
    case EmailAddress: return GenericStrings::kEmailAddress();
    case BounceReason: return Multilingua::kBounceReason();
    case Date: return Dates::kDate();
    case Count: return Multilingua::kCount();
    default: return QString();
    }
}

QStringList delimiterCaptions()
{
    // Must keep the same order as the list in delimiterOf, since a caption's row is used to look
    // up its delimiter.
    return {GenericStrings::kDelTab(), GenericStrings::kDelComma(), GenericStrings::kDelColon(),
            GenericStrings::kDelSemicolon()};
}

QString delimiterOf(int row)
{
    static const QStringList delimiters{QStringLiteral("\t"), QStringLiteral(","), QStringLiteral(":"),
                                        QStringLiteral(";")};
    return row >= 0 && row < delimiters.size() ? delimiters.at(row) : QString();
}

int delimiterRow(const QString &delimiter)
{
    // Covers the four rows of delimiterOf. It must grow with that list; going further would let an
    // empty delimiter match a row that names none.
    for (int row = 0; row < 4; ++row)
        if (delimiterOf(row) == delimiter)
            return row;
    return -1;
}

QStringList encodingRows()
{
    // Adding, removing or moving a row, separators included, shifts the meaning of every stored
    // row number after it. The charset name has to come first and be followed by a blank, because
    // charsetOf cuts there.
    const QString sep = QStringLiteral("-");
    return {GenericMenus::kNoneItem(),
            sep,
            QStringLiteral("ISO-8859-1 Europe/America/Africa"),
            QStringLiteral("ISO-8859-2 Eastern Europe"),
            QStringLiteral("ISO-8859-3 SE Europe/miscellaneous"),
            QStringLiteral("ISO-8859-4 Scandinavia/Baltic"),
            QStringLiteral("ISO-8859-5 Cyrillic"),
            QStringLiteral("ISO-8859-6 Arabic"),
            QStringLiteral("ISO-8859-7 Greek"),
            QStringLiteral("ISO-8859-8 Hebrew"),
            QStringLiteral("ISO-8859-9 Turkish"),
            QStringLiteral("ISO-8859-10 Lappish/Nordic/Eskimo"),
            QStringLiteral("ISO-8859-13 Baltic"),
            QStringLiteral("ISO-8859-14 Celtic"),
            QStringLiteral("ISO-2022-JP Japanese"),
            QStringLiteral("ISO-2022-CN Chinese Simplified"),
            QStringLiteral("ISO-2022-KR Korean"),
            sep,
            QStringLiteral("EUC-CN Chinese GB2312"),
            QStringLiteral("HZ-GB-2312 HZ Chinese"),
            QStringLiteral("X-EUC-TW Chinese Taiwan"),
            QStringLiteral("Big5 Chinese Traditional"),
            sep,
            QStringLiteral("Shift-JIS Japanese"),
            sep,
            QStringLiteral("US-ASCII Standard 7 bits ASCII"),
            QStringLiteral("UTF-8 Universal Alphabet (Unicode UTF8)"),
            QStringLiteral("UTF-16 Universal Alphabet (Unicode UTF16)"),
            sep,
            QStringLiteral("Windows-1252 Windows Latin1"),
            QStringLiteral("Windows-1250 Windows Latin2"),
            QStringLiteral("Windows-1256 Windows Arabic"),
            QStringLiteral("Windows-1257 Windows Baltic"),
            QStringLiteral("Windows-1251 Windows Cyrillic"),
            QStringLiteral("Windows-1253 Windows Greek"),
            QStringLiteral("Windows-1255 Windows Hebrew"),
            QStringLiteral("Windows-1254 Windows Latin5"),
            QStringLiteral("Windows-1258 Windows Vietnamese")};
}

bool isSeparator(const QString &rowText)
{
    // The whole text is compared, as charset names contain hyphens themselves.
    return rowText == QLatin1String("-");
}

QString charsetOf(const QString &rowText)
{
    return rowText.section(QLatin1Char(' '), 0, 0);
}

TextEncoding encodingOf(const QString &rowText)
{
    const TextEncoding encoding = TextEncoding::fromInternetName(charsetOf(rowText));
    return encoding.isNone() ? TextEncoding::systemDefault() : encoding;
}

QString dragText(const QList<QPair<QString, QString>> &fields)
{
    QStringList lines;
    for (const auto &f : fields)
        lines.append(f.first + QLatin1Char('\t') + f.second);
    // Date with code 4 and Count with code 5 give "Date\t4\rCount\t5".
    return lines.join(QLatin1Char('\r'));
}

QList<QPair<QString, QString>> fieldsOfDragText(const QString &text)
{
    QList<QPair<QString, QString>> fields;
    QString flat = text;
    // CR LF goes first; replacing the single LF before it would turn each pair into two CRs and
    // add an empty line between fields.
    flat.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // Empty lines are kept, so an empty text gives one pair of empty strings, and a trailing line
    // break adds such a pair at the end.
    for (const QString &line : flat.split(QLatin1Char('\r'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A split has at least one part, so at(0) holds even for an empty line. Parts after a
        // second TAB are dropped.
        fields.append({f.at(0), f.value(1)});
    }
    return fields;
}

QList<int> parseOrder(const QString &order)
{
    QList<int> codes;
    for (const QString &part : order.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        bool ok = false;
        // "2\t\tx\t 5" gives 2 and 5. Numbers are not checked against the field codes, and
        // repeated ones stay, in their order.
        const int code = part.trimmed().toInt(&ok);
        if (ok)
            codes.append(code);
    }
    return codes;
}

} // namespace ExportChoices
