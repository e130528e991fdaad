#include "dialogs/Dlg_SavePreset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "export/ExportPresetMenu.h"
#include "text/CatalogKeys.h"
#include "text/TextUtil.h"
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
    // The field's own limit would cut a pasted name inside a character, where no later step can see
    // that anything was cut; the limit is kept by the edit handler instead.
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
    // Typed or pasted, the refused characters never stay in the field, and what is put in stops at the
    // last whole character (a grapheme: an emoji sequence, a flag, a letter with its accents) that
    // fits the length limit, as a field's own limit would, cutting nothing inside a character.
    const QString kept = ExportPresetMenu::withoutRefused(text);
    int cursor = int(ExportPresetMenu::withoutRefused(text.left(m_field->cursorPosition())).size());
    QString shown = kept;
    const qsizetype limit = ExportPresetMenu::kNameLength;
    if (kept.size() > limit) {
        // What the edit put in lies between the text kept before and after it.
        const QString &before = m_shown;
        qsizetype head = 0;
        while (head < before.size() && head < kept.size() && before.at(head) == kept.at(head))
            ++head;
        if (head > 0 && kept.at(head - 1).isHighSurrogate())
            --head;
        qsizetype tail = 0;
        while (tail < before.size() - head && tail < kept.size() - head
               && before.at(before.size() - 1 - tail) == kept.at(kept.size() - 1 - tail))
            ++tail;
        if (tail > 0 && kept.at(kept.size() - tail).isLowSurrogate())
            --tail;
        const qsizetype room = qMax<qsizetype>(0, limit - head - tail);
        const QString inserted = kept.mid(head, kept.size() - head - tail);
        const QString fitting = TextUtil::graphemesWithin(inserted, room);
        shown = kept.left(head) + fitting + kept.right(tail);
        if (shown.size() > limit)
            shown = TextUtil::graphemesWithin(shown, limit);
        cursor = int(qMin(head + fitting.size(), shown.size()));
    }
    if (shown != text) {
        m_field->setText(shown);
        m_field->setCursorPosition(cursor);
    }
    m_shown = shown;
}

void Dlg_SavePreset::done(int result)
{
    m_presetName = m_saved ? ExportPresetMenu::cleanName(m_field->text()) : QString();
    QDialog::done(result);
}
