#pragma once
// Sees each file-system call of the C library that one thread makes under a few folders: the test
// program that links FileCallWatcher.cpp defines open, stat, mkdir, rename, write and their relatives
// itself, so that Qt and the program reach them there first, and passes each on to the C library.
// Calls on file descriptors (write, read, fsync, fstat, close...) count where the descriptor was opened, by
// any thread, under the folders. The watching thread's calls are kept, with their stacks, in a fixed
// buffer: nothing is allocated while a call is seen.
//
// Link the test with ENABLE_EXPORTS, so that the libraries loaded find the definitions and a stack
// names the test's own functions.

namespace FileCallWatcher {

constexpr int kMaxFrames = 40;
constexpr int kMaxPath = 512;

struct Call {
    const char *name;      // the C library's function
    char path[kMaxPath];   // as absolute as it could be made
    void *frames[kMaxFrames];
    int depth;
    int flow;              // as setFlow last said
    const char *mark;      // the thread's WorkMark then, or null
};

// From now on, the calling thread's calls under each of folders (absolute, without a trailing slash)
// are kept. Up to 8 folders. Calls before are not.
void watch(const char *const *folders, int count);
// Ends the watch and any hold; what was kept stays until clear().
void stop();

// Holds folder as one whose server stopped: every other thread's call under it (a path or a descriptor
// opened there) waits until release(). The watched thread's are not held: they are kept, as any.
void hold(const char *folder);
void release();
// While a folder is held, lets that many of the calls under it through (the ones that wait, or the next
// ones): a file system that answers, slowly.
void pass(int calls);
// Calls that waited, or wait, since hold().
int heldCalls();
void setFlow(int flow);

int count();
const Call &at(int index);
// Calls past the buffer, lost.
int lost();
void clear();

// The test's own file work on the watched thread (its fixtures, its checks) is not kept while one
// lives.
struct Aside {
    Aside();
    ~Aside();
    Aside(const Aside &) = delete;
    Aside &operator=(const Aside &) = delete;
};

} // namespace FileCallWatcher
