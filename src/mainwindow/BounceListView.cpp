#include "BounceListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>
#include <QUrl>

#include "base/Clock.h"
#include "bouncelist/BounceListDates.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/BounceListOrder.h"
#include "bouncelist/BounceListSelect.h"
#include "text/CatalogKeys.h"
#include "ui/ListBox.h"
#include "ui/OfferedData.h"
#include "ui/WindowStatus.h"
#include "mainwindow/BounceListShownModel.h"

BounceListView::BounceListView(ListBox *list, BounceListModel *model, Window window, QObject *parent)
    : QObject(parent), m_list(list), m_model(model), m_window(std::move(window))
{
    modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    m_shown = new BounceListShownModel(m_model, m_window.picture, [this] { return modifiers(); }, this);
    m_list->setSourceModel(m_shown);

    // Selecting a row makes the view work out the place of every row, so a pass that lists a thousand
    // bounces selects once.
    m_selectListed.setSingleShot(true);
    m_selectListed.setInterval(0);
    connect(&m_selectListed, &QTimer::timeout, this, &BounceListView::selectListedRow);
    connect(m_model, &BounceListModel::rowListed, this, [this](int row) {
        m_listed = QPersistentModelIndex(m_model->index(row, 0));
        // Held rows are selected when they are shown.
        if (!m_shown->isHolding() && !m_selectListed.isActive())
            m_selectListed.start();
        if (m_window.setExportEnabled && m_model->rowCount() > 0)
            m_window.setExportEnabled(true);
    });
    m_list->viewport()->installEventFilter(this);
}

BounceListView::~BounceListView()
{
    if (m_list && m_list->sourceModel() == m_shown)
        m_list->setSourceModel(nullptr);
}

void BounceListView::holdNewRows(bool on)
{
    m_shown->setHolding(on);
    if (!on)
        showListed();
}

void BounceListView::showListed()
{
    m_shown->showHeld();
    m_selectListed.stop();
    selectListedRow();
}

void BounceListView::selectListedRow()
{
    if (m_listed.isValid())
        m_list->setListIndex(m_listed.row());
    m_listed = QPersistentModelIndex();
}

void BounceListView::LB_BounceList_Open()
{
    m_list->setHeading(0, Multilingua::kType());
    m_list->setHeading(1, GenericStrings::kEmailAddress());
    m_list->setHeading(2, Multilingua::kBounceReason());
    m_list->setHeading(3, Dates::kDate());
    m_list->setHeading(4, Multilingua::kCount());
    m_list->setColumnType(0, ListBox::TypeCheckBox);
    m_list->setColumnAlignment(4, Qt::AlignRight);
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
}

void BounceListView::BevelButton1_Open(QToolButton *button)
{
    QMenu *menu = button->menu();
    if (!menu) {
        menu = new QMenu(button);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    menu->clear();
    for (const QString &item : BounceListSelect::menuItems()) {
        if (item.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(item);
    }
    connect(menu, &QMenu::triggered, this, &BounceListView::menuChosen, Qt::UniqueConnection);
}

void BounceListView::menuChosen(QAction *action)
{
    BevelButton1_Action(action->text());
}

void BounceListView::BevelButton1_Action(const QString &itemText)
{
    const bool extend = BounceListOrder::extendsMarks(modifiers());
    const BounceListSelect::Choice choice = BounceListSelect::choiceOf(itemText);
    m_model->setMarks([&choice, extend](const BounceListModel::Row &row) {
        return BounceListSelect::markFor(choice, row.kind, row.count, row.marked, extend);
    });
    // Any choice on a list with rows counts as a change, even one that changed no mark.
    if (m_model->rowCount() > 0 && m_window.documentChanged)
        m_window.documentChanged();
}

bool BounceListView::LB_BounceList_CompareRows(int row1, int row2, int column, int &result) const
{
    auto key = [this](int r) {
        return BounceListOrder::SortKey{m_list->cell(r, 0), m_list->cellCheck(r, 0), m_list->cell(r, 1),
                                        m_list->cellTag(r, 3).toString(), m_list->cell(r, 4)};
    };
    const std::optional<int> order =
        BounceListOrder::compareRows(key(row1), key(row2), column, BounceListOrder::alternateOrder(modifiers()));
    if (!order)
        return false;
    result = *order;
    return true;
}

bool BounceListView::LB_BounceList_CellTextPaint(QPainter &g, int row, int column, const QRect &cell) const
{
    g.setPen(m_list->isRowSelected(row) ? QColor(QRgb(0xFFFFFF)) : QColor(QRgb(0x000000)));
    if (column != BounceListModel::DateColumn)
        return false;
    // The row's date as the model keeps it: turning the cell's text back into a date costs every paint.
    const QDateTime bounce = m_list->model()->index(row, column).data(BounceListModel::DateTimeRole).toDateTime();
    // The moment is read once a second at most: each reading of the local time looks at the system's
    // time zone file, once a painted cell otherwise.
    if (!m_paintNowAge.isValid() || m_paintNowAge.hasExpired(1000)) {
        m_paintNow = Clock::now();
        m_paintNowAge.start();
    }
    const QString text = BounceListDates::dateText(bounce, m_paintNow, m_list->cell(row, column));
    if (m_datesAscent < 0 || g.font() != m_datesFont) {
        m_dateTexts.clear();
        m_datesFont = g.font();
        m_datesAscent = QFontMetricsF(m_datesFont).ascent();
    }
    const QString key = QString::number(cell.width()) + QChar(0) + text;
    QStaticText *shown = m_dateTexts.object(key);
    if (!shown) {
        const QFontMetrics metrics = g.fontMetrics();
        shown = new QStaticText(BounceListDates::fitText(text, cell.width(), [&metrics](const QString &s) {
            return metrics.horizontalAdvance(s);
        }));
        shown->setTextFormat(Qt::PlainText);
        shown->prepare(QTransform(), m_datesFont);
        if (!m_dateTexts.insert(key, shown))
            return true;
    }
    // The text stands on a baseline 15 pixels down the cell; laid out text is placed by its top, at the
    // ascent its layout took.
    g.drawStaticText(QPointF(0, 15 - m_datesAscent), *shown);
    return true;
}

void BounceListView::LB_BounceList_Change()
{
    // Every listed bounce selects its row, so this runs per bounce: no scan of the rows here.
    const bool selected = m_list->selectionModel()->hasSelection();
    if (m_window.setDeleteEnabled)
        m_window.setDeleteEnabled(selected);
    if (selected && m_window.documentChanged)
        m_window.documentChanged();
    if (m_window.setExportEnabled)
        m_window.setExportEnabled(m_list->rowCount() > 0);
}

void BounceListView::LB_BounceList_CellAction(int row, int column)
{
    if (column != BounceListModel::KindColumn || row < 0 || row >= m_model->rowCount())
        return;
    const Qt::CheckState state = m_list->cellCheck(row, column) ? Qt::Checked : Qt::Unchecked;
    m_model->setData(m_model->index(row, column), state, Qt::CheckStateRole);
    const QList<int> selected = m_list->selectedRows();
    for (auto r = selected.crbegin(); r != selected.crend(); ++r)
        m_model->setData(m_model->index(*r, column), state, Qt::CheckStateRole);
}

void BounceListView::LB_BounceList_DropObject(const QMimeData *data)
{
    dropped(read(data));
}

BounceListView::Dragged BounceListView::read(const QMimeData *data)
{
    Dragged dragged;
    if (!data)
        return dragged;
    // The formats of a drag come with it; its data is a question to the program it comes from.
    const QStringList formats = data->formats();
    if (!OfferedData::offersText(formats))
        return dragged;
    const OfferedData::Read read = OfferedData::read(*data, formats, OfferedData::Prefer::Files);
    dragged.answered = read.answered;
    // Local files and folders make a drag of files; links elsewhere are text. A drag is judged by what
    // it names: its files are looked at only once dropped, by the dredge, off the window's thread (one
    // on a network mount that stopped answering would hold the window while the drag moves), and each is
    // told by its content whatever its name; what is passed over is said then.
    for (const QUrl &url : read.urls) {
        if (!url.isLocalFile())
            continue;
        dragged.files = true;
        dragged.paths << url.toLocalFile();
    }
    if (!dragged.files)
        dragged.text = read.text;
    return dragged;
}

BounceListView::Dragged BounceListView::entered(const QMimeData *data)
{
    const Dragged dragged = read(data);
    if (!dragged.answered)
        WindowStatus::say(m_list->window(), kStatus::kStatusDropNotAnswered());
    return dragged;
}

void BounceListView::dropped(const Dragged &dragged)
{
    if (!dragged.answered) {
        WindowStatus::say(m_list->window(), kStatus::kStatusDropNotAnswered());
        return;
    }
    if (dragged.files && m_window.dredgePaths) {
        // Files are dredged by the window's job, which shows "Idle..." itself when it has done them all,
        // or says what it passed over.
        m_window.dredgePaths(dragged.paths);
        return;
    }
    if (!dragged.files && !dragged.text.isEmpty() && m_window.dredgeText) {
        // The window shows the status of a dredged text itself.
        m_window.dredgeText(dragged.text.toUtf8());
        return;
    }
    if (m_window.status)
        m_window.status(GenericStatus::kStatus_Idle());
}

void BounceListView::BB_Delete_Action()
{
    Bounce_Remove();
}

void BounceListView::Bounce_Remove()
{
    // The question lets the event loop run, and a running dredge or session selects every row it
    // lists: the rows to remove are the ones selected when the user was asked.
    QStringList addresses;
    const QList<int> selected = m_list->selectedRows();
    addresses.reserve(selected.size());
    for (int r : selected)
        addresses << m_model->row(r).address;
    if (m_window.confirmRemove && !m_window.confirmRemove())
        return;
    m_model->Bounce_Remove(addresses);
    if (m_window.documentChanged)
        m_window.documentChanged();
    if (m_list->rowCount() == 0)
        m_list->setListIndex(-1);
}

bool BounceListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // Read once as the drag enters, not at every move of the mouse.
            if (event->type() == QEvent::DragEnter || !m_dragged)
                m_dragged = entered(drag->mimeData());
            if (m_dragged->droppable())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::DragLeave:
            m_dragged.reset();
            break;
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const Dragged dragged = m_dragged ? *std::exchange(m_dragged, std::nullopt) : entered(drop->mimeData());
            if (!dragged.droppable()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            dropped(dragged);
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
