#pragma once

#include <array>

#include <QList>
#include <QString>
#include <QStringList>

#include "prefs/KeyedTexts.h"

// What the review prompt keeps between runs.
struct ReviewState {
    qint64 LaunchCount = 0;
    bool Reviewed = false;
    QString Review_Title;
    QString Review_Text;
};

// One export preset row: column 0 unused, 1 the name, 2 the Base64 preset record, 3 "0" kept or
// "1" removed in the export window.
using ExportPresetRow = std::array<QString, 4>;

// Every setting that the preferences file holds, with the values the application object has right
// after construction. The application object carries these as its own properties; the preferences
// reader and writer work on this part of it only.
struct StoredSettings {
    qint64 Prefs_FileVersion = 0;
    ReviewState moReview;
    qint64 Prefs_CheckForUpdatesAtLaunch = 0; // -1 ask, 1 check once a day, 0 never
    qint64 Prefs_LastUpdateCheckDate = 0;     // yyyymmdd of the last automatic check
    QString Prefs_PrinterSettings;
    qint64 Prefs_BounceSkipBySize = 0;
    qint64 Prefs_BounceSkipBySizeValue = 0;
    qint64 Prefs_DeleteBounces = 0;
    qint64 Prefs_CheckBouncesInList = 0;
    qint64 Prefs_CheckBouncesInListValue = 0;
    qint64 Prefs_Window_Left = 0;
    qint64 Prefs_Window_Top = 0;
    qint64 Prefs_Window_Height = 0;
    qint64 Prefs_Window_Width = 0;
    qint64 Prefs_KnowledgeBaseWindow_Top = 0;
    qint64 Prefs_KnowledgeBaseWindow_Left = 0;
    qint64 Prefs_KnowledgeBaseWindow_Width = 0;
    qint64 Prefs_KnowledgeBaseWindow_Height = 0;
    qint64 Prefs_KnowledgeBaseWindow_Splitter_Top = 0;
    QString Prefs_RemoteListManagerAddress;
    QString Prefs_RemoteListManagerUserID;
    QString Prefs_RemoteListManagerPassword;
    QString Prefs_DefaultAccount; // "" none, "<!--Automatic--!>" last selected, else an account name
    bool RemoveExportedEntries = false;

    // Account records (15 TAB-separated fields) under their names, in the order they were added.
    KeyedTexts POP_Accounts;
    // Rule lines from index 1; index 0 is an unused empty placeholder.
    QStringList Default_Rules{QString()};
    // Exclusion entries (address, TAB, "1" or "0") from index 1; index 0 is an unused placeholder.
    QStringList Email_Exclusion{QString()};
    // Export presets from row 1; row 0 is an unused placeholder.
    QList<ExportPresetRow> ExportPreset{ExportPresetRow{}};
};
