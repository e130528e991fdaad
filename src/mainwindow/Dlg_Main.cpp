#include "mainwindow/Dlg_Main.h"

#include <cmath>

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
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
#include "dredge/DredgeJob.h"
#include "dredge/DredgeSink.h"
#include "dredge/DredgeText.h"
#include "engine/BounceEngine.h"
#include "mailbox/MAIL_Socket.h"
#include "mainwindow/Canvas.h"
#include "mainwindow/DlgMainControls.h"
#include "mainwindow/PagePanel.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/WindowEventChannel.h"
#include "mainwindow/WindowTimer.h"
#include "rules/RuleLine.h"
#include "text/CatalogKeys.h"
#include "text/TextUtil.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/Dlg_Progress.h"
#include "ui/Pictures.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/Toolbar_Main.h"
#include "ui/cColoredCountLabel.h"

namespace {

const char *const kCreationGroups[] = {"TabPanel1", "StaticText9", "Label_Valid2"};

QPainter &painterArg(const QVariant &v)
{
    return *static_cast<QPainter *>(v.value<void *>());
}

} // namespace

Dlg_Main::Dlg_Main() : QMainWindow(nullptr), m_content(new QWidget), m_builder(this, m_content)
{
    setCentralWidget(m_content);
    m_builder.pictures = &Dlg_Main::picture;
    m_builder.setHandlers(handlerTable());
    Layout();
    CreateControls();
    createBounceList();
    m_rules = new RulesEditor(LB_Rules(), &m_press, &LastMouseOverRow_Rules);
    m_rules->bindReordering();
    m_rules->defaultRules = [] { return App()->Default_Rules.mid(1); };
    m_rules->edited = [this] { Document_HasChanged(true); };
    m_builder.finish();
    fitWindowToContent();
    m_builder.runOpenHandlers();
    Event_Open();
    // A change of height raises Resized, which centres the two panels.
    setHeight(Height() + 1);
    setHeight(Height() - 1);
}

Dlg_Main::~Dlg_Main()
{
    // Controls raise events (focus, hover) while they go; none may reach the handlers after this.
    m_builder.setHandlers({});
    // The dredge job feeds the engine, which lists into the model that the view shows: stopped in that order.
    m_dredgeJob.reset();
    if (m_dredgeProgress)
        m_dredgeProgress->close();
    m_bounceView.reset();
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete m_rules;
}

// ---- Construction -------------------------------------------------------------------------------

void Dlg_Main::Layout()
{
    setTitle(GenericStrings::kUntitled());
    setMenuBar(Menu().createMenuBar(this));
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
    m_size = size;
    m_content->resize(size);
    m_content->setMinimumSize(m_minimum);
    resize(size);
}

void Dlg_Main::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
}

// The three creation routines split the creation order at StaticText9 and Label_Valid2.
static void createRange(WindowBuilder &builder, const char *from, const char *to)
{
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
    createRange(m_builder, kCreationGroups[2], nullptr);
}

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

void Dlg_Main::applyContentSize(const QSize &wanted)
{
    const QSize size = wanted.expandedTo(m_minimum).boundedTo(m_maximum);
    if (size == m_size)
        return;
    const QSize before = m_size;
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
    if (QToolBar *bar = findChild<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        chrome += bar->sizeHint().height();
    if (menuWidget() && menuWidget()->isVisibleTo(this))
        chrome += menuWidget()->sizeHint().height();
    setMinimumSize(m_minimum + QSize(0, chrome));
    resize(m_size + QSize(0, chrome));
}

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
    r.moveLeft(left);
    m_builder.setWindowRect(c, r);
}

void Dlg_Main::setWidthOf(QWidget *c, int width)
{
    QRect r = windowRect(c);
    r.setWidth(width);
    m_builder.setWindowRect(c, r);
}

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
    crlf = QStringLiteral("\r\n");
    POP3_MailBoxPointer = 1;
    POP3_MsgSkipped = 0;
    POP3_DeletedMsgs = 0;
    POP3_MsgDownloaded = 0;
    CurrentAccount.clear();
    CurrentAccountRow = -1;
    Undo_Available = false;
    App()->MainWindowCount += 1;

    Interface_LoadDefaultRules();
    Interface_LoadBouncesPerConnection();
    Account_LoadList();
    moToolbox::Interface_SetButtonHeight(Push_Update());

    Main *app = App();
    CK_Skip()->setChecked(app->Prefs_BounceSkipBySize == 1);
    ED_Skip()->setText(QString::number(app->Prefs_BounceSkipBySizeValue));
    CK_Delete()->setChecked(app->Prefs_DeleteBounces == 1);
    CK_BounceLimit()->setChecked(app->Prefs_CheckBouncesInList == 1);
    const qint64 limitRow = app->Prefs_CheckBouncesInListValue;
    if (limitRow >= 0 && limitRow < Popup_BounceLimit()->listCount())
        Popup_BounceLimit()->setListIndex(int(limitRow));

    updateBounceLimit();
    CV_SoftBounces()->setBackColor(0xFF9A00);
    CV_HardBounces()->setBackColor(0xF64641);
    CV_Duplicates()->setBackColor(0x21C817);
    for (cColoredCountLabel *badge : {CV_SoftBounces(), CV_HardBounces(), CV_Duplicates()})
        badge->setFormattedCount(QStringLiteral("0"));

    Document_HasChanged(false);
}

// ---- Document -----------------------------------------------------------------------------------

void Dlg_Main::Document_HasChanged(bool changed)
{
    m_changed = changed;
    Interface_RefreshMenus();
}

void Dlg_Main::Interface_RefreshMenus()
{
    // Menu enabling follows the window's state once the menu bar exists.
}

// ---- Rules --------------------------------------------------------------------------------------

void Dlg_Main::Interface_LoadDefaultRules()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Interface_LoadDefaultRules (method)"), [this] {
        const QStringList &rules = App()->Default_Rules;
        for (qsizetype i = 1; i < rules.size(); ++i)
            InlineEditionList_AddRow(LB_Rules(), i - 1, RuleLines::ruleText(rules[i]));
    });
}

void Dlg_Main::InlineEditionList_AddRow(ListBox *list, qint64 row, const QString &ruleText)
{
    if (list == LB_Rules()) {
        m_rules->addRow(int(row), ruleText);
        return;
    }
    RulesEditor plain(list, &m_press, &LastMouseOverRow_Rules, RulesEditor::PlainList);
    plain.addRow(int(row), ruleText);
}

void Dlg_Main::InlineEditionList_ButtonAction(ListBox *list, qint64 row, qint64 x, qint64 y)
{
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
    const int width = int(captionWidth(box, box->text())) + 22;
    setWidthOf(box, width);
    setLeft(box, Width() - width - 10);
    LB_Rules()->setEnabled(!box->isChecked());
}

void Dlg_Main::CK_SkipRules_Action(QCheckBox *box)
{
    LB_Rules()->setEnabled(!box->isChecked());
    Document_HasChanged(true);
}

// ---- Bounces tab --------------------------------------------------------------------------------

void Dlg_Main::LB_BounceList_Open(ListBox *)
{
    m_bounceView->LB_BounceList_Open();
}

void Dlg_Main::createBounceList()
{
    m_bounceList = std::make_unique<BounceListModel>();
    m_engine = std::make_unique<BounceEngine>(*this, *m_bounceList);
    m_dredgeSink = std::make_unique<EngineDredgeSink>(*m_engine);
    m_dredgeJob = std::make_unique<DredgeJob>(*m_dredgeSink);

    BounceListView::Window w;
    w.documentChanged = [this] { Document_HasChanged(true); };
    w.setExportEnabled = [this](bool on) { ToolbarMain()->ExportButton->setEnabled(on); };
    w.setDeleteEnabled = [this](bool on) { BB_Delete()->setEnabled(on); };
    w.status = [this](const QString &text) { Interface_UpdateStatus(text, 0, true); };
    w.confirmRemove = [this] { return moToolbox::Interface_ConfirmWarning(kAlerts::kAlertRemoveSelectedBounces(), this); };
    w.dredgeMessage = [this](const QByteArray &message) { POP3_GetMessage(message); };
    w.dredgePaths = [this](const QStringList &paths) { m_dredgeJob->add(paths); };
    w.picture = &Dlg_Main::picture;
    m_bounceView = std::make_unique<BounceListView>(LB_BounceList(), m_bounceList.get(), w);

    connect(m_bounceList.get(), &BounceListModel::totalsChanged, this, &Dlg_Main::Interface_UpdateBounceCount);
    connect(m_dredgeJob.get(), &DredgeJob::statusChanged, this, [this](const QString &text) {
        m_dredgeStatus = text;
        Interface_UpdateStatus(text, 0, true);
    });
    connect(m_dredgeJob.get(), &DredgeJob::progressChanged, this, [this](qint64 done, qint64 total) {
        // The status bar shows a bar without a known end; the progress window shows the file's share
        // read so far and offers Cancel.
        POP3_ProgressBar()->setMaximum(0);
        POP3_ProgressBar()->setVisible(true);
        if (!m_dredgeProgress) {
            m_dredgeProgress = Dlg_Progress();
            m_dredgeProgress->ShowCancelButton(true);
        }
        if (m_dredgeProgress->isCancelled()) {
            m_dredgeJob->cancel();
            return;
        }
        m_dredgeProgress->UpdateStatus(m_dredgeStatus, total, done);
    });
    connect(m_dredgeJob.get(), &DredgeJob::finished, this, [this] {
        POP3_ProgressBar()->setVisible(false);
        if (m_dredgeProgress)
            m_dredgeProgress->close();
    });

    Menu().bindWindow(this, QStringLiteral("DredgeMenuFromTextFile"), [this] {
        Dredge_Handler(Multilingua::kFromTextFileMenu());
        return true;
    });
    Menu().bindWindow(this, QStringLiteral("DredgeFromClipboard"), [this] {
        Dredge_Handler(Multilingua::kFromClipboard());
        return true;
    });
    Menu().bindWindow(this, QStringLiteral("EditPasteSpecial"), [this] {
        Dredge_Clipboard();
        return true;
    });
    for (const char *name : {"DredgeFromAppleMail", "DredgeFromMicrosoftEntourage", "DredgeFromPowerMail"})
        Menu().bindWindow(this, QString::fromLatin1(name), [] { return true; });
    bindExportFindPrint();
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
    m_bounceList->setBounceLimit(CK_BounceLimit()->isChecked(), qint64(TextUtil::value(Popup_BounceLimit()->text())));
}

void Dlg_Main::Interface_SetThreshold()
{
    Document_HasChanged(true);
    const bool large = m_bounceList->rowCount() > 1000;
    if (large)
        ProgressBar1()->setVisible(true);
    m_bounceList->Interface_SetThreshold(qint64(TextUtil::value(Popup_BounceLimit()->text())));
    if (large)
        ProgressBar1()->setVisible(false);
}

void Dlg_Main::Interface_UpdateBounceCount()
{
    ST_BounceCount()->setText(m_bounceList->entriesLabel());
    CV_Duplicates()->setFormattedCount(m_bounceList->repeatingBadgeText());
    CV_HardBounces()->setFormattedCount(m_bounceList->hardBadgeText());
    CV_SoftBounces()->setFormattedCount(m_bounceList->softBadgeText());
}

void Dlg_Main::Dredge_Handler(const QString &sourceText)
{
    switch (DredgeText::commandFor(sourceText)) {
    case DredgeText::Command::TextFile: {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          DredgeText::openDialogNameFilters().join(QStringLiteral(";;")));
        if (!path.isEmpty())
            Dredge_File(path);
        else
            Interface_UpdateStatus(GenericStatus::kStatus_Idle(), 0, true);
        break;
    }
    case DredgeText::Command::Clipboard:
        Dredge_Clipboard();
        break;
    case DredgeText::Command::None:
        break;
    }
}

void Dlg_Main::Dredge_Clipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    POP3_GetMessage(DredgeText::messageFromText(text));
    Interface_UpdateStatus(GenericStatus::kStatus_Idle(), 0, true);
}

void Dlg_Main::Dredge_File(const QString &path)
{
    m_dredgeJob->add({path});
}

void Dlg_Main::Dredge_Folder(const QString &path)
{
    m_dredgeJob->add({path});
}

void Dlg_Main::POP3_Log(const QString &text, qint64 connectionNumber)
{
    Q_UNUSED(connectionNumber);
    const QDateTime now = Clock::now();
    ED_Log()->moveCursor(QTextCursor::End);
    ED_Log()->insertPlainText(now.toString(QStringLiteral("M/d hh:mm:ss ")) + text);
    Document_HasChanged(true);
}

QList<RuleLine> Dlg_Main::rulesSnapshot() const
{
    QList<RuleLine> rules;
    for (const QString &line : m_rules->ruleLines())
        rules << RuleLines::fromLine(line);
    return rules;
}

bool Dlg_Main::skipAllRules() const
{
    return CK_SkipRules()->isChecked();
}

QStringList Dlg_Main::emailExclusion() const
{
    return App()->Email_Exclusion.mid(1);
}

QString Dlg_Main::remoteListManagerAddress() const
{
    return App()->Prefs_RemoteListManagerAddress;
}

QString Dlg_Main::defaultCharset() const
{
    const QString charset = App()->Prefs_DefaultCharset;
    return charset.isEmpty() ? BounceEngineWindow::defaultCharset() : charset;
}

void Dlg_Main::closeEvent(QCloseEvent *event)
{
    m_dredgeJob->cancel();
    QMainWindow::closeEvent(event);
}

// ---- Log tab and focus --------------------------------------------------------------------------

void Dlg_Main::TabPanel1_Change(TabPanel *)
{
    Interface_RefreshMenus();
}

void Dlg_Main::ED_Log_Open(QTextEdit *area)
{
    QPalette pal = area->palette();
    pal.setColor(QPalette::Base, QColor(0xF5F5F5));
    area->setPalette(pal);
}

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
    Undo_Available = false;
    FocusedControl = nullptr;
    Interface_RefreshMenus();
}

void Dlg_Main::ED_Log_TextChange(QTextEdit *)
{
    Interface_RefreshMenus();
    Document_HasChanged(true);
}

bool Dlg_Main::ED_Log_KeyDown(QTextEdit *area, const QString &key)
{
    if (key == QString(QChar(8))) {
        area->clear();
        Document_HasChanged(true);
    }
    return false;
}

// ---- Settings panel -----------------------------------------------------------------------------

void Dlg_Main::Interface_UnableUpdateAccount()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Interface_UnableUpdateAccount (method)"), [this] {
        Document_HasChanged(true);
        const int row = Popup_Accounts()->listIndex();
        if (row >= 0 && row < Popup_Accounts()->listCount() - RowLimit)
            Push_Update()->setEnabled(true);
        Undo_Available = true;
        Interface_RefreshMenus();
    });
}

void Dlg_Main::Account_LoadList()
{
    ExceptionGuard(QStringLiteral("[Dlg_Main] Account_LoadList (method)"), [this] {
        RowLimit = 4;
        PopupMenu *popup = Popup_Accounts();
        const QSignalBlocker block(popup);
        popup->deleteAllRows();
        QStringList names;
        for (const QString &record : App()->POP_Accounts.values())
            names << record.section(QLatin1Char('\t'), 0, 0);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        for (const QString &n : names)
            popup->addRow(n);
        popup->addRow(QStringLiteral("-"));
        popup->addRow(Multilingua::kSaveNewAccountAs());
        popup->addRow(GenericMenus::kGenericDeleteAsMenu());
        popup->addRow(GenericMenus::kGenericRenameAsMenu());
        Push_Update()->setEnabled(false);
        popup->setListIndex(CurrentAccountRow >= 0 && CurrentAccountRow < popup->listCount() ? int(CurrentAccountRow) : -1);
    });
}

void Dlg_Main::Interface_LoadBouncesPerConnection()
{
    PopupMenu *popup = Popup_BouncesPerConnection();
    for (const char *n : {"1", "2", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "75", "100", "150",
                          "300", "500", "700", "1000", "2500", "5000"})
        popup->addRow(QString::fromLatin1(n));
    popup->setListIndex(popup->listCount() - 1);
}

void Dlg_Main::Interface_Schedule(bool on)
{
    if (on) {
        Timer_Schedule()->setPeriod(qint64(TextUtil::value(Popup_Schedule()->text()) * 60000));
        Timer_Schedule()->setRunMode(2);
        Timer_UpdateStatus()->setRunMode(2);
    } else {
        Timer_Schedule()->setRunMode(0);
        Timer_UpdateStatus()->setRunMode(0);
    }
}

void Dlg_Main::Interface_UpdateStatus(const QString &text, qint64 level, bool refresh)
{
    Q_UNUSED(refresh);
    QLabel *status = StatusMessage();
    QPalette pal = status->palette();
    pal.setColor(QPalette::WindowText, level < 0 ? QColor(200, 52, 0) : level == 0 ? QColor(62, 62, 62) : QColor(0, 61, 184));
    status->setPalette(pal);
    status->setText(text);
}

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
    for (const char *row : {"POP3", "APOP", "IMAP"})
        popup->addRow(QString::fromLatin1(row));
    popup->setListIndex(0);
}

void Dlg_Main::Popup_POPType_Change(PopupMenu *popup)
{
    Interface_UnableUpdateAccount();
    Document_HasChanged(true);
    POP3_MailBoxPointer = 1;
    POP3_MsgSkipped = 0;
    POP3_DeletedMsgs = 0;
    POP3_MsgDownloaded = 0;
    const QString type = popup->text();
    if (TextUtil::equalsNoCase(type, QStringLiteral("POP3")) || TextUtil::equalsNoCase(type, QStringLiteral("APOP"))) {
        ST_MailBox()->setEnabled(false);
        ED_IMAPMailBox()->setEnabled(false);
        ST_RequiredMailBox()->setVisible(false);
    } else if (TextUtil::equalsNoCase(type, QStringLiteral("IMAP"))) {
        ST_MailBox()->setEnabled(true);
        ED_IMAPMailBox()->setEnabled(true);
        if (ED_IMAPMailBox()->text().isEmpty())
            ED_IMAPMailBox()->setText(QStringLiteral("Inbox"));
        ST_RequiredMailBox()->setVisible(true);
    }
}

void Dlg_Main::Popup_POPSSL_Open(PopupMenu *popup)
{
    popup->addRow(Multilingua::kNone());
    for (const char *row : {"-", "SSL v2", "SSL v2/3", "SSL v3", "TLS v1.2"})
        popup->addRow(QString::fromLatin1(row));
    popup->setListIndex(0);
}

void Dlg_Main::Popup_POPSSL_Change(PopupMenu *popup)
{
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
    setWidthOf(label, int(captionWidth(label, label->text())) + 5);
    setLeft(Popup_BouncesPerConnection(), windowRect(label).left() + windowRect(label).width() + 5);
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
    Interface_Schedule(CK_Schedule()->isChecked());
    Interface_UnableUpdateAccount();
    Document_HasChanged(true);
}

void Dlg_Main::CK_Schedule_Open(QCheckBox *box)
{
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
    if (!box->isChecked())
        Interface_UpdateStatus(GenericStatus::kStatus_Idle(), 0, true);
}

void Dlg_Main::Popup_BounceLimit_Change(PopupMenu *)
{
    updateBounceLimit();
    Interface_SetThreshold();
    Interface_UnableUpdateAccount();
}

void Dlg_Main::CK_BounceLimit_Open(QCheckBox *box)
{
    setWidthOf(box, int(captionWidth(box, box->text())) + 22);
    const QRect r = windowRect(box);
    setLeft(Popup_BounceLimit(), r.left() + r.width() + 5);
    Popup_BounceLimit()->setEnabled(box->isChecked());
    const QRect popup = windowRect(Popup_BounceLimit());
    setLeft(StaticText6(), popup.left() + popup.width() + 5);
}

void Dlg_Main::CK_BounceLimit_Action(QCheckBox *box)
{
    Popup_BounceLimit()->setEnabled(box->isChecked());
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
    setWidthOf(box, int(captionWidth(box, box->text())) + 22);
    ED_Skip()->setEnabled(box->isChecked());
}

void Dlg_Main::CK_Skip_Action(QCheckBox *box)
{
    if (box->isChecked() && TextUtil::value(ED_Skip()->text()) == 0)
        ED_Skip()->setText(QStringLiteral("25000"));
    placeSizeRow();
    ED_Skip()->setEnabled(box->isChecked());
    Document_HasChanged(true);
    Interface_UnableUpdateAccount();
}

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
    QAction *textFile = dredge->addAction(Multilingua::kFromTextFileMenu());
    if (const Picture *icon = Icon_Menu_TextFile())
        textFile->setIcon(icon->icon);
    QAction *clipboard = dredge->addAction(Multilingua::kFromClipboard());
    if (const Picture *icon = Icon_Menu_Clipboard())
        clipboard->setIcon(icon->icon);
    toolbar->setDredgeMenu(dredge);

    QFrame *line = ToolbarSeparator();
    m_builder.setWindowRect(line, QRect(-1, -1, Width() + 1, 2));
    WindowBuilder::Anchors a;
    a.left = a.right = true;
    m_builder.setAnchors(line, a);
    line->setVisible(true);
}

void Dlg_Main::StatusMessage_Open(QLabel *label)
{
    QRect r = windowRect(label);
    r.moveTop(630);
    m_builder.setWindowRect(label, r);
}

void Dlg_Main::CV_ConnectionStatus_Open(Canvas *canvas)
{
    canvas->setBackdrop(picture(QStringLiteral("IconUnplugged")));
}

bool Dlg_Main::CV_SoftBounces_MouseDown(QWidget *, qint64, qint64)
{
    return false;
}

// ---- Handler table ------------------------------------------------------------------------------

QHash<QString, WindowBuilder::Handler> Dlg_Main::handlerTable()
{
    using Args = const QVariantList &;
    QHash<QString, WindowBuilder::Handler> h;
    auto none = [](QObject *, Args) { return QVariant(); };
    auto no = [](QObject *, Args) { return QVariant(false); };

    h["TabPanel1_Change"] = [this](QObject *o, Args) { TabPanel1_Change(qobject_cast<TabPanel *>(o)); return QVariant(); };
    h["ED_Log_Open"] = [this](QObject *o, Args) { ED_Log_Open(qobject_cast<QTextEdit *>(o)); return QVariant(); };
    const auto gotFocus = [this](QObject *o, Args) { ED_Log_GotFocus(qobject_cast<QWidget *>(o)); return QVariant(); };
    const auto lostFocus = [this](QObject *o, Args) { ED_Log_LostFocus(qobject_cast<QWidget *>(o)); return QVariant(); };
    for (const char *f : {"ED_Log", "ED_POPHostAddress", "ED_POPUserID", "ED_POPPassword", "ED_IMAPMailBox", "ED_Skip"}) {
        h[QString::fromLatin1(f) + "_GotFocus"] = gotFocus;
        h[QString::fromLatin1(f) + "_LostFocus"] = lostFocus;
    }
    h["ED_Log_TextChange"] = [this](QObject *o, Args) { ED_Log_TextChange(qobject_cast<QTextEdit *>(o)); return QVariant(); };
    h["ED_Log_KeyDown"] = [this](QObject *o, Args a) { return QVariant(ED_Log_KeyDown(qobject_cast<QTextEdit *>(o), a.value(0).toString())); };

    h["CK_ActivateAllRules_Action"] = [this](QObject *o, Args) { CK_ActivateAllRules_Action(qobject_cast<QCheckBox *>(o)); return QVariant(); };
    h["CK_SkipRules_Open"] = [this](QObject *o, Args) { CK_SkipRules_Open(qobject_cast<QCheckBox *>(o)); return QVariant(); };
    h["CK_SkipRules_Action"] = [this](QObject *o, Args) { CK_SkipRules_Action(qobject_cast<QCheckBox *>(o)); return QVariant(); };

    // The rules list: the editor's bodies.
    h["LB_Rules_CellTextPaint"] = [this](QObject *, Args a) {
        return QVariant(m_rules->cellTextPaint(painterArg(a[0]), a[1].toInt(), a[2].toInt(), a[3].toRect()));
    };
    h["Interface_PaintRowBackground"] = [](QObject *o, Args a) {
        return QVariant(Interface_PaintRowBackground(painterArg(a[0]), a[3].toRect(), qobject_cast<ListBox *>(o)->isRowSelected(a[1].toInt())));
    };
    h["LB_Rules_Open"] = [this](QObject *o, Args) { LB_Rules_Open(qobject_cast<ListBox *>(o)); return QVariant(); };
    h["LB_Rules_Change"] = none;
    h["LB_Rules_CellAction"] = [this](QObject *, Args a) { m_rules->cellAction(a[0].toInt(), a[1].toInt()); return QVariant(); };
    h["LB_Rules_ConstructContextualMenu"] = [this](QObject *, Args a) {
        return QVariant(m_rules->constructContextualMenu(qobject_cast<QMenu *>(a[0].value<QObject *>()), a[1].toInt(), a[2].toInt()));
    };
    h["LB_Rules_ContextualMenuAction"] = [this](QObject *, Args a) {
        return QVariant(m_rules->contextualMenuAction(qobject_cast<QAction *>(a[0].value<QObject *>())));
    };
    h["LB_Rules_CellClick"] = [this](QObject *, Args a) {
        return QVariant(m_rules->cellClick(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()));
    };
    h["LB_Rules_CellGotFocus"] = none;
    h["LB_Rules_CellKeyDown"] = no;
    h["LB_Rules_MouseDown"] = [this](QObject *, Args a) { return QVariant(m_rules->mouseDown(a[0].toInt(), a[1].toInt())); };
    h["LB_Rules_MouseDrag"] = [this](QObject *, Args a) { m_rules->mouseDrag(a[0].toInt(), a[1].toInt()); return QVariant(); };
    h["LB_Rules_MouseExit"] = [this](QObject *, Args) { m_rules->mouseExit(); return QVariant(); };
    h["LB_Rules_MouseUp"] = [this](QObject *, Args a) { m_rules->mouseUp(a[0].toInt(), a[1].toInt()); return QVariant(); };

    // The bounce list: its set-up here; its other bodies come with the list.
    h["BevelButton1_Open"] = [this](QObject *o, Args) {
        m_bounceView->BevelButton1_Open(qobject_cast<QToolButton *>(o));
        return QVariant();
    };
    // The Select menu reports its chosen item itself.
    h["BevelButton1_Action"] = none;
    h["LB_BounceList_CompareRows"] = [this](QObject *, Args a) {
        int result = 0;
        const bool handled = m_bounceView && m_bounceView->LB_BounceList_CompareRows(a[0].toInt(), a[1].toInt(), a[2].toInt(), result);
        return QVariant(QVariantList{handled, result});
    };
    h["LB_BounceList_CellTextPaint"] = [this](QObject *, Args a) {
        return QVariant(m_bounceView && m_bounceView->LB_BounceList_CellTextPaint(painterArg(a[0]), a[1].toInt(), a[2].toInt(), a[3].toRect()));
    };
    h["LB_KnowledgeBase_CellBackgroundPaint"] = [](QObject *o, Args a) {
        auto *list = qobject_cast<ListBox *>(o);
        const int row = a[1].toInt();
        const QRect cell = a[3].toRect();
        const QColor colour = list->isRowSelected(row) ? QColor(0x2E8AF7) : row % 2 == 0 ? QColor(0xF5F5F5) : QColor(0xFFFFFF);
        painterArg(a[0]).fillRect(QRect(0, 0, cell.width(), cell.height()), colour);
        return QVariant(true);
    };
    h["LB_BounceList_Open"] = [this](QObject *o, Args) { LB_BounceList_Open(qobject_cast<ListBox *>(o)); return QVariant(); };
    h["LB_BounceList_Change"] = [this](QObject *, Args) {
        if (m_bounceView)
            m_bounceView->LB_BounceList_Change();
        return QVariant();
    };
    // Drops reach the view through the list's own drag events.
    h["LB_BounceList_DropObject"] = none;
    h["LB_BounceList_CellAction"] = [this](QObject *, Args a) {
        if (m_bounceView)
            m_bounceView->LB_BounceList_CellAction(a[0].toInt(), a[1].toInt());
        return QVariant();
    };
    h["BB_Delete_Action"] = [this](QObject *, Args) {
        m_bounceView->BB_Delete_Action();
        return QVariant();
    };

    // The settings panel.
    h["Push_Update_Action"] = none;
    h["Popup_Accounts_Change"] = none;
    const auto textChange = [this](QObject *o, Args) { ED_POPHostAddress_TextChange(qobject_cast<QLineEdit *>(o)); return QVariant(); };
    for (const char *f : {"ED_POPHostAddress", "ED_POPUserID", "ED_POPPassword", "ED_IMAPMailBox", "ED_Skip"})
        h[QString::fromLatin1(f) + "_TextChange"] = textChange;
    h["ED_POPHostAddress_KeyDown"] = [this](QObject *o, Args a) { return QVariant(ED_POPHostAddress_KeyDown(qobject_cast<QLineEdit *>(o), a.value(0).toString())); };
    const auto userKey = [this](QObject *o, Args a) { return QVariant(ED_POPUserID_KeyDown(qobject_cast<QLineEdit *>(o), a.value(0).toString())); };
    for (const char *f : {"ED_POPUserID", "ED_POPPassword", "ED_IMAPMailBox"})
        h[QString::fromLatin1(f) + "_KeyDown"] = userKey;
    h["ED_Skip_KeyDown"] = [this](QObject *o, Args a) { return QVariant(ED_Skip_KeyDown(qobject_cast<QLineEdit *>(o), a.value(0).toString())); };
    h["Popup_POPType_Open"] = [this](QObject *o, Args) { Popup_POPType_Open(qobject_cast<PopupMenu *>(o)); return QVariant(); };
    h["Popup_POPType_Change"] = [this](QObject *o, Args) { Popup_POPType_Change(qobject_cast<PopupMenu *>(o)); return QVariant(); };
    h["Popup_POPSSL_Open"] = [this](QObject *o, Args) { Popup_POPSSL_Open(qobject_cast<PopupMenu *>(o)); return QVariant(); };
    h["Popup_POPSSL_Change"] = [this](QObject *o, Args) { Popup_POPSSL_Change(qobject_cast<PopupMenu *>(o)); return QVariant(); };
    h["Popup_BouncesPerConnection_Change"] = [this](QObject *o, Args) { Popup_BouncesPerConnection_Change(qobject_cast<PopupMenu *>(o)); return QVariant(); };
    h["Label1_Open"] = [this](QObject *o, Args) { Label1_Open(qobject_cast<QLabel *>(o)); return QVariant(); };
    h["Popup_Schedule_Open"] = [this](QObject *o, Args) { Popup_Schedule_Open(qobject_cast<PopupMenu *>(o)); return QVariant(); };
    h["Popup_Schedule_Change"] = [this](QObject *o, Args) { Popup_Schedule_Change(qobject_cast<PopupMenu *>(o)); return QVariant(); };
    h["CK_Schedule_Open"] = [this](QObject *o, Args) { CK_Schedule_Open(qobject_cast<QCheckBox *>(o)); return QVariant(); };
    h["CK_Schedule_Action"] = [this](QObject *o, Args) { CK_Schedule_Action(qobject_cast<QCheckBox *>(o)); return QVariant(); };
    h["Popup_BounceLimit_Change"] = [this](QObject *o, Args) { Popup_BounceLimit_Change(qobject_cast<PopupMenu *>(o)); return QVariant(); };
    h["CK_BounceLimit_Open"] = [this](QObject *o, Args) { CK_BounceLimit_Open(qobject_cast<QCheckBox *>(o)); return QVariant(); };
    h["CK_BounceLimit_Action"] = [this](QObject *o, Args) { CK_BounceLimit_Action(qobject_cast<QCheckBox *>(o)); return QVariant(); };
    h["CK_Delete_Action"] = [this](QObject *o, Args) { CK_Delete_Action(qobject_cast<QCheckBox *>(o)); return QVariant(); };
    h["CK_Skip_Action"] = [this](QObject *o, Args) { CK_Skip_Action(qobject_cast<QCheckBox *>(o)); return QVariant(); };
    h["CK_Skip_Open"] = [this](QObject *o, Args) { CK_Skip_Open(qobject_cast<QCheckBox *>(o)); return QVariant(); };

    // Timers, Connect, toolbar, mailbox events, status bar, counters.
    h["POP3Booster_Action"] = none;
    h["PushConnect_Action"] = none;
    h["Timer_Schedule_Action"] = none;
    h["Timer_UpdateStatus_Action"] = none;
    h["ToolbarMain_Open"] = [this](QObject *o, Args) { ToolbarMain_Open(qobject_cast<Toolbar_Main *>(o)); return QVariant(); };
    h["ToolbarMain_Action"] = none;
    h["ToolbarMain_DropDownMenuAction"] = [this](QObject *, Args a) {
        if (auto *entry = qobject_cast<QAction *>(a.value(1).value<QObject *>()))
            Dredge_Handler(entry->text());
        return QVariant();
    };
    for (const char *e : {"Finish", "UpdateStatusMsg", "LogConnection", "SetProgressBar", "NewMessage", "Reconnect", "PointerUpdate"})
        h[QStringLiteral("InterfaceHandler_") + QString::fromLatin1(e)] = e == QByteArray("NewMessage") ? WindowBuilder::Handler(no) : WindowBuilder::Handler(none);
    h["StatusMessage_Open"] = [this](QObject *o, Args) { StatusMessage_Open(qobject_cast<QLabel *>(o)); return QVariant(); };
    h["CV_ConnectionStatus_Open"] = [this](QObject *o, Args) { CV_ConnectionStatus_Open(qobject_cast<Canvas *>(o)); return QVariant(); };
    const auto counterDown = [this](QObject *o, Args a) {
        return QVariant(CV_SoftBounces_MouseDown(qobject_cast<QWidget *>(o), a.value(0).toLongLong(), a.value(1).toLongLong()));
    };
    for (const char *c : {"CV_SoftBounces", "CV_HardBounces", "CV_Duplicates"})
        h[QString::fromLatin1(c) + "_MouseDown"] = counterDown;
    return h;
}

// ---- Control accessors --------------------------------------------------------------------------

TabPanel *Dlg_Main::TabPanel1() const
{
    return control<TabPanel>("TabPanel1");
}

QCheckBox *Dlg_Main::CheckLogOutput() const
{
    return control<QCheckBox>("CheckLogOutput");
}

QTextEdit *Dlg_Main::ED_Log() const
{
    return control<QTextEdit>("ED_Log");
}

QCheckBox *Dlg_Main::CK_ActivateAllRules() const
{
    return control<QCheckBox>("CK_ActivateAllRules");
}

QCheckBox *Dlg_Main::CK_SkipRules() const
{
    return control<QCheckBox>("CK_SkipRules");
}

ListBox *Dlg_Main::LB_Rules() const
{
    return control<ListBox>("LB_Rules");
}

QToolButton *Dlg_Main::BevelButton1() const
{
    return control<QToolButton>("BevelButton1");
}

ListBox *Dlg_Main::LB_BounceList() const
{
    return control<ListBox>("LB_BounceList");
}

QToolButton *Dlg_Main::BB_Delete() const
{
    return control<QToolButton>("BB_Delete");
}

QLabel *Dlg_Main::ST_BounceCount() const
{
    return control<QLabel>("ST_BounceCount");
}

PagePanel *Dlg_Main::PagePanel_Settings() const
{
    return control<PagePanel>("PagePanel_Settings");
}

QPushButton *Dlg_Main::Push_Update() const
{
    return control<QPushButton>("Push_Update");
}

QLabel *Dlg_Main::StaticText6() const
{
    return control<QLabel>("StaticText6");
}

QLabel *Dlg_Main::StaticText13() const
{
    return control<QLabel>("StaticText13");
}

QProgressBar *Dlg_Main::ProgressBar1() const
{
    return control<QProgressBar>("ProgressBar1");
}

QLabel *Dlg_Main::StaticText2() const
{
    return control<QLabel>("StaticText2");
}

QLabel *Dlg_Main::StaticText1() const
{
    return control<QLabel>("StaticText1");
}

QLabel *Dlg_Main::StaticText3() const
{
    return control<QLabel>("StaticText3");
}

PopupMenu *Dlg_Main::Popup_Accounts() const
{
    return control<PopupMenu>("Popup_Accounts");
}

QLineEdit *Dlg_Main::ED_POPHostAddress() const
{
    return control<QLineEdit>("ED_POPHostAddress");
}

PopupMenu *Dlg_Main::Popup_POPType() const
{
    return control<PopupMenu>("Popup_POPType");
}

PopupMenu *Dlg_Main::Popup_POPSSL() const
{
    return control<PopupMenu>("Popup_POPSSL");
}

QLineEdit *Dlg_Main::ED_POPUserID() const
{
    return control<QLineEdit>("ED_POPUserID");
}

QLineEdit *Dlg_Main::ED_POPPassword() const
{
    return control<QLineEdit>("ED_POPPassword");
}

QLineEdit *Dlg_Main::ED_IMAPMailBox() const
{
    return control<QLineEdit>("ED_IMAPMailBox");
}

QLabel *Dlg_Main::ST_MailBox() const
{
    return control<QLabel>("ST_MailBox");
}

QLabel *Dlg_Main::StaticText4() const
{
    return control<QLabel>("StaticText4");
}

QLabel *Dlg_Main::StaticText12() const
{
    return control<QLabel>("StaticText12");
}

QLabel *Dlg_Main::StaticText7() const
{
    return control<QLabel>("StaticText7");
}

QLabel *Dlg_Main::StaticText8() const
{
    return control<QLabel>("StaticText8");
}

QLabel *Dlg_Main::StaticText9() const
{
    return control<QLabel>("StaticText9");
}

QLabel *Dlg_Main::ST_RequiredMailBox() const
{
    return control<QLabel>("ST_RequiredMailBox");
}

QLabel *Dlg_Main::Label2() const
{
    return control<QLabel>("Label2");
}

PopupMenu *Dlg_Main::Popup_BouncesPerConnection() const
{
    return control<PopupMenu>("Popup_BouncesPerConnection");
}

QLabel *Dlg_Main::Label1() const
{
    return control<QLabel>("Label1");
}

QLabel *Dlg_Main::StaticText5() const
{
    return control<QLabel>("StaticText5");
}

PopupMenu *Dlg_Main::Popup_Schedule() const
{
    return control<PopupMenu>("Popup_Schedule");
}

QCheckBox *Dlg_Main::CK_Schedule() const
{
    return control<QCheckBox>("CK_Schedule");
}

PopupMenu *Dlg_Main::Popup_BounceLimit() const
{
    return control<PopupMenu>("Popup_BounceLimit");
}

QLineEdit *Dlg_Main::ED_Skip() const
{
    return control<QLineEdit>("ED_Skip");
}

QCheckBox *Dlg_Main::CK_BounceLimit() const
{
    return control<QCheckBox>("CK_BounceLimit");
}

QCheckBox *Dlg_Main::CK_Delete() const
{
    return control<QCheckBox>("CK_Delete");
}

QCheckBox *Dlg_Main::CK_Skip() const
{
    return control<QCheckBox>("CK_Skip");
}

QLabel *Dlg_Main::Label3() const
{
    return control<QLabel>("Label3");
}

QLabel *Dlg_Main::Label4() const
{
    return control<QLabel>("Label4");
}

QLabel *Dlg_Main::Label5() const
{
    return control<QLabel>("Label5");
}

QFrame *Dlg_Main::Separator1() const
{
    return control<QFrame>("Separator1");
}

QFrame *Dlg_Main::Separator2() const
{
    return control<QFrame>("Separator2");
}

QFrame *Dlg_Main::Separator3() const
{
    return control<QFrame>("Separator3");
}

WindowTimer *Dlg_Main::POP3Booster() const
{
    return control<WindowTimer>("POP3Booster");
}

QPushButton *Dlg_Main::PushConnect() const
{
    return control<QPushButton>("PushConnect");
}

WindowTimer *Dlg_Main::Timer_Schedule() const
{
    return control<WindowTimer>("Timer_Schedule");
}

WindowTimer *Dlg_Main::Timer_UpdateStatus() const
{
    return control<WindowTimer>("Timer_UpdateStatus");
}

Toolbar_Main *Dlg_Main::ToolbarMain() const
{
    return control<Toolbar_Main>("ToolbarMain");
}

QFrame *Dlg_Main::ToolbarSeparator() const
{
    return control<QFrame>("ToolbarSeparator");
}

cInterfaceHandler *Dlg_Main::InterfaceHandler() const
{
    return control<WindowEventChannel>("InterfaceHandler");
}

QProgressBar *Dlg_Main::POP3_ProgressBar() const
{
    return control<QProgressBar>("POP3_ProgressBar");
}

QLabel *Dlg_Main::StatusMessage() const
{
    return control<QLabel>("StatusMessage");
}

Canvas *Dlg_Main::CV_ConnectionStatus() const
{
    return control<Canvas>("CV_ConnectionStatus");
}

PagePanel *Dlg_Main::PagePanel_Results() const
{
    return control<PagePanel>("PagePanel_Results");
}

QLabel *Dlg_Main::Label_Valid2() const
{
    return control<QLabel>("Label_Valid2");
}

QLabel *Dlg_Main::Label_Valid() const
{
    return control<QLabel>("Label_Valid");
}

Canvas *Dlg_Main::CV_GoodMails_Icon() const
{
    return control<Canvas>("CV_GoodMails_Icon");
}

cColoredCountLabel *Dlg_Main::CV_SoftBounces() const
{
    return control<cColoredCountLabel>("CV_SoftBounces");
}

Canvas *Dlg_Main::CV_Duplicates_Icon() const
{
    return control<Canvas>("CV_Duplicates_Icon");
}

cColoredCountLabel *Dlg_Main::CV_HardBounces() const
{
    return control<cColoredCountLabel>("CV_HardBounces");
}

Canvas *Dlg_Main::CV_BadMails_Icon() const
{
    return control<Canvas>("CV_BadMails_Icon");
}

cColoredCountLabel *Dlg_Main::CV_Duplicates() const
{
    return control<cColoredCountLabel>("CV_Duplicates");
}

QLabel *Dlg_Main::Label_Valid1() const
{
    return control<QLabel>("Label_Valid1");
}
