#pragma once

// A name the calling thread gives what its code does while the mark lives, for the tests that watch the
// thread's file calls: a compiler may inline away a function that a stack would name, not a mark.
// Marks nest; the innermost is current.
class WorkMark {
public:
    // name: a string that outlives the mark (a literal).
    explicit WorkMark(const char *name);
    ~WorkMark();
    WorkMark(const WorkMark &) = delete;
    WorkMark &operator=(const WorkMark &) = delete;

    // The calling thread's innermost mark, or null. Allocates nothing and takes no lock, so that it can
    // be read inside the call it names.
    static const char *current();

private:
    const char *m_outer;
};
