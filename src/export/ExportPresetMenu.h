#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "prefs/StoredSettings.h"

// The presets pop-up of the export window without its widget: the preset rows sorted by name, then a
// separator, "Save current preset as..." and "Remove current preset"; which preset is loaded and
// whether the window's settings have changed since. Every change to the presets is stored at once.
// The window supplies the questions, its current settings and how to apply a record, as hooks.
class ExportPresetMenu {
public:
    struct Hooks {
        // The stored presets, row 0 the unused placeholder (read from the preferences file again).
        std::function<QList<ExportPresetRow>()> loadStored;
        // Writes the presets whose column 3 is "0".
        std::function<void(const QList<ExportPresetRow> &rows)> store;
        // The new preset's name, "" when cancelled.
        std::function<QString()> askName;
        std::function<bool()> confirmRemove;
        // 1 Yes (store the changes first), 0 No (drop them), 2 Cancel.
        std::function<int()> askUpdate;
        std::function<void()> beep;
        // The window's settings as a Base64 preset record, and applying one to the window.
        std::function<QString()> currentRecord;
        std::function<void(const QString &record)> apply;
    };

    explicit ExportPresetMenu(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Rebuilds the rows from the stored presets; nothing is selected or loaded afterwards.
    void load();

    QStringList rowTexts() const;
    int rowCount() const { return int(m_entries.size()) + 3; }
    int presetCount() const { return int(m_entries.size()); }
    int selectedRow() const { return m_selected; }
    // The row of the preset last loaded or stored, -1 for none.
    int currentListRow() const { return m_current; }
    bool updateEnabled() const { return m_updateEnabled; }
    // The presets as stored, with the rows removed since the listing marked "1".
    const QList<ExportPresetRow> &rows() const { return m_rows; }
    // The stored record of a preset row.
    QString recordOf(int row) const;

    // The user chose a row (the selected row changed to row).
    void choose(int row);
    // A setting of the window changed: Update becomes available while a preset is selected.
    void settingChanged();
    // The Update button: the current settings go into the loaded preset under its own name.
    void update();

    // Selects and loads the first preset with this name and record; false when there is none.
    bool restore(const QString &name, const QString &record);

    // A name as the user may give it: no TAB, CR, LF, "|", "&", "/" or "\", at most 30 UTF-16 units
    // cut where a character ends, blanks trimmed from both ends.
    static QString cleanName(const QString &name);
    // The name without the characters it may not hold, half characters (lone surrogates) included.
    static QString withoutRefused(const QString &name);
    static constexpr int kNameLength = 30;

private:
    struct Entry {
        QString name;
        QString record;
        int arrayRow = 0;
    };
    void storePreset(int arrayRow, const QString &name);

    Hooks m_hooks;
    QList<ExportPresetRow> m_rows{ExportPresetRow{}};
    QList<Entry> m_entries;
    int m_selected = -1;
    int m_current = -1;
    bool m_updateEnabled = false;
};
