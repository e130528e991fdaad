#pragma once

// A command that rewrites the preferences file, run while the disk is full: the user is told.

#include <functional>

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "support/FileSizeLimit.h"
#include "ui/Alerts.h"

// Runs command with no file allowed to grow; every box it opens is answered with its default (or
// first) button. The save alert (titled "Error", "... Error creating file!") must be among the boxes. Leaves the alert seam empty. The caller checks QTest::currentTestFailed() afterwards.
inline void checkPrefsSaveAlert(const std::function<void()> &command)
{
    QStringList boxes;
    moToolbox::AlertSeam::get().beforeShow = [&boxes](QMessageBox *box) {
        boxes << box->windowTitle() + QLatin1String(": ") + box->text();
        QTimer::singleShot(0, box, [box] {
            QAbstractButton *answer = box->defaultButton();
            if (!answer && !box->buttons().isEmpty())
                answer = box->buttons().constFirst();
            if (answer)
                answer->click();
            else
                box->reject();
        });
    };
    {
        const FileSizeLimit full(0);
        command();
    }
    moToolbox::AlertSeam::get().beforeShow = {};
    bool alerted = false;
    for (const QString &box : std::as_const(boxes))
        alerted = alerted || (box.startsWith(QLatin1String("Error: ")) && box.endsWith(QLatin1String("Error creating file!")));
    QVERIFY2(alerted, qPrintable(boxes.join(QLatin1String(" | "))));
}
