/*
 * Runs one window that lists articles fetched from the maker's server and shows the chosen one
 * below the list. The constructor builds the controls, restores the kept bounds and then requests
 * the list; choosing a row requests its article. Both requests go through request(), which hands
 * the reply's bytes to a handler or reports a failure, then emits requestEnded. The busy bar is
 * shared by both kinds of request. Closing saves the bounds and bar position, drops running
 * requests and lets the window delete itself.
 */
#include "dialogs/Dlg_Tickets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>

#include "dialogs/AppServices.h"
#include "dialogs/Dlg_NewTicket.h"
#include "dialogs/WebPageView.h"
#include "prefs/StoredSettings.h"
#include "text/CatalogKeys.h"
#include "ui/ControlHelpers.h"
#include "ui/ListBox.h"
#include "ui/Pictures.h"
#include "web/KnowledgeBase.h"
#include "web/ReviewPrompt.h"
#include "web/WebClient.h"

namespace {

QPointer<class Dlg_Tickets> g_tickets;
const QString kSku = QStringLiteral("6");

// The splitter's frame: the list starts at 20, the bar is 17 high with 2 above and 3 below it, and
// 57 pixels stay free under the article view for the Contact row.
constexpr int kAreaTop = 20;
constexpr int kHandle = 22;
constexpr int kAboveBar = 2;
constexpr int kBottomBand = 57;
constexpr int kMinBeforeArea = 250;
constexpr int kMinAfterArea = 250;

// Null when no settings hook is installed or the hook returns null, so callers test the result
// before using it.
StoredSettings *settings()
{
    const auto &s = AppServices::get().settings;
    return s ? s() : nullptr;
}

} // namespace

class Dlg_Tickets *Dlg_Tickets()
{
    // The guarded pointer turns null when the window is destroyed, so the next call builds a new
    // one.
    if (!g_tickets)
        g_tickets = new class Dlg_Tickets;
    return g_tickets;
}

void ShowKnowledgeBase(QWidget *documentWindow)
{
    // Read before Dlg_Tickets() is called, because building the window can write adjusted bounds
    // into these same settings. A zero in either coordinate counts as no kept place.
    const StoredSettings *s = settings();
    const bool placed = s && s->Prefs_KnowledgeBaseWindow_Left != 0 && s->Prefs_KnowledgeBaseWindow_Top != 0;
    class Dlg_Tickets *window = Dlg_Tickets();
    if (!placed && documentWindow)
        window->move(ReviewPrompt::centredOver(documentWindow->frameGeometry(), window->frameGeometry().size()));
    window->show();
    window->raise();
    window->activateWindow();
}

Dlg_Tickets::Dlg_Tickets()
    : QWidget(nullptr, Qt::Window)
{
    // The window has no parent to own it; closing it is what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(GenericStrings::kRecentQuestions());
    // The size comes before CreateControls(), which derives the splitter's geometry from width()
    // and height(). Event_Open() comes last because it works on the finished controls.
    resize(800, 600);
    setMinimumSize(600, 600);
    CreateControls();
    Event_Open();
}

void Dlg_Tickets::CreateControls()
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Window_Splitter"));
    // Without this a drag could fold a pane away to nothing, past its minimum height.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(kHandle);

    m_list = new ListBox(m_splitter);
    m_list->setObjectName(QStringLiteral("LB_KnowledgeBase"));
    m_list->setColumnCount(3);
    m_list->setColumnWidths(QStringLiteral("*, 30, 30"));
    m_list->setHasHeader(false);
    m_list->setDefaultRowHeight(20);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 250 - 20 - 2 = 228, so the bar's top, at 20 + 228 + 2, never comes closer than 250 to the
    // window's top.
    m_list->setMinimumHeight(kMinBeforeArea - kAreaTop - kAboveBar);
    m_list->onCellBackgroundPaint = &Dlg_Tickets::LB_KnowledgeBase_CellBackgroundPaint;
    m_list->onCellTextPaint = [this](ListBox *, QPainter &g, int row, int column, const QRect &cell) {
        return LB_KnowledgeBase_CellTextPaint(g, row, column, cell);
    };
    m_list->onChange = [this](ListBox *) { LB_KnowledgeBase_Change(); };

    m_viewer = new WebPageView(m_splitter);
    m_viewer->setObjectName(QStringLiteral("HTMLViewer_Ticket"));
    // 250 - (22 - 2) - 57 = 173: from the bar's top down to the window's bottom there remain at
    // least 20 + 173 + 57 = 250.
    m_viewer->setMinimumHeight(kMinAfterArea - (kHandle - kAboveBar) - kBottomBand);

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setGeometry(kAreaTop, kAreaTop, width() - 40, height() - kAreaTop - kBottomBand);
    // In the 600 high window the splitter is 600 - 20 - 57 = 523 high, which leaves 523 - 22 - 250
    // = 251 for the article view.
    m_splitter->setSizes({250, m_splitter->height() - kHandle - 250});

    m_contact = new QPushButton(StandardMenus::kHelpSupportMenu(), this);
    m_contact->setObjectName(QStringLiteral("PB_Contact"));
    m_contact->setDefault(true);
    m_contact->setGeometry(653, 560, 127, 20);
    connect(m_contact, &QPushButton::clicked, this, [this] { PB_Contact_Action(); });

    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("Progress_Bar"));
    // An empty range makes the bar a busy indicator without a percentage. It is not hidden here,
    // so it shows from the first display until the list request ends.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setGeometry(20, 0, 760, 20);
}

void Dlg_Tickets::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void Dlg_Tickets::layoutControls()
{
    // The list keeps its height and the article view takes the change, down to its minimum; below
    // that the bar moves up.
    m_splitter->setGeometry(kAreaTop, kAreaTop, width() - 40, height() - kAreaTop - kBottomBand);
    // The splitter would give the list back what a smaller window took from it; the bar stays
    // where shrinking left it until the user drags it.
    if (m_splitter->isVisible())
        m_splitter->setSizes(m_splitter->sizes());
    m_busy->setGeometry(20, 0, width() - 40, 20);
    m_contact->move(width() - m_contact->width() - 20, height() - 40);
}

// The list's height plus the offsets above it: a list of 250 gives 20 + 250 + 2 = 272.
// setSplitterTop() is the inverse.
int Dlg_Tickets::splitterTop() const
{
    const QList<int> sizes = m_splitter->sizes();
    return kAreaTop + sizes.value(0) + kAboveBar;
}

void Dlg_Tickets::setSplitterTop(int top)
{
    // The two panes share what the handle leaves. With a splitter 523 high, a top of 272 gives the
    // list 250 and the article view 501 - 250 = 251.
    const int total = m_splitter->height() - kHandle;
    const int list = top - kAreaTop - kAboveBar;
    m_splitter->setSizes({list, total - list});
}

void Dlg_Tickets::Event_Open()
{
    Interface_RestoreState();
    m_listReply = request(KnowledgeBase::listUrl(kSku), &Dlg_Tickets::KnowledgeBase_List_ContentReceived);
}

// Starts a GET and returns its reply, so that the caller can cancel it. On success the body goes
// to the given member function; otherwise loadingFailed() runs.
QNetworkReply *Dlg_Tickets::request(const QUrl &url, void (Dlg_Tickets::*received)(const QByteArray &))
{
    QNetworkReply *reply = WebClient::get(url);
    // Closing the window ends its requests; a reply nobody waits for would live until the program ends.
    reply->setParent(this);
    // With this window as the context object, reply->disconnect(this) is enough to silence a
    // request. The reply is released with deleteLater() because the handler runs inside the
    // reply's own signal.
    connect(reply, &QNetworkReply::finished, this, [this, reply, received] {
        reply->deleteLater();
        // A reply without an HTTP status gives 0 here and so counts as failed, as does anything
        // outside 200 to 299.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
            loadingFailed();
        else
            (this->*received)(reply->readAll());
        // Emitted last, after the handler has run, so a listener finds the list or view already
        // updated.
        emit requestEnded();
    });
    return reply;
}

void Dlg_Tickets::loadingFailed()
{
    m_busy->setVisible(false);
    m_viewer->setPlainText(GenericErrors::kError_LoadingFailed());
}

void Dlg_Tickets::KnowledgeBase_List_ContentReceived(const QByteArray &content)
{
    const QList<KnowledgeBase::Article> articles = KnowledgeBase::parseList(QString::fromUtf8(content));
    const Picture *doc = Icon_Doc_Grey();
    // Without the icon the pixmap stays null, and the title is then drawn with no room reserved
    // for a picture.
    const QPixmap rowPicture = doc ? doc->pixmap(devicePixelRatioF()) : QPixmap();
    for (const KnowledgeBase::Article &a : articles) {
        m_list->addRow(a.title);
        const int row = m_list->rowCount() - 1;
        m_list->setRowPicture(row, rowPicture);
        // The row tag holds the id that the article request needs later; the tag of column 1 holds
        // the kind that picks its icon.
        m_list->setRowTag(row, a.id);
        m_list->setCellTag(row, 1, a.kind);
        m_list->setCell(row, 2, a.flag);
        m_list->setCellTag(row, 0, true); // unread: drawn bold
    }
    m_busy->setVisible(false);
}

bool Dlg_Tickets::isUnread(int row) const
{
    return m_list->cellTag(row, 0).toBool();
}

bool Dlg_Tickets::LB_KnowledgeBase_CellBackgroundPaint(ListBox *list, QPainter &g, int row, int, const QRect &cell)
{
    // The range check comes first so that a row past the last one is not asked for its selection;
    // it still gets its stripe.
    const bool selected = row < list->rowCount() && list->isRowSelected(row);
    const QColor colour = selected ? QColor(0x2E8AF7) : row % 2 == 0 ? QColor(0xF5F5F5) : QColor(0xFFFFFF);
    g.fillRect(QRect(0, 0, cell.width(), cell.height()), colour);
    return true;
}

bool Dlg_Tickets::LB_KnowledgeBase_CellTextPaint(QPainter &g, int row, int column, const QRect &cell)
{
    if (row >= m_list->rowCount())
        return false;
    const QColor ink = m_list->isRowSelected(row) ? QColor(255, 255, 255) : QColor(0, 0, 0);
    g.setPen(ink);
    if (column == 0) {
        // The list's own drawing has no bold cells: the title is drawn here, after the row picture.
        QFont font = g.font();
        font.setBold(isUnread(row));
        g.setFont(font);
        // A picture 16 wide in a cell starting at 0 puts the text at 0 + 2 + 16 + 2 = 20; without
        // one it starts at 2. The device-independent size is used because the pixmap holds more
        // pixels on a high-density screen.
        const int left = cell.left() + 2 + (m_list->rowPicture(row).isNull()
                                                ? 0
                                                : m_list->rowPicture(row).deviceIndependentSize().toSize().width() + 2);
        const QRect text(left, cell.top(), cell.right() - left - 2, cell.height());
        g.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(m_list->cell(row, 0), Qt::ElideRight, text.width()));
        return true;
    }
    if (column != 1)
        return false;
    const QString kind = m_list->cellTag(row, 1).toString();
    // Kinds other than "1" and "2" get no icon, yet the cell still counts as drawn.
    const Picture *picture = kind == QLatin1String("1") ? Icon_Screenshot() : kind == QLatin1String("2") ? Icon_YouTube()
                                                                                                      : nullptr;
    // Centred vertically: a picture 16 high in a row of 20 starts at 10 - 8 = 2.
    if (picture)
        g.drawPixmap(QPointF(0, cell.height() / 2.0 - picture->height() / 2.0), picture->pixmap(g.device()->devicePixelRatioF()));
    return true;
}

void Dlg_Tickets::LB_KnowledgeBase_Change()
{
    m_busy->setVisible(true);
    const int row = m_list->listIndex();
    if (row < 0) {
        QApplication::beep();
        m_busy->setVisible(false);
        return;
    }
    if (m_entryReply) {
        // Disconnecting must come before abort(), which emits finished: the handler would
        // otherwise show the loading error for an article the user has already left. That handler
        // also frees the reply, so deleteLater() is called here instead.
        m_entryReply->disconnect(this);
        m_entryReply->abort();
        m_entryReply->deleteLater();
    }
    m_entryReply =
        request(KnowledgeBase::articleUrl(m_list->rowTag(row).toString()), &Dlg_Tickets::KnowledgeBase_Entry_ContentReceived);
    // The row counts as read once its article is requested, whether or not it arrives; the repaint
    // then draws the title without bold.
    m_list->setCellTag(row, 0, false);
    m_list->viewport()->update();
}

void Dlg_Tickets::KnowledgeBase_Entry_ContentReceived(const QByteArray &content)
{
    // The article resolves against the maker's https address; the view reads no file and runs no script.
    if (!m_viewer->showHtml(KnowledgeBase::articleHtml(content), KnowledgeBase::articleBase())) {
        loadingFailed();
        return;
    }
    m_busy->setVisible(false);
}

void Dlg_Tickets::PB_Contact_Action()
{
    class Dlg_NewTicket *form = Dlg_NewTicket();
    form->setWindowModality(Qt::ApplicationModal);
    // Returns only when the form has closed; replies for this window are still handled meanwhile.
    form->exec();
}

void Dlg_Tickets::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void Dlg_Tickets::Event_Activate()
{
    // The button fits its label plus 40 and keeps its right edge 20 from the window's: a label 87
    // wide gives 127, at x = 800 - 127 - 20 = 653.
    const qint64 w = moToolbox::Graph_GetTextSizeinPixels(m_contact->text(), QStringLiteral("System"), 0, false);
    m_contact->setGeometry(width() - int(w + 40) - 20, height() - 40, int(w + 40), 20);
}

void Dlg_Tickets::Interface_RestoreState()
{
    StoredSettings *s = settings();
    if (!s)
        return;
    qint64 left = s->Prefs_KnowledgeBaseWindow_Left;
    qint64 top = s->Prefs_KnowledgeBaseWindow_Top;
    if (moToolbox::Screen_ValidCoordinates(left, top)) {
        QRect bounds(int(left), int(top), int(s->Prefs_KnowledgeBaseWindow_Width), int(s->Prefs_KnowledgeBaseWindow_Height));
        // Kept sizes below the minimum, including zero, are raised to it.
        if (bounds.width() < minimumWidth())
            bounds.setWidth(minimumWidth());
        if (bounds.height() < minimumHeight())
            bounds.setHeight(minimumHeight());
        const QList<moToolbox::ScreenArea> screens = moToolbox::Screen_Areas();
        const qint64 index = moToolbox::Screen_Which(bounds.left(), bounds.top());
        if (index >= 0 && index < screens.size()) {
            const QRect available = screens.at(int(index)).available;
            if (available.height() < height())
                bounds.setHeight(minimumHeight());
            if (available.width() < width())
                bounds.setWidth(minimumWidth());
        }
        setGeometry(bounds);
        // A hidden window gets its resize event only when shown, so the controls are laid out now;
        // setSplitterTop() below needs the splitter's final height.
        layoutControls();
        s->Prefs_KnowledgeBaseWindow_Top = bounds.top();
        s->Prefs_KnowledgeBaseWindow_Left = bounds.left();
        s->Prefs_KnowledgeBaseWindow_Width = bounds.width();
        s->Prefs_KnowledgeBaseWindow_Height = bounds.height();
    }
    // Zero means no bar position was kept, and the initial split stays.
    if (s->Prefs_KnowledgeBaseWindow_Splitter_Top != 0)
        setSplitterTop(int(s->Prefs_KnowledgeBaseWindow_Splitter_Top));
}

void Dlg_Tickets::Interface_SaveState()
{
    StoredSettings *s = settings();
    if (!s)
        return;
    const QRect bounds = geometry();
    s->Prefs_KnowledgeBaseWindow_Top = bounds.top();
    s->Prefs_KnowledgeBaseWindow_Left = bounds.left();
    s->Prefs_KnowledgeBaseWindow_Width = bounds.width();
    s->Prefs_KnowledgeBaseWindow_Height = bounds.height();
    s->Prefs_KnowledgeBaseWindow_Splitter_Top = splitterTop();
    if (const auto &save = AppServices::get().savePreferences)
        save();
}

void Dlg_Tickets::closeEvent(QCloseEvent *event)
{
    // Saved while the window and its splitter still exist, since both are measured.
    Interface_SaveState();
    for (QNetworkReply *reply : {m_listReply.data(), m_entryReply.data()}) {
        if (reply) {
            // Silenced first, so that aborting does not run the failure path in a closing window.
            // The replies are its children and are freed with it.
            reply->disconnect(this);
            reply->abort();
        }
    }
    // Deletion on close is deferred, so the pointer is cleared now; otherwise Dlg_Tickets() could
    // still hand out the closing window.
    if (g_tickets == this)
        g_tickets = nullptr;
    QWidget::closeEvent(event);
}
