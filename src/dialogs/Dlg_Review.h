#pragma once

#include <array>

#include <QDialog>
#include <QPointer>

class AppIconCanvas;
class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class StarCanvas;

class Dlg_Review;
// The one review form: the open one, or a new one (built and opened, not yet shown).
// (The class shares the accessor's name; write `class Dlg_Review` where the type is meant.)
class Dlg_Review *Dlg_Review();

// The review form: a score of one to five stars, a title and a text, optionally a name and an
// e-mail address, posted to the maker's web server; the current average rating at the top right.
class Dlg_Review : public QDialog {
    Q_OBJECT

public:
    qint64 Status_FinalRating = 0;
    qint64 Status_PreSelected_Rating = 0;

    AppIconCanvas *Canvas1() const { return m_icon; }
    StarCanvas *CV_Star(int number) const { return m_stars.at(number - 1); }
    QLineEdit *ED_Title() const { return m_title; }
    QPlainTextEdit *ED_Review() const { return m_review; }
    QPushButton *PB_Cancel() const { return m_cancel; }
    QPushButton *PB_Submit() const { return m_submit; }
    QCheckBox *CK_Anonymous() const { return m_anonymous; }
    QLineEdit *ED_Name() const { return m_name; }
    QLineEdit *ED_Email() const { return m_email; }
    QLabel *GL_CharCount() const { return m_charCount; }
    QLabel *ST_Rating() const { return m_rating; }
    QLabel *ST_RatingCount() const { return m_ratingCount; }

    // The characters-remaining line for a review of that many characters (our own markup).
    static QString charCountHtml(qint64 characters);

    void CV_Star_MouseEnter(int number);
    void CV_Star_MouseDown(int number);
    void EnableSubmitButton();
    void PB_Cancel_Action();
    void PB_Submit_Action();
    void CK_Anonymous_Action();

    // Escape presses "Not yet".
    void reject() override;

signals:
    // A post has ended: its reply was read (accepted or not), or it could not be sent.
    void postEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Dlg_Review();
    friend class Dlg_Review *::Dlg_Review();
    void CreateControls();
    void Event_Open();
    void ED_Review_TextChange();
    void GetRatingData_ContentReceived(const QByteArray &content);
    void PostEnded(QNetworkReply *reply);
    void keepTexts();
    void refreshStars();

    AppIconCanvas *m_icon = nullptr;
    std::array<StarCanvas *, 5> m_stars{};
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_review = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
    QCheckBox *m_anonymous = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLabel *m_charCount = nullptr;
    QLabel *m_rating = nullptr;
    QLabel *m_ratingCount = nullptr;
    QPointer<QNetworkReply> m_ratingReply;
    QPointer<QNetworkReply> m_post;
    bool m_closing = false;
};

// When the program asks for a review, and how the form is shown.
namespace moReview {
// Shows the review form, modal over the document window, when it is due; returns when it has closed.
void Ask_For_Review(QWidget *parent);
// Centres the dialog over the parent (when given) and shows it, modally when asked.
void Show_Dialog(QDialog *dialog, QWidget *parent, bool modal);
} // namespace moReview
