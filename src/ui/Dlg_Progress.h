#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

class QLabel;
class QPushButton;
class QScreen;

// The progress bar of the progress window. It keeps its value with its fraction (1 of 3 is 33.333...)
// and any value at all; the bar shows it clamped. A maximum of 0 shows activity without a fill level.
class ProgressBarControl : public QProgressBar {
public:
    explicit ProgressBarControl(QWidget *parent = nullptr);
    double value() const { return m_value; }
    void setValue(double value);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);

private:
    void apply();
    double m_value = 0;
    int m_maximum = 0;
};

class Dlg_Progress;
// The program's own progress window (a migration, a launch waiting, a version check): the open one, or a
// new, shown one when none is open. A document window's works each take a window of their own
// (Dlg_Progress::ofOwnWork). (The class shares the accessor's name; write `class Dlg_Progress` where the
// type is meant.)
class Dlg_Progress *Dlg_Progress();

// A small window with a bar, a status line and a Cancel button that stays out of sight until a caller
// asks for it. It runs no task: the caller moves the bar, writes the status and reads isCancelled.
class Dlg_Progress : public QWidget {
public:
    // A new, shown window for one work alone (a read, a save, an export, a print, an opening): its Cancel
    // and Esc end that work and no other. It opens over the middle of owner (the window whose work it
    // is), or below, above or beside the work windows already shown, wholly inside the available area of
    // the screen, and is moved back inside whenever it would leave it (the screen changed, the window
    // manager put it elsewhere).
    static class Dlg_Progress *ofOwnWork(QWidget *owner = nullptr);

    ProgressBarControl *ProgressBar1() const { return m_bar; }
    QLabel *ST_Status() const { return m_status; }
    QPushButton *PB_Cancel() const { return m_cancel; }

    bool isCancelled() const { return m_cancelled; }
    // A window of one work alone (ofOwnWork): it goes with its work.
    bool isOwnWork() const { return m_ownWork; }

    // Sets the status and advances the bar by one.
    void UpdateStatus(const QString &text);
    // Sets the status and puts the bar at done of total, in percent.
    void UpdateStatus(const QString &text, qint64 total, qint64 done);
    void ShowCancelButton(bool show);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    Dlg_Progress();
    friend class Dlg_Progress *::Dlg_Progress();
    void CreateControls();
    void Event_Open();
    void PB_Cancel_Action();

    ProgressBarControl *m_bar = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = false;
    bool m_ownWork = false;
    QPointer<QWidget> m_owner; // the document window it stays above
    // Puts a work's window back inside its screen's available area, a turn later (once the window
    // manager has placed its frame), and follows the screen it is on.
    void keepInsideLater();
    void keepInside();
    void followScreen(QScreen *screen);
    bool m_keepInsideDue = false;
    QMetaObject::Connection m_screenChange;
    bool m_screenFollowed = false;
};
