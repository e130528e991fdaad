/*
 * Shows a form for a star rating with a short review, sends it to the server and reports the
 * outcome. Opening it restores the texts kept from last time and asks for the current rating,
 * whose reply replaces the first captions. A click on a star sets Status_FinalRating, which
 * enables Submit; the post then runs without blocking, and m_post marks it as running until
 * PostEnded. Closing is refused until m_closing is set, which happens on "not yet" and after the
 * server has answered. The functions in moReview decide whether to ask and put the form on screen.
 */
#include "dialogs/Dlg_Review.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogs/AppIconCanvas.h"
#include "dialogs/AppServices.h"
#include "dialogs/StarCanvas.h"
#include "mailtext/MailParsingLib_v2.h"
#include "prefs/StoredSettings.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/TextField.h"
#include "web/MultipartForm.h"
#include "web/RatingSummary.h"
#include "web/ReviewPrompt.h"
#include "web/SupportPosts.h"
#include "web/WebClient.h"

namespace {

QPointer<class Dlg_Review> g_review;
// Used for the counter under the text alone; the edit field itself is given no limit in this form.
constexpr qint64 kReviewLimit = 1024;
const QString kSku = QStringLiteral("6");

// Points into the live settings, so a change made through it takes effect at once and reaches the
// file with savePreferences. Null without settings; callers test for that.
ReviewState *reviewState()
{
    const auto &settings = AppServices::get().settings;
    StoredSettings *s = settings ? settings() : nullptr;
    return s ? &s->moReview : nullptr;
}

void savePreferences()
{
    if (const auto &save = AppServices::get().savePreferences)
        save();
}

// The content is escaped, so "<" or "&" in a catalogue text shows as typed. Both values go in
// through one arg call, so a "%1" inside the content is not replaced in turn.
QString fontElement(const char *colour, const QString &content)
{
    return QStringLiteral("<font color=\"%1\" face=\"Arial, Helvetica, Verdana\" size=\"11\">%2</font>")
        .arg(QLatin1String(colour), content.toHtmlEscaped());
}

// Width of a button for its caption: the measured text and 20, at least 100.
int buttonWidth(const QPushButton *button)
{
    const qint64 w = moToolbox::Graph_GetTextSizeinPixels(button->text(), QStringLiteral("System"), 0, false);
    // A caption of 70 pixels gives 100, one of 130 gives 150.
    return int(qMax<qint64>(w + 20, 100));
}

} // namespace

// Building the form also sends the rating request, so call this just when the form is to be shown.
// Showing it is left to the caller.
class Dlg_Review *Dlg_Review()
{
    if (!g_review)
        g_review = new class Dlg_Review;
    return g_review;
}

Dlg_Review::Dlg_Review()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(GenericStrings::kWriteReview());
    setFixedSize(420, 391);
    setModal(true);
    CreateControls();
    Event_Open();
}

void Dlg_Review::CreateControls()
{
    m_icon = new AppIconCanvas(this);
    m_icon->setObjectName(QStringLiteral("Canvas1"));
    m_icon->setGeometry(20, 18, 60, 60);

    // Stars are numbered from 1 and stored from index 0. They stand 27 pixels apart, from x 101
    // for the first to 209 for the fifth.
    for (int n = 1; n <= 5; ++n) {
        auto *star = new StarCanvas(n, this);
        star->setObjectName(QStringLiteral("CV_Star_%1").arg(n));
        star->setGeometry(101 + (n - 1) * 27, 21, 23, 23);
        // Before a click, pointing at star 3 turns 1 to 3 blue and leaves 4 and 5 off. After a
        // click on star 4, stars 1 to 4 are on and the blue look no longer occurs.
        star->look = [this](int number) {
            if (number <= Status_FinalRating)
                return StarCanvas::Look::On;
            if (number <= Status_PreSelected_Rating && Status_FinalRating == 0)
                return StarCanvas::Look::Blue;
            return StarCanvas::Look::Off;
        };
        star->onMouseEnter = [this](int number) { CV_Star_MouseEnter(number); };
        star->onMouseDown = [this](int number) { CV_Star_MouseDown(number); };
        m_stars[n - 1] = star;
    }

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("ED_Title"));
    m_title->setGeometry(101, 58, 299, 22);
    m_title->setPlaceholderText(QStringLiteral("Title"));
    TextField::of(m_title).setMaxLength(SupportPosts::kLineLength);

    m_review = new QPlainTextEdit(this);
    m_review->setObjectName(QStringLiteral("ED_Review"));
    m_review->setGeometry(101, 87, 299, 162);
    m_review->setTabChangesFocus(true);
    m_review->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_review->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_review, &QPlainTextEdit::textChanged, this, [this] { ED_Review_TextChange(); });

    m_cancel = new QPushButton(kStandardButtons::kNotYetBtn(), this);
    m_cancel->setObjectName(QStringLiteral("PB_Cancel"));
    m_cancel->setGeometry(155, 339, 119, 20);
    // Keeps Return from pressing this button when it has the focus; Submit stays the default.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { PB_Cancel_Action(); });

    m_submit = new QPushButton(kStandardButtons::kSubmitReviewBtn(), this);
    m_submit->setObjectName(QStringLiteral("PB_Submit"));
    m_submit->setGeometry(281, 339, 119, 20);
    m_submit->setDefault(true);
    m_submit->setEnabled(false);
    connect(m_submit, &QPushButton::clicked, this, [this] { PB_Submit_Action(); });

    m_anonymous = new QCheckBox(GenericStrings::kAnonymousScoring(), this);
    m_anonymous->setObjectName(QStringLiteral("CK_Anonymous"));
    m_anonymous->setGeometry(10, 363, 390, 20);
    connect(m_anonymous, &QCheckBox::clicked, this, [this] { CK_Anonymous_Action(); });

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ED_Name"));
    m_name->setGeometry(101, 276, 299, 22);
    m_name->setPlaceholderText(GenericStrings::kYourName());
    TextField::of(m_name).setMaxLength(SupportPosts::kLineLength);

    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("ED_Email"));
    m_email->setGeometry(101, 305, 299, 22);
    m_email->setPlaceholderText(GenericStrings::kEmailAddress());
    TextField::of(m_email).setMaxLength(int(MailParsingLib_v2::kMaxAddress));

    // Rich text, but only the markup this form writes itself around numbers and catalogue texts.
    m_charCount = new QLabel(this);
    m_charCount->setObjectName(QStringLiteral("GL_CharCount"));
    m_charCount->setGeometry(101, 253, 299, 20);
    m_charCount->setTextFormat(Qt::RichText);
    m_charCount->setTextInteractionFlags(Qt::NoTextInteraction);

    auto ratingLabel = [this](const char *name, const QRect &geometry, const QString &text, bool bold) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(geometry);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("color: #717980"));
        QFont f = label->font();
        f.setBold(bold);
        // The smaller line is scaled from the platform's font: 10 points become 8.5.
        if (!bold)
            f.setPointSizeF(f.pointSizeF() * 0.85);
        label->setFont(f);
        return label;
    };
    m_rating = ratingLabel("ST_Rating", QRect(244, 18, 156, 20),
                           QStringLiteral("5.0 ") + RatingSummary::StarText(5), true);
    m_ratingCount = ratingLabel("ST_RatingCount", QRect(244, 36, 156, 16), QStringLiteral("1 rating"), false);

    setTabOrder(m_title, m_review);
    setTabOrder(m_review, m_cancel);
    setTabOrder(m_cancel, m_submit);
    setTabOrder(m_submit, m_anonymous);
    setTabOrder(m_anonymous, m_name);
    setTabOrder(m_name, m_email);
}

void Dlg_Review::Event_Open()
{
    // The buttons are lined up from the right edge, so Cancel has to be placed first. In the 420
    // wide form a Cancel of 100 lands at x 300, and a Submit of 130 at 300 - 130 - 8 = 162.
    const int cancelWidth = buttonWidth(m_cancel);
    m_cancel->setGeometry(width() - cancelWidth - 20, m_cancel->y(), cancelWidth, m_cancel->height());
    const int submitWidth = buttonWidth(m_submit);
    m_submit->setGeometry(m_cancel->x() - submitWidth - 8, m_submit->y(), submitWidth, m_submit->height());

    // The title and text come back from the last time keepTexts ran. Name and e-mail address are
    // not kept.
    if (const ReviewState *state = reviewState()) {
        TextField::of(m_title).setText(state->Review_Title);
        TextField::of(m_review).setText(state->Review_Text);
    }

    QNetworkReply *reply = WebClient::get(SupportPosts::ratingUrl(kSku));
    reply->setParent(this); // closing the window ends the request
    m_ratingReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // The reply can't be deleted inside its own signal, so it goes once control is back in the
        // event loop.
        reply->deleteLater();
        // No reply at all, or one cut off at its cap, leaves the first captions in place.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 0 && !WebClient::isOverCap(reply))
            GetRatingData_ContentReceived(reply->readAll());
    });
}

// Splits the catalogue text at its "%1" marks so the number can have its own colour. "A %1 B"
// gives "A " and " B"; at a second mark the tail ends and the rest is dropped. Without a mark the
// number follows the whole text. 1000 characters leave 24 in blue; 1024 leave 0 and 1030 leave -6,
// both in the warning colour.
QString Dlg_Review::charCountHtml(qint64 characters)
{
    const qint64 remaining = kReviewLimit - characters;
    const QString text = GenericStrings::kCharactersRemaining();
    const int first = int(text.indexOf(QLatin1String("%1")));
    QString lead = text;
    QString tail;
    if (first >= 0) {
        lead = text.left(first);
        const int second = int(text.indexOf(QLatin1String("%1"), first + 2));
        tail = second >= 0 ? text.mid(first + 2, second - first - 2) : text.mid(first + 2);
    }
    return fontElement("#717980", lead) + fontElement(remaining > 0 ? "#003DB8" : "#C83400", QString::number(remaining)) +
           fontElement("#717980", tail);
}

// The replacement looks for the size attribute exactly as fontElement writes it, so change the two
// together. Quotes in the content are escaped and can't match.
void Dlg_Review::ED_Review_TextChange()
{
    // Characters, not UTF-16 units: a character outside the basic plane counts once.
    const QString text = m_review->toPlainText();
    // The label draws the font elements' size as pixels; a rich-text size of 11 would be the largest.
    m_charCount->setText(charCountHtml(text.toUcs4().size())
                             .replace(QLatin1String(" size=\"11\""), QLatin1String(" style=\"font-size:11px\"")));
}

void Dlg_Review::GetRatingData_ContentReceived(const QByteArray &content)
{
    const RatingSummary::Captions captions = RatingSummary::fromReply(QString::fromUtf8(content));
    m_rating->setText(captions.rating);
    m_ratingCount->setText(captions.count);
    m_rating->setVisible(true);
    m_ratingCount->setVisible(true);
}

// The stars take their look from the two ratings through the callback, so a change of either needs
// this repaint to show.
void Dlg_Review::refreshStars()
{
    for (StarCanvas *star : m_stars)
        star->update();
}

// Once a star has been clicked, pointing no longer changes anything. Before that, the last star
// entered stays marked, as nothing here resets it.
void Dlg_Review::CV_Star_MouseEnter(int number)
{
    if (Status_FinalRating != 0)
        return;
    Status_PreSelected_Rating = number;
    refreshStars();
}

// A later click on another star replaces the rating, up or down.
void Dlg_Review::CV_Star_MouseDown(int number)
{
    Status_FinalRating = number;
    EnableSubmitButton();
    refreshStars();
}

void Dlg_Review::EnableSubmitButton()
{
    m_submit->setEnabled(Status_FinalRating > 0 && !m_post);
}

// The two fields are disabled but not cleared, so unticking the box brings back what was typed.
void Dlg_Review::CK_Anonymous_Action()
{
    const bool anonymous = m_anonymous->isChecked();
    m_name->setEnabled(!anonymous);
    m_email->setEnabled(!anonymous);
    if (!anonymous)
        m_name->setFocus();
}

void Dlg_Review::keepTexts()
{
    if (ReviewState *state = reviewState()) {
        state->Review_Title = m_title->text();
        state->Review_Text = m_review->toPlainText();
    }
    savePreferences();
}

// m_closing has to be set before close, or closeEvent would refuse. While a post runs nothing
// happens, since its reply is still to be handled by this form.
void Dlg_Review::PB_Cancel_Action()
{
    if (m_post)
        return;
    keepTexts();
    m_closing = true;
    close();
}

// Escape arrives here and is passed to the Cancel button, so the texts are kept; during a post
// that button is disabled and Escape does nothing. QDialog::closeEvent calls reject as well, and
// with m_closing set that call must go through to hide the form.
void Dlg_Review::reject()
{
    if (m_closing)
        QDialog::reject(); // the close that a button started
    else if (m_cancel->isEnabled())
        m_cancel->click();
}

void Dlg_Review::PB_Submit_Action()
{
    // Repeats the conditions of EnableSubmitButton, so a direct call can't start a second post or
    // send one without a rating.
    if (m_post || Status_FinalRating <= 0)
        return;
    SupportPosts::Review review;
    review.score = Status_FinalRating;
    review.title = m_title->text();
    review.text = m_review->toPlainText();
    review.language = Version::kLanguageCode();
    review.name = m_name->text();
    review.email = m_email->text();
    review.anonymous = m_anonymous->isChecked();
    QNetworkReply *reply = MultipartForm::PostMultipartForm(SupportPosts::reviewUrl(), SupportPosts::reviewParts(review));
    m_post = reply;
    // The form waits for the reply without holding the event loop; its buttons rest meanwhile.
    m_submit->setEnabled(false);
    m_cancel->setEnabled(false);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { PostEnded(reply); });
}

void Dlg_Review::PostEnded(QNetworkReply *reply)
{
    reply->deleteLater();
    // Cleared before EnableSubmitButton, which keeps Submit disabled as long as m_post is set.
    m_post = nullptr;
    m_cancel->setEnabled(true);
    EnableSubmitButton();
    // Qt numbers network and proxy errors below ContentAccessDenied and the server's own refusals
    // from there on. So a 404 counts as an answer, while a connection that breaks off after the
    // status line does not.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 0 &&
                          (reply->error() == QNetworkReply::NoError ||
                           reply->error() >= QNetworkReply::ContentAccessDenied);
    if (!answered) {
        // Not sent: say so, and keep the form with everything in it for another try.
        moToolbox::Interface_ShowAlert(2, GenericStrings::kError(), GenericErrors::kError_UnableToPostReview(), QString(),
                                       kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, true);
        emit postEnded();
        return;
    }
    if (SupportPosts::isAccepted(reply->readAll())) {
        // Has to come before keepTexts, which saves the preferences and with them this flag;
        // Ask_For_Review passes it to isDue.
        if (ReviewState *state = reviewState())
            state->Reviewed = true;
        moToolbox::Interface_ShowAlert(0, GenericStrings::kThankYou(),
                                       RatingSummary::StarText(Status_FinalRating) + QStringLiteral(" - ") + m_title->text(),
                                       m_review->toPlainText(), kStandardButtons::kOkBtn(), QString(), QString(), false,
                                       false, nullptr, false);
    } else {
        moToolbox::Interface_ShowAlert(2, GenericStrings::kError(), GenericErrors::kError_UnableToPostReview(), QString(),
                                       kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, true);
    }
    // Runs for an accepted and a refused review alike, so after a refusal the texts are there when
    // the form is next opened.
    keepTexts();
    m_closing = true;
    close();
    // The form still exists at this point, because deletion on close waits until this handler has
    // returned.
    emit postEnded();
}

void Dlg_Review::closeEvent(QCloseEvent *event)
{
    // Only the form's own buttons close it.
    if (!m_closing) {
        event->ignore();
        return;
    }
    // Aborting emits finished at once, so the form is disconnected first; otherwise the reply's
    // handler would run in the middle of closing.
    if (m_ratingReply) {
        m_ratingReply->disconnect(this);
        m_ratingReply->abort();
    }
    // Deletion comes later than closing, so the pointer is cleared by hand; the accessor then
    // builds a new form instead of returning this one.
    if (g_review == this)
        g_review = nullptr;
    QDialog::closeEvent(event);
}

namespace moReview {

// Tests first and builds the form after, so no window is made and no request sent when it is not
// time to ask or there are no settings.
void Ask_For_Review(QWidget *parent)
{
    const ReviewState *state = reviewState();
    if (!state || !ReviewPrompt::isDue(state->LaunchCount, state->Reviewed))
        return;
    Show_Dialog(Dlg_Review(), parent, true);
}

// With a parent the dialog is centred over its frame, otherwise its position is left alone. A
// modal call returns after the dialog has closed, and one that deletes itself on closing, as the
// review form does, must not be used after that.
void Show_Dialog(QDialog *dialog, QWidget *parent, bool modal)
{
    if (parent)
        dialog->move(ReviewPrompt::centredOver(parent->frameGeometry(), dialog->frameGeometry().size()));
    if (modal)
        dialog->exec();
    else
        dialog->show();
}

} // namespace moReview
