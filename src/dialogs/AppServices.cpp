/*
 * Holds the one shared set of service functions, made on first use, and builds the version line
 * from those that are set.
 */
#include "dialogs/AppServices.h"

AppServices &AppServices::get()
{
    static AppServices services;
    return services;
}

QString AppVersionLine()
{
    const AppServices &s = AppServices::get();
    QString line = s.appVersion ? s.appVersion() : QString();
    line += QStringLiteral(" 64bit");
    if (s.isSandBoxed && s.isSandBoxed())
        line += QStringLiteral(" (SandBoxed)");
    return line;
}
