/*
 * Shows a table of rows that come either from the list's own ListBoxModel or, after
 * setSourceModel, from another model seen through a ListBoxProxyModel. The cell and row readers
 * choose between the two by m_source; the methods that change rows and cells do nothing while a
 * source is set, though column types and sortability still come from the own model. The delegate
 * paints and edits cells, and mouse presses are offered to the owner's handlers before check
 * boxes, row dragging and the view get them. Layout is cut short when rows were only appended, so
 * a growing list repaints little.
 */
#include "ui/ListBox.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "ui/ControlHelpers.h"
#include "ui/ListBoxModel.h"
#include "ui/ListBoxProxyModel.h"
#include "ui/QuietScrollBar.h"
#include "ui/TextField.h"

// Paints a cell in the list's way: background, row picture in column 0, check box, text; each of the
// owner's paint handlers may take its part over. Edits in place report focus, typing and keys.
class ListBoxDelegate : public QStyledItemDelegate {
public:
    explicit ListBoxDelegate(ListBox *list) : QStyledItemDelegate(list), m_list(list) {}

    // Works from back to front: background, picture, check box, text. The owner's two handlers get
    // a painter whose origin is the cell's corner and which is clipped to the cell; save and
    // restore around them keep their changes out of the next steps and the next cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const int column = index.column();
        const QRect r = option.rect;
        const QRect local(0, 0, r.width(), r.height());
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);

        painter->save();
        painter->translate(r.topLeft());
        painter->setClipRect(local);
        bool painted = m_list->onCellBackgroundPaint && m_list->onCellBackgroundPaint(m_list, *painter, row, column, local);
        painter->restore();
        if (!painted) {
            // The style is to draw only the cell's ground and selection here. Text, check mark and
            // picture are taken out of the copy because they are drawn by hand below and would
            // otherwise appear twice.
            QStyleOptionViewItem bg = opt;
            bg.text.clear();
            bg.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            bg.features &= ~QStyleOptionViewItem::HasDecoration;
            QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &bg, painter, opt.widget);
        }

        // The running left edge of what is still to be drawn. With a picture 16 wide it goes from
        // 2 to 20, and with a check box before a text on to 38; in a cell 100 wide that leaves the
        // text 60.
        int textLeft = 2;
        // A cell's text may be of any length (a document written elsewhere): only what the cell can
        // show is measured and elided.
        const QString text = moToolbox::Graph_VisibleText(index.data(Qt::DisplayRole).toString(), r.width());
        if (column == 0) {
            const QPixmap picture = m_list->rowPicture(row);
            if (!picture.isNull()) {
                // The size in layout units, not in pixels: a picture made for a high-density
                // screen would otherwise be placed as if it were larger than it is drawn.
                const QSize s = picture.deviceIndependentSize().toSize();
                painter->drawPixmap(r.left() + 2, r.top() + (r.height() - s.height()) / 2, picture);
                textLeft += s.width() + 2;
            }
        }
        if (m_list->cellType(row, column) == ListBox::TypeCheckBox) {
            // A check box with a text stands before the text; one without stands in the middle.
            const bool withText = !text.isEmpty();
            QStyleOptionButton box;
            const int boxLeft = withText ? r.left() + textLeft : r.left() + (r.width() - 14) / 2;
            box.rect = QRect(boxLeft, r.top() + (r.height() - 14) / 2, 14, 14);
            box.state = QStyle::State_Enabled | (m_list->cellCheck(row, column) ? QStyle::State_On : QStyle::State_Off);
            // The style draws the box in the palette's current group: the disabled one for a disabled list.
            box.palette = opt.palette;
            box.palette.setCurrentColorGroup(m_list->isEnabled() ? QPalette::Active : QPalette::Disabled);
            if (!m_list->isEnabled())
                box.state &= ~QStyle::State_Enabled;
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
            // A check box alone ends the painting here, so onCellTextPaint is not called for such
            // a cell.
            if (!withText)
                return;
            textLeft += 14 + 4;
        }

        painter->save();
        painter->translate(r.topLeft());
        painter->setClipRect(local);
        painter->setFont(opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        // The highlighted text colour is meant for the style's selection ground. Where the owner
        // painted the background itself, the normal text colour is kept even for a selected row.
        painter->setPen(opt.palette.color(selected && !painted ? QPalette::HighlightedText : QPalette::Text));
        bool textDone = m_list->onCellTextPaint && m_list->onCellTextPaint(m_list, *painter, row, column, local);
        if (!textDone && !text.isEmpty()) {
            const QRect textRect = local.adjusted(textLeft, 0, -2, 0);
            // Null means that the text could not be kept in the cache; the cell then shows no
            // text. The pointer belongs to the cache and is used at once.
            if (const QStaticText *shown = m_list->fittedText(text, textRect.width(), opt.font, opt.fontMetrics)) {
                const QSizeF size = shown->size();
                const Qt::Alignment align = m_list->columnAlignment(column);
                qreal x = textRect.left();
                if (align & Qt::AlignRight)
                    x = textRect.left() + textRect.width() - size.width();
                else if (align & Qt::AlignHCenter)
                    x = textRect.left() + (textRect.width() - size.width()) / 2;
                painter->drawStaticText(QPointF(x, textRect.top() + (textRect.height() - size.height()) / 2), *shown);
            }
        }
        painter->restore();
    }

    // Fitting a column to its cells measures no more of a text than a screen shows.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A size the model gives for the cell comes before any measuring.
        const QVariant given = index.data(Qt::SizeHintRole);
        if (given.isValid())
            return given.toSize();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QScreen *screen = m_list->screen();
        opt.text = moToolbox::Graph_VisibleText(opt.text, screen ? screen->geometry().width() : 4096);
        const QWidget *widget = opt.widget;
        return (widget ? widget->style() : QApplication::style())->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    }

    // Makes the line edit for a cell and ties it to the owner's handlers. onCellGotFocus is called
    // as the editor is made, before the view fills it through setEditorData.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (m_list->editorMaxLength() > 0)
            TextField::of(editor).setMaxLength(m_list->editorMaxLength());
        const int row = index.row();
        const int column = index.column();
        ListBox *list = m_list;
        // textEdited is sent for the user's typing only, so filling the editor from the model does
        // not reach onCellTextChange.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [list, row, column](const QString &) {
            if (list->onCellTextChange)
                list->onCellTextChange(list, row, column);
        });
        editor->installEventFilter(const_cast<ListBoxDelegate *>(this));
        // eventFilter gets only the editor object, so the cell it stands for is kept on it as
        // properties. They hold the position the cell had when editing began.
        editor->setProperty("listRow", row);
        editor->setProperty("listColumn", column);
        if (list->onCellGotFocus)
            list->onCellGotFocus(list, row, column);
        return editor;
    }

    // A cell's text of any length (a document written elsewhere) is not cut unseen by its editor's limit.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // An editor that TextField does not know is filled by the base class in the usual way.
        const TextField field = TextField::of(editor);
        if (!field.exists())
            return QStyledItemDelegate::setEditorData(editor, index);
        field.setText(index.data(Qt::EditRole).toString());
    }

    // Checks are toggled by the list's own press handling, never a second time by the view.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The owner sees a key before the base class does. When its handler returns true the key
        // goes no further, so it can also hold back Enter, Tab or Escape, which would otherwise
        // end the edit.
        if (event->type() == QEvent::KeyPress && m_list->onCellKeyDown) {
            auto *key = static_cast<QKeyEvent *>(event);
            const int row = object->property("listRow").toInt();
            const int column = object->property("listColumn").toInt();
            if (m_list->onCellKeyDown(m_list, row, column, key->text()))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    ListBox *m_list;
};

namespace {
// One runner for every list in the program, kept in a function so that it is made at first use.
// While it is empty, runMenu shows the menu itself.
ListBox::MenuRunner &menuRunnerSlot()
{
    static ListBox::MenuRunner runner;
    return runner;
}
} // namespace

ListBox::ListBox(QWidget *parent) : QTableView(parent)
{
    m_model = new ListBoxModel(this);
    setItemDelegate(new ListBoxDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed);
    // Scrolling by rows makes the scroll bar's value a row number; topVisibleRow and
    // setTopVisibleRow depend on it.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, this));
    // The columns are fitted to the viewport's width by applyColumnWidths, so the list offers no
    // sideways scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setShowGrid(false);
    setWordWrap(false);
    // Without tracking, moves with no button held would not arrive and onMouseMove would stay
    // silent.
    setMouseTracking(true);
    verticalHeader()->hide();
    // The style's own smallest section would otherwise keep setDefaultRowHeight from making low
    // rows.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ListBox::headerClicked);
    showModel(m_model);
}

// Puts a model into the view and renews all that hangs on the model: the selection, the header's
// separate selection and the watches on its changes. Both the constructor and setSourceModel come
// through here.
void ListBox::showModel(QAbstractItemModel *model)
{
    // setModel makes a new selection model and does not delete the one before, so that one is
    // remembered here and deleted once the view has let go of it.
    QItemSelectionModel *old = selectionModel();
    // The own model lives on while a source is shown. If its old watches stayed connected, changes
    // in it would still ask for whole layouts, and each return to it would add another set.
    for (const QMetaObject::Connection &c : std::exchange(m_layoutWatch, {}))
        disconnect(c);
    setModel(model);
    delete old;
    // The header repaints itself whole at every change of a selection it shares, and it shows none.
    delete std::exchange(m_headerSelection, new QItemSelectionModel(model, this));
    horizontalHeader()->setSelectionModel(m_headerSelection);
    m_layoutWhole = true;
    // Anything but rows added at the end can move or change what is already painted, so
    // doItemsLayout must then do its full work. Insertions are judged in rowsInserted.
    const auto whole = [this] { m_layoutWhole = true; };
    m_layoutWatch = {connect(model, &QAbstractItemModel::rowsRemoved, this, whole),
                     connect(model, &QAbstractItemModel::rowsMoved, this, whole),
                     connect(model, &QAbstractItemModel::columnsInserted, this, whole),
                     connect(model, &QAbstractItemModel::columnsRemoved, this, whole),
                     connect(model, &QAbstractItemModel::columnsMoved, this, whole),
                     connect(model, &QAbstractItemModel::layoutChanged, this, whole),
                     connect(model, &QAbstractItemModel::modelReset, this, whole)};
    // The selection model is new with each model, so the owner's handler has to be connected again
    // each time.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (onChange)
            onChange(this);
    });
}

// Shows source through a proxy, or goes back to the own rows when source is null. The list deletes
// the proxy it made but not the source.
void ListBox::setSourceModel(QAbstractItemModel *source)
{
    if (source == m_source)
        return;
    m_source = source;
    if (!source) {
        // The view is moved to the other model before the proxy is deleted, so it does not lose
        // its model in between. The same order is kept below when one proxy takes another's place.
        showModel(m_model);
        delete m_proxy;
        m_proxy = nullptr;
        applyColumnWidths();
        return;
    }
    auto *proxy = new ListBoxProxyModel(this);
    proxy->setSourceModel(source);
    showModel(proxy);
    delete m_proxy;
    m_proxy = proxy;
    applyColumnWidths();
}

QModelIndex ListBox::cellIndex(int row, int column) const
{
    return model()->index(row, column);
}

// Goes through the shown model's setData, so a click works for own rows and for a source alike,
// whereas setCellCheck changes own rows only.
void ListBox::toggleCheck(int row, int column)
{
    // The model reports the user's check to CellAction.
    model()->setData(cellIndex(row, column), cellCheck(row, column) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

ListBox::~ListBox() = default;

int ListBox::columnCount() const
{
    return model()->columnCount();
}

// Sets the own model's columns even while a source is shown; columnCount then still gives the
// source's count as the proxy reports it.
void ListBox::setColumnCount(int count)
{
    m_model->setColumns(count);
    applyColumnWidths();
}

void ListBox::setColumnWidths(const QString &widths)
{
    m_columnWidths = widths;
    applyColumnWidths();
}

QString ListBox::heading(int column) const
{
    return model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString ListBox::ownHeading(int column) const
{
    return m_model->heading(column);
}

void ListBox::setHeading(int column, const QString &text)
{
    m_model->setHeading(column, text);
    // The heading was changed in the own model, which the proxy does not stand on, so the header
    // showing the proxy has to be told separately.
    if (m_proxy)
        emit m_proxy->headerDataChanged(Qt::Horizontal, column, column);
}

bool ListBox::hasHeader() const
{
    // Asks whether the header was hidden, not whether it is visible: a header in a list not yet on
    // screen is not visible but still counts as there.
    return !horizontalHeader()->isHidden();
}

void ListBox::setHasHeader(bool on)
{
    horizontalHeader()->setVisible(on);
}

void ListBox::setDefaultRowHeight(int height)
{
    m_rowHeight = qMax(1, height);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
}

ListBox::CellType ListBox::columnType(int column) const
{
    return CellType(m_model->columnType(column));
}

void ListBox::setColumnType(int column, CellType type)
{
    m_model->setColumnType(column, type);
    viewport()->update();
}

void ListBox::setColumnAlignment(int column, Qt::Alignment alignment)
{
    m_alignments.insert(column, alignment);
    viewport()->update();
}

bool ListBox::columnSortable(int column) const
{
    return m_model->columnSortable(column);
}

void ListBox::setColumnSortable(int column, bool sortable)
{
    m_model->setColumnSortable(column, sortable);
}

// Only marks the column and draws its arrow in the current m_sortOrder; the rows move when
// sortRows is called. A negative column means none and takes the arrow away.
void ListBox::setSortedColumn(int column)
{
    m_sortedColumn = column;
    if (column >= 0) {
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(column, m_sortOrder);
    } else {
        horizontalHeader()->setSortIndicatorShown(false);
    }
}

// Sorts by the marked column and does nothing where none is marked or the column does not exist. A
// source is sorted by its proxy; own rows are sorted here, through onCompareRows or by text.
void ListBox::sortRows()
{
    const int column = m_sortedColumn;
    if (column < 0 || column >= columnCount())
        return;
    if (m_source) {
        m_proxy->sort(column, m_sortOrder);
        return;
    }
    // The row numbers are sorted, not the rows, so the cells stay put while they are compared.
    // Cells "b", "a", "c" give 1, 0, 2: each place holds the old number of the row that goes
    // there.
    QVector<int> order(rowCount());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    auto compare = [this, column](int a, int b) {
        int result = 0;
        // The owner's result counts only if its handler returns true; otherwise the cells' texts
        // are compared without regard to case.
        if (!(onCompareRows && onCompareRows(this, a, b, column, result)))
            result = QString::compare(cell(a, column), cell(b, column), Qt::CaseInsensitive);
        return result;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Descending tests for greater and does not reverse the sorted list, so equal rows keep
        // their order in both directions.
        const int c = compare(a, b);
        return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    m_model->reorder(order);
}

void ListBox::headerClicked(int column)
{
    if (!columnSortable(column))
        return;
    // A click on the sorted column turns the order round; another column starts ascending. The
    // order must be set before setSortedColumn, which draws the arrow from it, and the column
    // before sortRows, which reads it.
    if (m_sortedColumn == column)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortOrder = Qt::AscendingOrder;
    setSortedColumn(column);
    sortRows();
}

int ListBox::rowCount() const
{
    return model()->rowCount();
}

// Like the other methods that add, remove or move rows, it works on own rows only and is silently
// without effect while a source is shown.
void ListBox::addRow(const QString &firstCell)
{
    if (!m_source)
        m_model->insertRowAt(rowCount(), {firstCell});
}

void ListBox::addRow(const QStringList &cells)
{
    if (!m_source)
        m_model->insertRowAt(rowCount(), cells);
}

void ListBox::insertRow(int row, const QString &firstCell)
{
    if (!m_source)
        m_model->insertRowAt(row, {firstCell});
}

void ListBox::removeRow(int row)
{
    if (!m_source)
        m_model->removeRowAt(row);
}

void ListBox::removeAllRows()
{
    if (!m_source)
        m_model->clearRows();
}

void ListBox::moveRow(int from, int to)
{
    if (!m_source)
        m_model->moveRowTo(from, to);
}

// Checks against the model being shown, so with a source the limits are the proxy's rows and
// columns.
static bool validCell(const ListBox *l, int row, int column)
{
    return row >= 0 && row < l->rowCount() && column >= 0 && column < l->columnCount();
}

// A cell outside the list gives an empty text, so callers need not check the row first.
QString ListBox::cell(int row, int column) const
{
    if (!validCell(this, row, column))
        return QString();
    return m_source ? cellIndex(row, column).data(Qt::DisplayRole).toString() : m_model->row(row).cells[column].text;
}

void ListBox::setCell(int row, int column, const QString &text)
{
    if (m_source || !validCell(this, row, column))
        return;
    // The text is written straight into the stored row, which tells nobody; cellChanged has to
    // follow so that the view and other listeners hear of it.
    m_model->row(row).cells[column].text = text;
    m_model->cellChanged(row, column);
}

QVariant ListBox::cellTag(int row, int column) const
{
    if (!validCell(this, row, column))
        return QVariant();
    return m_source ? cellIndex(row, column).data(Qt::UserRole) : m_model->row(row).cells[column].tag;
}

void ListBox::setCellTag(int row, int column, const QVariant &tag)
{
    if (m_source || !validCell(this, row, column))
        return;
    QVariant &kept = m_model->row(row).cells[column].tag;
    // Setting the same tag again reports nothing, so a handler that writes a tag back does not set
    // off another round.
    if (kept == tag)
        return;
    kept = tag;
    // A tag is what a cell stands for (a rule's field or action): who keeps a copy must hear of it.
    m_model->cellChanged(row, column);
}

bool ListBox::cellCheck(int row, int column) const
{
    if (!validCell(this, row, column))
        return false;
    // Only a full check counts: a source's partly checked cell is read as unchecked, and
    // toggleCheck then checks it.
    if (m_source)
        return cellIndex(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return m_model->row(row).cells[column].checked;
}

void ListBox::setCellCheck(int row, int column, bool checked)
{
    if (m_source || !validCell(this, row, column))
        return;
    m_model->row(row).cells[column].checked = checked;
    m_model->cellChanged(row, column);
}

ListBox::CellType ListBox::cellType(int row, int column) const
{
    // Under a source only the column has a type, and a column left at the default is a normal one.
    // For own rows the model works out the type from row and column.
    if (m_source) {
        const int type = m_model->columnType(column);
        return type == TypeDefault ? TypeNormal : CellType(type);
    }
    return CellType(m_model->effectiveType(row, column));
}

void ListBox::setCellType(int row, int column, CellType type)
{
    if (m_source || !validCell(this, row, column))
        return;
    m_model->row(row).cells[column].type = type;
    m_model->cellChanged(row, column);
}

QVariant ListBox::rowTag(int row) const
{
    return !m_source && row >= 0 && row < rowCount() ? m_model->row(row).tag : QVariant();
}

// Unlike a cell's tag, a row's tag is stored without any notice to the view or to listeners.
void ListBox::setRowTag(int row, const QVariant &tag)
{
    if (!m_source && row >= 0 && row < rowCount())
        m_model->row(row).tag = tag;
}

QPixmap ListBox::rowPicture(int row) const
{
    if (row < 0 || row >= rowCount())
        return QPixmap();
    return m_source ? cellIndex(row, 0).data(Qt::DecorationRole).value<QPixmap>() : m_model->row(row).picture;
}

void ListBox::setRowPicture(int row, const QPixmap &picture)
{
    if (m_source || row < 0 || row >= rowCount())
        return;
    m_model->row(row).picture = picture;
    // Column 0 is reported because paint draws the row's picture there.
    m_model->cellChanged(row, 0);
}

bool ListBox::isRowSelected(int row) const
{
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, {});
}

// Adds the row to the selection or takes it out and leaves the other selected rows as they are;
// setListIndex is the one that replaces the selection.
void ListBox::setRowSelected(int row, bool selected)
{
    if (row < 0 || row >= rowCount())
        return;
    selectionModel()->select(cellIndex(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                                          | QItemSelectionModel::Rows);
}

int ListBox::listIndex() const
{
    // The topmost selected row, which need not be the current one or the one selected last.
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> ListBox::selectedRows() const
{
    // Rows are selected whole, so the ranges' rows are the selected rows.
    QList<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r);
    // Ranges come in no promised order: 5 to 6 and then 2 to 3 must still give 2, 3, 5, 6, since
    // listIndex takes the first as the topmost.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ListBox::setListIndex(int row)
{
    // A row outside the list, -1 among them, means no selection.
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(cellIndex(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListBox::selectedRowCount() const
{
    return int(selectionModel()->selectedRows().size());
}

int ListBox::topVisibleRow() const
{
    return verticalScrollBar()->value();
}

void ListBox::setTopVisibleRow(int row)
{
    // Layout may not have run yet for a hidden list; the scroll range is brought up to date first.
    updateGeometries();
    // The scroll bar keeps the value within its range, so a row near the end stops at the last
    // full page.
    verticalScrollBar()->setValue(qMax(0, row));
}

// A point over no row, such as the empty space below the last one, gives -1. Only the height
// counts.
int ListBox::rowFromPoint(int x, int y) const
{
    Q_UNUSED(x);
    const int r = rowAt(y);
    return r < 0 || r >= rowCount() ? -1 : r;
}

int ListBox::columnFromPoint(int x, int y) const
{
    Q_UNUSED(y);
    return columnAt(x);
}

// Turns a list such as "60,25%,*" into widths. With 4 columns and 300 to share, the first two get
// 60 and 75; the star and the missing fourth entry split the remaining 165 into 82 each, and the
// odd unit is left over. An empty entry counts as a star, and one that is no number becomes 0.
QList<int> ListBox::computeColumnWidths(const QString &entries, int count, int totalWidth)
{
    // -1 marks a column still waiting for its share. Given widths are held at 0 or more, so the
    // mark cannot be mistaken for one of them.
    QList<int> widths(count, -1);
    const QStringList parts = entries.split(QLatin1Char(','));
    int used = 0;
    int stars = 0;
    for (int i = 0; i < count; ++i) {
        const QString p = i < parts.size() ? parts[i].trimmed() : QStringLiteral("*");
        if (p == QLatin1String("*") || p.isEmpty()) {
            ++stars;
            continue;
        }
        int w = 0;
        if (p.endsWith(QLatin1Char('%')))
            w = int(p.chopped(1).toDouble() * totalWidth / 100.0);
        else
            w = p.toInt();
        widths[i] = qMax(0, w);
        used += widths[i];
    }
    // Where the given widths already fill the room or exceed it, the stars get 0 and not a
    // negative width.
    const int share = stars > 0 ? qMax(0, (totalWidth - used) / stars) : 0;
    for (int &w : widths)
        if (w < 0)
            w = share;
    return widths;
}

void ListBox::applyColumnWidths()
{
    const int count = columnCount();
    const int total = viewport()->width();
    const QList<int> widths = computeColumnWidths(m_columnWidths, count, total);
    const QStringList parts = m_columnWidths.split(QLatin1Char(','));
    for (int i = 0; i < count; ++i) {
        // Only a width given as 0 hides its column.
        setColumnHidden(i, i < parts.size() && parts[i].trimmed() == QLatin1String("0"));
        // A width that works out as 0 without being given as "0" leaves the column shown at the
        // width it had, as when a star finds no room.
        if (widths[i] > 0)
            setColumnWidth(i, widths[i]);
    }
}

void ListBox::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Rows and headings laid out while the list was hidden (on a page not shown) are placed again now,
    // and the current row is brought whole into view.
    updateGeometries();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

// Notes whether rows were only added at the end, for doItemsLayout to use. Several additions
// before one layout are joined: row 10 and then rows 11 to 12 leave m_appendedFrom at 10. An
// insertion higher up moves the rows below it and asks for the whole layout.
void ListBox::rowsInserted(const QModelIndex &parent, int start, int end)
{
    if (!parent.isValid() && end == model()->rowCount() - 1)
        m_appendedFrom = m_appendedFrom < 0 ? start : std::min(m_appendedFrom, start);
    else
        m_layoutWhole = true;
    QTableView::rowsInserted(parent, start, end);
}

void ListBox::doItemsLayout()
{
    // Both notes are taken and reset at once, whichever way the layout goes, so neither carries
    // over into the next one.
    const int from = std::exchange(m_appendedFrom, -1);
    if (std::exchange(m_layoutWhole, false) || from < 0) {
        QTableView::doItemsLayout();
        return;
    }
    // A list that grows a row or two at a time would otherwise paint every shown row at each growth.
    // The rows above stay as painted; a scroll moves them and paints what it uncovers.
    const int offset = verticalHeader()->offset();
    updateGeometries();
    const int last = model()->rowCount() - 1;
    // Laying out can move the rows (a list kept at its end) without moving what is painted.
    if (const int moved = offset - verticalHeader()->offset())
        viewport()->scroll(0, moved);
    // The appended rows may be fewer by now than when they were noted; then there is nothing left
    // to paint.
    if (from > last)
        return;
    // Only the strip of new rows that lies in view is painted. Unscrolled, with rows 20 high in a
    // viewport of 100, a new row 3 repaints 60 to 80; a new row 10 starts at 200, below the
    // bottom, and repaints nothing.
    const int top = std::max(0, rowViewportPosition(from));
    const int bottom = std::min(viewport()->height(), rowViewportPosition(last) + rowHeight(last));
    if (top < bottom)
        viewport()->update(0, top, viewport()->width(), bottom - top);
}

void ListBox::keyboardSearch(const QString &search)
{
    // A key with a control character types nothing to look for: under X, Ctrl+Space's text is U+0000.
    if (search.trimmed().isEmpty()
        || std::any_of(search.cbegin(), search.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return;
    QTableView::keyboardSearch(search);
}

void ListBox::resizeEvent(QResizeEvent *event)
{
    // The base class goes first so that the viewport already has its new width when the columns
    // are fitted to it.
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

// Gives the text cut to room with an ellipsis and laid out ready to draw, from a cache, since the
// same cells are painted again and again. The result belongs to the cache and may go at a later
// insertion, so callers must not keep it.
QStaticText *ListBox::fittedText(const QString &text, int room, const QFont &font, const QFontMetrics &metrics) const
{
    // Every cell of a list has the same font but for a change of it; building the font's key would cost
    // more than the lookup.
    if (font != m_fittedFont) {
        // The key holds only width and text, so layouts made in another font have to go when the
        // font changes.
        m_fittedTexts.clear();
        m_fittedFont = font;
    }
    // The null character keeps width and text apart: without it, width 1 with "23" and width 12
    // with "3" would both be "123".
    const QString key = QString::number(room) + QChar(0) + text;
    if (QStaticText *known = m_fittedTexts.object(key))
        return known;
    auto *fitted = new QStaticText(metrics.elidedText(text, Qt::ElideRight, room));
    // Otherwise a cell whose text looks like markup would be drawn as rich text.
    fitted->setTextFormat(Qt::PlainText);
    fitted->prepare(QTransform(), font);
    // A cache that refuses an entry deletes it at once, so the pointer must not be handed out
    // then.
    return m_fittedTexts.insert(key, fitted) ? fitted : nullptr;
}

bool ListBox::viewportEvent(QEvent *event)
{
    // A scroll bar coming or going changes the width the columns share.
    if (event->type() == QEvent::Resize)
        applyColumnWidths();
    return QTableView::viewportEvent(event);
}

// Offers a press to one taker after another: the owner's onMouseDown, then for the left button
// onCellClick, a check box, and last the view, which selects. Whoever takes it ends the chain.
void ListBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Every press starts afresh, so a drag or claim whose release did not arrive cannot carry
    // over.
    m_claimed = false;
    m_dragging = false;
    m_dragRow = -1;
    if (event->button() == Qt::LeftButton && onMouseDown && onMouseDown(this, p.x(), p.y())) {
        // From here to the release, moves and the release go to the owner alone and the view sees
        // none of them.
        m_claimed = true;
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    const int row = rowFromPoint(p.x(), p.y());
    const int column = columnAt(p.x());
    if (row >= 0 && column >= 0) {
        // The owner is given the click's place within the cell, not within the list.
        const QRect cellRect = visualRect(cellIndex(row, column));
        if (onCellClick && onCellClick(this, row, column, p.x() - cellRect.left(), p.y() - cellRect.top())) {
            event->accept();
            return;
        }
        if (cellType(row, column) == TypeCheckBox) {
            // A check toggles in place and leaves the selection as it is.
            toggleCheck(row, column);
            event->accept();
            return;
        }
        // With Shift or Ctrl held the press is meant for the selection, so no row drag is
        // prepared. Otherwise the row is only noted, and the view still gets the press and selects
        // it.
        if (m_allowReorder && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            m_dragRow = row;
            m_dragStart = p;
        }
    }
    QTableView::mousePressEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_claimed) {
        if (onMouseDrag)
            onMouseDrag(this, p.x(), p.y());
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        if (onMouseMove)
            onMouseMove(this, p.x(), p.y());
        QTableView::mouseMoveEvent(event);
        return;
    }
    // A press turns into a row drag only once the pointer has gone the system's drag distance, so
    // a slightly shaky click still selects. Until then the view gets the moves.
    if (m_dragRow >= 0) {
        if (!m_dragging && (p - m_dragStart).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging)
            return; // a row drag: the selection does not follow the pointer
    }
    QTableView::mouseMoveEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_claimed) {
        // Cleared before the owner is called, so the press is already over for anything its
        // handler sets off.
        m_claimed = false;
        if (onMouseUp)
            onMouseUp(this, p.x(), p.y());
        event->accept();
        return;
    }
    if (m_dragging && m_dragRow >= 0) {
        // The drag's state is copied and reset before the owner's handlers run, for the same
        // reason.
        const int from = m_dragRow;
        int to = rowFromPoint(p.x(), p.y());
        // Letting go where there is no row means the last one: in a list of 5 rows, row 4.
        if (to < 0)
            to = rowCount() - 1;
        m_dragging = false;
        m_dragRow = -1;
        // The owner is asked before anything moves, and true from its handler calls the move off.
        // onRowsReordered comes only after the row has moved and been selected again.
        const bool cancelled = onDragReorderRows && onDragReorderRows(this, from, to);
        if (!cancelled && to >= 0 && to < rowCount() && to != from) {
            moveRow(from, to);
            setListIndex(to);
            if (onRowsReordered)
                onRowsReordered(this, from, to);
        }
        event->accept();
        return;
    }
    m_dragRow = -1;
    QTableView::mouseReleaseEvent(event);
}

// Qt sends this in place of the second press of a double click, so the owner's claim and the check
// box are handled here as well. Two quick clicks on a check box thus toggle it twice and open no
// editor.
void ListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // A second press on a claimed spot is claimed too.
    if (event->button() == Qt::LeftButton && onMouseDown && onMouseDown(this, p.x(), p.y())) {
        m_claimed = true;
        event->accept();
        return;
    }
    const int row = rowFromPoint(p.x(), p.y());
    const int column = columnAt(p.x());
    if (row >= 0 && column >= 0 && cellType(row, column) == TypeCheckBox) {
        toggleCheck(row, column);
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void ListBox::leaveEvent(QEvent *event)
{
    if (onMouseExit)
        onMouseExit(this);
    QTableView::leaveEvent(event);
}

void ListBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!onConstructContextualMenu)
        return;
    // The menu lives only until this method returns, so the owner's handler should not keep hold
    // of it. A handler that returns false or adds nothing means no menu at all.
    QMenu menu(this);
    const QPoint p = event->pos(); // viewport coordinates
    if (!onConstructContextualMenu(this, &menu, p.x(), p.y()) || menu.isEmpty())
        return;
    QAction *chosen = runMenu(menu, event->globalPos());
    // Nothing is chosen when the menu is closed without a pick, and the owner is then not called.
    if (chosen && onContextualMenuAction)
        onContextualMenuAction(this, chosen);
}

// Replaces the way menus are run for all lists at once; an empty runner brings back the normal
// menu.
void ListBox::setMenuRunner(MenuRunner runner)
{
    menuRunnerSlot() = std::move(runner);
}

QAction *ListBox::runMenu(QMenu &menu, const QPoint &globalPos)
{
    if (menuRunnerSlot())
        return menuRunnerSlot()(menu, globalPos);
    return menu.exec(globalPos);
}
