#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the name of a new export preset. The name is left in the string given: as typed, blanks
// trimmed, or "" after Cancel, Esc or the close box. The field takes at most 30 UTF-16 units, cut only
// where a character ends, and never holds "|", "&", "/", "\", TAB, CR or LF, whether typed or pasted.
class Dlg_SavePreset : public QDialog {
    Q_OBJECT
public:
    Dlg_SavePreset(QString &presetName, QWidget *parent = nullptr);

    QPushButton *PB_Save() const { return m_save; }
    QPushButton *PB_Cancel() const { return m_cancel; }
    QLabel *StaticText1() const { return m_label; }
    QLineEdit *ED_PresetName() const { return m_field; }

    void done(int result) override;

private:
    void ED_PresetName_TextEdited(const QString &text);

    QString &m_presetName;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_label = nullptr;
    QLineEdit *m_field = nullptr;
    // The field's text after the last edit.
    QString m_shown;
    bool m_saved = false;
};
