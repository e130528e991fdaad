#pragma once

#include <QDialog>
#include <QUrl>

class AppIconCanvas;
class ProgressWheel;
class QLabel;
class QPushButton;
class WebPageView;

// The resizable window of a page of the maker's web server, with the application icon, name and
// version, a progress wheel and Close below the page. The page is requested again on every
// activation; the wheel turns until the first load has ended. Show it for a plain window, exec it
// for a modal one.
class PageWindow : public QDialog {
public:
    WebPageView *HTML_Viewer() const { return m_viewer; }
    QPushButton *PB_Close() const { return m_close; }
    ProgressWheel *Progress_Wheel() const { return m_wheel; }
    AppIconCanvas *Canvas1() const { return m_canvas; }
    QLabel *StaticText7() const { return m_name; }
    QLabel *StaticText4() const { return m_version; }

    // Requests the page (on every activation).
    void Event_Activate();
    // The address this window shows.
    virtual QUrl pageAddress() const = 0;

protected:
    explicit PageWindow(const QString &title);
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void HTML_Viewer_DocumentComplete();
    void PB_Close_Action();
    void StaticText4_Open();

    WebPageView *m_viewer;
    QPushButton *m_close;
    ProgressWheel *m_wheel;
    AppIconCanvas *m_canvas;
    QLabel *m_name;
    QLabel *m_version;
};
