#pragma once
// The width of a test's wide search over generated seeds. CTest runs such a test twice: as itself with
// QUORVANE_SWEEP=narrow, each search cut to its first seeds beside every seed that once failed, and as
// <test>_search with QUORVANE_SWEEP=search, its searching functions alone at their whole width (label
// "search", which CI leaves out). Unset, as a test run by hand, both at once.
#include <QString>
#include <QtGlobal>

namespace Sweep {

inline QString mode() { return qEnvironmentVariable("QUORVANE_SWEEP"); }

// How many seeds a search of `full` seeds plays in this run.
inline int width(int full) { return mode() == QLatin1String("narrow") ? qMin(full, 10) : full; }

// Whether the seeds that once failed, listed apart from a search, run here too.
inline bool foundSeeds() { return mode() != QLatin1String("search"); }

} // namespace Sweep
