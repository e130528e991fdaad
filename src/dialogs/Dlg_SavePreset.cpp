#include "dialogs/Dlg_SavePreset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "export/ExportPresetMenu.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"

Dlg_SavePreset::Dlg_SavePreset(QString &presetName, QWidget *parent) : QDialog(parent), m_presetName(presetName)
{
    setWindowTitle(kMenus::kSaveCurrentPresetAs());
    setFixedSize(353, 104);
    m_save = new QPushButton(kStandardButtons::kSaveBtn(), this);
    m_save->setObjectName(QStringLiteral("PB_Save"));
    m_save->setGeometry(249, 64, 90, 20);
    m_save->setDefault(true);
    m_cancel = new QPushButton(kStandardButtons::kCancelBtn(), this);
    m_cancel->setObjectName(QStringLiteral("PB_Cancel"));
    m_cancel->setGeometry(150, 64, 90, 20);
    m_label = new QLabel(Multilingua::kNameLabel(), this);
    m_label->setObjectName(QStringLiteral("StaticText1"));
    m_label->setGeometry(1, 21, 65, 20);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("ED_PresetName"));
    m_field->setGeometry(72, 20, 266, 22);
    m_field->setMaxLength(ExportPresetMenu::kNameLength);
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_saved = true;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_field, &QLineEdit::textEdited, this, &Dlg_SavePreset::ED_PresetName_TextEdited);

    moToolbox::Interface_InvertButtons(m_cancel, m_save);
    moToolbox::Interface_SetButtonHeight(m_save);
    moToolbox::Interface_SetButtonHeight(m_cancel);
    m_presetName.clear();
    m_field->setFocus();
}

void Dlg_SavePreset::ED_PresetName_TextEdited(const QString &text)
{
    // Typed or pasted, the refused characters never stay in the field, nor half a character that the
    // field's length limit cut off.
    const QString kept = ExportPresetMenu::withoutRefused(text);
    if (kept != text) {
        const int cursor = int(ExportPresetMenu::withoutRefused(text.left(m_field->cursorPosition())).size());
        m_field->setText(kept);
        m_field->setCursorPosition(cursor);
    }
}

void Dlg_SavePreset::done(int result)
{
    m_presetName = m_saved ? ExportPresetMenu::cleanName(m_field->text()) : QString();
    QDialog::done(result);
}
