#pragma once

#include <functional>
#include <memory>

#include <QDialog>

#include "export/ExportPresetMenu.h"
#include "export/ExportWindowState.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class ExportFieldList;

// The export settings window: the fields and their order, the delimiter, the encoding, the header
// line, whether the exported rows leave the list, and named presets. It writes no file: its results
// go into the state it is given, where an empty order means cancelled.
class Dlg_Export : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // The stored presets, read again (only the presets), and writing them.
        std::function<QList<ExportPresetRow>()> loadPresets;
        std::function<void(const QList<ExportPresetRow> &rows)> storePresets;
        // Runs whenever the window closes (the preferences are written then).
        std::function<void()> closed;
    };

    Dlg_Export(ExportWindowState &state, Hooks hooks, QWidget *parent = nullptr);
    ~Dlg_Export() override;

    QComboBox *Popup_FieldDelimiter() const { return m_delimiter; }
    ExportFieldList *LB_FieldList() const { return m_source; }
    ExportFieldList *LB_ExportFields() const { return m_target; }
    QComboBox *Popup_Encoding() const { return m_encoding; }
    QPushButton *PB_Cancel() const { return m_cancel; }
    QPushButton *PB_Export() const { return m_export; }
    QLabel *StaticText1() const { return m_delimiterLabel; }
    QLabel *StaticText19() const { return m_encodingLabel; }
    QCheckBox *CK_RemoveFromList() const { return m_remove; }
    QCheckBox *CK_ColumnHeaders() const { return m_headers; }
    QPushButton *PB_Update() const { return m_update; }
    QComboBox *Popup_Presets() const { return m_presets; }
    QLabel *ST_Presets() const { return m_presetsLabel; }
    QToolButton *PB_Add() const { return m_add; }
    QToolButton *PB_Remove() const { return m_removeField; }
    QPushButton *PB_RemoveAll() const { return m_clear; }
    ExportPresetMenu &presetMenu() { return *m_menu; }

    // The window's settings as a Base64 preset record, and applying one.
    QString Preset_Encode() const;
    void Preset_Populate(const QString &record);
    // Appends a chosen field unless the label is empty or already chosen (ignoring case).
    void CreateTargetField(const QString &label, const QString &code);
    void AddTargetField();
    void RemoveTargetField();
    // The user chose a row of the presets pop-up.
    void Popup_Presets_Choose(int row);

    void done(int result) override;

private:
    void CreateControls();
    void AddMenuHandlers();
    void Event_Open();
    void Interface_LoadFieldList();
    void Interface_LoadEncodings();
    void Interface_LoadFieldDelimiters();
    void Interface_EnableImportBtn();
    void settingChanged();
    void syncPresets();
    void Popup_Encoding_Change(int row);
    void PB_Export_Action();

    ExportWindowState &m_state;
    Hooks m_hooks;
    std::unique_ptr<ExportPresetMenu> m_menu;
    bool m_exported = false;
    int m_applying = 0;

    QComboBox *m_delimiter = nullptr;
    ExportFieldList *m_source = nullptr;
    ExportFieldList *m_target = nullptr;
    QComboBox *m_encoding = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_export = nullptr;
    QLabel *m_delimiterLabel = nullptr;
    QLabel *m_encodingLabel = nullptr;
    QCheckBox *m_remove = nullptr;
    QCheckBox *m_headers = nullptr;
    QFrame *m_separator = nullptr;
    QPushButton *m_update = nullptr;
    QComboBox *m_presets = nullptr;
    QLabel *m_presetsLabel = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_removeField = nullptr;
    QPushButton *m_clear = nullptr;
};
