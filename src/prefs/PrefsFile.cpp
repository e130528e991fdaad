/*
 * Turns the stored settings into the bytes of the preferences file and back. Writing passes each
 * key and value through a Writer, which cleans and ends the lines. Reading cuts the bytes into
 * lines, finds each key in a table and runs that row's handler, which stores the value or refuses
 * it. Since read changes only what the lines name and appends records to the lists, setDefaults
 * has to run before it for a fresh load. A key is spelled out separately in write, firstRun and
 * the table in read, and the spellings must agree.
 */
#include "PrefsFile.h"

#include "text/TextUtil.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace {

const QString kTab = QStringLiteral("\t");

// No value may add a line to the file.
QString oneLine(QString text)
{
    // Line breaks are dropped without a blank in their place, so "a", CR, LF, "b" becomes "ab".
    // TABs stay, because records use them between their fields.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString base64(const QString &text)
{
    // Encoded text keeps its line breaks and TABs, which oneLine or the split into fields would
    // otherwise destroy.
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Collects the file's bytes. Values are cleaned and lines ended here, so callers pass plain
// values; keys are written as given.
class Writer {
public:
    void line(const QString &key, const QString &value) { m_out += (key + kTab + oneLine(value)).toUtf8() + "\r\n"; }
    void line(const QString &key, qint64 value) { line(key, QString::number(value)); }
    void flag(const QString &key, bool value) { line(key, value ? QStringLiteral("1") : QStringLiteral("0")); }
    // For text that already begins with its own key, such as a rule.
    void raw(const QString &text) { m_out += oneLine(text).toUtf8() + "\r\n"; }
    QByteArray bytes() const { return m_out; }

private:
    QByteArray m_out;
};

// A decimal value truncated toward zero; none when it does not fit a 64-bit integer.
std::optional<qint64> number(const QString &value)
{
    // The value passes through a double, so whole numbers beyond 2^53 can lose their last digits.
    const double d = TextUtil::value(value);
    // The range is tested before the cast, which is undefined for a double that does not fit. The
    // lower bound, -2^63, is a valid qint64; the upper one, 2^63, is one too many and is therefore
    // excluded.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

// Base64 of RFC 4648 in one piece; none when the value holds anything else.
std::optional<QString> fromBase64(const QString &value)
{
    // Such characters are refused first, because toLatin1 gives no defined result for text outside
    // Latin-1.
    for (const QChar c : value)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    // Without the abort option Qt would skip characters that are not Base64 and return a damaged
    // text as if it were good. An empty value decodes to an empty text and is accepted.
    const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

// Accepts CR, LF and CR LF as line ends, even mixed in one file. A line end at the very end adds
// no empty line after it, while empty input gives one empty line.
QStringList splitLines(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            // CR LF counts as one end; without this step each such pair would yield an extra empty
            // line.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n || lines.isEmpty())
        lines << text.mid(start);
    return lines;
}

// One line of the file taken apart.
struct Line {
    // Rules are stored in this form, with their key.
    QString whole;
    QString rest;  // everything after the key and its TAB
    QString value; // the text between the first and the second TAB
};

// What a key does with its line; false when the value could not be taken and the line is skipped.
using Apply = bool (*)(const Line &, StoredSettings &, PrefsFile::ReadResult &);

// One row of the table in read. The handler is a plain function pointer, so the lambdas used there
// must not capture anything.
struct Key {
    const char *key;
    Apply apply;
};

// The field is a template argument, so each use gives a separate function that fits Apply. A
// refused value leaves the field as it was.
template <qint64 StoredSettings::*Field>
bool toNumber(const Line &l, StoredSettings &s, PrefsFile::ReadResult &)
{
    const auto n = number(l.value);
    if (n)
        s.*Field = *n;
    return n.has_value();
}

// Never refuses a line. The value ends at the next TAB and anything after it is dropped;
// PrefsDraft::oneField turns TABs into blanks before a draft is stored.
template <QString StoredSettings::*Field>
bool toText(const Line &l, StoredSettings &s, PrefsFile::ReadResult &)
{
    s.*Field = l.value;
    return true;
}

template <QString StoredSettings::*Field>
bool fromBase64To(const Line &l, StoredSettings &s, PrefsFile::ReadResult &)
{
    const auto text = fromBase64(l.value);
    if (text)
        s.*Field = *text;
    return text.has_value();
}

// Any other text, such as "true" or "01", counts as false.
bool isOne(const QString &value)
{
    return value == QLatin1String("1");
}

} // namespace

namespace PrefsFile {

void setDefaults(StoredSettings &s)
{
    s.Prefs_FileVersion = 2;
    s.Prefs_CheckForUpdatesAtLaunch = -1;
    s.Prefs_LastUpdateCheckDate = 0;
    s.Prefs_BounceSkipBySize = 0;
    s.Prefs_BounceSkipBySizeValue = 25000;
    s.Prefs_DeleteBounces = 1;
    s.Prefs_CheckBouncesInList = 1;
    s.Prefs_CheckBouncesInListValue = 5;
    s.Prefs_DefaultAccount.clear();
    // Emptied because read appends: loading twice without this would double the accounts.
    s.POP_Accounts.clear();
    // These three lists start with a placeholder at index 0. The loops in write begin at 1, so
    // without it the first record read would be missing from the next save.
    s.Default_Rules = QStringList{QString()};
    s.Email_Exclusion = QStringList{QString()};
    s.ExportPreset = QList<ExportPresetRow>{ExportPresetRow{}};
}

QByteArray write(const StoredSettings &s, const QStringList &recentDocuments)
{
    Writer w;
    w.line(QStringLiteral("FileVersion="), s.Prefs_FileVersion);
    w.line(QStringLiteral("LaunchCount="), s.moReview.LaunchCount);
    w.flag(QStringLiteral("Reviewed="), s.moReview.Reviewed);
    w.line(QStringLiteral("Review_Title="), base64(s.moReview.Review_Title));
    w.line(QStringLiteral("Review_Text="), base64(s.moReview.Review_Text));
    w.line(QStringLiteral("CheckForUpdatesAtLaunch="), s.Prefs_CheckForUpdatesAtLaunch);
    w.line(QStringLiteral("LastUpdateCheckDate="), s.Prefs_LastUpdateCheckDate);
    w.line(QStringLiteral("PrinterSetup="), base64(s.Prefs_PrinterSettings));
    // This key and the four after it have no "=" at the end. The table in read has them in the
    // same form; a line whose key differs by even that sign is ignored.
    w.line(QStringLiteral("BounceSkipBySize"), s.Prefs_BounceSkipBySize);
    w.line(QStringLiteral("BounceSkipBySizeValue"), s.Prefs_BounceSkipBySizeValue);
    w.line(QStringLiteral("DeleteBounces"), s.Prefs_DeleteBounces);
    w.line(QStringLiteral("BounceCheckInList"), s.Prefs_CheckBouncesInList);
    w.line(QStringLiteral("BounceCheckInListValue"), s.Prefs_CheckBouncesInListValue);
    w.line(QStringLiteral("WindowLeft="), s.Prefs_Window_Left);
    w.line(QStringLiteral("WindowTop="), s.Prefs_Window_Top);
    w.line(QStringLiteral("WindowHeight="), s.Prefs_Window_Height);
    w.line(QStringLiteral("WindowWidth="), s.Prefs_Window_Width);
    w.line(QStringLiteral("KnowledgeBaseWindow_Top="), s.Prefs_KnowledgeBaseWindow_Top);
    w.line(QStringLiteral("KnowledgeBaseWindow_Left="), s.Prefs_KnowledgeBaseWindow_Left);
    w.line(QStringLiteral("KnowledgeBaseWindow_Width="), s.Prefs_KnowledgeBaseWindow_Width);
    w.line(QStringLiteral("KnowledgeBaseWindow_Height="), s.Prefs_KnowledgeBaseWindow_Height);
    w.line(QStringLiteral("KnowledgeBaseWindow_Splitter_Top="), s.Prefs_KnowledgeBaseWindow_Splitter_Top);
    w.line(QStringLiteral("RemoteListManagerAddress="), s.Prefs_RemoteListManagerAddress);
    w.line(QStringLiteral("RemoteListManagerUserID="), s.Prefs_RemoteListManagerUserID);
    w.line(QStringLiteral("RemoteListManagerPassword="), s.Prefs_RemoteListManagerPassword);
    w.line(QStringLiteral("DefaultAccount="), s.Prefs_DefaultAccount);
    w.flag(QStringLiteral("RemoveExportedEntries="), s.RemoveExportedEntries);

    // The record has its name as its first field, so read can take the key for the list from the
    // line itself.
    for (const QString &record : s.POP_Accounts.values())
        w.line(QStringLiteral("/Account"), record);
    // A rule's text carries its own key, so it goes out as a whole line.
    for (qsizetype i = 1; i < s.Default_Rules.size(); ++i)
        w.raw(s.Default_Rules.at(i));
    for (qsizetype i = 1; i < s.Email_Exclusion.size(); ++i)
        w.line(QStringLiteral("/EmailExclusion"), s.Email_Exclusion.at(i));
    for (qsizetype i = 1; i < s.ExportPreset.size(); ++i) {
        const ExportPresetRow &row = s.ExportPreset.at(i);
        if (row[3] == QLatin1String("1")) // removed in the export window
            continue;
        // Only two columns are stored; read sets the removal mark of each preset back to "0".
        w.line(QStringLiteral("/Export_Preset="), oneLine(row[1]) + kTab + oneLine(row[2]));
    }
    for (const QString &reference : recentDocuments)
        w.line(QStringLiteral("/Recent_Document="), base64(reference));
    return w.bytes();
}

QByteArray firstRun(const StoredSettings &s, const QStringList &builtInRules)
{
    // readFirstRun reads these lines over the values of setDefaults, so a default changed there
    // but not here has no effect on a first run. Change both together.
    Writer w;
    w.line(QStringLiteral("FileVersion="), 2);
    w.line(QStringLiteral("CheckForUpdatesAtLaunch="), -1);
    w.line(QStringLiteral("LastUpdateCheckDate="), 0);
    // Written without a TAB, so the whole line is the key. In read its value is empty, which
    // decodes to empty printer settings.
    w.raw(QStringLiteral("PrinterSetup="));
    w.line(QStringLiteral("BounceSkipBySize"), 0);
    w.line(QStringLiteral("BounceSkipBySizeValue"), 25000);
    w.line(QStringLiteral("DeleteBounces"), 1);
    w.line(QStringLiteral("BounceCheckInList"), 1);
    w.line(QStringLiteral("BounceCheckInListValue"), 5);
    // The window bounds and the list server come from s because setDefaults leaves them alone.
    w.line(QStringLiteral("WindowLeft="), s.Prefs_Window_Left);
    w.line(QStringLiteral("WindowTop="), s.Prefs_Window_Top);
    w.line(QStringLiteral("WindowHeight="), s.Prefs_Window_Height);
    w.line(QStringLiteral("WindowWidth="), s.Prefs_Window_Width);
    w.line(QStringLiteral("RemoteListManagerAddress="), s.Prefs_RemoteListManagerAddress);
    w.line(QStringLiteral("RemoteListManagerUserID="), s.Prefs_RemoteListManagerUserID);
    w.line(QStringLiteral("RemoteListManagerPassword="), s.Prefs_RemoteListManagerPassword);
    w.line(QStringLiteral("DefaultAccount="), QString());
    for (qsizetype i = 1; i < builtInRules.size(); ++i)
        w.raw(builtInRules.at(i));
    return w.bytes();
}

ReadResult read(const QByteArray &bytes, StoredSettings &s)
{
    using S = StoredSettings;
    // In the order of the file; the first key equal to a line's key (ignoring case) takes the line.
    static const Key keys[] = {
        {"FileVersion=", [](const Line &l, S &, ReadResult &r) {
             // The version goes into the result, not into s. After setDefaults,
             // s.Prefs_FileVersion therefore stays 2, and the next write marks the file as version
             // 2 whatever was read.
             const auto n = number(l.value);
             if (n)
                 r.formatVersion = *n;
             return n.has_value();
         }},
        {"LaunchCount=", [](const Line &l, S &s, ReadResult &) {
             const auto n = number(l.value);
             if (n)
                 s.moReview.LaunchCount = *n;
             return n.has_value();
         }},
        {"Reviewed=", [](const Line &l, S &s, ReadResult &) { s.moReview.Reviewed = isOne(l.value); return true; }},
        {"Review_Title=", [](const Line &l, S &s, ReadResult &) {
             const auto text = fromBase64(l.value);
             if (text)
                 s.moReview.Review_Title = *text;
             return text.has_value();
         }},
        {"Review_Text=", [](const Line &l, S &s, ReadResult &) {
             const auto text = fromBase64(l.value);
             if (text)
                 s.moReview.Review_Text = *text;
             return text.has_value();
         }},
        {"CheckForUpdatesAtLaunch=", toNumber<&S::Prefs_CheckForUpdatesAtLaunch>},
        {"LastUpdateCheckDate=", toNumber<&S::Prefs_LastUpdateCheckDate>},
        {"PrinterSetup=", fromBase64To<&S::Prefs_PrinterSettings>},
        {"BounceSkipBySize", toNumber<&S::Prefs_BounceSkipBySize>},
        {"BounceSkipBySizeValue", toNumber<&S::Prefs_BounceSkipBySizeValue>},
        {"DeleteBounces", toNumber<&S::Prefs_DeleteBounces>},
        {"BounceCheckInList", toNumber<&S::Prefs_CheckBouncesInList>},
        {"BounceCheckInListValue", toNumber<&S::Prefs_CheckBouncesInListValue>},
        {"WindowLeft=", toNumber<&S::Prefs_Window_Left>},
        {"WindowTop=", toNumber<&S::Prefs_Window_Top>},
        {"WindowHeight=", toNumber<&S::Prefs_Window_Height>},
        {"WindowWidth=", toNumber<&S::Prefs_Window_Width>},
        {"KnowledgeBaseWindow_Top=", toNumber<&S::Prefs_KnowledgeBaseWindow_Top>},
        {"KnowledgeBaseWindow_Left=", toNumber<&S::Prefs_KnowledgeBaseWindow_Left>},
        {"KnowledgeBaseWindow_Width=", toNumber<&S::Prefs_KnowledgeBaseWindow_Width>},
        {"KnowledgeBaseWindow_Height=", toNumber<&S::Prefs_KnowledgeBaseWindow_Height>},
        {"KnowledgeBaseWindow_Splitter_Top=", toNumber<&S::Prefs_KnowledgeBaseWindow_Splitter_Top>},
        {"RemoteListManagerAddress=", toText<&S::Prefs_RemoteListManagerAddress>},
        {"RemoteListManagerUserID=", toText<&S::Prefs_RemoteListManagerUserID>},
        {"RemoteListManagerPassword=", toText<&S::Prefs_RemoteListManagerPassword>},
        {"DefaultAccount=", toText<&S::Prefs_DefaultAccount>},
        {"RemoveExportedEntries=", [](const Line &l, S &s, ReadResult &) { s.RemoveExportedEntries = isOne(l.value); return true; }},
        {"/Account", [](const Line &l, S &s, ReadResult &) {
             // The name is the list's key and the full record, name included, is its text. The
             // list does not look for duplicates, so two lines with one name give two entries.
             s.POP_Accounts.add(l.rest.section(QLatin1Char('\t'), 0, 0), l.rest);
             return true;
         }},
        {"/Rule", [](const Line &l, S &s, ReadResult &) { s.Default_Rules.append(l.whole); return true; }},
        {"/EmailExclusion", [](const Line &l, S &s, ReadResult &) { s.Email_Exclusion.append(l.rest); return true; }},
        {"/Export_Preset=", [](const Line &l, S &s, ReadResult &) {
             // A line of the key, TAB, "A", TAB, "B" gives row[1] "A" and row[2] "B"; the "0" in
             // row[3] marks the preset as kept.
             ExportPresetRow row;
             row[1] = l.value;
             row[2] = l.rest.section(QLatin1Char('\t'), 1, 1);
             row[3] = QStringLiteral("0");
             s.ExportPreset.append(row);
             return true;
         }},
        {"/Recent_Document=", [](const Line &l, S &, ReadResult &r) {
             const auto reference = fromBase64(l.value);
             // A relative path is refused like bad Base64 and counted among the skipped lines.
             if (!reference || !QDir::isAbsolutePath(*reference))
                 return false;
             r.recentDocuments << *reference;
             return true;
         }},
    };

    ReadResult result;
    for (const QString &text : splitLines(bytes)) {
        // A line without a TAB is all key, with an empty rest and value.
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        const QString key = tab < 0 ? text : text.left(tab);
        Line line;
        line.whole = text;
        line.rest = tab < 0 ? QString() : text.mid(tab + 1);
        line.value = line.rest.section(QLatin1Char('\t'), 0, 0);
        // A key that is not in the table is passed over without being counted, and since s keeps
        // nothing of it, the next write leaves it out.
        for (const Key &k : keys) {
            // The whole key has to match, so "BounceSkipBySize" does not catch a
            // "BounceSkipBySizeValue" line.
            if (key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0) {
                // A refused value costs only its own line: the field keeps its earlier value and
                // reading goes on.
                if (!k.apply(line, s, result))
                    ++result.skippedLines;
                break;
            }
        }
    }
    return result;
}

ReadResult readFirstRun(StoredSettings &s, const QStringList &builtInRules)
{
    // Going through the file's bytes gives the same settings as a first-run file written to disk
    // and then read. The defaults must come first, since read would append the built-in rules to
    // whatever rules s still held.
    setDefaults(s);
    return read(firstRun(s, builtInRules), s);
}

} // namespace PrefsFile
