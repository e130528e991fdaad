/*
 * Edits the stored preferences in a modal window of two pages, working on a copy. The constructor
 * reads the settings into the draft m_opened, builds the controls and then fills them from that
 * draft. OK turns the controls back into a draft, writes it to the settings and asks for the file
 * to be saved; closing without OK leaves the settings as they were. Each of the two lists is run
 * by a RulesEditor of its own, and the last row of a list is not an entry, so loops over entries
 * stop one row short.
 */
#include "dialogs/Dlg_Prefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/ExceptionGuard.h"
#include "mailtext/MailParsingLib_v2.h"
#include "prefs/StoredSettings.h"
#include "session/AccountRecord.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/TextField.h"
#include "ui/Toolbar_Prefs.h"

namespace {

// The window deletes itself on closing; the QPointer then turns null, and the next call of the
// accessor builds a fresh window.
QPointer<class Dlg_Prefs> g_open;

const QString kTab = QStringLiteral("\t");
const char *const kListManagerPath = "/scripts/list_manager/index.html";

// Fetches the settings anew at each call, at opening and again on OK, instead of keeping the
// pointer. An unset function and a null result both throw, so callers may dereference what they
// get.
StoredSettings *settingsOrThrow()
{
    const auto &settings = Dlg_Prefs::Link::get().settings;
    StoredSettings *s = settings ? settings() : nullptr;
    if (!s)
        throw NilObjectException(QStringLiteral("the preferences window has no settings"));
    return s;
}

// Plain text keeps a "<" in a translated caption from being read as markup. Callers pass the
// horizontal alignment alone; the vertical centring is added here.
QLabel *label(QWidget *parent, const QString &text, const QRect &geometry, bool bold = false,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    l->setAlignment(alignment | Qt::AlignVCenter);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QFrame *separator(QWidget *parent, const QRect &geometry)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

// The list server's address takes what a web address may be in practice; its ID and password what
// the document window's account ID and password take.
constexpr int kUrlLength = 2048;

QLineEdit *field(QWidget *parent, const QRect &geometry, int maxLength)
{
    auto *f = new QLineEdit(parent);
    f->setGeometry(geometry);
    TextField::of(f).setMaxLength(maxLength);
    return f;
}

// The callers give one width for each column, separated by commas: "24,*,24" goes with three
// columns.
ListBox *inlineList(QWidget *parent, const QRect &geometry, int columns, const QString &widths)
{
    auto *list = new ListBox(parent);
    list->setGeometry(geometry);
    list->setColumnCount(columns);
    list->setColumnWidths(widths);
    list->setDefaultRowHeight(20);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

} // namespace

// The one shared instance, built on first use, so it can be filled before a window exists. Its
// functions start out empty, which is why each is tested before it is called.
Dlg_Prefs::Link &Dlg_Prefs::Link::get()
{
    static Link link;
    return link;
}

// A window that is already open is returned as it is, with the edits made in it so far. If the
// constructor throws, g_open stays null and a later call tries again.
class Dlg_Prefs *Dlg_Prefs()
{
    if (!g_open) {
        g_open = new class Dlg_Prefs;
        g_open->show();
    }
    return g_open;
}

// The leading "::" is needed: inside the class the bare name means the class, not the accessor.
void Dlg_Prefs::openWindow()
{
    ::Dlg_Prefs()->Show();
}

void Dlg_Prefs::Show()
{
    show();
    raise();
    activateWindow();
}

Dlg_Prefs::Dlg_Prefs()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(kStandardButtons::kPreferencesBtn());
    // Read before a control is made, so missing settings end the construction at once. Event_Open
    // fills the controls from this copy.
    m_opened = PrefsDraft::read(*settingsOrThrow());
    CreateControls();
    AddMenuHandlers();
    // The lists are set up before Event_Open adds rows, so the exclusion columns already have
    // their types when the cells are written.
    LB_Rules_Open();
    LB_ExclusionEmail_Open();
    PB_FactorySettings_Open();
    ToolbarPrefs_Open();
    Event_Open();
}

// ---- Controls -----------------------------------------------------------------------------------

void Dlg_Prefs::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(Menu().createMenuBar(this));
    m_toolbar = new Toolbar_Prefs(this);
    layout->addWidget(m_toolbar);
    auto *content = new QWidget(this);
    // The content has a fixed size and the layout holds the dialog to its size hint, so the menu
    // bar and toolbar add their height on top and the user can't resize the window.
    content->setFixedSize(560, 565);
    layout->addWidget(content);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_pages = new QStackedWidget(content);
    m_pages->setGeometry(0, 0, 560, 509);
    auto *rulesPage = new QWidget;
    auto *generalPage = new QWidget;
    // The order of these two calls must match the Page enum: rules at index 0, general at index 1.
    m_pages->addWidget(rulesPage);
    m_pages->addWidget(generalPage);
    m_pages->setCurrentIndex(RulesPage);

    m_checkAll = new QCheckBox(kStandardButtons::kCheckAllBtn(), rulesPage);
    m_checkAll->setGeometry(18, 9, 221, 20);
    m_checkAll->setTristate(true);
    // Uses clicked, which setCheckState doesn't emit, so UpdateRulesCheckBoxValue can set the box
    // without starting this action.
    connect(m_checkAll, &QCheckBox::clicked, this, [this] { CK_ActivateAllRules_Action(); });

    m_rulesList = inlineList(rulesPage, QRect(18, 35, 524, 473), 7, QStringLiteral("24,17%,18%,*,13%,*,24"));
    m_rulesList->setHasHeader(true);
    m_rulesList->setAllowRowReordering(true);

    // The General page, top to bottom.
    label(generalPage, Multilingua::kDefaultSettings(), QRect(18, 9, 442, 20), true);
    separator(generalPage, QRect(18, 32, 524, 4));
    label(generalPage, Multilingua::kAccountLabel(), QRect(18, 48, 60, 20));
    m_accounts = new QComboBox(generalPage);
    m_accounts->setGeometry(78, 48, 278, 20);
    // This signal also comes from changes made in code, so the handler runs while Account_LoadList
    // fills the pop-up. It reacts to the separator row alone, which makes that harmless.
    connect(m_accounts, &QComboBox::currentIndexChanged, this, [this] { Popup_Accounts_Change(); });
    separator(generalPage, QRect(18, 103, 524, 4));

    label(generalPage, Multilingua::kEmailExclusionListLabel(), QRect(18, 81, 499, 20), true);
    m_exclusionList = inlineList(generalPage, QRect(18, 119, 524, 174), 3, QStringLiteral("24,*,24"));
    m_exclusionList->setHasHeader(false);
    m_exclusionList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_exclusionList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    label(generalPage, Multilingua::kRemoteLists(), QRect(18, 305, 239, 20), true);
    m_link = label(generalPage, QStringLiteral("List manager script"), QRect(357, 306, 183, 20), false, Qt::AlignRight);
    QFont linkFont = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    linkFont.setUnderline(true);
    m_link->setFont(linkFont);
    QPalette linkColours = m_link->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        linkColours.setColor(group, QPalette::WindowText, QColor(0x39, 0x6D, 0x84));
    m_link->setPalette(linkColours);
    // A QLabel has no signal for a click, so eventFilter watches the label's mouse events instead.
    m_link->installEventFilter(this);
    separator(generalPage, QRect(18, 328, 524, 4));
    label(generalPage, QStringLiteral("URL:"), QRect(23, 342, 35, 20), false, Qt::AlignRight);
    m_url = field(generalPage, QRect(60, 341, 480, 22), kUrlLength);
    connect(m_url, &QLineEdit::textChanged, this, [this] { ED_RemoteListServerURL_TextChange(); });
    m_userIDLabel = label(generalPage, QStringLiteral("ID:"), QRect(23, 372, 35, 20), false, Qt::AlignRight);
    m_userID = field(generalPage, QRect(60, 370, 190, 22), AccountRecord::kFieldLength);
    m_passwordLabel = label(generalPage, GenericStrings::kPasswordLabel(), QRect(252, 370, 95, 20), false, Qt::AlignRight);
    m_password = field(generalPage, QRect(350, 370, 190, 22), AccountRecord::kFieldLength);
    m_password->setEchoMode(QLineEdit::Password);

    label(generalPage, GenericStrings::kStartup(), QRect(18, 404, 499, 20), true);
    separator(generalPage, QRect(17, 427, 524, 4));
    m_checkUpdates = new QCheckBox(kCheckForUpdates::kCheckforUpdatesatLaunch(), generalPage);
    m_checkUpdates->setGeometry(17, 439, 479, 20);

    setTabOrder(m_accounts, m_exclusionList);
    setTabOrder(m_exclusionList, m_url);
    setTabOrder(m_url, m_userID);
    setTabOrder(m_userID, m_password);
    setTabOrder(m_password, m_checkUpdates);

    // Below the pages.
    m_factory = new QPushButton(kStandardButtons::kFactorySettingsBtn(), content);
    m_factory->setGeometry(18, 525, 161, 20);
    // Without this the button would become the default one when it has the focus, and Return would
    // press it instead of OK. The same goes for Cancel below.
    m_factory->setAutoDefault(false);
    connect(m_factory, &QPushButton::clicked, this, [this] { PB_FactorySettings_Action(); });
    m_cancel = new QPushButton(kStandardButtons::kCancelBtn(), content);
    m_cancel->setGeometry(344, 525, 92, 20);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Interface_CloseWindow(this, m_cancel); });
    m_ok = new QPushButton(kStandardButtons::kOkBtn(), content);
    m_ok->setGeometry(448, 525, 92, 20);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { Push_Ok_Action(); });

    connect(m_toolbar, &Toolbar_Prefs::Action, this, [this](ToolItem *item) { ToolbarPrefs_Action(item); });

    // Both editors are given the same m_press but a hover row each. These members are declared
    // before the editors in the class, so they are destroyed after them and the pointers stay
    // valid; keep that order.
    m_rules = std::make_unique<RulesEditor>(m_rulesList, &m_press, &LastMouseOverRow_Rules, RulesEditor::RulesList);
    // Must run before the assignments below, so that the handlers set here are the ones that stay,
    // whatever bindEvents installs.
    m_rules->bindEvents();
    // Here a checked rule only changes the Check All box; the Restore Defaults menu is the document
    // window's, Factory Settings stands for it here.
    m_rulesList->onCellAction = [this](ListBox *, int row, int column) {
        if (column == RulesEditor::ColActive)
            UpdateRulesCheckBoxValue();
        else
            m_rules->cellAction(row, column);
    };
    m_rulesList->onConstructContextualMenu = nullptr;
    m_rulesList->onContextualMenuAction = nullptr;

    m_exclusions = std::make_unique<RulesEditor>(m_exclusionList, &m_press, &LastMouseOverRow_ExclusionList,
                                                 RulesEditor::PlainList);
    m_exclusions->bindEvents();
    // A new entry takes the same path as a loaded one, with an empty text, so its address and
    // active cells are set in the same way.
    m_exclusions->addButton = [this](ListBox *list, int row) { InlineEditionList_AddRow(list, row, QString()); };
    m_exclusionList->onCellTextPaint = [](ListBox *list, QPainter &g, int row, int, const QRect &) {
        g.setPen(list->isRowSelected(row) ? Qt::white : Qt::black);
        return false;
    };
}

void Dlg_Prefs::LB_Rules_Open()
{
    m_rules->open();
}

void Dlg_Prefs::LB_ExclusionEmail_Open()
{
    // Column 1 holds the address and column 2 the active flag; InlineEditionList_AddRow and
    // draftFromControls rely on the same numbers.
    m_exclusionList->setColumnType(1, ListBox::TypeEditable);
    m_exclusionList->setColumnType(2, ListBox::TypeCheckBox);
    // An entry is an address, or a local part or a domain beside "*".
    m_exclusionList->setEditorMaxLength(int(MailParsingLib_v2::kMaxLocalPart + 1 + MailParsingLib_v2::kMaxDomain));
    m_exclusions->open();
}

void Dlg_Prefs::PB_FactorySettings_Open()
{
    // Fits the width to the translated caption: a text measured at 110 pixels gives a button 150
    // wide. The height is left to Event_Open.
    const QFont f = m_factory->font();
    const qint64 width = moToolbox::Graph_GetTextSizeinPixels(m_factory->text(), f.family(), qint64(f.pointSizeF()), false);
    m_factory->resize(int(width) + 40, m_factory->height());
}

void Dlg_Prefs::ToolbarPrefs_Open()
{
    // CreateControls leaves the rules page in front; here the general page and its toolbar button
    // are selected together, so the two agree when the window appears.
    m_pages->setCurrentIndex(GeneralPage);
    m_toolbar->GeneralButton->setChecked(true);
}

void Dlg_Prefs::ToolbarPrefs_Action(ToolItem *item)
{
    // A null item or an unknown name leaves the page as it is.
    if (!item)
        return;
    bool general;
    if (item->name() == QLatin1String("GeneralButton"))
        general = true;
    else if (item->name() == QLatin1String("RulesButton"))
        general = false;
    else
        return;
    m_pages->setCurrentIndex(general ? GeneralPage : RulesPage);
    // Both buttons are set, not just the one clicked, so exactly one is down even when the click
    // was on the page already shown.
    m_toolbar->GeneralButton->setChecked(general);
    m_toolbar->RulesButton->setChecked(!general);
}

void Dlg_Prefs::AddMenuHandlers()
{
    Interface_BindSelectAllMenu(this);
}

void Dlg_Prefs::Event_Open()
{
    moToolbox::Interface_InvertButtons(m_ok, m_cancel);
    moToolbox::Interface_SetButtonHeight(m_ok);
    moToolbox::Interface_SetButtonHeight(m_cancel);
    moToolbox::Interface_SetButtonHeight(m_factory);
    LoadRules();
    LoadEmailExclusionList();
    Account_LoadList();
    // When the stored address is empty, the URL field's text doesn't change and no textChanged
    // comes, hence the direct call that follows.
    Prefs_Populate();
    // The user ID and password follow the address from the start, also when it is empty.
    ED_RemoteListServerURL_TextChange();
}

// ---- Filling ------------------------------------------------------------------------------------

void Dlg_Prefs::addRuleRows(const QList<RuleLine> &rules, const QString &location)
{
    // Each rule goes from RuleLine to a line and then to the text form that addRow takes. Rows are
    // inserted from index 0, so rules already in the list would end up below the new ones. The
    // Check All box is set once, after the last row.
    ExceptionGuard(location, [&] {
        for (qsizetype i = 0; i < rules.size(); ++i)
            InlineEditionList_AddRow(m_rulesList, int(i), RuleLines::ruleText(RuleLines::toLine(rules[i])));
        UpdateRulesCheckBoxValue();
    });
}

void Dlg_Prefs::LoadRules()
{
    addRuleRows(m_opened.rules, QStringLiteral("[Dlg_Prefs] LoadRules (method)"));
}

void Dlg_Prefs::LoadRulesFromTemp()
{
    // Removes from the bottom up, so the indexes still to come don't shift, and spares the last
    // row. With 5 rows it removes 3, 2, 1 and 0.
    for (int r = m_rulesList->rowCount() - 2; r >= 0; --r)
        m_rulesList->removeRow(r);
    // Without the function the list of rules is empty, and the rows just removed are replaced by
    // nothing.
    const auto &builtIn = Link::get().builtInRules;
    QList<RuleLine> rules;
    for (const QString &line : builtIn ? builtIn() : QStringList())
        rules << RuleLines::fromLine(line);
    addRuleRows(rules, QStringLiteral("[Dlg_Prefs] LoadRulesFromTemp (method)"));
}

void Dlg_Prefs::LoadEmailExclusionList()
{
    // Each entry is turned into its text form here and split again in InlineEditionList_AddRow, so
    // loaded and added entries share one way in.
    for (qsizetype i = 0; i < m_opened.exclusions.size(); ++i)
        InlineEditionList_AddRow(m_exclusionList, int(i), PrefsDraft::exclusionToText(m_opened.exclusions[i]));
}

void Dlg_Prefs::Account_LoadList()
{
    ExceptionGuard(QStringLiteral("[Dlg_Prefs] Account_LoadList (method)"), [this] {
        m_accounts->clear();
        m_accounts->addItem(Multilingua::kNone());
        m_accounts->addItem(GenericStrings::kAutomatic());
        // The separator takes a row of its own, so the accounts start at row 3, as FirstAccountRow
        // says.
        m_accounts->insertSeparator(SeparatorRow);
        int selected = NoneRow;
        for (qsizetype i = 0; i < m_opened.accountNames.size(); ++i) {
            const QString &name = m_opened.accountNames[i];
            m_accounts->addItem(name);
            // The name at index 2 is found at row 5. If a name occurs twice the later row wins,
            // and a stored name that is not in the list leaves None selected.
            if (m_opened.account == PrefsDraft::Account::Named && name == m_opened.accountName)
                selected = FirstAccountRow + int(i);
        }
        if (m_opened.account == PrefsDraft::Account::Automatic)
            selected = AutomaticRow;
        // Set after the filling, because a pop-up selects its first item by itself when that is
        // added.
        m_accounts->setCurrentIndex(selected);
    });
    Popup_Accounts_Change();
}

// Keeps the separator from being the selection by falling back to None. The change of row calls
// this handler again through the signal; the row is then 0 and the second call does nothing.
void Dlg_Prefs::Popup_Accounts_Change()
{
    if (m_accounts->currentIndex() == SeparatorRow)
        m_accounts->setCurrentIndex(NoneRow);
}

void Dlg_Prefs::Prefs_Populate()
{
    TextField::of(m_url).setText(m_opened.listServerAddress);
    TextField::of(m_userID).setText(m_opened.listServerUserID);
    TextField::of(m_password).setText(m_opened.listServerPassword);
    m_checkUpdates->setChecked(m_opened.updateCheckTicked());
}

// ---- The lists ----------------------------------------------------------------------------------

void Dlg_Prefs::InlineEditionList_AddRow(ListBox *list, int row, const QString &text)
{
    if (list == m_rulesList) {
        m_rules->addRow(row, text);
        return;
    }
    if (list != m_exclusionList)
        return;
    // The row has to exist before its cells can be set. The text is then split: the address goes
    // to column 1, the flag becomes the tick in column 2. An empty text comes from the add button.
    m_exclusions->addRow(row, text);
    const PrefsDraft::Exclusion entry = PrefsDraft::exclusionFromText(text);
    m_exclusionList->setCell(row, 1, entry.address);
    m_exclusionList->setCellCheck(row, 2, entry.active);
}

void Dlg_Prefs::UpdateRulesCheckBoxValue()
{
    const int rules = m_rules->ruleCount();
    int active = 0;
    for (int r = 0; r < rules; ++r)
        active += m_rulesList->cellCheck(r, RulesEditor::ColActive) ? 1 : 0;
    // With 4 rules, 4 active ones check the box, none clears it and 2 give the mixed state.
    // Without any rule 0 equals 0 and the box is checked, so this test must stay ahead of the one
    // for 0.
    if (active == rules)
        m_checkAll->setCheckState(Qt::Checked);
    else if (active == 0)
        m_checkAll->setCheckState(Qt::Unchecked);
    else
        m_checkAll->setCheckState(Qt::PartiallyChecked);
}

// Qt steps a three-state box from unchecked to mixed to checked and back. A click on a clear box
// therefore arrives here as mixed and is raised to checked, so the user goes between all and none.
void Dlg_Prefs::CK_ActivateAllRules_Action()
{
    // A click on the mixed box checks it; the box never steps into the mixed state itself.
    if (m_checkAll->checkState() == Qt::PartiallyChecked)
        m_checkAll->setCheckState(Qt::Checked);
    m_rules->checkAll(m_checkAll->checkState() == Qt::Checked);
    UpdateRulesCheckBoxValue();
}

// ---- Confirming ---------------------------------------------------------------------------------

PrefsDraft Dlg_Prefs::draftFromControls() const
{
    // Starting from the opened draft keeps what has no control of its own, such as the account
    // names. The two lists are cleared because they are rebuilt from their rows.
    PrefsDraft d = m_opened;
    d.rules.clear();
    for (const QString &line : m_rules->ruleLines())
        d.rules << RuleLines::fromLine(line);
    d.exclusions.clear();
    for (int r = 0; r < m_exclusionList->rowCount() - 1; ++r)
        d.exclusions << PrefsDraft::Exclusion{m_exclusionList->cell(r, 1), m_exclusionList->cellCheck(r, 2)};

    const int row = m_accounts->currentIndex();
    // Cleared first, so a name is stored for a named account alone. Row 4 gives accountNames[1];
    // the separator, no selection and a row past the names all end as None.
    d.accountName.clear();
    if (row == AutomaticRow) {
        d.account = PrefsDraft::Account::Automatic;
    } else if (row >= FirstAccountRow && row - FirstAccountRow < d.accountNames.size()) {
        d.account = PrefsDraft::Account::Named;
        d.accountName = d.accountNames[row - FirstAccountRow];
    } else {
        d.account = PrefsDraft::Account::None;
    }
    d.listServerAddress = m_url->text();
    d.listServerUserID = m_userID->text();
    d.listServerPassword = m_password->text();
    d.setUpdateCheckTicked(m_checkUpdates->isChecked());
    return d;
}

void Dlg_Prefs::Push_Ok_Action()
{
    // The settings in memory change before the file is written. If saving fails, the user is told,
    // the new values stay in use and the window still closes.
    draftFromControls().write(*settingsOrThrow());
    if (const auto &save = Link::get().save) {
        // The new defaults would be gone at the next start; the user hears of it now.
        const SafeFile::Failure failure = save();
        if (failure.failed())
            moToolbox::Interface_ShowSaveAlert(failure);
    }
    close();
}

// Changes the controls and nothing else: the settings follow on OK, and Cancel still drops it all.
// The default account and the list server fields are left alone.
void Dlg_Prefs::PB_FactorySettings_Action()
{
    LoadRulesFromTemp();
    // There are no built-in exclusions, so the list is emptied down to its last row, from the
    // bottom up as in LoadRulesFromTemp.
    for (int r = m_exclusionList->rowCount() - 2; r >= 0; --r)
        m_exclusionList->removeRow(r);
    m_checkUpdates->setChecked(true);
}

void Dlg_Prefs::ED_RemoteListServerURL_TextChange()
{
    // An address of blanks counts as empty. The ID and password are disabled but not cleared, and
    // draftFromControls still reads them.
    const bool on = !m_url->text().trimmed().isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(m_userIDLabel), static_cast<QWidget *>(m_userID),
                       static_cast<QWidget *>(m_passwordLabel), static_cast<QWidget *>(m_password)})
        w->setEnabled(on);
}

bool Dlg_Prefs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_link) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_linkPressed = true;
            return true;
        }
        // A release counts if the press before it was on the link too; the flag is cleared here so
        // that one press opens one page.
        if (event->type() == QEvent::MouseButtonRelease && m_linkPressed) {
            m_linkPressed = false;
            if (const auto &open = Link::get().openMakerPage)
                open(QString::fromLatin1(kListManagerPath));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
