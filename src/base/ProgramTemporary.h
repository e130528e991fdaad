#pragma once

#include <QString>

#include <memory>

// A temporary file of this user's program in the system's temporary folder, named as its own
// (Quorvane-<uid>-<kind>-XXXXXX<suffix>) and locked for as long as a run holds it, so that a start
// can tell one left by a run that crashed (its lock is free) from one another running program draws
// into now (another settings folder's): tidyLeft() removes the former.
class ProgramTemporary {
public:
    ~ProgramTemporary();
    ProgramTemporary(const ProgramTemporary &) = delete;
    ProgramTemporary &operator=(const ProgramTemporary &) = delete;

    // A new one, made and locked, or none where it cannot be made.
    static std::shared_ptr<ProgramTemporary> make(const QString &kind, const QString &suffix);
    QString path() const { return m_path; }
    // Removes the file, then lets its lock go; any thread.
    void remove();

    // Removes this user's temporaries in the temporary folder that no running program holds, and
    // returns how many. It looks at files: for a worker.
    static int tidyLeft();

private:
    ProgramTemporary(QString path, int lock) : m_path(std::move(path)), m_lock(lock) {}
    QString m_path;
    int m_lock = -1;
};
