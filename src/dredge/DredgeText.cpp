/*
 * Sorts the input of a dredge by plain string tests and takes its one-line records apart, keeping
 * no state between calls. Line parsing comes in pairs: a predicate tells whether a line has the
 * right shape, and a second function cuts it with TextUtil::field, whose fields count from 1. The
 * cutting functions do not repeat the predicate's full test, so ask the predicate first.
 */
#include "DredgeText.h"

#include "base/FileTypes.h"
#include "mailtext/moToolbox_Date.h"
#include "text/CatalogKeys.h"
#include "text/TextUtil.h"

#include <QFileInfo>

#include <algorithm>

namespace DredgeText {

Command commandFor(const QString &text)
{
    if (TextUtil::equalsNoCase(text, Multilingua::kFromTextFileMenu()))
        return Command::TextFile;
    if (TextUtil::equalsNoCase(text, Multilingua::kFromClipboard()))
        return Command::Clipboard;
    return Command::None;
}

bool isDailyLogName(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".list"), Qt::CaseInsensitive);
}

bool isSingleMessageName(const QString &fileName)
{
    // Both endings are needed, since a name ending in ".emlx" does not end in ".eml".
    return fileName.endsWith(QStringLiteral(".eml"), Qt::CaseInsensitive)
        || fileName.endsWith(QStringLiteral(".emlx"), Qt::CaseInsensitive);
}

namespace {
const QString kOpenTypes = QStringLiteral("text/plain;mail/emlx");
} // namespace

bool acceptsDrop(const QString &path)
{
    // Any name: a mailbox file is named as its program likes ("Inbox", "bounces.2026", a Maildir file's
    // "...:2,S"), and its content tells.
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link counts as its target; a missing path, a pipe or
    // a device is neither and is refused.
    return info.isDir() || info.isFile();
}

QStringList openDialogNameFilters()
{
    QStringList filters = gFileTypes::nameFilters(kOpenTypes);
    const QString textPrefix = gFileTypes::TextPlain() ? gFileTypes::TextPlain()->name + QStringLiteral(" (")
                                                       : QString();
    const auto text = std::find_if(filters.begin(), filters.end(), [&](const QString &filter) {
        // An empty prefix would match the first filter that ends in a parenthesis, hence the test
        // for it.
        return !textPrefix.isEmpty() && filter.startsWith(textPrefix) && filter.endsWith(QLatin1Char(')'));
    });
    if (text != filters.end())
        text->insert(text->size() - 1, QStringLiteral(" *.list"));
    else
        filters << QStringLiteral("(*.list)");
    // A mailbox file often has no extension; the dredge tells any file by its content.
    filters << Multilingua::kAllFilesFilter();
    return filters;
}

bool isQuotedAddressLine(const QString &trimmedLine)
{
    return trimmedLine.startsWith(QLatin1Char('"')) && trimmedLine.endsWith(QLatin1Char('"'))
        && trimmedLine.contains(QLatin1Char('|')) && trimmedLine.contains(QLatin1Char(':'))
        && trimmedLine.contains(QLatin1Char('@'));
}

QuotedParts quotedParts(const QString &trimmedLine)
{
    const QString quoted = TextUtil::field(trimmedLine, QStringLiteral("\""), 2);
    return {TextUtil::field(quoted, QStringLiteral(":"), 1), TextUtil::field(quoted, QStringLiteral("|"), 2)};
}

bool isDailyLogLine(const QString &line)
{
    const QString tab = QStringLiteral("\t");
    if (TextUtil::countFields(line, tab) < 4 || !TextUtil::field(line, tab, 2).contains(QLatin1Char('@')))
        return false;
    const QString flag = TextUtil::field(line, tab, 1);
    return flag == QLatin1String("1") || flag == QLatin1String("0");
}

DailyLogEntry dailyLogEntry(const QString &line, const QDateTime &moment)
{
    const QString tab = QStringLiteral("\t");
    DailyLogEntry entry;
    if (TextUtil::countFields(line, tab) < 4)
        return entry;
    entry.valid = true;
    entry.address = TextUtil::field(line, tab, 2);
    // Any flag other than "1" counts as soft here.
    const QString kind = TextUtil::field(line, tab, 1) == QLatin1String("1") ? Multilingua::kBounce_Hard()
                                                                             : Multilingua::kBounce_Soft();
    entry.status = kind + tab + TextUtil::field(line, tab, 3);
    const QDate day = QDate::fromString(TextUtil::field(line, tab, 4), QStringLiteral("yyyy-MM-dd"));
    // With a moment at 14:30, "2026-03-05" gives that day at 14:30.
    entry.date = day.isValid() ? moToolbox::Date_LocalDateTime(day, moment.time()) : moment;
    return entry;
}

} // namespace DredgeText
