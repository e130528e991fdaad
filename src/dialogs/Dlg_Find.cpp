/*
 * Passes the search text in and out of the dialog through one string held by reference. The
 * constructor builds the controls and then calls Event_Open, which copies the string into the
 * field. PB_Find_Action marks the search as confirmed, and done() writes the outcome back into the
 * same string, which must therefore outlive the dialog.
 */
#include "dialogs/Dlg_Find.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/TextField.h"

Dlg_Find::Dlg_Find(QString &findString, QWidget *parent) : QDialog(parent), m_findString(findString)
{
    setWindowTitle(kStandardButtons::kFindBtn());
    QWidget *area = Interface_MenuBarDialogArea(this, QSize(378, 105));
    m_label = new QLabel(GenericLabels::kFindLabel(), area);
    m_label->setObjectName(QStringLiteral("StaticText1"));
    m_label->setGeometry(8, 27, 78, 16);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field = new QLineEdit(area);
    m_field->setObjectName(QStringLiteral("ED_Find"));
    m_field->setGeometry(90, 24, 268, 22);
    TextField::of(m_field).setMaxLength(kFindLength);
    m_find = new QPushButton(kStandardButtons::kFindBtn(), area);
    m_find->setObjectName(QStringLiteral("PB_Find"));
    m_find->setGeometry(278, 65, 80, 20);
    m_find->setDefault(true);
    m_cancel = new QPushButton(kStandardButtons::kCancelBtn(), area);
    m_cancel->setObjectName(QStringLiteral("PB_Cancel"));
    m_cancel->setGeometry(182, 65, 85, 20);
    setTabOrder(m_field, m_find);
    setTabOrder(m_find, m_cancel);
    connect(m_find, &QPushButton::clicked, this, &Dlg_Find::PB_Find_Action);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    AddMenuHandlers();
    Event_Open();
}

void Dlg_Find::AddMenuHandlers()
{
    Interface_BindSelectAllMenu(this);
}

void Dlg_Find::Event_Open()
{
    moToolbox::Interface_InvertButtons(m_cancel, m_find);
    moToolbox::Interface_SetButtonHeight(m_find);
    moToolbox::Interface_SetButtonHeight(m_cancel);
    TextField::of(m_field).setText(m_findString);
    m_field->selectAll();
    m_field->setFocus();
}

void Dlg_Find::PB_Find_Action()
{
    // Set before accept(), which runs done() at once; with the flag still false, done() would
    // empty the string as for a cancel.
    m_found = true;
    accept();
}

// The flag decides, not the result code. Find with an empty field also leaves "", which the caller
// sees just like a cancel.
void Dlg_Find::done(int result)
{
    // Cancel, Esc and the close box all end here without Find: the search is cancelled.
    m_findString = m_found ? m_field->text() : QString();
    QDialog::done(result);
}
