#pragma once

// A command that rewrites the preferences file, run while the disk is full: the user is told.

#include <functional>

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "app/Main.h"
#include "support/FileSizeLimit.h"
#include "support/TimeBound.h"
#include "ui/Alerts.h"

// Runs command with no file allowed to grow, until the writer of the preferences has written what the
// command handed it; every box it opens is answered with its default (or first) button. The save alert
// (titled "Error", "... Error creating file!"), shown when the writer says the write failed, must be
// among the boxes; the boxes are answered until the writer has delivered every result. Leaves the alert
// seam empty. The caller checks QTest::currentTestFailed() afterwards.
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
    const auto alerted = [&boxes] {
        for (const QString &box : std::as_const(boxes))
            if (box.startsWith(QLatin1String("Error: ")) && box.endsWith(QLatin1String("Error creating file!")))
                return true;
        return false;
    };
    {
        const FileSizeLimit full(0);
        command();
        App()->Prefs_WaitWritten();
    }
    // The writer's word comes through the event loop, one for each write the command handed it: the
    // boxes are answered until every one has been taken, so that none is left in front of the next step.
    const bool said = QTest::qWaitFor([&alerted] { return alerted() && !App()->Prefs_Busy(); }, int(TimeBound::ms(20000)));
    moToolbox::AlertSeam::get().beforeShow = {};
    QVERIFY2(said, qPrintable(boxes.join(QLatin1String(" | "))));
}
