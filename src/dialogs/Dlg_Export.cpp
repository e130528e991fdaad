/*
 * Lets the user choose fields, delimiter, encoding and options for an export and leaves the result
 * in the caller's ExportWindowState. Changes in the controls meet in settingChanged, which tells
 * the preset menu and refreshes the buttons. The preset menu talks back through hooks:
 * Preset_Encode turns the controls into a record, and Preset_Populate puts a record into them,
 * with a counter that keeps this from passing for the user's edits. An empty order in the state
 * means that nothing was exported.
 */
#include "dialogs/Dlg_Export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>

#include "dialogs/Dlg_SavePreset.h"
#include "dialogs/ExportFieldList.h"
#include "export/ExportChoices.h"
#include "export/PresetRecord.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/Pictures.h"

// The preset menu is made before the controls because their handlers call it. Its hooks in turn
// read and set the controls, so it is loaded only in Event_Open, when they exist.
Dlg_Export::Dlg_Export(ExportWindowState &state, Hooks hooks, QWidget *parent)
    : QDialog(parent), m_state(state), m_hooks(std::move(hooks))
{
    setWindowTitle(kStandardButtons::kExportBtn());
    // Without a close button the user leaves by Export, Cancel or Escape, all of which pass
    // through done.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowMaximizeButtonHint);

    ExportPresetMenu::Hooks h;
    h.loadStored = m_hooks.loadPresets;
    h.store = m_hooks.storePresets;
    h.askName = [this] {
        QString name;
        Dlg_SavePreset dialog(name, this);
        dialog.exec();
        return name;
    };
    h.confirmRemove = [this] { return moToolbox::Interface_ConfirmWarning(kAlerts::kAlertDeleteSelectedPresets(), this); };
    h.askUpdate = [this] {
        return int(moToolbox::Interface_ShowAlert(3, GenericStrings::kCaution(), kAlerts::kAlertUpdatePreset(),
                                                  QString(), kStandardButtons::kYesBtn(), kStandardButtons::kNoBtn(),
                                                  kStandardButtons::kCancelBtn(), true, true, this, false));
    };
    h.beep = moToolbox::Interface_Beep;
    h.currentRecord = [this] { return Preset_Encode(); };
    h.apply = [this](const QString &record) { Preset_Populate(record); };
    m_menu = std::make_unique<ExportPresetMenu>(h);

    CreateControls();
    AddMenuHandlers();
    Event_Open();
}

Dlg_Export::~Dlg_Export() = default;

void Dlg_Export::AddMenuHandlers()
{
    Interface_BindSelectAllMenu(this);
}

// Makes the controls at fixed places, then sets the tab order and the widths that depend on
// captions. The handlers are connected last, so that the initial states report no changes.
void Dlg_Export::CreateControls()
{
    auto place = [](QWidget *w, const char *name, int x, int y, int width, int height) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(x, y, width, height);
    };
    QWidget *area = Interface_MenuBarDialogArea(this, QSize(606, 508));
    m_delimiter = new QComboBox(area);
    place(m_delimiter, "Popup_FieldDelimiter", 471, 61, 115, 19);
    m_source = new ExportFieldList(ExportFieldList::Role::Source, area);
    place(m_source, "LB_FieldList", 20, 93, 260, 250);
    m_target = new ExportFieldList(ExportFieldList::Role::Target, area);
    place(m_target, "LB_ExportFields", 326, 92, 260, 250);
    m_source->setHeading(Multilingua::kFields());
    m_target->setHeading(kStandardButtons::kExportBtn());
    m_encoding = new QComboBox(area);
    place(m_encoding, "Popup_Encoding", 119, 418, 350, 20);
    m_cancel = new QPushButton(kStandardButtons::kCancelBtn(), area);
    place(m_cancel, "PB_Cancel", 392, 468, 92, 20);
    m_export = new QPushButton(kStandardButtons::kExportBtn(), area);
    place(m_export, "PB_Export", 494, 468, 92, 20);
    m_export->setDefault(true);
    m_export->setEnabled(false);
    m_delimiterLabel = new QLabel(Multilingua::kFieldDelimiterLabel(), area);
    place(m_delimiterLabel, "StaticText1", 321, 61, 148, 20);
    m_delimiterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_encodingLabel = new QLabel(GenericLabels::kTextEncodingLabel(), area);
    place(m_encodingLabel, "StaticText19", 20, 419, 99, 20);
    m_remove = new QCheckBox(Multilingua::kRemoveEntriesFromList(), area);
    place(m_remove, "CK_RemoveFromList", 20, 386, 231, 20);
    m_headers = new QCheckBox(GenericStrings::kIncludeColumnHeaders(), area);
    place(m_headers, "CK_ColumnHeaders", 20, 363, 291, 20);
    m_headers->setChecked(true);
    m_separator = new QFrame(area);
    place(m_separator, "Separator1", -1, 46, 608, 4);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_update = new QPushButton(kStandardButtons::kUpdateBtn(), area);
    place(m_update, "PB_Update", 486, 14, 100, 20);
    m_presets = new QComboBox(area);
    place(m_presets, "Popup_Presets", 303, 14, 175, 20);
    m_presetsLabel = new QLabel(Multilingua::kPresetsLabel(), area);
    place(m_presetsLabel, "ST_Presets", 20, 14, 280, 20);
    m_presetsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_add = new QToolButton(area);
    place(m_add, "PB_Add", 291, 112, 23, 20);
    m_removeField = new QToolButton(area);
    place(m_removeField, "PB_Remove", 291, 137, 23, 20);
    // Both buttons start disabled and wait for a current row in their list. They take no focus, so
    // a click leaves it where it was. A missing picture leaves the button without an icon.
    for (auto [button, picture] : {std::pair{m_add, Btn_small_next()}, std::pair{m_removeField, Btn_small_previous()}}) {
        if (picture)
            button->setIcon(picture->icon);
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(false);
    }
    m_clear = new QPushButton(kStandardButtons::kClearBtn(), area);
    place(m_clear, "PB_RemoveAll", 20, 468, 114, 20);

    // Tab order as stored: delimiter, source list, target list, encoding, Cancel, Export.
    setTabOrder(m_delimiter, m_source);
    setTabOrder(m_source, m_target);
    setTabOrder(m_target, m_encoding);
    setTabOrder(m_encoding, m_cancel);
    setTabOrder(m_cancel, m_export);

    // Opening sizes: the encoding label by its caption, the pop-up after it; Clear by its caption.
    const int labelWidth =
        int(moToolbox::Graph_GetTextSizeinPixels(m_encodingLabel->text(), QStringLiteral("System"), 0, false)) + 5;
    // A caption 80 pixels wide gives a label of 85 at x 20, so the pop-up starts at 105.
    m_encodingLabel->resize(labelWidth, m_encodingLabel->height());
    m_encoding->move(m_encodingLabel->x() + labelWidth, m_encoding->y());
    const int clearWidth =
        int(moToolbox::Graph_GetTextSizeinPixels(m_clear->text(), QStringLiteral("System"), 0, false)) + 40;
    // Text of 70 pixels gives 110; text of 40 gives 80, and the least width of 92 holds.
    m_clear->resize(qMax(92, clearWidth), m_clear->height());

    // The delimiter goes into the state at once, not at Export; a row without a delimiter keeps
    // the one before.
    connect(m_delimiter, &QComboBox::currentIndexChanged, this, [this](int row) {
        const QString delimiter = ExportChoices::delimiterOf(row);
        if (!delimiter.isEmpty())
            m_state.delimiter = delimiter;
        settingChanged();
    });
    connect(m_encoding, &QComboBox::currentIndexChanged, this, &Dlg_Export::Popup_Encoding_Change);
    connect(m_source, &QListWidget::currentRowChanged, this,
            [this](int row) { m_add->setEnabled(row != -1); });
    connect(m_source, &QListWidget::itemDoubleClicked, this, [this] { AddTargetField(); });
    connect(m_target, &QListWidget::currentRowChanged, this, [this](int row) {
        m_removeField->setEnabled(row != -1);
        settingChanged();
    });
    m_target->onDropText = [this](const QString &text) {
        for (const auto &field : ExportChoices::fieldsOfDragText(text))
            CreateTargetField(field.first, field.second);
    };
    m_target->onDeleteKey = [this] { RemoveTargetField(); };
    m_target->onReordered = [this] { settingChanged(); };
    connect(m_add, &QToolButton::clicked, this, &Dlg_Export::AddTargetField);
    connect(m_removeField, &QToolButton::clicked, this, &Dlg_Export::RemoveTargetField);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_target->clear();
        Interface_EnableImportBtn();
    });
    // setChecked does not emit clicked, so ticking the boxes from a preset reports no change.
    connect(m_remove, &QCheckBox::clicked, this, &Dlg_Export::settingChanged);
    connect(m_headers, &QCheckBox::clicked, this, &Dlg_Export::settingChanged);
    connect(m_update, &QPushButton::clicked, this, [this] {
        m_menu->update();
        syncPresets();
    });
    // activated comes only from a user's pick, so syncPresets can set the row without choosing it
    // again.
    connect(m_presets, &QComboBox::activated, this, &Dlg_Export::Popup_Presets_Choose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_export, &QPushButton::clicked, this, &Dlg_Export::PB_Export_Action);
}

// The pop-ups are filled before a preset is applied, because Preset_Populate checks a record's
// rows against their counts and would turn down every row for an empty one. The second syncPresets
// shows what the restore selected.
void Dlg_Export::Event_Open()
{
    moToolbox::Interface_InvertButtons(m_cancel, m_export);
    moToolbox::Interface_SetButtonHeight(m_export);
    moToolbox::Interface_SetButtonHeight(m_cancel);

    Interface_LoadEncodings();
    Interface_LoadFieldDelimiters();
    Interface_LoadFieldList();
    m_state.order.clear();
    m_menu->load();
    syncPresets();
    Interface_EnableImportBtn();

    // The last export of the run comes back: its preset when that preset is still stored as it was,
    // else its settings.
    if (!m_menu->restore(m_state.lastPresetName, m_state.lastPresetRecord) && !m_state.lastRecord.isEmpty()) {
        Preset_Populate(m_state.lastRecord);
    }
    syncPresets();
}

void Dlg_Export::Interface_LoadFieldList()
{
    m_source->clear();
    for (int code = 1; code <= ExportChoices::kFieldCount; ++code)
        m_source->addField(ExportChoices::fieldLabel(code), QString::number(code));
    // Making the first row current also enables the add button through its handler.
    m_source->setCurrentRow(0);
}

void Dlg_Export::Interface_LoadEncodings()
{
    // Filling would otherwise run Popup_Encoding_Change. Separators take a row of their own, so
    // the pop-up's rows match those of encodingRows, on which that handler relies.
    const QSignalBlocker block(m_encoding);
    m_encoding->clear();
    const QStringList rows = ExportChoices::encodingRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (ExportChoices::isSeparator(rows.at(i)))
            m_encoding->insertSeparator(i);
        else
            m_encoding->addItem(rows.at(i));
    }
    m_encoding->setCurrentIndex(0);
}

void Dlg_Export::Interface_LoadFieldDelimiters()
{
    const QSignalBlocker block(m_delimiter);
    m_delimiter->clear();
    m_delimiter->addItems(ExportChoices::delimiterCaptions());
    m_delimiter->setCurrentIndex(0);
    // Set by hand, since the blocker also silences the handler that stores the delimiter.
    m_state.delimiter = ExportChoices::delimiterOf(0);
}

void Dlg_Export::Interface_EnableImportBtn()
{
    m_export->setEnabled(m_target->count() > 0);
}

void Dlg_Export::settingChanged()
{
    // The counter is above 0 while a preset is being applied: those changes must not mark the
    // preset as edited. The Export button is refreshed either way.
    if (m_applying == 0) {
        m_menu->settingChanged();
        m_update->setEnabled(m_menu->updateEnabled());
    }
    Interface_EnableImportBtn();
}

// Rebuilds the pop-up from the menu, which holds the selection. With 2 presets, rows 0 and 1 are
// their names, row 2 is the separator and the remaining texts follow from row 3.
void Dlg_Export::syncPresets()
{
    const QSignalBlocker block(m_presets);
    const QStringList texts = m_menu->rowTexts();
    m_presets->clear();
    for (int i = 0; i < texts.size(); ++i) {
        // A separator row that the user cannot pick; a preset's own name is shown as it is.
        if (i == m_menu->presetCount())
            m_presets->insertSeparator(i);
        else
            m_presets->addItem(texts.at(i));
    }
    m_presets->setCurrentIndex(m_menu->selectedRow());
    m_update->setEnabled(m_menu->updateEnabled());
}

void Dlg_Export::Popup_Presets_Choose(int row)
{
    // Picking the preset that is loaded and unchanged again changes nothing.
    if (row == m_menu->selectedRow() && row < m_menu->presetCount() && !m_menu->updateEnabled())
        return;
    // The pop-up already shows the picked row, which need not be what the menu has selected
    // afterwards; syncPresets brings the two together.
    m_menu->choose(row);
    syncPresets();
}

// Also runs while a preset is applied, so a recorded separator row or an encoding without a
// converter falls back to row 0 there too. Setting row 0 calls this again, and that inner call
// reports the change; hence the returns.
void Dlg_Export::Popup_Encoding_Change(int row)
{
    if (row < 0)
        return;
    const QString text = ExportChoices::encodingRows().value(row);
    if (ExportChoices::isSeparator(text)) {
        m_encoding->setCurrentIndex(0);
        return;
    }
    if (!ExportChoices::encodingOf(text).hasConverter()) {
        moToolbox::Interface_ShowAlert(1, GenericStrings::kWarning(), GenericErrors::kError_EncodingNotAvailable(),
                                       QString(), kStandardButtons::kOkBtn(), QString(), QString(), false, false,
                                       this, true);
        m_encoding->setCurrentIndex(0);
        return;
    }
    settingChanged();
}

// Adds a field once: labels are compared ignoring case and codes not at all, so "Email" is refused
// after "email". An empty label adds nothing.
void Dlg_Export::CreateTargetField(const QString &label, const QString &code)
{
    if (!label.isEmpty()) {
        bool present = false;
        for (int r = 0; r < m_target->count() && !present; ++r)
            present = m_target->label(r).compare(label, Qt::CaseInsensitive) == 0;
        if (!present) {
            m_target->addField(label, code);
            // A changed field list is a changed preset, so Update offers to keep it.
            settingChanged();
        }
    }
    Interface_EnableImportBtn();
}

void Dlg_Export::AddTargetField()
{
    for (int r : m_source->chosenRows())
        CreateTargetField(m_source->label(r), m_source->code(r));
}

void Dlg_Export::RemoveTargetField()
{
    // Goes from the last row back so that the remaining numbers stay valid: of rows 1 and 3,
    // taking 1 first would move 3 to 2. takeItem gives up ownership, so the item is deleted here.
    const QList<int> rows = m_target->chosenRows();
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        delete m_target->takeItem(rows.at(i));
    if (!rows.isEmpty())
        settingChanged();
    Interface_EnableImportBtn();
}

QString Dlg_Export::Preset_Encode() const
{
    PresetRecord r;
    // The pop-ups are recorded by row number, which ties a record to the order of their rows.
    r.delimiterRow = m_delimiter->currentIndex();
    r.encodingRow = m_encoding->currentIndex();
    r.headers = m_headers->isChecked();
    for (int row = 0; row < m_target->count(); ++row)
        r.fields.append({m_target->label(row), m_target->code(row)});
    r.removeExported = m_remove->isChecked();
    return r.toBase64();
}

// Parts that the record lacks, and rows outside a pop-up, leave the control as it is: row 9 is
// ignored when there are 4 rows. The target list is emptied in any case, then filled in the
// record's order; CreateTargetField drops repeated labels.
void Dlg_Export::Preset_Populate(const QString &record)
{
    // Each increase needs its decrease below; a return in between would leave later edits
    // unreported.
    ++m_applying;
    Interface_LoadFieldList();
    m_target->clear();
    const PresetRecordContent c = PresetRecordContent::fromBase64(record);
    if (c.delimiterRow && *c.delimiterRow >= 0 && *c.delimiterRow < m_delimiter->count())
        m_delimiter->setCurrentIndex(*c.delimiterRow);
    if (c.encodingRow && *c.encodingRow >= 0 && *c.encodingRow < m_encoding->count())
        m_encoding->setCurrentIndex(*c.encodingRow);
    if (c.headers)
        m_headers->setChecked(*c.headers);
    for (const auto &field : c.fields)
        CreateTargetField(field.label, field.code);
    if (c.removeExported)
        m_remove->setChecked(*c.removeExported);
    --m_applying;
    Interface_EnableImportBtn();
}

void Dlg_Export::PB_Export_Action()
{
    QStringList codes;
    for (int r = 0; r < m_target->count(); ++r)
        codes.append(m_target->code(r));
    // The codes stand in the target list's order: 3, TAB, 1 when field 3 comes before field 1.
    m_state.order = codes.join(QLatin1Char('\t'));
    m_state.encoding = ExportChoices::encodingOf(m_encoding->currentText());
    m_state.removeExported = m_remove->isChecked();
    m_state.headers = m_headers->isChecked();
    m_state.lastRecord = Preset_Encode();
    const int row = m_menu->selectedRow();
    m_state.lastPresetName = row >= 0 ? m_menu->rowTexts().at(row) : QString();
    m_state.lastPresetRecord = m_menu->recordOf(row);
    // Must be set before accept, which ends in done, where an unset flag clears the order.
    m_exported = true;
    accept();
}

// accept and reject both end here. The order is settled before the closed hook runs, so the hook
// finds it final.
void Dlg_Export::done(int result)
{
    if (!m_exported)
        m_state.order.clear();
    if (m_hooks.closed)
        m_hooks.closed();
    QDialog::done(result);
}
