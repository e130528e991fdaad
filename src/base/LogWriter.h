#pragma once

#include <chrono>
#include <functional>

#include <QString>

// The one writer of the daily logs (bounce lists, connection logs, pointer logs, error logs): every
// append runs on a thread of its own, one after another in the order they were handed over, so a log
// on a share whose server stopped holds that thread and delays the log, never the window. An append
// says its own failure there, as it did before. At the end of the program the lines still waiting are
// waited for kQuitBound at most; what is still unwritten then is said in the system log.
namespace LogWriter {

// How long the end of the program waits for lines a stopped file system holds.
inline constexpr std::chrono::milliseconds kQuitBound{5000};

// Runs write on the writer's thread after every append handed over before it; the writer first
// passes path (the file write appends to) to FileLook::beforeRead.
void append(const QString &path, std::function<void()> write);

// Waits until every append handed over, before this call or while it waits (an append's failure said
// in the error log is one more), has run, at most bound: false when some are still waiting. For readers
// of a log off the window's thread, and for the end of the program.
bool waitWritten(std::chrono::milliseconds bound = std::chrono::hours(24 * 365));

// Appends handed over and not yet run.
int waiting();

// The end of the program: waits for the appends handed over, at most bound, and says in the system
// log how many did not land. Appends handed over afterwards still run, unwaited for.
bool finish(std::chrono::milliseconds bound = kQuitBound);

} // namespace LogWriter
