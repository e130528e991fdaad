#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFont>
#include <QObject>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QPixmap>
#include <QStaticText>
#include <QString>
#include <QStringList>

class BounceListModel;
class BounceListShownModel;
class ListBox;
class QAction;
class QMimeData;
class QPainter;
class QRect;
class QToolButton;

// The interactive side of a document window's bounce list: the list box shows the bounce list model
// itself (one copy of the rows; a sort by the header sorts the model), and this class answers the
// list's events: set-up, sorting, painting of the date column, selection, mark clicks, the Select
// menu, the delete button and drops. The row a listing names is selected once per pass of the event
// loop, however many bounces the pass listed, or, while new rows are held, once per showing.
class BounceListView : public QObject {
    Q_OBJECT
public:
    // What the view needs of its window. Unset functions do nothing.
    struct Window {
        std::function<void()> documentChanged;
        std::function<void(bool)> setExportEnabled;
        std::function<void(bool)> setDeleteEnabled;
        // The status line, at the normal level, redrawn at once.
        std::function<void(const QString &)> status;
        // The question before selected rows are removed; true for OK.
        std::function<bool()> confirmRemove;
        // A dropped text, as UTF-8 with its line ends as they came, for the window's dredge.
        std::function<void(const QByteArray &)> dredgeText;
        // Dropped files and folders, in drop order, as one dredge request.
        std::function<void(const QStringList &)> dredgePaths;
        // The row pictures by name ("IconStop", "IconAlert").
        std::function<QPixmap(const QString &)> picture;
    };

    BounceListView(ListBox *list, BounceListModel *model, Window window, QObject *parent = nullptr);
    ~BounceListView() override;

    ListBox *list() const { return m_list; }
    BounceListModel *model() const { return m_model; }
    // The model as the list box shows it (the bounce list model with the row pictures).
    BounceListShownModel *shownModel() const { return m_shown; }

    // The keyboard state read for sorting and the Select menu; tests replace it.
    std::function<Qt::KeyboardModifiers()> modifiers;

    // Event handlers of the list, the Select button and the delete button.
    void LB_BounceList_Open();
    void BevelButton1_Open(QToolButton *button);
    void BevelButton1_Action(const QString &itemText);
    bool LB_BounceList_CompareRows(int row1, int row2, int column, int &result) const;
    bool LB_BounceList_CellTextPaint(QPainter &g, int row, int column, const QRect &cell) const;
    void LB_BounceList_Change();
    void LB_BounceList_CellAction(int row, int column);
    void LB_BounceList_DropObject(const QMimeData *data);
    void BB_Delete_Action();

    // While on, new rows wait for showListed() (the window's next update) and come as one insertion
    // with one selection of the last listed row; turned off, they are shown at once.
    void holdNewRows(bool on);
    // Shows the rows held back and selects the row the last listing named.
    void showListed();

    // Asks, then removes the rows that were selected when it asked.
    void Bounce_Remove();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void menuChosen(QAction *action);

private:
    // What a drag over the list carries, read with one question to the program it comes from.
    struct Dragged {
        // The local files and folders it names, in drag order, when the drag carries files.
        QStringList paths;
        bool files = false;
        // Else its text (or its links, one a line).
        QString text;
        bool answered = true;
        // Text, or at least one local file or folder.
        bool droppable() const { return answered && (files ? !paths.isEmpty() : !text.isEmpty()); }
    };
    static Dragged read(const QMimeData *data);
    // A drag that enters: read, and a program that does not answer said, once a drag.
    Dragged entered(const QMimeData *data);
    // Lists what was dropped, or says that its program did not answer.
    void dropped(const Dragged &dragged);
    void selectListedRow();

    ListBox *m_list;
    BounceListModel *m_model;
    BounceListShownModel *m_shown;
    Window m_window;
    // The row the last listing named, selected when the event loop next comes round.
    QPersistentModelIndex m_listed;
    QTimer m_selectListed;
    // The moment the date column's texts are painted for, and its age.
    mutable QDateTime m_paintNow;
    mutable QElapsedTimer m_paintNowAge;
    // The date column's texts as cut to their room and laid out, by room and text, in m_datesFont: a row
    // is painted again at every listing and selection that touches it.
    mutable QCache<QString, QStaticText> m_dateTexts{256};
    mutable QFont m_datesFont;
    mutable qreal m_datesAscent = -1; // none yet
    // The drag over the list, read as it entered and kept until it is dropped or leaves.
    std::optional<Dragged> m_dragged;
};
