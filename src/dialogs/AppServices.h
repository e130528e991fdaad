#pragma once

#include <functional>

#include <QPixmap>
#include <QString>

struct StoredSettings;

// What the windows of this folder need from the application object, which fills these in at
// start-up; tests fill them with their own.
struct AppServices {
    // The long version text (Main.Prefs_AppVersion).
    std::function<QString()> appVersion;
    // The 128 x 128 application icon, null until loaded (Main.Prefs_AppIcon).
    std::function<QPixmap()> appIcon;
    std::function<bool()> isSandBoxed;
    // The settings the preferences file keeps, as the application holds them.
    std::function<StoredSettings *()> settings;
    // Rewrites the preferences file (Main.Prefs_Save).
    std::function<void()> savePreferences;
    // Deletes the preferences file and puts the running settings back to their defaults.
    std::function<void()> restoreFactorySettings;

    // The operating system's name and version, "Unknown" when the system gives none.
    std::function<QString()> systemName;

    static AppServices &get();
};

// The version line of the about box and the page windows: the long version, " 64bit", and
// " (SandBoxed)" when sandboxed.
QString AppVersionLine();
