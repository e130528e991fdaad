#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QStringList>

#include "base/SafeFile.h"
#include "prefs/PrefsDraft.h"
#include "ui/RulesEditor.h"

class ListBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QUrl;
class ToolItem;
class Toolbar_Prefs;
struct StoredSettings;

class Dlg_Prefs;
// The one preferences window: the open one, or a new one, filled from the settings and shown on its
// General page. (The class shares the accessor's name; write `class Dlg_Prefs` where the type is meant.)
class Dlg_Prefs *Dlg_Prefs();

// The preferences window: the default rules, the exclusion list, the default account, the remote list
// server and the launch-time version check. It edits copies; only OK stores them and rewrites the
// preferences file. Document windows already open keep their rules.
class Dlg_Prefs : public QDialog {
    Q_OBJECT

public:
    // What the window needs of the application object, set by it at start-up (tests set their own).
    struct Link {
        std::function<StoredSettings *()> settings;
        // Rewrites the preferences file from the settings; why it could not, kind None when it could.
        std::function<SafeFile::Failure()> save;
        // The built-in rules as rule lines, from index 0.
        std::function<QStringList()> builtInRules;
        // Opens a page of the maker's web server in the browser.
        std::function<void(const QString &path)> openMakerPage;
        static Link &get();
    };

    // The accessor, then Show: brings the window to the front without waiting for it.
    static void openWindow();
    void Show();

    enum Page { RulesPage = 0, GeneralPage = 1 };

    // Controls
    QStackedWidget *TabPanel1() const { return m_pages; }
    QCheckBox *CK_ActivateAllRules() const { return m_checkAll; }
    ListBox *LB_Rules() const { return m_rulesList; }
    QCheckBox *CK_CheckUpdatesAtLaunch() const { return m_checkUpdates; }
    ListBox *LB_ExclusionEmail() const { return m_exclusionList; }
    QLineEdit *ED_RemoteListServerPassword() const { return m_password; }
    QLabel *ST_RemoteListServerPassword() const { return m_passwordLabel; }
    QLineEdit *ED_RemoteListServerUserID() const { return m_userID; }
    QLabel *ST_RemoteListServerUserID() const { return m_userIDLabel; }
    QLineEdit *ED_RemoteListServerURL() const { return m_url; }
    QLabel *StaticText13() const { return m_link; }
    QComboBox *Popup_Accounts() const { return m_accounts; }
    QPushButton *PB_FactorySettings() const { return m_factory; }
    QPushButton *Push_Cancel() const { return m_cancel; }
    QPushButton *Push_Ok() const { return m_ok; }
    Toolbar_Prefs *ToolbarPrefs() const { return m_toolbar; }
    RulesEditor *rulesEditor() const { return m_rules.get(); }
    RulesEditor *exclusionEditor() const { return m_exclusions.get(); }

    // Rows of the account pop-up before the accounts.
    enum AccountRow { NoneRow = 0, AutomaticRow = 1, SeparatorRow = 2, FirstAccountRow = 3 };

    // Handlers
    void ToolbarPrefs_Action(ToolItem *item);
    void Push_Ok_Action();
    void PB_FactorySettings_Action();
    void CK_ActivateAllRules_Action();
    void ED_RemoteListServerURL_TextChange();
    void Popup_Accounts_Change();

    // Filling
    void LoadRules();
    void LoadRulesFromTemp();
    void LoadEmailExclusionList();
    void Account_LoadList();
    void Prefs_Populate();
    // Inserts an entry row at index row from its text form (a rule text, or address TAB flag).
    void InlineEditionList_AddRow(ListBox *list, int row, const QString &text);
    void UpdateRulesCheckBoxValue();

    // The draft as the controls hold it now.
    PrefsDraft draftFromControls() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Dlg_Prefs();
    friend class Dlg_Prefs *::Dlg_Prefs();
    void CreateControls();
    void ToolbarPrefs_Open();
    void LB_Rules_Open();
    void LB_ExclusionEmail_Open();
    void PB_FactorySettings_Open();
    void AddMenuHandlers();
    void Event_Open();
    void addRuleRows(const QList<RuleLine> &rules, const QString &location);

    QStackedWidget *m_pages = nullptr;
    QCheckBox *m_checkAll = nullptr;
    ListBox *m_rulesList = nullptr;
    QCheckBox *m_checkUpdates = nullptr;
    ListBox *m_exclusionList = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_userID = nullptr;
    QLabel *m_userIDLabel = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_link = nullptr;
    QComboBox *m_accounts = nullptr;
    QPushButton *m_factory = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
    Toolbar_Prefs *m_toolbar = nullptr;

    // The settings as the window read them; OK writes a draft that starts from these.
    PrefsDraft m_opened;
    InlineButtonPress m_press;
    qint64 LastMouseOverRow_Rules = -1;
    qint64 LastMouseOverRow_ExclusionList = -1;
    std::unique_ptr<RulesEditor> m_rules;
    std::unique_ptr<RulesEditor> m_exclusions;
    bool m_linkPressed = false;
};
