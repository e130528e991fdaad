/*
 * Gives each thread a chain of names, every mark restoring the one it covered.
 */
#include "base/WorkMark.h"

#include <utility>

namespace {
thread_local const char *t_current = nullptr;
}

WorkMark::WorkMark(const char *name) : m_outer(std::exchange(t_current, name)) {}

WorkMark::~WorkMark()
{
    t_current = m_outer;
}

const char *WorkMark::current()
{
    return t_current;
}
