#pragma once

#include <QtGlobal>

class MenuItem;
class cRecentMenuItem;

// The menu items that code reaches by name. Each looks its item up in the application's menu bar at
// every call and returns null when the bar has no item of that name. Without a menu bar they throw
// NilObjectException; an item of another class throws IllegalCastException.
MenuItem *FileNew();
MenuItem *FileOpen();
MenuItem *FileMenuRecentDocuments();
cRecentMenuItem *RecentDocumentNoneMenu();
MenuItem *RecentDocumentsSeparator();
cRecentMenuItem *RecentDocumentsClearMenu();
MenuItem *EditPreferences();
MenuItem *EditSelectAllMenu();
MenuItem *HelpAppMenu();
MenuItem *HelpHomePageMenu();
MenuItem *AppleAboutMenu();
MenuItem *AppleCheckForUpdatesMenu();
