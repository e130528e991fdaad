#pragma once

// Edit > Select All as a window offers it through the shared menu bar.

#include <QLineEdit>
#include <QTest>

#include "ui/Menu.h"
#include "ui/MenuAccessors.h"

// With the field focused in the active window: the item is enabled while the field holds text and
// selects all of it; once the field is empty the item is disabled. The caller checks
// QTest::currentTestFailed() afterwards.
inline void checkSelectAllMenu(QLineEdit *field)
{
    QVERIFY(!field->text().isEmpty());
    field->setFocus();
    field->deselect();
    Menu().refresh();
    QVERIFY(EditSelectAllMenu()->isEnabled());
    EditSelectAllMenu()->trigger();
    QCOMPARE(field->selectedText(), field->text());
    field->clear();
    Menu().refresh();
    QVERIFY(!EditSelectAllMenu()->isEnabled());
}
