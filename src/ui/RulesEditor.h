#pragma once

#include <functional>

#include <QPixmap>
#include <QString>
#include <QStringList>

class ListBox;
class QAction;
class QMenu;
class QPainter;

// Press state of the inline add and remove buttons; one per window, shared by the window's
// inline-edition lists.
struct InlineButtonPress {
    bool mouseDown = false;  // a press on a row of a list is in progress
    qint64 mouseDownRow = 0; // row of the last press on a row; -1 after a press on no row
};

// The inline rules editor: turns a ListBox into a rules list (seven columns, pop-up cells for the
// field, condition and process codes, value and result edited in place, active check box) or into a
// plain inline-edition list, each ending with an add row and carrying add and remove buttons as row
// pictures. The document window and the preferences window each configure one per list.
//
// Rule rows: column 1 field text (tag RuleFieldCode), 2 condition text (tag RuleOperatorCode), 3 value,
// 4 process text (tag RuleSourceCode), 5 result (empty: no result, shown as "Undefined"), 6 active
// check; row tag "0". The add row is last, row tag "1".
class RulesEditor {
public:
    enum Kind { RulesList, PlainList };
    enum Column { ColButton = 0, ColField = 1, ColCondition = 2, ColValue = 3, ColProcess = 4, ColResult = 5, ColActive = 6 };

    RulesEditor(ListBox *list, InlineButtonPress *press, qint64 *lastLitRow, Kind kind = RulesList);

    ListBox *list() const { return m_list; }
    Kind kind() const { return m_kind; }

    // Binds the list's events to this editor. The owner may rebind single events afterwards.
    void bindEvents();
    // Binds only the row dragging, which keeps the add row last and reports the move.
    void bindReordering();

    // Headings, column types, no sortable column, and the add row.
    void open();

    // The row reader: inserts a rule row at index row from a rule text (fields 2 to 7 of a rule line,
    // TAB-separated; empty: a new active rule), selects it and scrolls it to the top.
    void addRow(int row, const QString &ruleText);
    // Inserts the rule lines (from index 0) at rows 0, 1, 2 ... in front of the rows there.
    void loadRules(const QStringList &lines);
    // Rule lines of rows 0 to row count - 2, seven fields each.
    QStringList ruleLines() const;
    int ruleCount() const;

    // Event bodies
    bool cellTextPaint(QPainter &g, int row, int column, const QRect &cell);
    bool cellClick(int row, int column, int x, int y);
    void cellAction(int row, int column);
    bool mouseDown(int x, int y);
    void mouseDrag(int x, int y);
    void mouseExit();
    void mouseUp(int x, int y);
    bool constructContextualMenu(QMenu *menu, int x, int y);
    bool contextualMenuAction(QAction *item);
    bool dragReorderRows(int from, int &to);

    void updateButtons(int row, int x, int y);
    void buttonAction(int row, int x, int y);

    // Sets the active check of every rule row.
    void checkAll(bool on);
    // Replaces every rule row by the default rules, after the confirmation.
    void restoreDefaults();

    // Seams
    // Asks a yes/no question (warning icon, OK and Cancel); true for OK.
    std::function<bool(const QString &title, const QString &message)> confirm;
    // The application's default rules as rule lines, from index 0.
    std::function<QStringList()> defaultRules;
    // A user's edit of the list (add, remove, reorder, cell, check, Check All, Restore Defaults).
    std::function<void()> edited;
    // Plain lists: what the add button inserts at the add row's index.
    std::function<void(ListBox *, int row)> addButton;
    // The named pictures, one pixmap per name for the run.
    static std::function<QPixmap(const QString &name)> &pictureSource();
    static QPixmap picture(const QString &name);

    // The items of a pop-up column's menu: text and code, in menu order.
    static QList<QPair<QString, qint64>> menuItems(int column);
    // The framework's shared row background: &h2E8AF7 selected, &hF5F5F5 otherwise.
    static bool paintRowBackground(ListBox *list, QPainter &g, int row, int column, const QRect &cell);

private:
    bool isAddRow(int row) const;
    QPixmap idlePicture(int row) const;
    void setButtonPicture(int row, const char *state);
    void markEdited();

    ListBox *m_list;
    InlineButtonPress *m_press;
    qint64 *m_lastLit;
    Kind m_kind;
};
