// The C library's calls that a share answers otherwise than a local disk, defined here so that every
// library of the test program reaches them first; each passes the call on to the C library (dlsym
// RTLD_NEXT). Nothing here allocates.
#include "support/ShareFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Simulates a network share that drops out at a chosen moment, by standing in for the C library's
// open, write and unlink families. A test names a folder and arms one of two triggers; the first
// matching create or write under that folder moves the shared state to Dead, and from then on the
// wrapped calls there fail with ENOTCONN until revive(). Path calls are matched by prefix, writes
// by the path their descriptor leads to. The folder and state are global to the process, so one
// folder can be armed at a time and whichever thread makes the matching call sets it off.
enum class State { Alive, DiesAtCreate, DiesAtWrite, Dead };
std::atomic<State> g_state{State::Alive};
char g_folder[PATH_MAX];
size_t g_folderLength = 0;

// RTLD_NEXT searches the libraries after this object, so the lookup skips the wrapper defined
// here; finding that one would make it call itself without end.
void *next(const char *name)
{
    return dlsym(RTLD_NEXT, name);
}

// Looks the function up on first use and keeps it in slot. Two threads may both find the slot
// empty, but they store the same pointer, so no lock is needed.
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

// Declares call, the C library's own function, with a slot private to the wrapper that uses it.
// The slot is constant-initialised, so it is ready even for calls made before this file's static
// constructors would run.
#define REAL(type, name)                                                                                        \
    static std::atomic<void *> slot_##name{nullptr};                                                           \
    const auto call = real<type>(slot_##name, #name)

// The slash after the prefix keeps siblings out: with /tmp/share armed, /tmp/share/a matches,
// while /tmp/share2/a and /tmp/share itself do not. The folder must therefore come without a
// trailing slash. Before one is set the length is 0 and every absolute path matches, so callers
// must also test the state.
bool under(const char *path)
{
    return path && strncmp(path, g_folder, g_folderLength) == 0 && path[g_folderLength] == '/';
}

// Relative paths are taken as they come: the tests name their files in full.
bool deadFor(const char *path)
{
    return g_state.load() == State::Dead && under(path);
}

// A descriptor carries no path, so the kernel's link for it under /proc is read. Pipes and sockets
// give names such as pipe:[123], which match no absolute folder.
bool fdUnder(int fd)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    using ReadlinkFn = ssize_t (*)(const char *, char *, size_t);
    REAL(ReadlinkFn, readlink);
    const ssize_t got = call(link, path, sizeof path - 1);
    if (got <= 0)
        return false;
    // readlink does not terminate what it writes; the size passed above leaves room for this byte.
    path[got] = '\0';
    return under(path);
}

int refused(int error)
{
    errno = error;
    return -1;
}

} // namespace

namespace ShareFolder {

void dieAtNextWrite(const char *folder)
{
    strncpy(g_folder, folder, sizeof g_folder - 1);
    g_folderLength = strlen(g_folder);
    // Stored after the folder and its length, so a thread that sees the new state also sees the
    // folder it applies to.
    g_state.store(State::DiesAtWrite);
}

// The create that sets this off does reach the disk: the file is made and closed, yet the caller
// gets ENOTCONN, so an empty new file is left behind.
void dieAtNextCreate(const char *folder)
{
    strncpy(g_folder, folder, sizeof g_folder - 1);
    g_folderLength = strlen(g_folder);
    g_state.store(State::DiesAtCreate);
}

void revive()
{
    g_state.store(State::Alive);
}

} // namespace ShareFolder

// The mode is read only when the flags say the caller passed one. O_TMPFILE is compared as a whole
// mask because it shares a bit with O_DIRECTORY; it is refused in every folder and state, which
// pushes callers to named files.
#define OPEN_LIKE(fn)                                                                                          \
    extern "C" int fn(const char *path, int flags, ...)                                                       \
    {                                                                                                          \
        mode_t mode = 0;                                                                                       \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                          \
            va_list ap;                                                                                        \
            va_start(ap, flags);                                                                               \
            mode = mode_t(va_arg(ap, int));                                                                    \
            va_end(ap);                                                                                        \
        }                                                                                                      \
        if ((flags & O_TMPFILE) == O_TMPFILE)                                                                  \
            return refused(EOPNOTSUPP);                                                                        \
        if (deadFor(path))                                                                                     \
            return refused(ENOTCONN);                                                                          \
        REAL(int (*)(const char *, int, ...), fn);                                                             \
        if ((flags & O_CREAT) && under(path) && g_state.load() == State::DiesAtCreate) {                      \
            const int made = call(path, flags, mode);                                                          \
            if (made >= 0)                                                                                     \
                close(made);                                                                                   \
            g_state.store(State::Dead);                                                                        \
            return refused(ENOTCONN);                                                                          \
        }                                                                                                      \
        return call(path, flags, mode);                                                                        \
    }
// The two names are separate symbols in the C library, so each needs a wrapper.
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(fn)                                                                                        \
    extern "C" int fn(int dirfd, const char *path, int flags, ...)                                            \
    {                                                                                                          \
        mode_t mode = 0;                                                                                       \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                          \
            va_list ap;                                                                                        \
            va_start(ap, flags);                                                                               \
            mode = mode_t(va_arg(ap, int));                                                                    \
            va_end(ap);                                                                                        \
        }                                                                                                      \
        if ((flags & O_TMPFILE) == O_TMPFILE)                                                                  \
            return refused(EOPNOTSUPP);                                                                        \
        if (deadFor(path))                                                                                     \
            return refused(ENOTCONN);                                                                          \
        REAL(int (*)(int, const char *, int, ...), fn);                                                        \
        if ((flags & O_CREAT) && under(path) && g_state.load() == State::DiesAtCreate) {                      \
            const int made = call(dirfd, path, flags, mode);                                                   \
            if (made >= 0)                                                                                     \
                close(made);                                                                                   \
            g_state.store(State::Dead);                                                                        \
            return refused(ENOTCONN);                                                                          \
        }                                                                                                      \
        return call(dirfd, path, flags, mode);                                                                 \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

extern "C" ssize_t write(int fd, const void *buffer, size_t size)
{
    const State state = g_state.load();
    // The state is tested first, so ordinary writes skip the /proc lookup. The write that sets off
    // the failure is refused whole: none of its bytes reach the file.
    if ((state == State::DiesAtWrite || state == State::Dead) && fdUnder(fd)) {
        g_state.store(State::Dead);
        return refused(ENOTCONN);
    }
    REAL(ssize_t (*)(int, const void *, size_t), write);
    return call(fd, buffer, size);
}

extern "C" int unlink(const char *path) noexcept
{
    // A dead share refuses removal too, so a caller's clean-up after a failed save fails and the
    // file stays.
    if (deadFor(path))
        return refused(ENOTCONN);
    REAL(int (*)(const char *), unlink);
    return call(path);
}

extern "C" int unlinkat(int dirfd, const char *path, int flags) noexcept
{
    if (deadFor(path))
        return refused(ENOTCONN);
    REAL(int (*)(int, const char *, int), unlinkat);
    return call(dirfd, path, flags);
}
