#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The small text rules of dredging: which command a menu text names, which files are daily logs or
// single messages, the quoted address line and the daily-log line.
namespace DredgeText {

enum class Command { None, TextFile, Clipboard };

// The dredge command named by a menu text, compared ignoring case with the current language's texts.
// The Apple Mail, Entourage and PowerMail commands read nothing and give None.
Command commandFor(const QString &text);

// A name ending in ".list", in any case: that of one of the program's own daily bounce logs, which
// its first lines that are not empty then show it to be or not (a note above them aside).
bool isDailyLogName(const QString &fileName);
// A name ending in ".eml" or ".emlx", in any case: a file of exactly one message.
bool isSingleMessageName(const QString &fileName);

// Whether a dropped item can be dredged: a folder, or a regular file whatever its name (read by its
// content). Looks at the file system: the dredge job asks the same off the window's thread.
bool acceptsDrop(const QString &path);
// The name filters of the dredge's open-file dialog: text and mail files, daily bounce logs among the
// text files, and all files.
QStringList openDialogNameFilters();

// A trimmed line that begins and ends with a double quote and holds "|", ":" and "@".
bool isQuotedAddressLine(const QString &trimmedLine);

struct QuotedParts {
    QString addressPart; // the quoted text up to its first ":"
    QString reason;      // the quoted text between its first and second "|"
};
// The parts of a quoted address line; the quoted text is what stands between its first two quotes.
QuotedParts quotedParts(const QString &trimmedLine);

struct DailyLogEntry {
    bool valid = false; // false for a line of fewer than four fields, which is skipped
    QString address;
    QString status;     // Hard or Soft word, TAB, reason
    QDateTime date;
};
// Whether a line is one of a daily log: four fields or more, the first the hard flag ("1" or "0") and the
// second an address, as the program writes them (a list of names or members saved with tabs is none).
bool isDailyLogLine(const QString &line);
// One daily-log line (flag, address, reason, yyyy-mm-dd, count; TAB-separated). The day comes from the
// fourth field with the time of moment; a day that cannot be read gives moment itself. The count is
// not read.
DailyLogEntry dailyLogEntry(const QString &line, const QDateTime &moment);

} // namespace DredgeText
