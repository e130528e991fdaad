/*
 * Runs the main window of a program that fetches mail over POP3 or IMAP and lists the bounced
 * addresses found in it. A table of control designs drives a builder that makes the controls, and
 * a handler table ties their events to methods here, to the rules editor or to the bounce list
 * view. Mail and dredged text go through the engine into one shared list model, from which the
 * view, the re-marking job and the counters work, while the engine asks this window for its rules
 * and exclusions. Construction order matters: controls first, then the objects that use them, then
 * the Open handlers that need both.
 */
#include "mainwindow/Dlg_Main.h"

#include <cmath>
#include <limits>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "base/Clock.h"
#include "app/Main.h"
#include "mainwindow/BounceListView.h"
#include "bouncelist/BounceListRemark.h"
#include "dredge/DredgeJob.h"
#include "dredge/DredgeSink.h"
#include "dredge/DredgeText.h"
#include "engine/BounceEngine.h"
#include "mailbox/MAIL_Socket.h"
#include "mainwindow/Canvas.h"
#include "mainwindow/DlgMainControls.h"
#include "mainwindow/HandlerTable.h"
#include "mainwindow/PagePanel.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/WindowEventChannel.h"
#include "mainwindow/WindowTimer.h"
#include "printing/PrintRun.h"
#include "rules/RuleLine.h"
#include "session/AccountRecord.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"
#include "dialogs/Dlg_Prefs.h"
#include "dialogs/Dlg_Tickets.h"
#include "ui/Alerts.h"
#include "ui/ClipboardText.h"
#include "ui/ControlHelpers.h"
#include "ui/Dlg_Progress.h"
#include "ui/FileDialogs.h"
#include "ui/Pictures.h"
#include "ui/TextField.h"
#include "ui/ListBox.h"
#include "ui/ListBoxModel.h"
#include "ui/Menu.h"
#include "ui/Toolbar_Main.h"
#include "ui/cColoredCountLabel.h"

namespace {

// Each name is the first control of one creation routine and the exclusive end of the routine
// before it. The names must match the design table exactly: an end that is not found lets its
// range run on to the last design, and a start that is not found creates nothing.
const char *const kCreationGroups[] = {"TabPanel1", "StaticText9", "Label_Valid2"};

} // namespace

// The builder is handed m_content as it is constructed, so m_content has to be declared before
// m_builder in the class, members being initialised in declaration order.
Dlg_Main::Dlg_Main() : QMainWindow(nullptr), m_content(new QWidget), m_builder(this, m_content)
{
    setCentralWidget(m_content);
    // Picture source and handlers are set before any control is created, so events raised during
    // creation already find them.
    m_builder.pictures = &Dlg_Main::picture;
    m_builder.setHandlers(handlerTable());
    Layout();
    CreateControls();
    TextField::of(ED_POPHostAddress()).setMaxLength(AccountRecord::kHostLength);
    for (QLineEdit *field : {ED_POPUserID(), ED_POPPassword(), ED_IMAPMailBox()})
        TextField::of(field).setMaxLength(AccountRecord::kFieldLength);
    // Needs the controls, because the view takes LB_BounceList, and must come before the Open
    // handlers, because those of BevelButton1 and LB_BounceList call straight into the view.
    createBounceList();
    Session_Open();
    // The editor shares the press state and the hovered row with the window through pointers, so
    // both members must outlive it.
    m_rules = new RulesEditor(LB_Rules(), &m_press, &LastMouseOverRow_Rules);
    m_rules->bindReordering();
    // Element 0 of Default_Rules is not a rule and is left out, just as Interface_LoadDefaultRules
    // starts at index 1.
    m_rules->defaultRules = [] { return App()->Default_Rules.mid(1); };
    m_rules->edited = [this] { Document_HasChanged(true); };
    {
        // The parsed rules are cached in m_rulesSnapshot. Each of these six signals drops the
        // cache, so an edit, insertion, removal, move, reset or re-sort makes the next
        // rulesSnapshot call parse the list again. Without one of them the engine could go on
        // sorting mail by old rules.
        const QAbstractItemModel *rules = LB_Rules()->listModel();
        const auto changed = [this] { m_rulesSnapshot.reset(); };
        connect(rules, &QAbstractItemModel::dataChanged, this, changed);
        connect(rules, &QAbstractItemModel::rowsInserted, this, changed);
        connect(rules, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(rules, &QAbstractItemModel::rowsMoved, this, changed);
        connect(rules, &QAbstractItemModel::modelReset, this, changed);
        connect(rules, &QAbstractItemModel::layoutChanged, this, changed);
    }
    AddMenuHandlers();
    bindToolbarButton(QStringLiteral("PreferencesButton"), [] { Dlg_Prefs::openWindow(); });
    bindToolbarButton(QStringLiteral("HelpButton"), [this] { ShowKnowledgeBase(this); });
    m_builder.finish();
    fitWindowToContent();
    // The Open handlers measure captions, move neighbouring controls and call m_rules and
    // m_bounceView, so they wait until all of these exist.
    m_builder.runOpenHandlers();
    // Comes after the Open handlers because it selects stored rows and values in popups and
    // fields, then clears the changed mark.
    Event_Open();
    // A change of height raises Resized, which centres the two panels.
    setHeight(Height() + 1);
    // Two steps are needed because applyContentSize returns early when the size stays the same;
    // setting the current height once would raise nothing.
    setHeight(Height() - 1);
}

// Teardown follows dependencies: first what can still call into the window is stopped, then the
// helpers that point at controls or at the list model, then the controls themselves.
Dlg_Main::~Dlg_Main()
{
    Session_Close();
    // Controls raise events (focus, hover) while they go; none may reach the handlers after this.
    m_builder.setHandlers({});
    letSavesGo();
    // A print still drawn ends here, while what its end tells the window is still there.
    m_closeAfterWorks = false;
    delete m_printRun.data();
    // The dredge jobs feed the engine, which lists into the model that the view shows: stopped in that order.
    letDredgesGo();
    // The re-marking job holds a reference to the list model, so it goes while the model is still
    // alive.
    m_remark.reset();
    if (m_remarkProgress)
        m_remarkProgress->close();
    // The view was given the list control and a plain pointer to the model, so it is destroyed
    // before the controls are.
    m_bounceView.reset();
    // Deleting the child widgets here, instead of leaving them to the QWidget destructor, makes
    // them go while this class's members still exist. The base destructor would run after those
    // members are gone.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // The editor is held by a plain pointer and works on LB_Rules, so it is deleted by hand and
    // outlasts the controls that may still refer to it.
    delete m_rules;
}

// ---- Construction -------------------------------------------------------------------------------

void Dlg_Main::Layout()
{
    // Reads the stored window properties by name. Sizes are gathered first and applied together
    // after the loop, so their order in the table does not matter; Visible takes effect at once.
    setTitle(GenericStrings::kUntitled());
    setMenuBar(Menu().createMenuBar(this));
    // Fallback size, used for a dimension that the property table does not give.
    QSize size(620, 650);
    for (const ControlProperty &p : DlgMainWindowProperties()) {
        const QString n = QString::fromLatin1(p.name);
        const int v = int(p.value.toLongLong());
        if (n == QLatin1String("Width"))
            size.setWidth(v);
        else if (n == QLatin1String("Height"))
            size.setHeight(v);
        else if (n == QLatin1String("MinimumWidth"))
            m_minimum.setWidth(v);
        else if (n == QLatin1String("MinimumHeight"))
            m_minimum.setHeight(v);
        else if (n == QLatin1String("MaximumWidth"))
            m_maximum.setWidth(v);
        else if (n == QLatin1String("MaximumHeight"))
            m_maximum.setHeight(v);
        else if (n == QLatin1String("Visible"))
            setVisible(p.value.toBool());
        // The other stored window properties have no effect on this platform.
    }
    // m_size is the size of the content, not of the window. The resize below does not yet allow
    // for toolbar and menu bar; fitWindowToContent adds them once the controls exist.
    m_size = size;
    m_content->resize(size);
    m_content->setMinimumSize(m_minimum);
    resize(size);
}

// The three routines must run in this order to keep the creation order of the design table.
void Dlg_Main::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
}

// The three creation routines split the creation order at StaticText9 and Label_Valid2.
static void createRange(WindowBuilder &builder, const char *from, const char *to)
{
    // Walks the table once and creates the half-open range from "from" up to, but not including,
    // "to". The end is tested first, so the control named by "to" is left to the next routine and
    // is not created twice.
    bool on = false;
    for (const ControlDesign &design : DlgMainControls()) {
        if (to && qstrcmp(design.name, to) == 0)
            break;
        if (qstrcmp(design.name, from) == 0)
            on = true;
        if (on)
            builder.create(design);
    }
}

void Dlg_Main::_CreateControls0()
{
    createRange(m_builder, kCreationGroups[0], kCreationGroups[1]);
}

void Dlg_Main::_CreateControls1()
{
    createRange(m_builder, kCreationGroups[1], kCreationGroups[2]);
}

void Dlg_Main::_CreateControls2()
{
    // A null end means the range runs to the last design.
    createRange(m_builder, kCreationGroups[2], nullptr);
}

// Looks a control up by its design name and checks its class. It throws for an unknown name or a
// wrong type, so callers can use the result without a null test.
template <typename T>
T *Dlg_Main::control(const char *name) const
{
    QObject *o = m_builder.control(QString::fromLatin1(name));
    if (!o)
        throw NilObjectException(QStringLiteral("No control ") + QString::fromLatin1(name));
    T *t = qobject_cast<T *>(o);
    if (!t)
        throw IllegalCastException(QString::fromLatin1(name));
    return t;
}

// ---- Size and centring --------------------------------------------------------------------------

void Dlg_Main::setWidth(int width)
{
    applyContentSize(QSize(width, m_size.height()));
}

void Dlg_Main::setHeight(int height)
{
    applyContentSize(QSize(m_size.width(), height));
}

// The one path for size changes made by the program. It limits the size, tells the builder the old
// and new sizes so that it can adapt the controls, then resizes content and window and raises
// Resized.
void Dlg_Main::applyContentSize(const QSize &wanted)
{
    // The maximum is applied last and wins if the two limits conflict. With a minimum of 600x500
    // and a maximum of 800x700, a request for 900x400 becomes 900x500 and then 800x500.
    const QSize size = wanted.expandedTo(m_minimum).boundedTo(m_maximum);
    if (size == m_size)
        return;
    const QSize before = m_size;
    // Stored before anything is resized, so the resizeEvent that the window resize raises finds
    // the content at m_size and does not adapt the controls a second time.
    m_size = size;
    m_builder.contentResized(before, size);
    m_content->resize(size);
    fitWindowToContent();
    Event_Resized();
}

void Dlg_Main::fitWindowToContent()
{
    // The window's size is its content's; the toolbar and menu bar come on top of it.
    int chrome = 0;
    // The size hint is used instead of the current height, which means little until the layout has
    // run. A content of 620x650 with 60 pixels of bars gives a window of 620x710.
    if (QToolBar *bar = findChild<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        chrome += bar->sizeHint().height();
    // isVisibleTo tells whether the menu bar will show once the window does, so the sum is also
    // right while the window is still hidden. A menu bar kept outside the window adds nothing.
    if (menuWidget() && menuWidget()->isVisibleTo(this))
        chrome += menuWidget()->sizeHint().height();
    setMinimumSize(m_minimum + QSize(0, chrome));
    resize(m_size + QSize(0, chrome));
}

// Handles size changes that come from outside, such as dragging the window's edge. Changes made
// through applyContentSize have already updated m_size, so they fail the comparison and are not
// handled twice.
void Dlg_Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const QSize now = m_content->size();
    if (isVisible() && now != m_size && now.isValid()) {
        const QSize before = m_size;
        m_size = now;
        m_builder.contentResized(before, now);
        Event_Resized();
    }
}

void Dlg_Main::Event_Resized()
{
    Interface_Resize();
}

// Centres both panels across the window. At a width of 621 a panel of 500 gets 310.5 - 250 = 60.5,
// cut to 60. A panel wider than the window gets a negative left, and trunc then rounds towards
// zero: -40.5 becomes -40.
void Dlg_Main::Interface_Resize()
{
    for (PagePanel *panel : {PagePanel_Results(), PagePanel_Settings()}) {
        const double left = double(Width()) / 2.0 - double(windowRect(panel).width()) / 2.0;
        setLeft(panel, int(std::trunc(left)));
    }
}

void Dlg_Main::setLeft(QWidget *c, int left)
{
    QRect r = windowRect(c);
    // moveLeft shifts the whole rectangle; QRect::setLeft would move one edge and change the
    // width.
    r.moveLeft(left);
    m_builder.setWindowRect(c, r);
}

// Counterpart of setLeft: the left edge stays where it is and the right edge moves.
void Dlg_Main::setWidthOf(QWidget *c, int width)
{
    QRect r = windowRect(c);
    r.setWidth(width);
    m_builder.setWindowRect(c, r);
}

// Measures with the font stored in the control's design properties, not with the widget's current
// font. A fractional font size is cut to a whole number, and a missing property counts as an empty
// name or size 0.
qint64 Dlg_Main::captionWidth(const QWidget *control, const QString &caption)
{
    return moToolbox::Graph_GetTextSizeinPixels(caption, control->property("designFontName").toString(),
                                                qint64(control->property("designFontSize").toDouble()), false);
}

QPixmap Dlg_Main::picture(const QString &name)
{
    return RulesEditor::picture(name);
}

// ---- Window events ------------------------------------------------------------------------------

void Dlg_Main::Event_Open()
{
    // Starts the window in a fresh state: message pointer at 1, counters at 0 and no account
    // chosen, with -1 standing for no row.
    crlf = QStringLiteral("\r\n");
    POP3_MailBoxPointer = 1;
    POP3_MsgSkipped = 0;
    POP3_DeletedMsgs = 0;
    POP3_MsgDownloaded = 0;
    CurrentAccount.clear();
    CurrentAccountRow = -1;
    Undo_Available = false;
    App()->MainWindowCount += 1;
    ToolbarMain()->StopButton->setEnabled(false);
    ToolbarMain()->ExportButton->setEnabled(false);

    Interface_LoadDefaultRules();
    Interface_LoadBouncesPerConnection();
    Account_LoadList();
    moToolbox::Interface_SetButtonHeight(Push_Update());

    Main *app = App();
    // The preferences are numbers, and only the value 1 counts as on.
    CK_Skip()->setChecked(app->Prefs_BounceSkipBySize == 1);
    ED_Skip()->setText(QString::number(app->Prefs_BounceSkipBySizeValue));
    CK_Delete()->setChecked(app->Prefs_DeleteBounces == 1);
    CK_BounceLimit()->setChecked(app->Prefs_CheckBouncesInList == 1);
    const qint64 limitRow = app->Prefs_CheckBouncesInListValue;
    // The preference stores a row number, not a limit. A row outside the popup is ignored and the
    // present selection stays.
    if (limitRow >= 0 && limitRow < Popup_BounceLimit()->listCount())
        Popup_BounceLimit()->setListIndex(int(limitRow));

    // Reads the check box and the popup, so it must follow the lines that set them; setting them
    // is not relied upon to pass the limit to the model.
    updateBounceLimit();
    CV_SoftBounces()->setBackColor(0xFF9A00);
    CV_HardBounces()->setBackColor(0xF64641);
    CV_Duplicates()->setBackColor(0x21C817);
    for (cColoredCountLabel *badge : {CV_SoftBounces(), CV_HardBounces(), CV_Duplicates()})
        badge->setFormattedCount(QStringLiteral("0"));

    // Has to stay last: filling the fields and lists above can raise handlers that mark the
    // document changed, and a newly opened window should not count as edited.
    Document_HasChanged(false);
}

// ---- Document -----------------------------------------------------------------------------------

void Dlg_Main::Document_HasChanged(bool changed)
{
    // The serial rises with each reported change, even when the document is already marked
    // changed. Comparing it with an earlier value therefore shows later edits that the flag alone
    // would hide.
    m_changed = changed;
    if (changed)
        ++m_changeSerial;
    Interface_RefreshMenus();
}

// ---- Rules --------------------------------------------------------------------------------------

void Dlg_Main::Interface_LoadDefaultRules()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Interface_LoadDefaultRules (method)"), [this] {
        const QStringList &rules = App()->Default_Rules;
        // Rule i lands in row i - 1, so the entry at index 1 fills row 0. An empty list, or one
        // with element 0 alone, adds nothing.
        for (qsizetype i = 1; i < rules.size(); ++i)
            InlineEditionList_AddRow(LB_Rules(), i - 1, RuleLines::ruleText(rules[i]));
    });
}

void Dlg_Main::InlineEditionList_AddRow(ListBox *list, qint64 row, const QString &ruleText)
{
    // The window's own rules list goes through the lasting editor, which keeps its press and hover
    // state between events. For another list a temporary editor in PlainList mode adds the row and
    // is gone on return.
    if (list == LB_Rules()) {
        m_rules->addRow(int(row), ruleText);
        return;
    }
    RulesEditor plain(list, &m_press, &LastMouseOverRow_Rules, RulesEditor::PlainList);
    plain.addRow(int(row), ruleText);
}

void Dlg_Main::InlineEditionList_ButtonAction(ListBox *list, qint64 row, qint64 x, qint64 y)
{
    // Inline buttons belong to the rules list alone; calls for other lists are ignored.
    if (list == LB_Rules())
        m_rules->buttonAction(int(row), int(x), int(y));
}

void Dlg_Main::InlineEditionList_UpdateButtons(ListBox *list, qint64 row, qint64 x, qint64 y)
{
    if (list == LB_Rules())
        m_rules->updateButtons(int(row), int(x), int(y));
}

void Dlg_Main::LB_Rules_Open(ListBox *list)
{
    m_rules->open();
    Q_UNUSED(list);
}

void Dlg_Main::CK_ActivateAllRules_Action(QCheckBox *box)
{
    m_rules->checkAll(box->isChecked());
}

void Dlg_Main::CK_SkipRules_Open(QCheckBox *box)
{
    // Fits the box to its caption and aligns it to the right with a margin of 10. In a window 620
    // wide, a caption of 100 pixels gives a width of 122 and a left of 620 - 122 - 10 = 488.
    const int width = int(captionWidth(box, box->text())) + 22;
    setWidthOf(box, width);
    setLeft(box, Width() - width - 10);
    LB_Rules()->setEnabled(!box->isChecked());
}

void Dlg_Main::CK_SkipRules_Action(QCheckBox *box)
{
    // The rules list is enabled exactly when the box is off, the same rule that the Open handler
    // applies at the start.
    LB_Rules()->setEnabled(!box->isChecked());
    Document_HasChanged(true);
}

// ---- Bounces tab --------------------------------------------------------------------------------

void Dlg_Main::BevelButton1_Open(QToolButton *button)
{
    m_bounceView->BevelButton1_Open(button);
}

void Dlg_Main::LB_BounceList_Open(ListBox *)
{
    m_bounceView->LB_BounceList_Open();
}

// Creates the list model and what works on it. The model comes first because the engine and the
// re-marking job take references to it; the window owns them all and the destructor releases them
// in dependency order.
void Dlg_Main::createBounceList()
{
    m_bounceList = std::make_unique<BounceListModel>();
    // The engine gets this window as well as the model, and through it reads rulesSnapshot,
    // skipAllRules, emailExclusion and the other settings below.
    m_engine = std::make_unique<BounceEngine>(*this, *m_bounceList);
    m_dredgeSink = std::make_unique<EngineDredgeSink>(*m_engine, *this);
    addDredgeWork();
    m_remark = std::make_unique<BounceListRemark>(*m_bounceList);

    // The view does not know the window; these callbacks are its way back. They capture this, so
    // the view must not outlive the window.
    BounceListView::Window w;
    w.documentChanged = [this] { Document_HasChanged(true); };
    w.setExportEnabled = [this](bool on) { ToolbarMain()->ExportButton->setEnabled(on); };
    w.setDeleteEnabled = [this](bool on) { BB_Delete()->setEnabled(on); };
    w.status = [this](const QString &text) { Interface_UpdateStatus(text, 0, true); };
    w.confirmRemove = [this] { return moToolbox::Interface_ConfirmWarning(kAlerts::kAlertRemoveSelectedBounces(), this); };
    // Dropped text and dropped files both become work for a dredge job, so their addresses reach
    // the list through the engine like other dredged bounces.
    w.dredgeText = [this](const QByteArray &text) {
        dredgeForNewWork()->addText(text, kStatus::kStatusExtractingBouncesFromDrop());
    };
    w.dredgePaths = [this](const QStringList &paths) { dredgeForNewWork()->add(paths); };
    w.picture = &Dlg_Main::picture;
    m_bounceView = std::make_unique<BounceListView>(LB_BounceList(), m_bounceList.get(), w);
    bindSortProgress();

    // Does not touch the labels directly. It flags the counts as due and leaves the refresh to
    // showLater, so the model need not wait for the display at each change.
    connect(m_bounceList.get(), &BounceListModel::totalsChanged, this, [this] {
        m_countsWaiting = true;
        showLater();
    });
    // Re-marking a list longer than one slice shows its progress in the settings panel's bar and in a
    // progress window with Cancel.
    connect(m_remark.get(), &BounceListRemark::progressChanged, this, [this](qint64 done, qint64 total) {
        // The last report, where done equals total, is skipped. Otherwise a list done in a single
        // report would open a progress window just to close it again.
        if (!m_remark->isRunning() || done >= total)
            return;
        ProgressBar1()->setVisible(true);
        // QProgressBar takes int, so larger counts are capped: 3,000,000,000 becomes
        // 2,147,483,647. The maximum is set before the value because the bar ignores a value
        // outside its range.
        ProgressBar1()->setMaximum(int(qMin<qint64>(total, std::numeric_limits<int>::max())));
        ProgressBar1()->setValue(int(qMin<qint64>(done, std::numeric_limits<int>::max())));
        // The window is made at the first report that needs it and reused for the later ones.
        if (!m_remarkProgress) {
            m_remarkProgress = Dlg_Progress::ofOwnWork(this);
            m_remarkProgress->ShowCancelButton(true);
        }
        // Cancel is looked at when progress is reported, so it takes effect at the next report and
        // not at the moment of the click.
        if (m_remarkProgress->isCancelled()) {
            m_remark->cancel();
            return;
        }
        m_remarkProgress->UpdateStatus(m_bounceList->entriesLabel(), total, done);
    });
    // Clears away both displays when the job ends. The progress window may never have been made,
    // hence the test.
    connect(m_remark.get(), &BounceListRemark::finished, this, [this] {
        ProgressBar1()->setVisible(false);
        if (m_remarkProgress)
            m_remarkProgress->close();
    });

}

bool Dlg_Main::POP3_GetMessage(const QByteArray &rawMessage)
{
    return m_engine->POP3_GetMessage(rawMessage);
}

void Dlg_Main::Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token)
{
    m_engine->Bounce_Add(address, status, date, token);
}

void Dlg_Main::Bounce_Remove()
{
    m_bounceView->Bounce_Remove();
}

void Dlg_Main::updateBounceLimit()
{
    // Passes the limit and whether it applies to the model. It neither marks the document changed
    // nor starts the re-marking job, so Event_Open can use it too.
    m_bounceList->setBounceLimit(CK_BounceLimit()->isChecked(), qint64(TextUtil::value(Popup_BounceLimit()->text())));
}

void Dlg_Main::Interface_SetThreshold()
{
    Document_HasChanged(true);
    // Re-marks the entries already listed against the chosen limit. The job reports back through
    // the progressChanged and finished connections made in createBounceList.
    m_remark->start(qint64(TextUtil::value(Popup_BounceLimit()->text())));
}

void Dlg_Main::Interface_UpdateBounceCount()
{
    const QString entries = m_bounceList->entriesLabel();
    // The label is resized only when its text differs, which spares the measuring when the counts
    // are refreshed without a change.
    if (entries != ST_BounceCount()->text()) {
        ST_BounceCount()->setText(entries);
        widenLabelToItsText(ST_BounceCount());
    }
    CV_Duplicates()->setFormattedCount(m_bounceList->repeatingBadgeText());
    CV_HardBounces()->setFormattedCount(m_bounceList->hardBadgeText());
    CV_SoftBounces()->setFormattedCount(m_bounceList->softBadgeText());
}

// Parses the rules on first demand and keeps the result until the rules list changes. The caller
// gets its own QList, which shares its data until one side writes, so a later edit of the list
// does not alter a snapshot already taken.
QList<RuleLine> Dlg_Main::rulesSnapshot() const
{
    if (!m_rulesSnapshot) {
        QList<RuleLine> rules;
        for (const QString &line : m_rules->ruleLines())
            rules << RuleLines::fromLine(line);
        m_rulesSnapshot = std::move(rules);
    }
    return *m_rulesSnapshot;
}

bool Dlg_Main::skipAllRules() const
{
    return CK_SkipRules()->isChecked();
}

QStringList Dlg_Main::emailExclusion() const
{
    // Element 0 is left out, as with Default_Rules. mid(1) of an empty list is empty, so no size
    // test is needed.
    return App()->Email_Exclusion.mid(1);
}

QString Dlg_Main::remoteListManagerAddress() const
{
    return App()->Prefs_RemoteListManagerAddress;
}

QString Dlg_Main::defaultCharset() const
{
    const QString charset = App()->Prefs_DefaultCharset;
    // An empty preference falls back to the base class's charset. The call is qualified because an
    // unqualified one would call this method again.
    return charset.isEmpty() ? BounceEngineWindow::defaultCharset() : charset;
}


// ---- Log tab and focus --------------------------------------------------------------------------

void Dlg_Main::TabPanel1_Change(TabPanel *)
{
    Interface_RefreshMenus();
}

void Dlg_Main::ED_Log_Open(QTextEdit *area)
{
    WindowBuilder::setLiveColor(area, QPalette::Base, QColor(0xF5F5F5));
}

// Shared by the log and the text fields. It keeps the text as it was on entry, so that undo has
// something to go back to; a widget of another kind leaves the buffer as it is.
void Dlg_Main::ED_Log_GotFocus(QWidget *field)
{
    FocusedControl = field;
    if (auto *e = qobject_cast<QLineEdit *>(field))
        Undo_Buffer = e->text();
    else if (auto *a = qobject_cast<QTextEdit *>(field))
        Undo_Buffer = a->toPlainText();
}

void Dlg_Main::ED_Log_LostFocus(QWidget *)
{
    // Undo covers the focused field alone, so leaving it withdraws the offer before the menus are
    // refreshed.
    Undo_Available = false;
    FocusedControl = nullptr;
    Interface_RefreshMenus();
}

void Dlg_Main::ED_Log_TextChange(QTextEdit *)
{
    Interface_RefreshMenus();
    Document_HasChanged(true);
}

bool Dlg_Main::ED_Log_KeyDown(QTextEdit *, const QString &key)
{
    // Character 8 is backspace. It replaces the whole log with an empty text instead of removing
    // one character.
    if (key == QString(QChar(8))) {
        setDocumentLog(QString());
        Document_HasChanged(true);
    }
    return false;
}

// ---- Settings panel -----------------------------------------------------------------------------

void Dlg_Main::Interface_UnableUpdateAccount()
{
    // Common end of the account setting handlers: marks the document changed, offers undo and,
    // where the chosen row allows it, enables Push_Update. It does not disable the button in the
    // other cases.
    ExceptionGuard(QStringLiteral("[Dlg_Main] Interface_UnableUpdateAccount (method)"), [this] {
        Document_HasChanged(true);
        const int row = Popup_Accounts()->listIndex();
        // The last RowLimit rows of the popup are not accounts that can be updated. With 5 rows
        // and a RowLimit of 2, rows 0 to 2 enable the button; a row of -1, meaning no selection,
        // does not.
        if (row >= 0 && row < Popup_Accounts()->listCount() - RowLimit)
            Push_Update()->setEnabled(true);
        Undo_Available = true;
        Interface_RefreshMenus();
    });
}

void Dlg_Main::Interface_LoadBouncesPerConnection()
{
    PopupMenu *popup = Popup_BouncesPerConnection();
    for (const char *n : {"1", "2", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "75", "100", "150",
                          "300", "500", "700", "1000", "2500", "5000"})
        popup->addRow(QString::fromLatin1(n));
    // Selects the last and largest choice: 21 rows give index 20, which is "5000".
    popup->setListIndex(popup->listCount() - 1);
}

// Also serves the user ID, password, mailbox and skip size fields, so it must not assume which
// field raised it.
void Dlg_Main::ED_POPHostAddress_TextChange(QLineEdit *)
{
    Document_HasChanged(true);
    Undo_Available = true;
    Interface_RefreshMenus();
    Interface_UnableUpdateAccount();
}

bool Dlg_Main::ED_POPHostAddress_KeyDown(QLineEdit *, const QString &key)
{
    Document_HasChanged(true);
    // Answers true for angle brackets and for a space. The user ID handler, which password and
    // mailbox share, lets the space through because such values may contain one.
    return key == QLatin1String("<") || key == QLatin1String(">") || key == QLatin1String(" ");
}

bool Dlg_Main::ED_POPUserID_KeyDown(QLineEdit *, const QString &key)
{
    Document_HasChanged(true);
    return key == QLatin1String("<") || key == QLatin1String(">");
}

bool Dlg_Main::ED_Skip_KeyDown(QLineEdit *, const QString &)
{
    Document_HasChanged(true);
    return false;
}

void Dlg_Main::Popup_POPType_Open(PopupMenu *popup)
{
    // Popup_POPType_Change compares against these texts, so a renamed row has to be renamed there
    // as well.
    for (const char *row : {"POP3", "APOP", "IMAP"})
        popup->addRow(QString::fromLatin1(row));
    popup->setListIndex(0);
}

void Dlg_Main::Popup_POPType_Change(PopupMenu *popup)
{
    Interface_UnableUpdateAccount();
    Document_HasChanged(true);
    // A position counted under one protocol is not carried over to another: the pointer returns to
    // 1 and the counters to 0, as in Event_Open.
    POP3_MailBoxPointer = 1;
    POP3_MsgSkipped = 0;
    POP3_DeletedMsgs = 0;
    POP3_MsgDownloaded = 0;
    const QString type = popup->text();
    // The mailbox field matters for IMAP alone, so both POP variants disable it and hide its
    // required mark. The text already in it is kept. A type that matches none of the three leaves
    // the fields as they are.
    if (TextUtil::equalsNoCase(type, QStringLiteral("POP3")) || TextUtil::equalsNoCase(type, QStringLiteral("APOP"))) {
        ST_MailBox()->setEnabled(false);
        ED_IMAPMailBox()->setEnabled(false);
        ST_RequiredMailBox()->setVisible(false);
    } else if (TextUtil::equalsNoCase(type, QStringLiteral("IMAP"))) {
        ST_MailBox()->setEnabled(true);
        ED_IMAPMailBox()->setEnabled(true);
        // IMAP needs a mailbox name, so an empty field gets a default; a name already entered is
        // not overwritten.
        if (ED_IMAPMailBox()->text().isEmpty())
            ED_IMAPMailBox()->setText(QStringLiteral("Inbox"));
        ST_RequiredMailBox()->setVisible(true);
    }
}

void Dlg_Main::Popup_POPSSL_Open(PopupMenu *popup)
{
    popup->addRow(Multilingua::kNone());
    // The "-" row is a divider and not a choice; the Change handler sends a selection of it back
    // to row 0.
    for (const char *row : {"-", "SSL v2", "SSL v2/3", "SSL v3", "TLS v1.2"})
        popup->addRow(QString::fromLatin1(row));
    popup->setListIndex(0);
}

void Dlg_Main::Popup_POPSSL_Change(PopupMenu *popup)
{
    // Corrected before the account is marked as edited, so the divider does not stand as the
    // chosen value.
    if (popup->listIndex() >= 0 && popup->text() == QLatin1String("-"))
        popup->setListIndex(0);
    Interface_UnableUpdateAccount();
    Document_HasChanged(true);
}

void Dlg_Main::Popup_BouncesPerConnection_Change(PopupMenu *)
{
    Interface_UnableUpdateAccount();
    Document_HasChanged(true);
}

void Dlg_Main::Label1_Open(QLabel *label)
{
    // Lays out label, popup and second label from left to right to suit the translated caption.
    // With the label at 20 and a caption of 100, the label is 105 wide and the popup goes to 130;
    // a popup 80 wide then puts Label2 at 217.
    setWidthOf(label, int(captionWidth(label, label->text())) + 5);
    setLeft(Popup_BouncesPerConnection(), windowRect(label).left() + windowRect(label).width() + 5);
    // Read again after the move, since Label2 is placed from the popup's new position.
    const QRect popup = windowRect(Popup_BouncesPerConnection());
    setLeft(Label2(), popup.left() + popup.width() + 7);
}

void Dlg_Main::Popup_Schedule_Open(PopupMenu *popup)
{
    const QRect box = windowRect(CK_Schedule());
    setLeft(popup, box.left() + box.width() + 5);
    popup->setListIndex(0);
}

void Dlg_Main::Popup_Schedule_Change(PopupMenu *)
{
    // Applies the check box as it stands, so choosing another interval does not switch the
    // schedule on.
    Interface_Schedule(CK_Schedule()->isChecked());
    Interface_UnableUpdateAccount();
    Document_HasChanged(true);
}

void Dlg_Main::CK_Schedule_Open(QCheckBox *box)
{
    // Each control is placed from the one before it, so the order is fixed: size the box, move the
    // popup, then move the label after it. The schedule state is applied as well, so popup and
    // check box agree from the start.
    setWidthOf(box, int(captionWidth(box, box->text())) + 22);
    const QRect r = windowRect(box);
    setLeft(Popup_Schedule(), r.left() + r.width() + 6);
    const QRect popup = windowRect(Popup_Schedule());
    setLeft(StaticText5(), popup.left() + popup.width() + 7);
    Interface_Schedule(box->isChecked());
    Popup_Schedule()->setEnabled(box->isChecked());
}

void Dlg_Main::CK_Schedule_Action(QCheckBox *box)
{
    Interface_Schedule(box->isChecked());
    Popup_Schedule()->setEnabled(box->isChecked());
    Interface_UnableUpdateAccount();
    Document_HasChanged(true);
    // Switching the schedule off puts the idle text in the status line, replacing what was shown
    // while it was on.
    if (!box->isChecked())
        Interface_UpdateStatus(GenericStatus::kStatus_Idle(), 0, true);
}

void Dlg_Main::Popup_BounceLimit_Change(PopupMenu *)
{
    // The model gets the new limit before the re-marking starts, so entries added meanwhile are
    // judged by the same limit as those being re-marked.
    updateBounceLimit();
    Interface_SetThreshold();
    Interface_UnableUpdateAccount();
}

void Dlg_Main::CK_BounceLimit_Open(QCheckBox *box)
{
    setWidthOf(box, int(captionWidth(box, box->text())) + 22);
    const QRect r = windowRect(box);
    setLeft(Popup_BounceLimit(), r.left() + r.width() + 5);
    // The popup can be used only while the limit is on; the Action handler keeps the same rule.
    Popup_BounceLimit()->setEnabled(box->isChecked());
    const QRect popup = windowRect(Popup_BounceLimit());
    setLeft(StaticText6(), popup.left() + popup.width() + 5);
}

void Dlg_Main::CK_BounceLimit_Action(QCheckBox *box)
{
    Popup_BounceLimit()->setEnabled(box->isChecked());
    // Passes the new on or off state to the model. Unlike a change of the limit itself, it does
    // not call Interface_SetThreshold.
    updateBounceLimit();
    Document_HasChanged(true);
    Interface_UnableUpdateAccount();
}

void Dlg_Main::CK_Delete_Action(QCheckBox *)
{
    Document_HasChanged(true);
    Interface_UnableUpdateAccount();
}

void Dlg_Main::CK_Skip_Open(QCheckBox *box)
{
    // Sets just the width of the box; the field and label after it are moved by placeSizeRow.
    setWidthOf(box, int(captionWidth(box, box->text())) + 22);
    ED_Skip()->setEnabled(box->isChecked());
}

void Dlg_Main::CK_Skip_Action(QCheckBox *box)
{
    // Switching the option on with a size of 0 would give a limit without meaning, so 25000 is
    // filled in. Another number already there is kept.
    if (box->isChecked() && TextUtil::value(ED_Skip()->text()) == 0)
        ED_Skip()->setText(QStringLiteral("25000"));
    placeSizeRow();
    ED_Skip()->setEnabled(box->isChecked());
    Document_HasChanged(true);
    Interface_UnableUpdateAccount();
}

// Packs the row from left to right with gaps of 5. A box at 20 that is 150 wide puts the field at
// 175; a field 60 wide puts the label at 240.
void Dlg_Main::placeSizeRow()
{
    const QRect box = windowRect(CK_Skip());
    setLeft(ED_Skip(), box.left() + box.width() + 5);
    const QRect field = windowRect(ED_Skip());
    setLeft(StaticText13(), field.left() + field.width() + 5);
}

// ---- Toolbar, status bar, results strip ---------------------------------------------------------

void Dlg_Main::ToolbarMain_Open(Toolbar_Main *toolbar)
{
    auto *dredge = new QMenu(this);
    // The caption also identifies the entry: ToolbarMain_DropDownMenuAction hands its text to
    // Dredge_Handler, so the texts here and there have to come from the same catalog keys.
    QAction *textFile = dredge->addAction(Multilingua::kFromTextFileMenu());
    if (const Picture *icon = Icon_Menu_TextFile())
        textFile->setIcon(icon->icon);
    QAction *clipboard = dredge->addAction(Multilingua::kFromClipboard());
    if (const Picture *icon = Icon_Menu_Clipboard())
        clipboard->setIcon(icon->icon);
    toolbar->setDredgeMenu(dredge);

    QFrame *line = ToolbarSeparator();
    // Starting at -1 with one extra pixel of width, the line reaches from border to border: at 620
    // it covers -1 to 619. Its upper row lies above the content, so one row of pixels is seen.
    m_builder.setWindowRect(line, QRect(-1, -1, Width() + 1, 2));
    WindowBuilder::Anchors a;
    // Anchored on both sides, the line stretches when the window is resized.
    a.left = a.right = true;
    m_builder.setAnchors(line, a);
    line->setVisible(true);
}

void Dlg_Main::StatusMessage_Open(QLabel *label)
{
    QRect r = windowRect(label);
    // A fixed top, which leaves 20 pixels below it at the fallback height of 650.
    r.moveTop(630);
    m_builder.setWindowRect(label, r);
}

void Dlg_Main::CV_ConnectionStatus_Open(Canvas *canvas)
{
    canvas->setBackdrop(picture(QStringLiteral("IconUnplugged")));
}

void Dlg_Main::ToolbarMain_DropDownMenuAction(Toolbar_Main *, QAction *, QAction *entry)
{
    // The entry is null when no menu item was chosen.
    if (entry)
        Dredge_Handler(entry->text());
}

bool Dlg_Main::CV_SoftBounces_MouseDown(QWidget *, qint64, qint64)
{
    return false;
}

// ---- Handler table ------------------------------------------------------------------------------

QHash<QString, WindowBuilder::Handler> Dlg_Main::handlerTable()
{
    using Args = const QVariantList &;
    // Maps event names of the form control_event to the code that handles them. HANDLER_ON ties an
    // event to the method of the same name, HANDLER_AS to another method, forward to a method of a
    // helper object, and insert to a lambda that unpacks the arguments itself.
    HandlerTable<Dlg_Main> t(this);
    const auto none = [](QObject *, Args) { return QVariant(); };
    const auto no = [](QObject *, Args) { return QVariant(false); };
    // Functions and not plain pointers, because the constructor builds this table before the
    // editor and the view exist. The pointer is read when the event arrives.
    const auto rules = [this] { return m_rules; };
    const auto view = [this] { return m_bounceView.get(); };

    HANDLER_ON(t, Dlg_Main, TabPanel1, Change);
    HANDLER_ON(t, Dlg_Main, ED_Log, Open);
    HANDLER_ON(t, Dlg_Main, ED_Log, TextChange);
    HANDLER_ON(t, Dlg_Main, ED_Log, KeyDown);
    HANDLER_ON(t, Dlg_Main, ED_Log, GotFocus);
    HANDLER_ON(t, Dlg_Main, ED_Log, LostFocus);
    // The fields share the log's focus handlers and the host field's text handler.
    HANDLER_AS(t, Dlg_Main, ED_POPHostAddress, GotFocus, ED_Log_GotFocus);
    HANDLER_AS(t, Dlg_Main, ED_POPHostAddress, LostFocus, ED_Log_LostFocus);
    HANDLER_ON(t, Dlg_Main, ED_POPHostAddress, TextChange);
    HANDLER_AS(t, Dlg_Main, ED_POPUserID, GotFocus, ED_Log_GotFocus);
    HANDLER_AS(t, Dlg_Main, ED_POPUserID, LostFocus, ED_Log_LostFocus);
    HANDLER_AS(t, Dlg_Main, ED_POPUserID, TextChange, ED_POPHostAddress_TextChange);
    HANDLER_AS(t, Dlg_Main, ED_POPPassword, GotFocus, ED_Log_GotFocus);
    HANDLER_AS(t, Dlg_Main, ED_POPPassword, LostFocus, ED_Log_LostFocus);
    HANDLER_AS(t, Dlg_Main, ED_POPPassword, TextChange, ED_POPHostAddress_TextChange);
    HANDLER_AS(t, Dlg_Main, ED_IMAPMailBox, GotFocus, ED_Log_GotFocus);
    HANDLER_AS(t, Dlg_Main, ED_IMAPMailBox, LostFocus, ED_Log_LostFocus);
    HANDLER_AS(t, Dlg_Main, ED_IMAPMailBox, TextChange, ED_POPHostAddress_TextChange);
    HANDLER_AS(t, Dlg_Main, ED_Skip, GotFocus, ED_Log_GotFocus);
    HANDLER_AS(t, Dlg_Main, ED_Skip, LostFocus, ED_Log_LostFocus);
    HANDLER_AS(t, Dlg_Main, ED_Skip, TextChange, ED_POPHostAddress_TextChange);

    HANDLER_ON(t, Dlg_Main, CK_ActivateAllRules, Action);
    HANDLER_ON(t, Dlg_Main, CK_SkipRules, Open);
    HANDLER_ON(t, Dlg_Main, CK_SkipRules, Action);

    // The rules list: the editor's bodies.
    HANDLER_ON(t, Dlg_Main, LB_Rules, Open);
    t.forward(QStringLiteral("LB_Rules_CellTextPaint"), rules, &RulesEditor::cellTextPaint);
    // Registered under a shared name and not under one control's, so the list comes from the
    // sending object. Argument 0 is the painter, 1 the row and 3 the cell's rectangle.
    t.insert(QStringLiteral("Interface_PaintRowBackground"), [](QObject *o, Args a) {
        return QVariant(Interface_PaintRowBackground(HandlerArgs::from<QPainter &>(a.value(0)), a.value(3).toRect(),
                                                     qobject_cast<ListBox *>(o)->isRowSelected(a.value(1).toInt())));
    });
    t.insert(QStringLiteral("LB_Rules_Change"), none);
    t.forward(QStringLiteral("LB_Rules_CellAction"), rules, &RulesEditor::cellAction);
    t.forward(QStringLiteral("LB_Rules_ConstructContextualMenu"), rules, &RulesEditor::constructContextualMenu);
    t.forward(QStringLiteral("LB_Rules_ContextualMenuAction"), rules, &RulesEditor::contextualMenuAction);
    t.forward(QStringLiteral("LB_Rules_CellClick"), rules, &RulesEditor::cellClick);
    t.insert(QStringLiteral("LB_Rules_CellGotFocus"), none);
    t.insert(QStringLiteral("LB_Rules_CellKeyDown"), no);
    t.forward(QStringLiteral("LB_Rules_MouseDown"), rules, &RulesEditor::mouseDown);
    t.forward(QStringLiteral("LB_Rules_MouseDrag"), rules, &RulesEditor::mouseDrag);
    t.forward(QStringLiteral("LB_Rules_MouseExit"), rules, &RulesEditor::mouseExit);
    t.forward(QStringLiteral("LB_Rules_MouseUp"), rules, &RulesEditor::mouseUp);

    // The bounce list: its set-up here; its other bodies come with the list.
    HANDLER_ON(t, Dlg_Main, BevelButton1, Open);
    // The Select menu reports its chosen item itself.
    t.insert(QStringLiteral("BevelButton1_Action"), none);
    // Returns two values, whether the comparison was handled and its result. The list can ask
    // before the view is created or after it is gone; the answer is then not handled, with a
    // result of 0.
    t.insert(QStringLiteral("LB_BounceList_CompareRows"), [this](QObject *, Args a) {
        int result = 0;
        const bool handled = m_bounceView && m_bounceView->LB_BounceList_CompareRows(a.value(0).toInt(), a.value(1).toInt(),
                                                                                     a.value(2).toInt(), result);
        return QVariant(QVariantList{handled, result});
    });
    t.forward(QStringLiteral("LB_BounceList_CellTextPaint"), view, &BounceListView::LB_BounceList_CellTextPaint);
    t.insert(QStringLiteral("LB_KnowledgeBase_CellBackgroundPaint"), [](QObject *o, Args a) {
        // One striped row painter for the bounce list and the knowledge base.
        return QVariant(Dlg_Tickets::LB_KnowledgeBase_CellBackgroundPaint(
            qobject_cast<ListBox *>(o), HandlerArgs::from<QPainter &>(a.value(0)), a.value(1).toInt(),
            a.value(2).toInt(), a.value(3).toRect()));
    });
    HANDLER_ON(t, Dlg_Main, LB_BounceList, Open);
    t.forward(QStringLiteral("LB_BounceList_Change"), view, &BounceListView::LB_BounceList_Change);
    // Drops reach the view through the list's own drag events.
    t.insert(QStringLiteral("LB_BounceList_DropObject"), none);
    t.forward(QStringLiteral("LB_BounceList_CellAction"), view, &BounceListView::LB_BounceList_CellAction);
    t.forward(QStringLiteral("BB_Delete_Action"), view, &BounceListView::BB_Delete_Action);

    // The settings panel.
    HANDLER_ON(t, Dlg_Main, Push_Update, Action);
    HANDLER_ON(t, Dlg_Main, Popup_Accounts, Change);
    HANDLER_ON(t, Dlg_Main, ED_POPHostAddress, KeyDown);
    HANDLER_ON(t, Dlg_Main, ED_POPUserID, KeyDown);
    HANDLER_AS(t, Dlg_Main, ED_POPPassword, KeyDown, ED_POPUserID_KeyDown);
    HANDLER_AS(t, Dlg_Main, ED_IMAPMailBox, KeyDown, ED_POPUserID_KeyDown);
    HANDLER_ON(t, Dlg_Main, ED_Skip, KeyDown);
    HANDLER_ON(t, Dlg_Main, Popup_POPType, Open);
    HANDLER_ON(t, Dlg_Main, Popup_POPType, Change);
    HANDLER_ON(t, Dlg_Main, Popup_POPSSL, Open);
    HANDLER_ON(t, Dlg_Main, Popup_POPSSL, Change);
    HANDLER_ON(t, Dlg_Main, Popup_BouncesPerConnection, Change);
    HANDLER_ON(t, Dlg_Main, Label1, Open);
    HANDLER_ON(t, Dlg_Main, Popup_Schedule, Open);
    HANDLER_ON(t, Dlg_Main, Popup_Schedule, Change);
    HANDLER_ON(t, Dlg_Main, CK_Schedule, Open);
    HANDLER_ON(t, Dlg_Main, CK_Schedule, Action);
    HANDLER_ON(t, Dlg_Main, Popup_BounceLimit, Change);
    HANDLER_ON(t, Dlg_Main, CK_BounceLimit, Open);
    HANDLER_ON(t, Dlg_Main, CK_BounceLimit, Action);
    HANDLER_ON(t, Dlg_Main, CK_Delete, Action);
    HANDLER_ON(t, Dlg_Main, CK_Skip, Action);
    HANDLER_ON(t, Dlg_Main, CK_Skip, Open);

    // Timers, Connect, toolbar, mailbox events, status bar, counters.
    t.insert(QStringLiteral("POP3Booster_Action"), none);
    HANDLER_ON(t, Dlg_Main, PushConnect, Action);
    HANDLER_ON(t, Dlg_Main, Timer_Schedule, Action);
    HANDLER_ON(t, Dlg_Main, Timer_UpdateStatus, Action);
    HANDLER_ON(t, Dlg_Main, ToolbarMain, Open);
    HANDLER_ON(t, Dlg_Main, ToolbarMain, Action);
    HANDLER_ON(t, Dlg_Main, ToolbarMain, DropDownMenuAction);
    // The session's events: the channel is no control of its own class, the handlers take the events' values.
    const auto window = [this] { return this; };
    t.forward(QStringLiteral("InterfaceHandler_Finish"), window, &Dlg_Main::InterfaceHandler_Finish);
    t.forward(QStringLiteral("InterfaceHandler_UpdateStatusMsg"), window, &Dlg_Main::InterfaceHandler_UpdateStatusMsg);
    t.forward(QStringLiteral("InterfaceHandler_LogConnection"), window, &Dlg_Main::InterfaceHandler_LogConnection);
    t.forward(QStringLiteral("InterfaceHandler_SetProgressBar"), window, &Dlg_Main::InterfaceHandler_SetProgressBar);
    t.forward(QStringLiteral("InterfaceHandler_NewMessage"), window, &Dlg_Main::InterfaceHandler_NewMessage);
    t.forward(QStringLiteral("InterfaceHandler_Reconnect"), window, &Dlg_Main::InterfaceHandler_Reconnect);
    t.forward(QStringLiteral("InterfaceHandler_PointerUpdate"), window, &Dlg_Main::InterfaceHandler_PointerUpdate);
    HANDLER_ON(t, Dlg_Main, StatusMessage, Open);
    HANDLER_ON(t, Dlg_Main, CV_ConnectionStatus, Open);
    HANDLER_ON(t, Dlg_Main, CV_SoftBounces, MouseDown);
    HANDLER_AS(t, Dlg_Main, CV_HardBounces, MouseDown, CV_SoftBounces_MouseDown);
    HANDLER_AS(t, Dlg_Main, CV_Duplicates, MouseDown, CV_SoftBounces_MouseDown);
    return t.handlers();
}

// ---- Control accessors --------------------------------------------------------------------------

#define DLG_MAIN_CONTROL(Type, Name)                                                                                   \
    Type *Dlg_Main::Name() const { return control<Type>(#Name); }

// The macro turns the accessor's name into the lookup string, so it must equal the control's
// design name. A misspelt name or wrong type compiles and shows up as an exception at the first
// call. Each call looks the control up anew and no pointer is cached.
DLG_MAIN_CONTROL(TabPanel, TabPanel1)
DLG_MAIN_CONTROL(QCheckBox, CheckLogOutput)
DLG_MAIN_CONTROL(QTextEdit, ED_Log)
DLG_MAIN_CONTROL(QCheckBox, CK_ActivateAllRules)
DLG_MAIN_CONTROL(QCheckBox, CK_SkipRules)
DLG_MAIN_CONTROL(ListBox, LB_Rules)
DLG_MAIN_CONTROL(QToolButton, BevelButton1)
DLG_MAIN_CONTROL(ListBox, LB_BounceList)
DLG_MAIN_CONTROL(QToolButton, BB_Delete)
DLG_MAIN_CONTROL(QLabel, ST_BounceCount)
DLG_MAIN_CONTROL(PagePanel, PagePanel_Settings)
DLG_MAIN_CONTROL(QPushButton, Push_Update)
DLG_MAIN_CONTROL(QLabel, StaticText6)
DLG_MAIN_CONTROL(QLabel, StaticText13)
DLG_MAIN_CONTROL(QProgressBar, ProgressBar1)
DLG_MAIN_CONTROL(QLabel, StaticText2)
DLG_MAIN_CONTROL(QLabel, StaticText1)
DLG_MAIN_CONTROL(QLabel, StaticText3)
DLG_MAIN_CONTROL(PopupMenu, Popup_Accounts)
DLG_MAIN_CONTROL(QLineEdit, ED_POPHostAddress)
DLG_MAIN_CONTROL(PopupMenu, Popup_POPType)
DLG_MAIN_CONTROL(PopupMenu, Popup_POPSSL)
DLG_MAIN_CONTROL(QLineEdit, ED_POPUserID)
DLG_MAIN_CONTROL(QLineEdit, ED_POPPassword)
DLG_MAIN_CONTROL(QLineEdit, ED_IMAPMailBox)
DLG_MAIN_CONTROL(QLabel, ST_MailBox)
DLG_MAIN_CONTROL(QLabel, StaticText4)
DLG_MAIN_CONTROL(QLabel, StaticText12)
DLG_MAIN_CONTROL(QLabel, StaticText7)
DLG_MAIN_CONTROL(QLabel, StaticText8)
DLG_MAIN_CONTROL(QLabel, StaticText9)
DLG_MAIN_CONTROL(QLabel, ST_RequiredMailBox)
DLG_MAIN_CONTROL(QLabel, Label2)
DLG_MAIN_CONTROL(PopupMenu, Popup_BouncesPerConnection)
DLG_MAIN_CONTROL(QLabel, Label1)
DLG_MAIN_CONTROL(QLabel, StaticText5)
DLG_MAIN_CONTROL(PopupMenu, Popup_Schedule)
DLG_MAIN_CONTROL(QCheckBox, CK_Schedule)
DLG_MAIN_CONTROL(PopupMenu, Popup_BounceLimit)
DLG_MAIN_CONTROL(QLineEdit, ED_Skip)
DLG_MAIN_CONTROL(QCheckBox, CK_BounceLimit)
DLG_MAIN_CONTROL(QCheckBox, CK_Delete)
DLG_MAIN_CONTROL(QCheckBox, CK_Skip)
DLG_MAIN_CONTROL(QLabel, Label3)
DLG_MAIN_CONTROL(QLabel, Label4)
DLG_MAIN_CONTROL(QLabel, Label5)
DLG_MAIN_CONTROL(QFrame, Separator1)
DLG_MAIN_CONTROL(QFrame, Separator2)
DLG_MAIN_CONTROL(QFrame, Separator3)
DLG_MAIN_CONTROL(WindowTimer, POP3Booster)
DLG_MAIN_CONTROL(QPushButton, PushConnect)
DLG_MAIN_CONTROL(WindowTimer, Timer_Schedule)
DLG_MAIN_CONTROL(WindowTimer, Timer_UpdateStatus)
DLG_MAIN_CONTROL(Toolbar_Main, ToolbarMain)
DLG_MAIN_CONTROL(QFrame, ToolbarSeparator)
DLG_MAIN_CONTROL(QProgressBar, POP3_ProgressBar)
DLG_MAIN_CONTROL(QLabel, StatusMessage)
DLG_MAIN_CONTROL(Canvas, CV_ConnectionStatus)
DLG_MAIN_CONTROL(PagePanel, PagePanel_Results)
DLG_MAIN_CONTROL(QLabel, Label_Valid2)
DLG_MAIN_CONTROL(QLabel, Label_Valid)
DLG_MAIN_CONTROL(Canvas, CV_GoodMails_Icon)
DLG_MAIN_CONTROL(cColoredCountLabel, CV_SoftBounces)
DLG_MAIN_CONTROL(Canvas, CV_Duplicates_Icon)
DLG_MAIN_CONTROL(cColoredCountLabel, CV_HardBounces)
DLG_MAIN_CONTROL(Canvas, CV_BadMails_Icon)
DLG_MAIN_CONTROL(cColoredCountLabel, CV_Duplicates)
DLG_MAIN_CONTROL(QLabel, Label_Valid1)

#undef DLG_MAIN_CONTROL

cInterfaceHandler *Dlg_Main::InterfaceHandler() const
{
    // Written out because the control is looked up as WindowEventChannel but returned as
    // cInterfaceHandler, whereas the macro uses one type for both.
    return control<WindowEventChannel>("InterfaceHandler");
}
