#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

// A timer placed among a window's controls: it knows its window (weakly) and its control-array index.
// RunMode 0 is off, 1 fires once, 2 repeats; Period is the interval in milliseconds.
class WindowTimer : public QTimer {
    Q_OBJECT

public:
    explicit WindowTimer(QObject *parent = nullptr);

    qint64 Index = 0;

    void _SetWindow(QWidget *window) { m_ownerWindow = window; }
    // The owning window; none once it is gone.
    QWidget *Window() const { return m_ownerWindow.data(); }
    qint64 _Index() const { return Index; }
    void _SetIndex(qint64 index) { Index = index; }

    qint64 period() const { return interval(); }
    void setPeriod(qint64 ms);
    int runMode() const { return m_runMode; }
    void setRunMode(int mode);

private:
    QPointer<QWidget> m_ownerWindow;
    int m_runMode = 0;
};
