#pragma once

#include <QPointer>
#include <QWidget>

class ListBox;
class QNetworkReply;
class QPainter;
class QProgressBar;
class QPushButton;
class QSplitter;
class WebPageView;

class Dlg_Tickets;
// The one knowledge-base window: the open one, or a new one (built and opened, not yet shown).
// (The class shares the accessor's name; write `class Dlg_Tickets` where the type is meant.)
class Dlg_Tickets *Dlg_Tickets();

// The Help command of a document window: the knowledge-base window, centred over the document
// window while no place has been kept for it, else where it restored itself.
void ShowKnowledgeBase(QWidget *documentWindow);

// The knowledge-base window: the maker's articles for this product, the chosen one below them, and
// the way to the support-ticket form. It keeps its bounds and splitter position in the settings.
class Dlg_Tickets : public QWidget {
    Q_OBJECT

public:
    ListBox *LB_KnowledgeBase() const { return m_list; }
    WebPageView *HTMLViewer_Ticket() const { return m_viewer; }
    QPushButton *PB_Contact() const { return m_contact; }
    QSplitter *Window_Splitter() const { return m_splitter; }
    QProgressBar *Progress_Bar() const { return m_busy; }

    // The splitter bar's top in window coordinates, as the settings keep it.
    int splitterTop() const;
    void setSplitterTop(int top);
    // True while the article of that row has not been opened in this window.
    bool isUnread(int row) const;

    void LB_KnowledgeBase_Change();
    void PB_Contact_Action();
    void Event_Activate();
    void Interface_RestoreState();
    void Interface_SaveState();

    // Stripes: selected rows #2E8AF7, even rows #F5F5F5, odd rows #FFFFFF. The document window's
    // bounce list paints its rows the same way.
    static bool LB_KnowledgeBase_CellBackgroundPaint(ListBox *list, QPainter &g, int row, int column,
                                                     const QRect &cell);

signals:
    // A list or article request has ended (applied, or failed and said so).
    void requestEnded();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Dlg_Tickets();
    friend class Dlg_Tickets *::Dlg_Tickets();
    void CreateControls();
    void layoutControls();
    void Event_Open();
    bool LB_KnowledgeBase_CellTextPaint(QPainter &g, int row, int column, const QRect &cell);
    void KnowledgeBase_List_ContentReceived(const QByteArray &content);
    void KnowledgeBase_Entry_ContentReceived(const QByteArray &content);
    void loadingFailed();
    QNetworkReply *request(const QUrl &url, void (Dlg_Tickets::*received)(const QByteArray &));

    ListBox *m_list = nullptr;
    WebPageView *m_viewer = nullptr;
    QPushButton *m_contact = nullptr;
    QSplitter *m_splitter = nullptr;
    QProgressBar *m_busy = nullptr;
    QPointer<QNetworkReply> m_listReply;
    QPointer<QNetworkReply> m_entryReply;
};
