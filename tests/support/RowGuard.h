#pragma once
// The guard of a window test's rows: a row that has not ended in its time fails there, with a line that
// names it, and is ended: its waits (QTRY_*) stop at a failed row, and whatever holds it in a loop of
// its own (a modal window, a menu) is closed, again each second while it lasts. So one row that hangs
// costs its time, and the rows after it still run within the test's time-out, which is above the sum
// of its rows' times.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <utility>

#include "support/TimeBound.h"

class RowGuard {
public:
    // bound: milliseconds, as TimeBound scales them. letGo: what the test holds that a row may wait on
    // (a folder held as a stopped server), let go when the row runs out of time.
    explicit RowGuard(qint64 bound, std::function<void()> letGo = {}) : m_bound(TimeBound::ms(bound)), m_letGo(std::move(letGo))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { runOut(); });
    }

    // In init(): the row's time starts.
    void start()
    {
        m_ranOut = false;
        m_timer.start(int(m_bound));
    }
    // In cleanup(), first.
    void stop() { m_timer.stop(); }

private:
    void runOut()
    {
        if (!std::exchange(m_ranOut, true))
            QTest::qFail(qPrintable(QStringLiteral("the row did not end within %1 s; it is ended here").arg(m_bound / 1000)),
                         __FILE__, __LINE__);
        if (m_letGo)
            m_letGo();
        while (QWidget *popup = QApplication::activePopupWidget())
            if (!popup->close())
                break;
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        }
        m_timer.start(1000);
    }

    qint64 m_bound;
    std::function<void()> m_letGo;
    QTimer m_timer;
    bool m_ranOut = false;
};
