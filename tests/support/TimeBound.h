#pragma once
// A time bound of a test that holds the window to answering: the sanitized build runs several times
// slower, so its bounds are scaled by QUORVANE_TEST_TIME_SCALE (set by the build); a fault the bound
// guards costs seconds to minutes either way.
#include <QtGlobal>

namespace TimeBound {
inline qint64 ms(qint64 bound)
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("QUORVANE_TEST_TIME_SCALE", &ok);
    return ok && scale > 1 ? bound * scale : bound;
}
}
