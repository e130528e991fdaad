#pragma once

#include <functional>

#include <QString>
#include <QUrl>

// Where the application's menu commands hand over to the windows and services that carry them out:
// by default the program's about box, version check, what's-new and preferences windows, and the
// platform's browser, open-file and page-setup dialogs. Tests replace them with recorders.
struct MainCommandLinks {
    std::function<void()> showAbout;
    std::function<void()> showPreferences;
    std::function<void(const QString &productCode, const QString &productName, bool manual)> checkVersion;
    std::function<void(const QString &title, const QString &productCode, const QString &fromVersion,
                       const QString &toVersion)>
        showVersionHistory;
    std::function<bool(const QUrl &url)> openUrl;
    // The chosen document, or "" when cancelled.
    std::function<QString()> chooseDocument;
    // Shows the page setup for the settings text; true and the new text when confirmed.
    std::function<bool(QString &printerSettings)> pageSetup;

    static MainCommandLinks &get();
    // Back to the program's and the platform's own.
    static void reset();
};

// Binds the application's menu commands and its menu enabling to the shared menu bar by item name,
// and gives the toolkit's own menu actions their way to the application object.
void _ApplicationAddMenuHandlers();
