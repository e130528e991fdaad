// The C library's file-system calls, defined here so that every library of the test program reaches
// them first; each passes the call on to the C library (dlsym RTLD_NEXT) and then notes it. Nothing
// here may allocate or call Qt: the notes go to a fixed buffer, and a thread-local guard keeps the
// watcher's own calls (its path lookups, the first backtrace loading its unwinder) out.
#include "support/FileCallWatcher.h"

#include "base/WorkMark.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utime.h>

namespace {

// watch() takes the first eight folders it is given and leaves out the rest.
constexpr int kMaxFolders = 8;
// Once this many calls are noted, keep() writes no more entries and counts the further ones in
// g_lost, so a reader of the notes can tell a full list from a complete one.
constexpr int kMaxCalls = 4096;
// One bit for each descriptor number, so 65536 of them take 1024 words of 64 bits. markFd()
// ignores a number outside the range, and calls on such a descriptor are neither noted nor held.
constexpr int kMaxFds = 1 << 16;

// The switch for all noting. watch() stores it last, with release, and looking() loads it with
// acquire, so a thread that sees true also sees the folders and the thread written before it.
std::atomic<bool> g_armed{false};
// The thread that called watch(). Other threads' calls are not noted, but their opens still mark
// descriptors and their calls can be held.
pthread_t g_thread;
// Folder paths without a trailing slash, compared as text by watched(). Only the first
// g_folderCount entries count. watch() rewrites them while g_armed is false, because readers take
// no lock.
char g_folders[kMaxFolders][FileCallWatcher::kMaxPath];
size_t g_folderLengths[kMaxFolders];
int g_folderCount = 0;
// A number from setFlow() that keep() copies into each entry, so that notes can be sorted by what
// the test was doing at the time.
std::atomic<int> g_flow{0};
FileCallWatcher::Call g_calls[kMaxCalls];
// Number of finished entries in g_calls and also the index of the next free one. Only the watched
// thread raises it, so keep() can load and store it without an atomic increment.
std::atomic<int> g_count{0};
std::atomic<int> g_lost{0};
// Marks the descriptors opened under the watched folders. Any thread may set or clear a bit, and
// 64 descriptors share a word, so changes go through fetch_or and fetch_and to keep the
// neighbours' bits.
std::atomic<uint64_t> g_fds[kMaxFds / 64];
// Above zero while this thread runs the watcher's own code. A call that comes back into the
// wrappers then goes straight on to the C library, without being noted or held, which also stops
// endless recursion.
thread_local int t_inside = 0;
// A plain int is enough because keep() runs on the watched thread alone. An Aside made on another
// thread would race with it. It counts rather than flags, so Asides can nest.
int g_aside = 0; // the watched thread's only

// The C library's own function.
void *next(const char *name)
{
    // RTLD_NEXT searches the libraries after this program. A plain lookup would find the wrapper
    // defined below, and the wrapper would then call itself without end.
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) // the old stat entry points are there only under their version
        f = dlvsym(RTLD_NEXT, name, "GLIBC_2.2.5");
    return f;
}

// Looks the function up at the first call and keeps its address in the slot. Two threads may both
// find the slot empty, but they store the same address, so no lock is needed.
template <typename F>
F real(std::atomic<void *> &slot, const char *name)
{
    void *f = slot.load(std::memory_order_acquire);
    if (!f) {
        f = next(name);
        slot.store(f, std::memory_order_release);
    }
    return reinterpret_cast<F>(f);
}

// Gives the wrapper its own slot and a local named call, typed as the real function. The slot has
// a constant initialiser, so it is ready before any code runs, even for calls made by libraries
// that start up before main().
#define REAL(type, name)                                                                                        \
    static std::atomic<void *> slot_##name{nullptr};                                                           \
    const auto call = real<type>(slot_##name, #name)

using ReadlinkFn = ssize_t (*)(const char *, char *, size_t);
// A slot of its own for fdPath(), which asks the C library's readlink directly and so does not
// pass through the readlink wrapper below.
std::atomic<void *> g_readlink{nullptr};

// Noting functions ask looking() first, since g_thread holds a meaningful value only once watch()
// has run and armed the watcher.
bool onWatchedThread()
{
    return pthread_equal(pthread_self(), g_thread);
}

// The path of an open descriptor, as the kernel names it.
bool fdPath(int fd, char *out, size_t size)
{
    char link[64] = "/proc/self/fd/";
    char digits[16];
    int n = 0;
    unsigned v = unsigned(fd);
    // The number is written by hand, without a formatting call that might allocate. Digits come
    // out lowest first: 137 gives 7, 3, 1, and the loop below copies them backwards to make
    // /proc/self/fd/137. The do-while makes descriptor 0 give one digit.
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < 15);
    size_t at = strlen(link);
    while (n > 0)
        link[at++] = digits[--n];
    link[at] = '\0';
    // readlink writes no terminating zero, so one byte is left for it. For a socket or a pipe the
    // kernel gives a text that does not start with a slash, which no absolute folder matches.
    const ssize_t got = real<ReadlinkFn>(g_readlink, "readlink")(link, out, size - 1);
    if (got <= 0)
        return false;
    out[got] = '\0';
    return true;
}

// path made absolute against dirfd (AT_FDCWD: the working folder).
bool absolute(int dirfd, const char *path, char *out, size_t size)
{
    // Some calls accept a null path. There is nothing to compare then, so the callers leave the
    // call unnoted and unheld.
    if (!path)
        return false;
    if (path[0] == '/') {
        // strncpy leaves the text unterminated when the path fills the buffer, hence the zero set
        // by hand. Dots and links in the path stay as written, since resolving them would need
        // more file calls.
        strncpy(out, path, size - 1);
        out[size - 1] = '\0';
        return true;
    }
    // A relative path is joined to the folder it starts from, which is first written into out: the
    // working folder, or the one the descriptor names. If neither can be found the call goes
    // unnoted.
    if (dirfd == AT_FDCWD) {
        if (!getcwd(out, size))
            return false;
    } else if (dirfd < 0 || !fdPath(dirfd, out, size)) {
        return false;
    }
    // With AT_EMPTY_PATH an empty path means the descriptor itself, so the path already in out is
    // the whole answer.
    if (path[0] == '\0')
        return true;
    const size_t base = strlen(out);
    // Counts the slash and leaves room for the terminator. With a size of 10 and a folder of 4
    // characters, a path of 4 fits (4 + 1 + 4 = 9), while one of 5 gives 10 and is refused rather
    // than cut.
    if (base + 1 + strlen(path) >= size)
        return false;
    out[base] = '/';
    strcpy(out + base + 1, path);
    return true;
}

// A match must end where a path component ends: the folder /tmp/a covers /tmp/a and /tmp/a/x, but
// not /tmp/ab. Reading path[n] stays inside the string, because strncmp has already matched n
// characters.
bool watched(const char *path)
{
    for (int i = 0; i < g_folderCount; ++i) {
        const size_t n = g_folderLengths[i];
        if (strncmp(path, g_folders[i], n) == 0 && (path[n] == '\0' || path[n] == '/'))
            return true;
    }
    return false;
}

// Adds one entry to the notes. The callers have already checked that this is the watched thread
// and that the path lies under a watched folder.
void keep(const char *name, const char *path)
{
    if (g_aside > 0)
        return;
    const int index = g_count.load(std::memory_order_relaxed);
    if (index >= kMaxCalls) {
        g_lost.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    FileCallWatcher::Call &c = g_calls[index];
    // Only the pointer is stored, so name must outlive the notes. The wrappers pass string
    // literals, which do.
    c.name = name;
    strncpy(c.path, path, sizeof c.path - 1);
    c.path[sizeof c.path - 1] = '\0';
    // The stack as it stands here, so the first frames are the watcher's own functions and the
    // wrapper, and the caller's code comes after them.
    c.depth = backtrace(c.frames, FileCallWatcher::kMaxFrames);
    c.flow = g_flow.load(std::memory_order_relaxed);
    c.mark = WorkMark::current();
    // Published last, with release: a thread that reads the new count through count() finds the
    // entry fully written.
    g_count.store(index + 1, std::memory_order_release);
}

void markFd(int fd, bool on)
{
    if (fd < 0 || fd >= kMaxFds)
        return;
    // Descriptor 200, for example, is bit 8 of word 3 (200 / 64 = 3, 200 % 64 = 8).
    const uint64_t bit = uint64_t(1) << (fd % 64);
    if (on)
        g_fds[fd / 64].fetch_or(bit, std::memory_order_relaxed);
    else
        g_fds[fd / 64].fetch_and(~bit, std::memory_order_relaxed);
}

bool markedFd(int fd)
{
    return fd >= 0 && fd < kMaxFds && (g_fds[fd / 64].load(std::memory_order_relaxed) & (uint64_t(1) << (fd % 64)));
}

// Wraps the watcher's own work. errno is saved before the constructor's body runs and put back at
// the end, so the program sees the value the real call left and not one from a path lookup or a
// backtrace.
struct Inside {
    int saved = errno;
    Inside() { ++t_inside; }
    ~Inside()
    {
        --t_inside;
        errno = saved;
    }
};

// The cheap test that comes first in each noting function, so that a call costs little more than
// an atomic load while the watcher is off.
bool looking()
{
    return g_armed.load(std::memory_order_acquire) && t_inside == 0;
}

// A call naming a path.
void seen(const char *name, int dirfd, const char *path)
{
    if (!looking() || !onWatchedThread())
        return;
    // Must come after looking(), which would be false once t_inside is raised.
    const Inside in;
    char full[FileCallWatcher::kMaxPath];
    if (absolute(dirfd, path, full, sizeof full) && watched(full))
        keep(name, full);
}

// A call that opens a descriptor: on any thread, the descriptor is marked when under the folders.
void opened(const char *name, int dirfd, const char *path, int fd)
{
    // The thread is not tested here, unlike in seen(): a file opened on one thread may be read on
    // another, and both seenFd() and holdForFd() rely on the mark.
    if (!looking())
        return;
    const Inside in;
    char full[FileCallWatcher::kMaxPath];
    if (!absolute(dirfd, path, full, sizeof full) || !watched(full))
        return;
    // A failed open gives -1, which sets no mark. The attempt is still noted below, since asking
    // for the file touches the file system whether or not it is there.
    markFd(fd, fd >= 0);
    if (onWatchedThread())
        keep(name, full);
}

// A call on a descriptor.
void seenFd(const char *name, int fd)
{
    // The bit test spares unmarked descriptors, such as sockets, the lookup under /proc at each
    // read and write.
    if (!looking() || !markedFd(fd) || !onWatchedThread())
        return;
    const Inside in;
    char full[FileCallWatcher::kMaxPath];
    // A descriptor the C library closed by itself (fclose) may have been given to a socket or a pipe
    // since: it counts only while it still names a file under the folders.
    if (!fdPath(fd, full, sizeof full) || !watched(full)) {
        // Drops the outdated mark, so the next call on this number stops at the bit test.
        markFd(fd, false);
        return;
    }
    keep(name, full);
}

// A folder held as one whose server stopped: other threads' calls under it wait until it is released.
// The watched thread's are never held (they are kept, and fail the test), or the test would hang.
std::atomic<bool> g_holding{false};
// The one folder held at a time. It is compared as text, as the watched folders are, but it need
// not be one of them for calls that name a path.
char g_held[FileCallWatcher::kMaxPath];
size_t g_heldLength = 0;
// Guards g_passes and the waiting. g_holding is atomic besides, so that mayHold() can test it at
// each call without taking the lock.
pthread_mutex_t g_holdLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_released = PTHREAD_COND_INITIALIZER;
std::atomic<int> g_heldCalls{0};
int g_passes = 0; // held calls let through; under g_holdLock

void waitWhileHeld(const char *full)
{
    // Read without the lock: hold() writes the folder before it sets g_holding with release, and
    // mayHold() has loaded that with acquire. The component rule is the one in watched().
    if (strncmp(full, g_held, g_heldLength) != 0 || (full[g_heldLength] != '\0' && full[g_heldLength] != '/'))
        return;
    // Counted before the wait, so a test can watch heldCalls() to learn that a thread has arrived.
    // The count does not go down when the call is let through.
    g_heldCalls.fetch_add(1);
    pthread_mutex_lock(&g_holdLock);
    // Tested again after each wake-up, since a broadcast wakes all waiting calls and a condition
    // variable may also wake without one.
    while (g_holding.load()) {
        // Each pass lets one call through. With three calls waiting and pass(1), all three wake,
        // the first to get the lock takes the pass and leaves, and the other two find none and
        // wait again.
        if (g_passes > 0) {
            --g_passes;
            break;
        }
        pthread_cond_wait(&g_released, &g_holdLock);
    }
    pthread_mutex_unlock(&g_holdLock);
}

// The watcher's own lookups must not wait either, hence the test of t_inside.
bool mayHold()
{
    return g_holding.load(std::memory_order_acquire) && t_inside == 0 && !onWatchedThread();
}

// The wrappers call this before the real function, so a held call has not yet done anything to the
// file system while it waits.
void holdFor(int dirfd, const char *path)
{
    if (!mayHold())
        return;
    const Inside in;
    char full[FileCallWatcher::kMaxPath];
    if (absolute(dirfd, path, full, sizeof full))
        waitWhileHeld(full);
}

// Works only for descriptors that opened() marked while the watcher was armed. An outdated mark
// does no harm here, because the path is looked up afresh and compared with the held folder.
void holdForFd(int fd)
{
    if (!mayHold() || !markedFd(fd))
        return;
    const Inside in;
    char full[FileCallWatcher::kMaxPath];
    if (fdPath(fd, full, sizeof full))
        waitWhileHeld(full);
}

bool takesMode(int flags)
{
    // O_TMPFILE contains the bit of O_DIRECTORY, so all its bits must be compared. A test for any
    // common bit would take a plain O_DIRECTORY open for one with a mode, and the wrapper would
    // read an argument that was not passed.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

namespace FileCallWatcher {

// Call it from the thread to be watched. It replaces the folders and the thread but keeps earlier
// notes, which only clear() drops.
void watch(const char *const *folders, int count)
{
    // Disarmed first, so that calls beginning on other threads do not compare their paths with a
    // half-written table.
    g_armed.store(false);
    {
        const Inside in;
        void *warm[4];
        backtrace(warm, 4); // loads the unwinder now, not inside a call
    }
    g_folderCount = 0;
    for (int i = 0; i < count && i < kMaxFolders; ++i) {
        strncpy(g_folders[i], folders[i], kMaxPath - 1);
        g_folders[i][kMaxPath - 1] = '\0';
        size_t n = strlen(g_folders[i]);
        // watched() expects the slash right after the folder's length, so /tmp/a// is stored as
        // /tmp/a. The test n > 1 keeps a lone slash from becoming empty.
        while (n > 1 && g_folders[i][n - 1] == '/')
            g_folders[i][--n] = '\0';
        g_folderLengths[i] = n;
        ++g_folderCount;
    }
    g_thread = pthread_self();
    g_armed.store(true, std::memory_order_release);
}

// Releases first: waiting calls look at g_holding and not at g_armed, so disarming alone would
// leave their threads asleep.
void stop()
{
    release();
    g_armed.store(false);
}

// The folder must be absolute and without a trailing slash, because it is compared as given and
// not trimmed as in watch(). Each hold starts with a fresh count of held calls and no passes left
// over.
void hold(const char *folder)
{
    pthread_mutex_lock(&g_holdLock);
    strncpy(g_held, folder, kMaxPath - 1);
    g_held[kMaxPath - 1] = '\0';
    g_heldLength = strlen(g_held);
    g_heldCalls.store(0);
    g_passes = 0;
    // Set last, after the folder and its length, for the threads that read them without the lock.
    g_holding.store(true, std::memory_order_release);
    pthread_mutex_unlock(&g_holdLock);
}

void release()
{
    pthread_mutex_lock(&g_holdLock);
    // Changed under the lock, so a call that has just tested g_holding and is about to wait cannot
    // miss the broadcast.
    g_holding.store(false);
    pthread_cond_broadcast(&g_released);
    pthread_mutex_unlock(&g_holdLock);
}

// Lets that many held calls go on while the folder stays held. Passes that no call is waiting for
// are kept for later ones, until the next hold() sets them to zero.
void pass(int calls)
{
    pthread_mutex_lock(&g_holdLock);
    g_passes += calls;
    pthread_cond_broadcast(&g_released);
    pthread_mutex_unlock(&g_holdLock);
}

// Calls that reached the held folder since the last hold(), including those already let through.
int heldCalls()
{
    return g_heldCalls.load();
}

// Applies to calls noted from now on. Entries already kept retain the number they were given.
void setFlow(int flow)
{
    g_flow.store(flow);
}

// Entries below the returned number are complete, thanks to the acquire that pairs with the
// release in keep().
int count()
{
    return g_count.load(std::memory_order_acquire);
}

// The index is not checked and must lie from 0 to count() - 1. The reference points into the fixed
// buffer, so after clear() a new call may overwrite what it shows.
const Call &at(int index)
{
    return g_calls[index];
}

int lost()
{
    return g_lost.load();
}

// Only the counters go back to zero. Folders and descriptor marks stay, so calls on files opened
// earlier are still noted.
void clear()
{
    g_count.store(0);
    g_lost.store(0);
}

// While one lives, the watched thread's calls leave no note and are not counted as lost, but files
// opened meanwhile are still marked. Later calls on those descriptors are therefore noted again.
Aside::Aside()
{
    ++g_aside;
}

Aside::~Aside()
{
    --g_aside;
}

} // namespace FileCallWatcher

// ---- The calls ------------------------------------------------------------------------------------

#define OPEN_LIKE(fn)                                                                                          \
    extern "C" int fn(const char *path, int flags, ...)                                                       \
    {                                                                                                          \
        mode_t mode = 0;                                                                                       \
        if (takesMode(flags)) {                                                                                \
            va_list ap;                                                                                        \
            va_start(ap, flags);                                                                               \
            mode = mode_t(va_arg(ap, int));                                                                    \
            va_end(ap);                                                                                        \
        }                                                                                                      \
        holdFor(AT_FDCWD, path);                                                                               \
        REAL(int (*)(const char *, int, ...), fn);                                                             \
        const int fd = call(path, flags, mode);                                                                \
        opened(#fn, AT_FDCWD, path, fd);                                                                       \
        return fd;                                                                                             \
    }
// Each wrapper holds, then calls, then notes, so the note can use the resulting descriptor. The
// mode is read only when the flags promise one; open(path, O_RDONLY) passes on 0, which the C
// library ignores. The 64 names are separate symbols, so each needs its own wrapper.
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(fn)                                                                                        \
    extern "C" int fn(int dirfd, const char *path, int flags, ...)                                            \
    {                                                                                                          \
        mode_t mode = 0;                                                                                       \
        if (takesMode(flags)) {                                                                                \
            va_list ap;                                                                                        \
            va_start(ap, flags);                                                                               \
            mode = mode_t(va_arg(ap, int));                                                                    \
            va_end(ap);                                                                                        \
        }                                                                                                      \
        holdFor(dirfd, path);                                                                                  \
        REAL(int (*)(int, const char *, int, ...), fn);                                                        \
        const int fd = call(dirfd, path, flags, mode);                                                         \
        opened(#fn, dirfd, path, fd);                                                                          \
        return fd;                                                                                             \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

#define OPEN2_LIKE(fn)                                                                                         \
    extern "C" int fn(const char *path, int flags)                                                            \
    {                                                                                                          \
        holdFor(AT_FDCWD, path);                                                                               \
        REAL(int (*)(const char *, int), fn);                                                                  \
        const int fd = call(path, flags);                                                                      \
        opened(#fn, AT_FDCWD, path, fd);                                                                       \
        return fd;                                                                                             \
    }
OPEN2_LIKE(__open_2)
OPEN2_LIKE(__open64_2)

#define OPENAT2_LIKE(fn)                                                                                       \
    extern "C" int fn(int dirfd, const char *path, int flags)                                                 \
    {                                                                                                          \
        holdFor(dirfd, path);                                                                                  \
        REAL(int (*)(int, const char *, int), fn);                                                             \
        const int fd = call(dirfd, path, flags);                                                               \
        opened(#fn, dirfd, path, fd);                                                                          \
        return fd;                                                                                             \
    }
OPENAT2_LIKE(__openat_2)
OPENAT2_LIKE(__openat64_2)

#define CREAT_LIKE(fn)                                                                                         \
    extern "C" int fn(const char *path, mode_t mode)                                                          \
    {                                                                                                          \
        holdFor(AT_FDCWD, path);                                                                               \
        REAL(int (*)(const char *, mode_t), fn);                                                               \
        const int fd = call(path, mode);                                                                       \
        opened(#fn, AT_FDCWD, path, fd);                                                                       \
        return fd;                                                                                             \
    }
CREAT_LIKE(creat)
CREAT_LIKE(creat64)

#define FOPEN_LIKE(fn)                                                                                         \
    extern "C" FILE *fn(const char *path, const char *mode)                                                   \
    {                                                                                                          \
        holdFor(AT_FDCWD, path);                                                                               \
        REAL(FILE * (*)(const char *, const char *), fn);                                                      \
        FILE *f = call(path, mode);                                                                            \
        opened(#fn, AT_FDCWD, path, f ? fileno(f) : -1);                                                       \
        return f;                                                                                              \
    }
FOPEN_LIKE(fopen)
FOPEN_LIKE(fopen64)

#define MKSTEMP_LIKE(fn, ...)                                                                                  \
    extern "C" int fn(char *templ __VA_OPT__(, ) __VA_ARGS__)                                                 \
    {                                                                                                          \
        holdFor(AT_FDCWD, templ);                                                                              \
        REAL(int (*)(char *__VA_OPT__(, ) __VA_ARGS__), fn);                                                   \
        const int fd = call(templ MKSTEMP_ARGS_##fn);                                                          \
        opened(#fn, AT_FDCWD, templ, fd);                                                                      \
        return fd;                                                                                             \
    }
#define MKSTEMP_ARGS_mkstemp
#define MKSTEMP_ARGS_mkstemp64
#define MKSTEMP_ARGS_mkostemp , flags
#define MKSTEMP_ARGS_mkostemp64 , flags
MKSTEMP_LIKE(mkstemp)
MKSTEMP_LIKE(mkstemp64)
MKSTEMP_LIKE(mkostemp, int flags)
MKSTEMP_LIKE(mkostemp64, int flags)

// Calls that name a path: (function, parameters, arguments, directory argument).
#define PATH_CALL(ret, fn, params, args, dirfd, pathArg, noexceptOrNot)                                        \
    extern "C" ret fn params noexceptOrNot                                                                     \
    {                                                                                                          \
        holdFor(dirfd, pathArg);                                                                               \
        REAL(ret(*) params, fn);                                                                               \
        ret result = call args;                                                                                \
        seen(#fn, dirfd, pathArg);                                                                             \
        return result;                                                                                         \
    }
#define NOTHROW noexcept
#define MAYTHROW

PATH_CALL(int, stat, (const char *p, struct stat *b), (p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, stat64, (const char *p, struct stat64 *b), (p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, lstat, (const char *p, struct stat *b), (p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, lstat64, (const char *p, struct stat64 *b), (p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, fstatat, (int d, const char *p, struct stat *b, int f), (d, p, b, f), d, p, NOTHROW)
PATH_CALL(int, fstatat64, (int d, const char *p, struct stat64 *b, int f), (d, p, b, f), d, p, NOTHROW)
PATH_CALL(int, statx, (int d, const char *p, int f, unsigned m, struct statx *b), (d, p, f, m, b), d, p, NOTHROW)
PATH_CALL(int, __xstat, (int v, const char *p, struct stat *b), (v, p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, __xstat64, (int v, const char *p, struct stat64 *b), (v, p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, __lxstat, (int v, const char *p, struct stat *b), (v, p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, __lxstat64, (int v, const char *p, struct stat64 *b), (v, p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, __fxstatat, (int v, int d, const char *p, struct stat *b, int f), (v, d, p, b, f), d, p, NOTHROW)
PATH_CALL(int, __fxstatat64, (int v, int d, const char *p, struct stat64 *b, int f), (v, d, p, b, f), d, p, NOTHROW)
PATH_CALL(int, statvfs, (const char *p, struct statvfs *b), (p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, statvfs64, (const char *p, struct statvfs64 *b), (p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, statfs, (const char *p, struct statfs *b), (p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, statfs64, (const char *p, struct statfs64 *b), (p, b), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, access, (const char *p, int m), (p, m), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, faccessat, (int d, const char *p, int m, int f), (d, p, m, f), d, p, NOTHROW)
PATH_CALL(int, euidaccess, (const char *p, int m), (p, m), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, eaccess, (const char *p, int m), (p, m), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, mkdir, (const char *p, mode_t m), (p, m), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, mkdirat, (int d, const char *p, mode_t m), (d, p, m), d, p, NOTHROW)
PATH_CALL(int, rmdir, (const char *p), (p), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, unlink, (const char *p), (p), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, unlinkat, (int d, const char *p, int f), (d, p, f), d, p, NOTHROW)
PATH_CALL(int, truncate, (const char *p, off_t l), (p, l), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, truncate64, (const char *p, off64_t l), (p, l), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, chmod, (const char *p, mode_t m), (p, m), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, fchmodat, (int d, const char *p, mode_t m, int f), (d, p, m, f), d, p, NOTHROW)
PATH_CALL(int, chown, (const char *p, uid_t u, gid_t g), (p, u, g), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, lchown, (const char *p, uid_t u, gid_t g), (p, u, g), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, fchownat, (int d, const char *p, uid_t u, gid_t g, int f), (d, p, u, g, f), d, p, NOTHROW)
PATH_CALL(int, utime, (const char *p, const struct utimbuf *t), (p, t), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, utimes, (const char *p, const struct timeval *t), (p, t), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, utimensat, (int d, const char *p, const struct timespec *t, int f), (d, p, t, f), d, p, NOTHROW)
PATH_CALL(int, chdir, (const char *p), (p), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, mkfifo, (const char *p, mode_t m), (p, m), AT_FDCWD, p, NOTHROW)
PATH_CALL(int, mknod, (const char *p, mode_t m, dev_t v), (p, m, v), AT_FDCWD, p, NOTHROW)
PATH_CALL(ssize_t, readlink, (const char *__restrict p, char *__restrict b, size_t n), (p, b, n), AT_FDCWD, p, NOTHROW)
PATH_CALL(ssize_t, readlinkat, (int d, const char *__restrict p, char *__restrict b, size_t n), (d, p, b, n), d, p,
          NOTHROW)
PATH_CALL(char *, realpath, (const char *__restrict p, char *__restrict r), (p, r), AT_FDCWD, p, NOTHROW)
PATH_CALL(char *, canonicalize_file_name, (const char *p), (p), AT_FDCWD, p, NOTHROW)
PATH_CALL(DIR *, opendir, (const char *p), (p), AT_FDCWD, p, MAYTHROW)
PATH_CALL(int, inotify_add_watch, (int i, const char *p, uint32_t m), (i, p, m), AT_FDCWD, p, NOTHROW)

// Calls that name two paths: each is noted where it is watched.
#define TWO_PATH_CALL(ret, fn, params, args, d1, p1, d2, p2, noexceptOrNot)                                     \
    extern "C" ret fn params noexceptOrNot                                                                     \
    {                                                                                                          \
        holdFor(d1, p1);                                                                                       \
        holdFor(d2, p2);                                                                                       \
        REAL(ret(*) params, fn);                                                                               \
        ret result = call args;                                                                                \
        seen(#fn, d1, p1);                                                                                     \
        seen(#fn, d2, p2);                                                                                     \
        return result;                                                                                         \
    }
TWO_PATH_CALL(int, rename, (const char *a, const char *b), (a, b), AT_FDCWD, a, AT_FDCWD, b, NOTHROW)
TWO_PATH_CALL(int, renameat, (int da, const char *a, int db, const char *b), (da, a, db, b), da, a, db, b, NOTHROW)
TWO_PATH_CALL(int, renameat2, (int da, const char *a, int db, const char *b, unsigned f), (da, a, db, b, f), da, a,
              db, b, NOTHROW)
TWO_PATH_CALL(int, link, (const char *a, const char *b), (a, b), AT_FDCWD, a, AT_FDCWD, b, NOTHROW)
TWO_PATH_CALL(int, linkat, (int da, const char *a, int db, const char *b, int f), (da, a, db, b, f), da, a, db, b,
              NOTHROW)
TWO_PATH_CALL(int, symlink, (const char *a, const char *b), (a, b), AT_FDCWD, b, AT_FDCWD, b, NOTHROW)
TWO_PATH_CALL(int, symlinkat, (const char *a, int db, const char *b), (a, db, b), db, b, db, b, NOTHROW)

// Calls on a descriptor opened under the folders.
#define FD_CALL(ret, fn, params, args, fd, noexceptOrNot)                                                       \
    extern "C" ret fn params noexceptOrNot                                                                     \
    {                                                                                                          \
        holdForFd(fd);                                                                                         \
        REAL(ret(*) params, fn);                                                                               \
        ret result = call args;                                                                                \
        seenFd(#fn, fd);                                                                                       \
        return result;                                                                                         \
    }
FD_CALL(ssize_t, read, (int f, void *b, size_t n), (f, b, n), f, MAYTHROW)
FD_CALL(ssize_t, pread, (int f, void *b, size_t n, off_t o), (f, b, n, o), f, MAYTHROW)
FD_CALL(ssize_t, pread64, (int f, void *b, size_t n, off64_t o), (f, b, n, o), f, MAYTHROW)
FD_CALL(ssize_t, readv, (int f, const struct iovec *v, int n), (f, v, n), f, MAYTHROW)
FD_CALL(ssize_t, write, (int f, const void *b, size_t n), (f, b, n), f, MAYTHROW)
FD_CALL(ssize_t, pwrite, (int f, const void *b, size_t n, off_t o), (f, b, n, o), f, MAYTHROW)
FD_CALL(ssize_t, pwrite64, (int f, const void *b, size_t n, off64_t o), (f, b, n, o), f, MAYTHROW)
FD_CALL(ssize_t, writev, (int f, const struct iovec *v, int n), (f, v, n), f, MAYTHROW)
FD_CALL(int, fsync, (int f), (f), f, MAYTHROW)
FD_CALL(int, fdatasync, (int f), (f), f, MAYTHROW)
FD_CALL(int, ftruncate, (int f, off_t l), (f, l), f, NOTHROW)
FD_CALL(int, ftruncate64, (int f, off64_t l), (f, l), f, NOTHROW)
FD_CALL(int, fstat, (int f, struct stat *b), (f, b), f, NOTHROW)
FD_CALL(int, fstat64, (int f, struct stat64 *b), (f, b), f, NOTHROW)
FD_CALL(int, fchmod, (int f, mode_t m), (f, m), f, NOTHROW)
FD_CALL(int, futimens, (int f, const struct timespec *t), (f, t), f, NOTHROW)
FD_CALL(int, posix_fallocate, (int f, off_t o, off_t l), (f, o, l), f, MAYTHROW)
FD_CALL(int, posix_fallocate64, (int f, off64_t o, off64_t l), (f, o, l), f, MAYTHROW)

extern "C" int close(int fd)
{
    // Seen while the descriptor still names its file: a close flushes, and waits, as a write does.
    seenFd("close", fd);
    // Cleared before the real close: once the number is free, another thread may be given it for a
    // new file and mark it, and clearing afterwards would wipe out that new mark.
    markFd(fd, false);
    REAL(int (*)(int), close);
    return call(fd);
}
