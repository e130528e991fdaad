/*
 * Makes the rows of a list widget the only store of the rules: addRow writes texts and codes into
 * cells and cell tags, and ruleLines reads them back. bindEvents routes the list's events to the
 * methods here, and open appends the add row, which must stay last because row counts and drags
 * are reckoned from it. Mouse events pass through updateButtons, which swaps the row pictures, and
 * a release goes on to buttonAction, which inserts or removes a row. The press state and the last
 * lit row belong to the owner and must outlive the editor.
 */
#include "ui/RulesEditor.h"

#include <QCursor>
#include <QHash>
#include <QMenu>
#include <QPainter>

#include "rules/RuleLine.h"
#include "text/CatalogKeys.h"
#include "text/TextUtil.h"
#include "ui/Alerts.h"
#include "ui/ControlHelpers.h"
#include "ui/ListBox.h"
#include "ui/Pictures.h"

namespace {

const QString kRuleRowTag = QStringLiteral("0");
const QString kAddRowTag = QStringLiteral("1");

qint64 tagNumber(const QVariant &tag)
{
    // Tags hold an integer, a double or decimal text; all read as the whole number.
    if (tag.typeId() == QMetaType::QString)
        return qint64(TextUtil::value(tag.toString()));
    return qint64(tag.toDouble());
}

const Picture *namedPicture(const QString &name)
{
    static const QHash<QString, const Picture *(*)()> pictures = {
        {QStringLiteral("Icon_Add_Deactivated"), &Icon_Add_Deactivated},
        {QStringLiteral("Icon_Add_Activated"), &Icon_Add_Activated},
        {QStringLiteral("Icon_Add_Pressed"), &Icon_Add_Pressed},
        {QStringLiteral("Icon_Remove_Deactivated"), &Icon_Remove_Deactivated},
        {QStringLiteral("Icon_Remove_Activated"), &Icon_Remove_Activated},
        {QStringLiteral("Icon_Remove_Pressed"), &Icon_Remove_Pressed},
        {QStringLiteral("Icon_DoubleArrow"), &Icon_DoubleArrow},
        {QStringLiteral("Icon_Menu_RestoreDefaults"), &Icon_Menu_RestoreDefaults},
        {QStringLiteral("Btn_small_trash"), &Btn_small_trash},
        {QStringLiteral("Icon_SoftBounce_45x45"), &Icon_SoftBounce_45x45},
        {QStringLiteral("Icon_HardBounce_45x45"), &Icon_HardBounce_45x45},
        {QStringLiteral("Icon_Repeating_45x45"), &Icon_Repeating_45x45},
        {QStringLiteral("IconPlugged"), &IconPlugged},
        {QStringLiteral("IconUnplugged"), &IconUnplugged},
        {QStringLiteral("IconStop"), &IconStop},
        {QStringLiteral("IconAlert"), &IconAlert},
    };
    // A name that is not in the table gives a null function pointer, so it ends as a null picture
    // and, in pictureSource, as an empty pixmap.
    const auto accessor = pictures.value(name);
    return accessor ? accessor() : nullptr;
}

} // namespace

// Returned by reference, so assigning to it replaces the source for every editor, picture being
// static and reading it at each call.
std::function<QPixmap(const QString &)> &RulesEditor::pictureSource()
{
    // One pixmap per name for the run, so that a row's picture can be told by its identity.
    static std::function<QPixmap(const QString &)> source = [](const QString &name) {
        static QHash<QString, QPixmap> cache;
        auto it = cache.find(name);
        if (it == cache.end()) {
            const Picture *picture = namedPicture(name);
            it = cache.insert(name, picture ? picture->pixmap() : QPixmap());
        }
        return *it;
    };
    return source;
}

QPixmap RulesEditor::picture(const QString &name)
{
    return pictureSource()(name);
}

RulesEditor::RulesEditor(ListBox *list, InlineButtonPress *press, qint64 *lastLitRow, Kind kind)
    : m_list(list), m_press(press), m_lastLit(lastLitRow), m_kind(kind)
{
    // The default question, which the owner may replace. It shows the message but not the title,
    // and looks up the list's window only when asked.
    confirm = [list](const QString &, const QString &message) {
        return moToolbox::Interface_ConfirmWarning(message, list ? list->window() : nullptr);
    };
}

void RulesEditor::bindEvents()
{
    // The handlers capture this, so the editor must live as long as the list can still send
    // events.
    ListBox *l = m_list;
    l->onCellBackgroundPaint = &RulesEditor::paintRowBackground;
    l->onMouseDown = [this](ListBox *, int x, int y) { return mouseDown(x, y); };
    l->onMouseDrag = [this](ListBox *, int x, int y) { mouseDrag(x, y); };
    // Moves with and without a pressed button share one body, since updateButtons tells them apart
    // by the press state.
    l->onMouseMove = [this](ListBox *, int x, int y) { mouseDrag(x, y); };
    l->onMouseExit = [this](ListBox *) { mouseExit(); };
    l->onMouseUp = [this](ListBox *, int x, int y) { mouseUp(x, y); };
    bindReordering();
    l->onCellKeyDown = [](ListBox *, int, int, const QString &) { return false; };
    if (m_kind == RulesList) {
        l->onCellTextPaint = [this](ListBox *, QPainter &g, int r, int c, const QRect &cell) {
            return cellTextPaint(g, r, c, cell);
        };
        l->onCellClick = [this](ListBox *, int r, int c, int x, int y) { return cellClick(r, c, x, y); };
        l->onCellAction = [this](ListBox *, int r, int c) { cellAction(r, c); };
        l->onConstructContextualMenu = [this](ListBox *, QMenu *m, int x, int y) {
            return constructContextualMenu(m, x, y);
        };
        l->onContextualMenuAction = [this](ListBox *, QAction *a) { return contextualMenuAction(a); };
    } else {
        l->onCellAction = [this](ListBox *, int, int) { markEdited(); };
    }
}

void RulesEditor::bindReordering()
{
    m_list->onDragReorderRows = [this](ListBox *, int from, int &to) { return dragReorderRows(from, to); };
    m_list->onRowsReordered = [this](ListBox *, int, int) { markEdited(); };
}

void RulesEditor::open()
{
    if (m_kind == RulesList) {
        m_list->setHeading(ColButton, QStringLiteral(" "));
        m_list->setHeading(ColField, Multilingua::kHeaderName());
        m_list->setHeading(ColCondition, Multilingua::kCondition());
        m_list->setHeading(ColValue, Multilingua::kValue());
        m_list->setHeading(ColProcess, Multilingua::kProcessThis());
        m_list->setHeading(ColResult, Multilingua::kResult());
        m_list->setHeading(ColActive, QStringLiteral(" "));
        m_list->setColumnType(ColValue, ListBox::TypeEditable);
        m_list->setColumnType(ColActive, ListBox::TypeCheckBox);
        m_list->setColumnType(ColResult, ListBox::TypeEditable);
    }
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_list->setColumnSortable(c, false);
    m_list->addRow(QString());
    const int add = m_list->rowCount() - 1;
    m_list->setRowPicture(add, picture(QStringLiteral("Icon_Add_Deactivated")));
    m_list->setRowTag(add, kAddRowTag);
    // Overrides the column types cell by cell, so that the add row has no check box and no
    // editable value or result. Column 0 holds the button picture and is left alone.
    for (int c = 1; c < m_list->columnCount(); ++c)
        m_list->setCellType(add, c, ListBox::TypeNormal);
}

void RulesEditor::addRow(int row, const QString &ruleText)
{
    m_list->insertRow(row, QString());
    m_list->setRowPicture(row, picture(QStringLiteral("Icon_Remove_Deactivated")));
    m_list->setRowTag(row, kRuleRowTag);
    m_list->setListIndex(row);
    m_list->setTopVisibleRow(row);
    // In a plain list the row is complete with its picture and tag; the cells' contents are the
    // owner's affair.
    if (m_kind != RulesList)
        return;

    RuleLine rule;
    if (ruleText.isEmpty()) {
        rule.active = true; // a new rule: Subject, contains, empty value, All, no result
    } else {
        rule = RuleLines::fromRuleText(ruleText);
    }
    // The text is what the user sees and the tag is what ruleLines stores, so the two must be set
    // together, here and in cellClick.
    m_list->setCell(row, ColField, RuleLines::fieldText(rule.field));
    m_list->setCellTag(row, ColField, rule.field);
    m_list->setCell(row, ColCondition, RuleLines::operatorText(rule.op));
    m_list->setCellTag(row, ColCondition, rule.op);
    m_list->setCell(row, ColValue, rule.value);
    m_list->setCellCheck(row, ColActive, rule.active);
    m_list->setCell(row, ColProcess, RuleLines::sourceText(rule.source));
    m_list->setCellTag(row, ColProcess, rule.source);
    // "No result" stays empty in the row; only the painting shows the word for it.
    m_list->setCell(row, ColResult, rule.result);
}

void RulesEditor::loadRules(const QStringList &lines)
{
    // Inserting at i keeps the lines in order and pushes the add row down, so it stays last. As
    // addRow selects its row, the last line loaded ends up selected.
    for (int i = 0; i < lines.size(); ++i)
        addRow(i, RuleLines::ruleText(lines[i]));
}

int RulesEditor::ruleCount() const
{
    // Leaves out the add row; the lower bound gives 0 rather than -1 for a list that open has not
    // filled yet.
    return qMax(0, m_list->rowCount() - 1);
}

QStringList RulesEditor::ruleLines() const
{
    QStringList out;
    for (int r = 0; r < ruleCount(); ++r) {
        RuleLine rule;
        rule.field = tagNumber(m_list->cellTag(r, ColField));
        rule.op = tagNumber(m_list->cellTag(r, ColCondition));
        rule.value = m_list->cell(r, ColValue);
        rule.active = m_list->cellCheck(r, ColActive);
        rule.source = tagNumber(m_list->cellTag(r, ColProcess));
        rule.result = m_list->cell(r, ColResult);
        out << RuleLines::toLine(rule);
    }
    return out;
}

bool RulesEditor::isAddRow(int row) const
{
    return m_list->rowTag(row).toString() == kAddRowTag;
}

bool RulesEditor::paintRowBackground(ListBox *list, QPainter &g, int row, int, const QRect &cell)
{
    return Interface_PaintRowBackground(g, cell, list->isRowSelected(row));
}

bool RulesEditor::cellTextPaint(QPainter &g, int row, int column, const QRect &cell)
{
    if (isAddRow(row))
        return false;
    if (column == ColResult) {
        if (!m_list->cell(row, column).trimmed().isEmpty())
            return false;
        g.drawText(QRect(2, 0, cell.width() - 4, cell.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   Multilingua::kBounceReasonUndefined());
        return true;
    }
    if (column != ColField && column != ColCondition && column != ColProcess)
        return false;
    g.drawPixmap(0, 3, picture(QStringLiteral("Icon_DoubleArrow")));
    // The text starts at 13, right of the arrow, and one pixel stays free at the end: a cell 100
    // wide gives a limit of 86, so the text ends by 99. A cell narrower than 14 gets 0 instead of
    // a negative width.
    const int limit = qMax(0, cell.width() - 14);
    const QString text = g.fontMetrics().elidedText(m_list->cell(row, column), Qt::ElideRight, limit);
    g.drawText(13, 14, text);
    return true;
}

QList<QPair<QString, qint64>> RulesEditor::menuItems(int column)
{
    // The second value is the code stored in the cell's tag, not the position in the menu: the
    // process column skips 1 and 4, so its third item, Recipient, has code 3.
    switch (column) {
    case ColField:
        return {{Multilingua::kSubject(), 0}, {Multilingua::kSender(), 1}, {Multilingua::kMessage(), 2},
                {Multilingua::kRecipient(), 3}};
    case ColCondition:
        return {{kisnotequalto::kcontains(), 0}, {kisnotequalto::kisequalto(), 1},
                {kisnotequalto::kstartswith(), 2}, {kisnotequalto::kendswith(), 3}};
    case ColProcess:
        return {{GenericStrings::kAll(), 0}, {Multilingua::kSender(), 2}, {Multilingua::kRecipient(), 3},
                {Multilingua::kHeaders(), 5}, {Multilingua::kMessage(), 6}};
    default:
        return {};
    }
}

bool RulesEditor::cellClick(int row, int column, int x, int y)
{
    // Only a click at the arrow opens the menu, with x below 15 and y within one default row
    // height, which matters in rows taller than that.
    if ((column != ColField && column != ColCondition && column != ColProcess) || x >= 15
        || y > m_list->defaultRowHeight())
        return false;
    QMenu menu(m_list);
    const QVariant current = m_list->cellTag(row, column);
    for (const auto &[text, code] : menuItems(column)) {
        QAction *a = menu.addAction(text);
        a->setData(code);
        a->setCheckable(true);
        // An invalid tag would read as 0 and check the first item, so validity is tested first.
        a->setChecked(current.isValid() && tagNumber(current) == code);
    }
    QAction *chosen = ListBox::runMenu(menu, QCursor::pos());
    // A dismissed menu leaves text and tag as they were and reports no edit.
    if (!chosen)
        return true;
    m_list->setCell(row, column, chosen->text());
    m_list->setCellTag(row, column, chosen->data().toLongLong());
    markEdited();
    return true;
}

void RulesEditor::cellAction(int row, int column)
{
    if (column == ColResult) {
        // The word for "no result", typed in any language, is no result.
        const QString text = m_list->cell(row, column);
        if (text.trimmed().isEmpty() || RuleLines::isNoResultWord(text.trimmed()))
            m_list->setCell(row, column, QString());
    }
    // A check changed in a selected row is carried to the other selected rows from listIndex down:
    // with rows 2, 4 and 5 selected and listIndex 2, clearing row 4 clears 2 and 5 as well. Boxes
    // that already agree are not written again.
    if (column == ColActive && m_list->isRowSelected(row)) {
        const bool v = m_list->cellCheck(row, column);
        const int first = qMax(0, m_list->listIndex());
        for (int i = m_list->rowCount() - 1; i >= first; --i)
            if (m_list->isRowSelected(i) && m_list->cellCheck(i, column) != v)
                m_list->setCellCheck(i, column, v);
    }
    markEdited();
}

QPixmap RulesEditor::idlePicture(int row) const
{
    const QString tag = m_list->rowTag(row).toString();
    if (tag == kAddRowTag)
        return picture(QStringLiteral("Icon_Add_Deactivated"));
    if (tag == kRuleRowTag)
        return picture(QStringLiteral("Icon_Remove_Deactivated"));
    return {};
}

void RulesEditor::setButtonPicture(int row, const char *state)
{
    const QString tag = m_list->rowTag(row).toString();
    QString base;
    if (tag == kAddRowTag)
        base = QStringLiteral("Icon_Add_");
    else if (tag == kRuleRowTag)
        base = QStringLiteral("Icon_Remove_");
    else
        return; // rows of any other tag keep their picture
    // The state completes the name, so "Icon_Add_" and "Pressed" give Icon_Add_Pressed. A new
    // state needs both an add and a remove picture in namedPicture's table, or the row gets an
    // empty pixmap.
    m_list->setRowPicture(row, picture(base + QLatin1String(state)));
}

void RulesEditor::updateButtons(int row, int x, int y)
{
    Q_UNUSED(y);
    const int rowHeight = m_list->defaultRowHeight();
    // First puts every row in view back to idle, then at most one is lit below. The division is
    // done in double so that a row cut off at the bottom counts: from row 0, a height of 110 with
    // rows of 20 gives 5.5, which reaches row 5.
    for (int i = m_list->topVisibleRow(); i <= m_list->topVisibleRow() + double(m_list->height()) / rowHeight; ++i)
        if (i < m_list->rowCount())
            setButtonPicture(i, "Deactivated");
    // With the pointer on no row, the row lit last is taken instead, as it may have scrolled out
    // of the range reset above.
    if (row == -1 && *m_lastLit != -1) {
        row = int(*m_lastLit);
        *m_lastLit = -1;
    }
    // The remembered row may have been removed since, hence the check against the row count.
    if (row != -1 && row < m_list->rowCount()) {
        if (x > 0 && x < 20) {
            // Pressed is shown only on the row where the press began; dragging onto another row's
            // button shows that one as Activated.
            const bool pressed = m_press->mouseDown && row == m_press->mouseDownRow;
            setButtonPicture(row, pressed ? "Pressed" : "Activated");
            *m_lastLit = row;
        } else {
            setButtonPicture(row, "Deactivated");
        }
    }
}

void RulesEditor::buttonAction(int row, int x, int y)
{
    Q_UNUSED(y);
    // A press on row 2 released on row 3 does nothing, and neither does a release off the button,
    // which spans x 1 to 19.
    if (row < 0 || row >= m_list->rowCount() || row != m_press->mouseDownRow || !(x > 0 && x < 20))
        return;
    const qint64 tag = tagNumber(m_list->rowTag(row));
    if (tag == 1) {
        // The new row goes in at the add row's own index and pushes that one down. A plain list
        // without an addButton function gets an empty row.
        if (m_kind == RulesList || !addButton)
            addRow(row, QString());
        else
            addButton(m_list, row);
        markEdited();
    } else if (tag == 0) {
        // Plain lists remove without asking. In a rules list an unset confirm counts as a refusal,
        // so the row stays.
        if (m_kind == RulesList
            && !(confirm && confirm(GenericStrings::kWarning(), kAlerts::kAlertRemoveSelectedRules())))
            return;
        m_list->removeRow(row);
        markEdited();
    }
}

bool RulesEditor::mouseDown(int x, int y)
{
    const int row = m_list->rowFromPoint(x, y);
    if (row >= 0 && row < m_list->rowCount()) {
        m_press->mouseDown = true;
        m_press->mouseDownRow = row;
        updateButtons(row, x, y);
        // True for the add row wherever it is pressed, but for other rows only over the button.
        return isAddRow(row) || (x > 0 && x < 20);
    }
    m_press->mouseDown = false;
    m_press->mouseDownRow = -1;
    return false;
}

void RulesEditor::mouseDrag(int x, int y)
{
    updateButtons(m_list->rowFromPoint(x, y), x, y);
}

void RulesEditor::mouseExit()
{
    m_press->mouseDown = false;
    // An x of -1 lies outside the button, so the row lit last goes back to idle.
    updateButtons(int(*m_lastLit), -1, -1);
}

void RulesEditor::mouseUp(int x, int y)
{
    // Cleared before the pictures are updated, so the button under the pointer is drawn Activated
    // and not Pressed. buttonAction comes last because it may insert or remove rows, after which
    // row could mean another one. It still needs mouseDownRow, which is therefore kept.
    m_press->mouseDown = false;
    const int row = m_list->rowFromPoint(x, y);
    updateButtons(row, x, y);
    buttonAction(row, x, y);
}

bool RulesEditor::dragReorderRows(int from, int &to)
{
    // The add row stays last: it never moves, and nothing lands at or below it.
    const int last = m_list->rowCount() - 1;
    if (from >= last)
        return true;
    // With four rules the add row is row 4, so a drop at 4 or beyond becomes 3, handed back
    // through the reference.
    if (to >= last)
        to = last - 1;
    return to < 0;
}

bool RulesEditor::constructContextualMenu(QMenu *menu, int, int)
{
    QAction *a = menu->addAction(kStandardButtons::kRestoreDefaultsBtn());
    a->setIcon(QIcon(picture(QStringLiteral("Icon_Menu_RestoreDefaults"))));
    return true;
}

bool RulesEditor::contextualMenuAction(QAction *item)
{
    // The item is known by its caption, which must stay the one constructContextualMenu gives it.
    if (!item || item->text() != kStandardButtons::kRestoreDefaultsBtn())
        return false;
    restoreDefaults();
    return false;
}

void RulesEditor::restoreDefaults()
{
    if (m_list->rowCount() > 0
        && !(confirm && confirm(GenericStrings::kWarning(), kAlerts::kAlertReplaceCurrentRules())))
        return;
    // Goes upwards so that a removal does not shift the rows still to go. Starting at rowCount - 2
    // spares the add row: of five rows, 3, 2, 1 and 0 are removed.
    for (int r = m_list->rowCount() - 2; r >= 0; --r)
        m_list->removeRow(r);
    // Without a defaultRules function only the add row remains.
    loadRules(defaultRules ? defaultRules() : QStringList());
    markEdited();
}

void RulesEditor::checkAll(bool on)
{
    for (int r = 0; r < m_list->rowCount() - 1; ++r)
        m_list->setCellCheck(r, ColActive, on);
    // With no rule rows nothing changed, so no edit is reported.
    if (ruleCount() > 0)
        markEdited();
}

void RulesEditor::markEdited()
{
    if (edited)
        edited();
}
