#pragma once

#include <QByteArray>
#include <QStringList>

#include "prefs/StoredSettings.h"

// The preferences file as bytes: UTF-8 lines of key, TAB and value, each ended by CR LF. Reading and
// writing are pure; PrefsStore puts the bytes on disk.
namespace PrefsFile {

// The values that every load starts from (the settings that the load owns; the others keep theirs).
void setDefaults(StoredSettings &s);

// The whole file: the fixed lines, then accounts, rules, exclusions, kept export presets and the
// recent documents (given oldest first, as stored references). CR and LF are taken out of every value
// and record, so that no value can add a line.
QByteArray write(const StoredSettings &s, const QStringList &recentDocuments);

// The file written on first run: the defaults, the current window bounds and remote list server, and
// the built-in rules (rules[0] is the unused placeholder).
QByteArray firstRun(const StoredSettings &s, const QStringList &builtInRules);

struct ReadResult {
    qint64 formatVersion = 0;      // 0 when the file has no "FileVersion=" line
    QStringList recentDocuments;   // the stored references, in file order
    int skippedLines = 0;          // lines with a value that could not be taken (bad Base64, huge number)
};

// Applies every line of the file to s; a key that appears again wins over the earlier line. Accounts,
// rules, exclusions and presets are appended to what s holds.
ReadResult read(const QByteArray &bytes, StoredSettings &s);

// The first run's settings in memory, as a start with no file takes them: the defaults, then the
// first-run file read into s.
ReadResult readFirstRun(StoredSettings &s, const QStringList &builtInRules);

} // namespace PrefsFile
