#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The find dialog: one text field, Find and Cancel. It opens with the last text wholly selected and
// leaves the text to find in the string it is given: the text as typed after Find, "" after Cancel,
// Esc or the close box.
class Dlg_Find : public QDialog {
    Q_OBJECT
public:
    Dlg_Find(QString &findString, QWidget *parent = nullptr);

    // The most the search text takes: more than a row's address, a blank and its reason hold.
    static constexpr int kFindLength = 2048;

    QLabel *StaticText1() const { return m_label; }
    QLineEdit *ED_Find() const { return m_field; }
    QPushButton *PB_Find() const { return m_find; }
    QPushButton *PB_Cancel() const { return m_cancel; }

    void done(int result) override;

private:
    void AddMenuHandlers();
    void Event_Open();
    void PB_Find_Action();

    QString &m_findString;
    QLabel *m_label = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_found = false;
};
