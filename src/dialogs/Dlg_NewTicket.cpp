/*
 * Shows the support ticket form, posts it and reports the outcome. Dlg_NewTicket() hands out one
 * shared window, made on first use and again after a close. Each edit runs EnableSubmitButton,
 * PB_Submit_Action starts the post, and PostEnded either closes the window or keeps the form for
 * another try. m_post marks a post under way: while it is set Send stays disabled, and closing the
 * window aborts the post.
 */
#include "dialogs/Dlg_NewTicket.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QTextEdit>

#include "dialogs/AppServices.h"
#include "mailtext/MailParsingLib_v2.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/TextField.h"
#include "web/MultipartForm.h"
#include "web/SupportPosts.h"

namespace {

// Becomes null by itself when the window is destroyed. The word "class" is needed because the
// function of the same name hides the type.
QPointer<class Dlg_NewTicket> g_ticket;

QString systemName()
{
    const auto &name = AppServices::get().systemName;
    return name ? name() : QStringLiteral("Unknown");
}

// Text width plus 20 pixels, but at least 100: a text of 70 gives 100, one of 95 gives 115.
int buttonWidth(const QPushButton *button)
{
    const qint64 w = moToolbox::Graph_GetTextSizeinPixels(button->text(), QStringLiteral("System"), 0, false);
    return int(qMax<qint64>(w + 20, 100));
}

QLineEdit *field(QWidget *parent, const char *name, const QRect &geometry, const QString &cue,
                 int maxLength = SupportPosts::kLineLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    edit->setPlaceholderText(cue);
    TextField::of(edit).setMaxLength(maxLength);
    return edit;
}

} // namespace

class Dlg_NewTicket *Dlg_NewTicket()
{
    if (!g_ticket)
        g_ticket = new class Dlg_NewTicket;
    return g_ticket;
}

Dlg_NewTicket::Dlg_NewTicket()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)
{
    // Closing destroys the window, so the next call to Dlg_NewTicket() starts with an empty form.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled"));
    resize(532, 605);
    setMinimumSize(500, 600);
    CreateControls();
    Popup_Severity_Open();
    Event_Open();
}

void Dlg_NewTicket::CreateControls()
{
    m_name = field(this, "ED_Name", QRect(20, 20, 240, 22), QStringLiteral("Name"));
    m_email = field(this, "ED_Email", QRect(272, 20, 240, 22), QStringLiteral("E-mail Address"),
                    int(MailParsingLib_v2::kMaxAddress));
    m_subject = field(this, "ED_Subject", QRect(20, 86, 492, 22), QStringLiteral("Subject"));

    m_separator = new QFrame(this);
    m_separator->setObjectName(QStringLiteral("Separator1"));
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setGeometry(20, 124, 492, 4);

    m_message = new QTextEdit(this);
    m_message->setObjectName(QStringLiteral("ED_Message"));
    m_message->setGeometry(20, 143, 492, 402);
    m_message->setAcceptRichText(false);
    // Tab moves on to Send instead of typing a tab into the message.
    m_message->setTabChangesFocus(true);
    m_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_submit = new QPushButton(kStandardButtons::kSendBtn(), this);
    m_submit->setObjectName(QStringLiteral("PB_Submit"));
    m_submit->setGeometry(432, 565, 80, 20);
    m_submit->setDefault(true);
    m_submit->setEnabled(false);
    connect(m_submit, &QPushButton::clicked, this, [this] { PB_Submit_Action(); });

    m_cancel = new QPushButton(kStandardButtons::kCancelBtn(), this);
    m_cancel->setObjectName(QStringLiteral("PB_Cancel"));
    m_cancel->setGeometry(340, 565, 80, 20);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Interface_CloseWindow(this, m_cancel); });

    m_severity = new QComboBox(this);
    m_severity->setObjectName(QStringLiteral("Popup_Severity"));
    m_severity->setGeometry(20, 54, 492, 20);

    for (QLineEdit *edit : {m_name, m_email, m_subject})
        connect(edit, &QLineEdit::textChanged, this, [this] { EnableSubmitButton(); });
    connect(m_message, &QTextEdit::textChanged, this, [this] { EnableSubmitButton(); });
    connect(m_severity, &QComboBox::currentIndexChanged, this, [this] { EnableSubmitButton(); });

    setTabOrder(m_name, m_email);
    setTabOrder(m_email, m_subject);
    setTabOrder(m_subject, m_message);
    setTabOrder(m_message, m_submit);
    setTabOrder(m_submit, m_cancel);
    setTabOrder(m_cancel, m_severity);
}

// The second string of each row is the item's data, which is what the ticket carries; the first is
// only shown. The numbers in it skip 7, so they can't be worked out from the row index. Adding the
// first item selects it, hence the reset to -1, which makes the user choose.
void Dlg_NewTicket::Popup_Severity_Open()
{
    static const struct {
        const char *text;
        const char *tag;
    } rows[] = {
        {"Incorrect Functionnality (Bug Report)", "1;Bug Report"},
        {"Troubles with setup", "2;Setup troubles"},
        {"Feature Request", "3;Feature Request"},
        {"Feedback", "4;Feedback"},
        {"Crash", "5;Crash"},
        {"Cosmetic", "6;Cosmetic"},
        {"Miscellaneous", "8;Miscellaneous"},
    };
    for (const auto &row : rows)
        m_severity->addItem(QString::fromLatin1(row.text), QString::fromLatin1(row.tag));
    m_severity->setCurrentIndex(-1);
}

// Places the buttons from the right edge, Cancel first because Send is measured from it. With a
// width of 532 and both buttons 100 wide, Cancel starts at 412 and Send at 304.
void Dlg_NewTicket::Event_Open()
{
    const int cancelWidth = buttonWidth(m_cancel);
    m_cancel->setGeometry(width() - cancelWidth - 20, m_cancel->y(), cancelWidth, m_cancel->height());
    const int submitWidth = buttonWidth(m_submit);
    m_submit->setGeometry(m_cancel->x() - submitWidth - 8, m_submit->y(), submitWidth, m_submit->height());
}

// Text of blanks only counts as missing. The trimming is just for this test; the ticket takes the
// fields as typed.
void Dlg_NewTicket::EnableSubmitButton()
{
    const bool complete = m_severity->currentIndex() >= 0 && !m_name->text().trimmed().isEmpty() &&
                          !m_email->text().trimmed().isEmpty() && !m_subject->text().trimmed().isEmpty() &&
                          !m_message->toPlainText().trimmed().isEmpty();
    m_submit->setEnabled(complete && !m_post);
}

QString Dlg_NewTicket::GetSystemName()
{
    return SupportPosts::GetSystemName(systemName());
}

void Dlg_NewTicket::PB_Submit_Action()
{
    // Stops a second post while one is running, and a form that is incomplete.
    if (m_post || !m_submit->isEnabled())
        return;
    SupportPosts::Ticket ticket{m_name->text(), m_email->text(), m_severity->currentData().toString(), m_subject->text(),
                                m_message->toPlainText()};
    QNetworkReply *reply =
        MultipartForm::PostMultipartForm(SupportPosts::ticketUrl(), SupportPosts::ticketParts(ticket, systemName()));
    m_post = reply;
    m_submit->setEnabled(false);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { PostEnded(reply); });
}

void Dlg_NewTicket::PostEnded(QNetworkReply *reply)
{
    reply->deleteLater();
    // Cleared before EnableSubmitButton, which would otherwise keep Send disabled and prevent
    // another try.
    m_post = nullptr;
    EnableSubmitButton();
    // The status is 0 when no HTTP response came. Any other status counts as an answer, and the
    // body then decides whether the ticket was taken.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 0;
    if (!answered || !SupportPosts::isAccepted(reply->readAll())) {
        // Not taken: say so, and keep the form with everything in it for another try.
        moToolbox::Interface_ShowAlert(2, GenericStrings::kError(), GenericErrors::kError_UnableToSendTicket(), QString(),
                                       kStandardButtons::kOkBtn(), QString(), QString(), false, false, this, true);
        emit postEnded();
        return;
    }
    // The deletion that follows a close is deferred to the event loop, so the signal can still be
    // emitted afterwards.
    close();
    emit postEnded();
}

void Dlg_NewTicket::closeEvent(QCloseEvent *event)
{
    if (m_post) {
        // abort() emits finished, so the connection goes first; otherwise PostEnded would show the
        // error alert for a window being closed.
        m_post->disconnect(this);
        m_post->abort();
    }
    // The window lives on until its deferred deletion, so the pointer is cleared now; a call in
    // between would get the closing window.
    if (g_ticket == this)
        g_ticket = nullptr;
    QDialog::closeEvent(event);
}
