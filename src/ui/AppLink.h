#pragma once

#include <functional>

#include <QString>

class QWidget;
class RecentMenuList;

// What the toolkit's own menu actions and windows need from the application object. The application
// object fills these in at start-up, so the toolkit does not depend on its class; tests fill them with
// their own stand-ins.
struct AppLink {
    // The document window of a window number (Main.WindowPtr), or null.
    std::function<QWidget *(qint64 number)> windowByNumber;
    // Opens a document, or brings its open window to the front (Main.Document_Create).
    std::function<void(const QString &filePath)> openDocument;
    // Rewrites the preferences file (Main.Prefs_Save).
    std::function<void()> savePreferences;
    // The Open Recent entries (Main.RecentMenuItem).
    std::function<RecentMenuList *()> recentList;
    // Right-to-left status line (Main.Status_RTL).
    std::function<bool()> statusRtl;

    static AppLink &get();
};
