#pragma once

#include <QProgressBar>
#include <QWidget>

class QLabel;
class QPushButton;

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
    // and Esc end that work and no other. It opens below the work windows already shown.
    static class Dlg_Progress *ofOwnWork();

    ProgressBarControl *ProgressBar1() const { return m_bar; }
    QLabel *ST_Status() const { return m_status; }
    QPushButton *PB_Cancel() const { return m_cancel; }

    bool isCancelled() const { return m_cancelled; }

    // Sets the status and advances the bar by one.
    void UpdateStatus(const QString &text);
    // Sets the status and puts the bar at done of total, in percent.
    void UpdateStatus(const QString &text, qint64 total, qint64 done);
    void ShowCancelButton(bool show);

protected:
    void closeEvent(QCloseEvent *event) override;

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
};
