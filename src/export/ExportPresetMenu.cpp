/*
 * Keeps the list behind the presets pop-up and carries out what a chosen row means: load a preset,
 * save a new one or remove the loaded one. m_rows is the stored array, m_entries the visible list,
 * and each entry points back to its array row by index. For that reason rows are marked or
 * appended, but leave m_rows only when load() replaces it. Changes go into m_rows first and are
 * then handed whole to the store hook.
 */
#include "export/ExportPresetMenu.h"

#include <algorithm>

#include "text/CatalogKeys.h"
#include "text/TextUtil.h"

void ExportPresetMenu::load()
{
    m_rows = m_hooks.loadStored ? m_hooks.loadStored() : QList<ExportPresetRow>{};
    if (m_rows.isEmpty())
        m_rows.append(ExportPresetRow{});
    m_entries.clear();
    // Row 0 is the placeholder. Each entry notes its array row before the sort, so sorting moves
    // entries without losing their place in m_rows.
    for (int r = 1; r < m_rows.size(); ++r) {
        m_rows[r][3] = QStringLiteral("0");
        m_entries.append({m_rows.at(r)[1], m_rows.at(r)[2], r});
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    m_selected = -1;
    m_current = -1;
    m_updateEnabled = false;
}

QStringList ExportPresetMenu::rowTexts() const
{
    QStringList texts;
    for (const Entry &e : m_entries)
        texts.append(e.name);
    texts << QStringLiteral("-") << kMenus::kSaveCurrentPresetAs() << kMenus::kRemoveCurrentPreset();
    return texts;
}

QString ExportPresetMenu::recordOf(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).record : QString();
}

void ExportPresetMenu::storePreset(int arrayRow, const QString &name)
{
    const QString record = m_hooks.currentRecord ? m_hooks.currentRecord() : QString();
    m_rows[arrayRow] = ExportPresetRow{QString(), name, record, QStringLiteral("0")};
    if (m_hooks.store)
        m_hooks.store(m_rows);
    m_updateEnabled = false;
}

void ExportPresetMenu::choose(int row)
{
    // With two presets the count is 5: rows 0 and 1 are presets, 2 is the separator, 3 saves and 4
    // removes.
    const int count = rowCount();
    if (row >= 0 && row < count && rowTexts().at(row) == QLatin1String("-")) {
        m_selected = -1;
        return;
    }
    if (row == count - 1) { // remove the loaded preset
        if (m_current < 0) {
            if (m_hooks.beep)
                m_hooks.beep();
            m_selected = -1;
            m_updateEnabled = false;
            return;
        }
        // A missing hook counts as No, and the selection returns to the loaded preset.
        if (!m_hooks.confirmRemove || !m_hooks.confirmRemove()) {
            m_selected = m_current;
            return;
        }
        // Marked, not erased: erasing would shift the array rows the other entries point to.
        m_rows[m_entries.at(m_current).arrayRow][3] = QStringLiteral("1");
        if (m_hooks.store)
            m_hooks.store(m_rows);
        m_entries.removeAt(m_current);
        m_current = -1;
        m_updateEnabled = false;
        m_selected = -1;
        return;
    }
    if (row == count - 2) { // save the settings as a new preset
        const QString name = cleanName(m_hooks.askName ? m_hooks.askName() : QString());
        if (name.isEmpty()) {
            m_selected = m_current;
            return;
        }
        m_rows.append(ExportPresetRow{});
        const int arrayRow = int(m_rows.size()) - 1;
        storePreset(arrayRow, name);
        // The new entry goes last whatever its name; the next load() sorts it in.
        m_entries.append({name, m_rows.at(arrayRow)[2], arrayRow});
        m_current = m_selected = int(m_entries.size()) - 1;
        return;
    }
    // Both commands have returned by now, so saving or removing does not raise this question.
    // Without the hook the changes are dropped.
    if (m_updateEnabled) {
        const int answer = m_hooks.askUpdate ? m_hooks.askUpdate() : 0;
        if (answer == 2) {
            m_selected = m_current;
            return;
        }
        // Must come before m_current moves below, since update() stores into the preset still
        // loaded.
        if (answer == 1)
            update();
    }
    if (row >= 0 && row < m_entries.size()) {
        m_current = m_selected = row;
        if (m_hooks.apply)
            m_hooks.apply(m_entries.at(row).record);
        // Cleared after apply, so a settingChanged() raised while the record is being applied does
        // not count as the user's change.
        m_updateEnabled = false;
    } else {
        m_selected = -1;
    }
}

void ExportPresetMenu::settingChanged()
{
    m_updateEnabled = m_selected >= 0 && m_selected < m_entries.size();
}

void ExportPresetMenu::update()
{
    if (m_current < 0 || m_current >= m_entries.size())
        return;
    Entry &entry = m_entries[m_current];
    storePreset(entry.arrayRow, entry.name);
    // Keeps the listed record equal to the stored one; otherwise choosing this preset again would
    // apply its old settings.
    entry.record = m_rows.at(entry.arrayRow)[2];
}

bool ExportPresetMenu::restore(const QString &name, const QString &record)
{
    if (name.isEmpty())
        return false;
    for (int row = 0; row < m_entries.size(); ++row) {
        // Names may repeat, so the record has to match as well.
        if (m_entries.at(row).name == name && m_entries.at(row).record == record) {
            m_current = m_selected = row;
            if (m_hooks.apply)
                m_hooks.apply(record);
            m_updateEnabled = false;
            return true;
        }
    }
    return false;
}

QString ExportPresetMenu::withoutRefused(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            out += c;
            // Steps over the low half too, which would be dropped if tested alone.
            out += name.at(++i);
            continue;
        }
        // Half a character cannot be stored in the preferences file.
        if (c.isSurrogate() || c.unicode() < 0x20 || c == QLatin1Char('|') || c == QLatin1Char('&')
            || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            continue;
        out += c;
    }
    return out;
}

QString ExportPresetMenu::cleanName(const QString &name)
{
    // Refused characters go first so they do not use up the length; trimming comes last because
    // the cut can leave a blank at the end.
    return TextUtil::graphemesWithin(withoutRefused(name), kNameLength).trimmed();
}
