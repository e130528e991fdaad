#pragma once
// What every fuzz target shares: an application object for the event loop and the text catalogue, and
// a home of its own, so that a run never writes into the user's folders.

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzSupport {

inline void start()
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken promise of a reader: the fuzzer keeps the input that showed it.
#define FUZZ_REQUIRE(condition)                                                                                  \
    do {                                                                                                         \
        if (!(condition)) {                                                                                      \
            fprintf(stderr, "requirement failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                 \
            abort();                                                                                             \
        }                                                                                                        \
    } while (false)

} // namespace FuzzSupport

#define QUORVANE_FUZZ_INIT                                                                                       \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                         \
    {                                                                                                            \
        FuzzSupport::start();                                                                                    \
        return 0;                                                                                                \
    }
