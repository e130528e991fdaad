#pragma once

#include <chrono>
#include <functional>

#include <QByteArray>
#include <QString>

// The one writer of the daily logs (bounce lists, connection logs, pointer logs, error logs): every
// append runs on a thread of its own, one after another in the order they were handed over, so a log
// on a share whose server stopped holds that thread and delays the log, never the window. The writer
// makes a log's folder when it is first used and again when the user has removed it. An append says
// its own failure there, as it did before. At the end of the program the lines still waiting are
// waited for kQuitBound at most; those still unwritten then are kept in the program's own folder and
// appended by the next start (said in the system log).
namespace LogWriter {

// How long the end of the program waits for lines a stopped file system holds.
inline constexpr std::chrono::milliseconds kQuitBound{5000};
// Runs write on the writer's thread after every append handed over before it; the writer first
// passes path (the file write appends to) to FileLook::beforeRead, and, with makeFolder, makes the
// folder path is in when it is not there. lines is what write appends to path: the end of the
// program keeps it for the next start while write has not run (empty: nothing to keep).
void append(const QString &path, std::function<void()> write, const QByteArray &lines = {},
            bool makeFolder = false);

// The same for lines appended whole to path or not at all (SafeFile::append); said runs on the
// writer's thread with whether they landed and, where not, why. Lines for one file that wait together,
// and those handed within kGather of the first, are appended with one open and one write; where that
// write fails each append is tried alone, so that a failure costs its own lines only.
void appendLines(const QString &path, const QByteArray &lines, std::function<void(bool landed, const QString &error)> said,
                 bool makeFolder = false);

// How long lines wait for those that follow them to the same file, unless someone waits for them.
inline constexpr std::chrono::milliseconds kGather{50};

// Where the end of the program keeps unwritten lines (the program's own folder), and the folder
// under which a kept line may be appended (the data folder). Hands the writer, ahead of what comes
// after, the lines an earlier run kept there, however many, a record at a time. What cannot be
// appended (not a record the program wrote, or for a place outside the data folder) is put in a file
// beside them (KeptLogLines::asideFileName()), and setAside runs on the writer's thread with its path.
// The kept file goes only once everything in it has landed or been put aside. While an earlier run
// holds the kept file's lock (an append its file system took at its end may still land), the writer
// waits for it before anything else, and says so in the system log.
void keepIn(const QString &stateFolder, const QString &dataFolder,
            std::function<void(const QString &asidePath)> setAside = {});

// Waits until every append handed over, before this call or while it waits (an append's failure said
// in the error log is one more), has run, at most bound: false when some are still waiting. For readers
// of a log off the window's thread, and for the end of the program.
bool waitWritten(std::chrono::milliseconds bound = std::chrono::hours(24 * 365));

// Appends handed over and not yet run.
int waiting();

// The end of the program: waits for the appends handed over, at most bound, then takes those that
// have not run from the writer and keeps their lines for the next start (the one the file system
// holds too, marked, so that the next start appends it only where it did not land; a start of the
// kept lines held stops after the record it writes, its header saying how far it came). Says in the
// system log how many were kept, or lost where they could not be kept. Appends handed over
// afterwards still run, unwaited for: once called, the program's exit waits no more. afterKept runs
// once the lines are kept (at once where there are none), on the thread that keeps them, even where
// that comes after the second the end gives the keeping: the program gives up its lock there, never
// waiting for the append under way. That one holds the kept file's lock until it has run (where the
// file system lands it, or the process ends), and a start appends kept lines only once it has it.
bool finish(std::chrono::milliseconds bound = kQuitBound, std::function<void()> afterKept = {});

// How long the end of the program waits for the program's own folder to take the kept lines.
inline constexpr std::chrono::milliseconds kKeepBound{1000};

} // namespace LogWriter
