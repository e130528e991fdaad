#pragma once

#include <QString>

#include <memory>

class QSocketNotifier;

// A mark that a program runs for a run folder, which nothing done to the file system takes away: a
// socket listening at a name in Linux's abstract socket namespace, made from the run folder's path.
// The kernel frees the name when the process ends, however it ends, and a stopped process keeps it.
// So a launch that finds the run folder and its lock gone (the settings folder removed) can tell a
// running program that has not made them again yet (stopped or busy) from none. Anyone may connect to
// such a name: the holder's user is read from the socket's credentials, and another user's counts as
// none. The holder takes and drops the connections of those who look.
class ProgramBeacon {
public:
    ProgramBeacon();
    ~ProgramBeacon();
    ProgramBeacon(const ProgramBeacon &) = delete;
    ProgramBeacon &operator=(const ProgramBeacon &) = delete;

    // Holds the mark for folder; false when another process holds it or it cannot be made.
    bool hold(const QString &folder);
    bool isHeld() const { return m_listener >= 0; }
    void release();

    // A process of this user holds the mark for folder (or so many look that none more may: taken
    // as held, since a program is never run beside a live one).
    static bool heldByThisUser(const QString &folder);

private:
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_looks;
};
