/*
 * Passes what the guard templates catch on to the error log.
 */
#include "ExceptionGuard.h"

#include "ErrorLog.h"

namespace ExceptionGuardDetail {

void report(const QString &location, const QString &kindName)
{
    ErrorLog::log(location, kindName);
}

} // namespace ExceptionGuardDetail
