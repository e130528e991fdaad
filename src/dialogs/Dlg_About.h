#pragma once

#include <functional>

#include <QWidget>

class AppIconCanvas;
class QFrame;
class QLabel;
class QMenu;

class Dlg_About;
// The one about box: the open one, or a new, shown one.
// (The class shares the accessor's name; write `class Dlg_About` where the type is meant.)
class Dlg_About *Dlg_About();

// The about box: icon, name, version, the maker's logo and the copyright notice, and a tools menu
// with the licence agreement and Restore Factory Settings.
class Dlg_About : public QWidget {
public:
    QLabel *ST_Version() const { return m_version; }
    QLabel *StaticText1() const { return m_notice; }
    QLabel *StaticText7() const { return m_name; }
    AppIconCanvas *Canvas1() const { return m_icon; }
    QWidget *CV_Tools() const { return m_tools; }
    QWidget *Canvas4() const { return m_logo; }

    // Shows the tools menu at the pointer and carries out the chosen command.
    bool CV_Tools_MouseDown();
    // The tools menu's command of that caption (compared ignoring case); other texts do nothing.
    void ToolsCommand(const QString &caption);
    bool _FileClose_Action();

    // Seam for tests: picks the menu's entry in place of the user; null means dismissed.
    static std::function<QString(QMenu *menu)> &menuChooser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Dlg_About();
    friend class Dlg_About *::Dlg_About();
    void ST_Version_Open();
    void StaticText1_Open();
    void RestoreFactorySettings();

    QLabel *m_version;
    QLabel *m_notice;
    QLabel *m_name;
    AppIconCanvas *m_icon;
    QWidget *m_tools;
    QWidget *m_logo;
};
