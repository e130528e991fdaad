/*
 * Adds a run mode to QTimer; its own timeout slot, connected first, sets a single shot's mode to 0
 * before later slots run.
 */
#include "mainwindow/WindowTimer.h"

WindowTimer::WindowTimer(QObject *parent) : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, [this] {
        if (m_runMode == 1)
            m_runMode = 0;
    });
}

void WindowTimer::setPeriod(qint64 ms)
{
    setInterval(int(qBound<qint64>(0, ms, qint64(INT_MAX))));
}

void WindowTimer::setRunMode(int mode)
{
    m_runMode = mode;
    if (mode == 0) {
        stop();
        return;
    }
    setSingleShot(mode == 1);
    start();
}
