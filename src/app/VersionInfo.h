#pragma once

#include <QString>

// The program's version data, as the application object reports it.
struct AppVersion {
    int major = 4;
    int minor = 0;
    int patch = 1;
    int stage = 3; // 0 development, 1 alpha, 2 beta, 3 final
    int nonRelease = 4;
};

namespace moToolbox {

// "4.0.1-US (4)": major.minor, ".patch" when above 0, the stage letter ("d", "a", "b"; none for a
// final release), "-" and the language code when there is one, " (n)" for a non-release number above 0.
QString Application_GetLongVersion(const AppVersion &version, const QString &languageCode);
// The same for the program's own version and the catalogue's language code.
QString Application_GetLongVersion();

// The operating system's name and version for a support ticket; "Unknown" when the system gives none.
QString System_GetName();

} // namespace moToolbox
