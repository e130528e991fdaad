#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include <sys/types.h>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// A mark that a program runs for a run folder, which the removal of that folder does not take away: a
// socket listening in a folder of this user alone outside the settings (a folder of the user's own in
// the temporary folder, else the runtime folder), named after the run folder's path. A launch looks
// in each of those places, so one from a session without a runtime folder finds it too. A stopped or
// busy process keeps it listening; one that has ended leaves at most a socket nobody listens at. So a
// launch that finds the run folder and its lock gone (the settings folder removed) can tell a running
// program that has not made them again yet from none. No other user can enter that folder, so none
// can hold the name, fill its queue or look at it. The holder takes and drops the connections of those
// who look, and makes the mark again when it is removed; the mark is seen only once it listens.
class ProgramBeacon {
public:
    ProgramBeacon();
    ~ProgramBeacon();
    ProgramBeacon(const ProgramBeacon &) = delete;
    ProgramBeacon &operator=(const ProgramBeacon &) = delete;

    // Holds the mark for folder; false when a process holds it already or it cannot be made.
    bool hold(const QString &folder);
    bool isHeld() const { return m_listener >= 0; }
    // Lets the mark go and removes its socket.
    void release();

    // A process of this user listens at the mark for folder, or so many look that its queue is full
    // (only this user's processes reach it), in any place a mark may lie in.
    static bool heldByThisUser(const QString &folder);

    // The folder a mark is kept in, among those that are real folders of this user closed to everyone
    // else: Quorvane-<uid> in the temporary folder, else $XDG_RUNTIME_DIR, else /run/user/<uid>. The
    // socket's name in it for folder.
    static QString place();
    static QString fileName(const QString &folder);

private:
    bool take();
    bool isInPlace() const;
    void holdAgain();

    QString m_folder;
    QByteArray m_name;
    int m_place = -1; // a handle of the folder the mark lies in, which the socket is reached through
    int m_listener = -1;
    dev_t m_device = 0; // the socket file made, to tell it from one put in its place
    ino_t m_inode = 0;
    std::unique_ptr<QSocketNotifier> m_looks;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<QTimer> m_again;
};
