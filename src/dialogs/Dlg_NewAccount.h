#pragma once

#include <QDialog>

class KeyedTexts;
class QLabel;
class QLineEdit;
class QPushButton;

// The account-name dialog: asks for the name of a new account, or a new name for an existing one.
// OK stays disabled while the name, cleaned of control characters and trimmed, is another account's
// (ignoring case). It stores nothing: the caller reads result(), "" meaning cancelled.
class Dlg_NewAccount : public QDialog {
    Q_OBJECT

public:
    // create: a new account; else a rename of the account named currentName, which the field shows
    // wholly selected.
    Dlg_NewAccount(const KeyedTexts &accounts, bool create, const QString &currentName, QWidget *parent = nullptr);

    QLineEdit *ED_AccountName() const { return m_name; }
    QPushButton *PB_Ok() const { return m_ok; }
    QPushButton *PB_Cancel() const { return m_cancel; }
    QLabel *StaticText1() const { return m_label; }

    // The confirmed name, cleaned and trimmed; "" after Cancel, Escape or the close box.
    QString result() const { return m_result; }

private:
    void AddMenuHandlers();
    void Event_Open();
    void ED_AccountName_TextChange();
    void PB_Ok_Action();
    void PB_Cancel_Action();

    const KeyedTexts &m_accounts;
    const bool m_create;
    const QString m_currentName;
    QString m_result;
    QLineEdit *m_name = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_label = nullptr;
};
