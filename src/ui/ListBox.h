#pragma once

#include <functional>

#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QTableView>
#include <QVariant>

class QMenu;
class QAction;
class ListBoxModel;
class ListBoxProxyModel;

// The program's multi-column list: rows of cells, each with a text, a tag, a type (plain, editable
// text, check box) and a check; a tag and a picture per row; headings, column widths given as
// "24,15%,*", columns that can or cannot be sorted, several selected rows, editing in place and
// reordering rows by dragging. Code changes never raise the events; only the user's actions do.
//
// The rows are the list's own, or those of a model that their owner keeps (setSourceModel), shown
// without a copy; the headings, column types, alignment and events stay the list's.
//
// Events are handlers that the owning window binds; an unbound handler does nothing. Coordinates of
// the mouse handlers are in pixels from the top-left corner of the rows' area (below the headings);
// those of CellClick from the cell's top-left corner.
class ListBox : public QTableView {
    Q_OBJECT

public:
    enum CellType { TypeDefault = 0, TypeNormal = 1, TypeCheckBox = 2, TypeEditable = 3 };

    explicit ListBox(QWidget *parent = nullptr);
    ~ListBox() override;

    // Columns
    int columnCount() const;
    void setColumnCount(int count);
    QString columnWidths() const { return m_columnWidths; }
    void setColumnWidths(const QString &widths);
    QString heading(int column) const;
    void setHeading(int column, const QString &text);
    bool hasHeader() const;
    void setHasHeader(bool on);
    int defaultRowHeight() const { return m_rowHeight; }
    void setDefaultRowHeight(int height);
    CellType columnType(int column) const;
    void setColumnType(int column, CellType type);
    // The most an editable cell's editor takes as typed or pasted (a longer kept text widens it; see
    // TextField::setText); a line edit's own limit unless set.
    int editorMaxLength() const { return m_editorMaxLength; }
    void setEditorMaxLength(int length) { m_editorMaxLength = length; }
    // Horizontal alignment of a column's texts; left unless set.
    Qt::Alignment columnAlignment(int column) const { return m_alignments.value(column, Qt::AlignLeft); }
    void setColumnAlignment(int column, Qt::Alignment alignment);
    bool columnSortable(int column) const;
    void setColumnSortable(int column, bool sortable);
    // Sorted column, -1 for none (the list's "HeadingIndex").
    int sortedColumn() const { return m_sortedColumn; }
    void setSortedColumn(int column);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order) { m_sortOrder = order; }
    // Sorts the rows by the sorted column, through CompareRows where it answers.
    void sortRows();

    // Shows the rows of source (its texts, checks, tags as Qt::UserRole and the row picture as
    // Qt::DecorationRole of column 0) in place of the list's own; nullptr shows the own rows again.
    // While a source is shown the calls that add, remove, move or write rows do nothing: the source's
    // owner changes it, and a sort asks the source to sort itself.
    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    // Rows
    int rowCount() const;
    void addRow(const QString &firstCell = QString());
    void addRow(const QStringList &cells);
    // Inserts a row at index row (0 = top, rowCount() = end).
    void insertRow(int row, const QString &firstCell = QString());
    void removeRow(int row);
    void removeAllRows();
    // Moves one row so that it ends at index to.
    void moveRow(int from, int to);

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QVariant cellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant &tag);
    bool cellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    // The cell's own type, or its column's when the cell has none.
    CellType cellType(int row, int column) const;
    void setCellType(int row, int column, CellType type);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant &tag);
    QPixmap rowPicture(int row) const;
    void setRowPicture(int row, const QPixmap &picture);

    // Selection
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    // First selected row, -1 when none.
    int listIndex() const;
    // Selects only that row (-1: none).
    void setListIndex(int row);
    int selectedRowCount() const;
    // The selected rows in ascending order, read from the selection's ranges.
    QList<int> selectedRows() const;

    // Scrolling and hit testing
    int topVisibleRow() const;
    void setTopVisibleRow(int row);
    int rowFromPoint(int x, int y) const;
    int columnFromPoint(int x, int y) const;

    bool allowRowReordering() const { return m_allowReorder; }
    void setAllowRowReordering(bool on) { m_allowReorder = on; }

    // Widths in pixels of count columns for widths such as "24,15%,*,0" and a total width: pixels,
    // a percentage of the total, or "*" for an equal share of what the others leave; 0 hides.
    static QList<int> computeColumnWidths(const QString &entries, int count, int totalWidth);

    // Menus shown by the list (context menu) and by its owners (pop-up cells) pass through this,
    // so that tests can answer them; the default runs the menu at the point.
    using MenuRunner = std::function<QAction *(QMenu &, const QPoint &)>;
    static void setMenuRunner(MenuRunner runner);
    static QAction *runMenu(QMenu &menu, const QPoint &globalPos);

    // Event handlers
    std::function<bool(ListBox *, QPainter &, int row, int column, const QRect &cell)> onCellBackgroundPaint;
    std::function<bool(ListBox *, QPainter &, int row, int column, const QRect &cell)> onCellTextPaint;
    std::function<bool(ListBox *, int row, int column, int x, int y)> onCellClick;
    // A check toggled or an edited text committed by the user.
    std::function<void(ListBox *, int row, int column)> onCellAction;
    std::function<void(ListBox *, int row, int column)> onCellGotFocus;
    std::function<void(ListBox *, int row, int column)> onCellTextChange;
    std::function<bool(ListBox *, int row, int column, const QString &key)> onCellKeyDown;
    // True claims the press: no selection, drag, cell click or edit follows, and the list reports
    // the drag and the release to MouseDrag and MouseUp.
    std::function<bool(ListBox *, int x, int y)> onMouseDown;
    std::function<void(ListBox *, int x, int y)> onMouseDrag;
    std::function<void(ListBox *, int x, int y)> onMouseMove;
    std::function<void(ListBox *, int x, int y)> onMouseUp;
    std::function<void(ListBox *)> onMouseExit;
    // The selection changed.
    std::function<void(ListBox *)> onChange;
    // Sets result (<0, 0, >0) and returns true to decide the order of two rows itself.
    std::function<bool(ListBox *, int row1, int row2, int column, int &result)> onCompareRows;
    // Fills the menu; true shows it.
    std::function<bool(ListBox *, QMenu *, int x, int y)> onConstructContextualMenu;
    std::function<bool(ListBox *, QAction *)> onContextualMenuAction;
    // A dragged row is about to move to index to (which the handler may change); true cancels.
    std::function<bool(ListBox *, int from, int &to)> onDragReorderRows;
    // A row was moved by dragging.
    std::function<void(ListBox *, int from, int to)> onRowsReordered;

    ListBoxModel *listModel() const { return m_model; }
    // Rows added at the end since the last layout only grow the scroll range and paint their own area;
    // anything else lays the rows out and paints them all.
    void doItemsLayout() override;
    // The heading set on the list itself (empty when none is).
    QString ownHeading(int column) const;
    // Space, with Control or without, selects: it looks for no row, which would read every row's text
    // of a long list that has none beginning with a blank.
    void keyboardSearch(const QString &search) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    friend class ListBoxModel;
    friend class ListBoxDelegate;
    void applyColumnWidths();
    void headerClicked(int column);
    void showModel(QAbstractItemModel *model);
    void toggleCheck(int row, int column);
    QModelIndex cellIndex(int row, int column) const;

    ListBoxModel *m_model = nullptr;
    QAbstractItemModel *m_source = nullptr;
    ListBoxProxyModel *m_proxy = nullptr;
    QString m_columnWidths;
    QHash<int, Qt::Alignment> m_alignments;
    int m_rowHeight = 20;
    int m_editorMaxLength = 0;
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_allowReorder = false;
    bool m_claimed = false;
    int m_dragRow = -1;
    QPoint m_dragStart;
    bool m_dragging = false;
    // Since the last layout: the first row added at the end (-1 for none), and whether anything else
    // changed the rows or columns.
    int m_appendedFrom = -1;
    bool m_layoutWhole = true;
    QList<QMetaObject::Connection> m_layoutWatch;
    // The header's own selection, which stays empty.
    QItemSelectionModel *m_headerSelection = nullptr;
    // Cell texts cut to their room and laid out for painting in m_fittedFont, by room and text: a row is
    // painted again at every change of the selection or of its cells, and laying a text out costs more
    // than drawing it.
    QStaticText *fittedText(const QString &text, int room, const QFont &font, const QFontMetrics &metrics) const;
    mutable QCache<QString, QStaticText> m_fittedTexts{1024};
    mutable QFont m_fittedFont;
};
