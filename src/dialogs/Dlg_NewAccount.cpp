/*
 * Asks for one account name, either to create an account or to rename one, and keeps the answer in
 * m_result for the caller. Each edit of the field runs the availability check, which enables or
 * disables the OK button. That button's state is then the gate in PB_Ok_Action, which does not
 * repeat the check.
 */
#include "dialogs/Dlg_NewAccount.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/ExceptionGuard.h"
#include "session/AccountNames.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/TextField.h"

// The account list is held by reference and must outlive the dialog, while the current name is
// copied.
Dlg_NewAccount::Dlg_NewAccount(const KeyedTexts &accounts, bool create, const QString &currentName, QWidget *parent)
    : QDialog(parent), m_accounts(accounts), m_create(create), m_currentName(currentName)
{
    setWindowTitle(Multilingua::kAccount());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    QWidget *area = Interface_MenuBarDialogArea(this, QSize(383, 104));

    m_name = new QLineEdit(area);
    m_name->setGeometry(128, 20, 230, 22);
    // A name shown in the Accounts pop-up and kept in the preferences.
    TextField::of(m_name).setMaxLength(255);
    m_ok = new QPushButton(area);
    m_ok->setGeometry(268, 64, 90, 20);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(kStandardButtons::kCancelBtn(), area);
    m_cancel->setGeometry(171, 64, 90, 20);
    // Without this, Cancel would become the default button on taking the focus, and Return would
    // cancel.
    m_cancel->setAutoDefault(false);
    m_label = new QLabel(Multilingua::kNameLabel(), area);
    m_label->setGeometry(20, 21, 104, 20);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setTextFormat(Qt::PlainText);
    setTabOrder(m_name, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_name, &QLineEdit::textChanged, this, &Dlg_NewAccount::ED_AccountName_TextChange);
    connect(m_ok, &QPushButton::clicked, this, &Dlg_NewAccount::PB_Ok_Action);
    connect(m_cancel, &QPushButton::clicked, this, &Dlg_NewAccount::PB_Cancel_Action);
    // Escape and the close box end as Cancel: the result stays "".
    AddMenuHandlers();
    Event_Open();
}

void Dlg_NewAccount::AddMenuHandlers()
{
    Interface_BindSelectAllMenu(this);
}

void Dlg_NewAccount::Event_Open()
{
    moToolbox::Interface_InvertButtons(m_cancel, m_ok);
    moToolbox::Interface_SetButtonHeight(m_ok);
    moToolbox::Interface_SetButtonHeight(m_cancel);
    m_result.clear();
    if (m_create) {
        m_ok->setText(kStandardButtons::kCreateBtn());
    } else {
        m_ok->setText(kStandardButtons::kRenameBtn());
        TextField::of(m_name).setText(m_currentName);
        m_name->selectAll();
    }
    m_name->setFocus();
    // Called directly because a new account sets no text, so textChanged has not fired and the
    // button would keep its initial enabled state.
    ED_AccountName_TextChange();
}

void Dlg_NewAccount::ED_AccountName_TextChange()
{
    ExceptionGuard(QStringLiteral("[Dlg_NewAccount] ED_AccountName.TextChange (event)"), [this] {
        // The third argument is true for a rename, where the account's present name is passed
        // along as well.
        m_ok->setEnabled(AccountNames::isFree(m_accounts, m_name->text(), !m_create, m_currentName));
    });
}

void Dlg_NewAccount::PB_Ok_Action()
{
    // Return reaches the default button even while it is disabled in some styles.
    if (!m_ok->isEnabled())
        return;
    // Stored before accept(), so the name is ready as soon as the dialog has ended.
    m_result = AccountNames::clean(m_name->text());
    accept();
}

void Dlg_NewAccount::PB_Cancel_Action()
{
    m_result.clear();
    reject();
}
