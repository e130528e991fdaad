#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QFrame;
class QLineEdit;
class QNetworkReply;
class QPushButton;
class QTextEdit;

class Dlg_NewTicket;
// The one support-ticket form: the open one, or a new, empty one.
// (The class shares the accessor's name; write `class Dlg_NewTicket` where the type is meant.)
class Dlg_NewTicket *Dlg_NewTicket();

// The support-ticket form: name, e-mail address, category, subject and message, posted to the
// maker's helpdesk.
class Dlg_NewTicket : public QDialog {
    Q_OBJECT

public:
    QLineEdit *ED_Name() const { return m_name; }
    QLineEdit *ED_Email() const { return m_email; }
    QLineEdit *ED_Subject() const { return m_subject; }
    QFrame *Separator1() const { return m_separator; }
    QTextEdit *ED_Message() const { return m_message; }
    QPushButton *PB_Submit() const { return m_submit; }
    QPushButton *PB_Cancel() const { return m_cancel; }
    QComboBox *Popup_Severity() const { return m_severity; }

    void EnableSubmitButton();
    void PB_Submit_Action();
    // The system part of a ticket, from the platform's name of the system.
    static QString GetSystemName();

signals:
    // A post has ended: its reply was read, or it could not be sent.
    void postEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Dlg_NewTicket();
    friend class Dlg_NewTicket *::Dlg_NewTicket();
    void CreateControls();
    void Popup_Severity_Open();
    void Event_Open();
    void PostEnded(QNetworkReply *reply);

    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_subject = nullptr;
    QFrame *m_separator = nullptr;
    QTextEdit *m_message = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QComboBox *m_severity = nullptr;
    QPointer<QNetworkReply> m_post;
};
