/*
 * Builds a fixed row of named actions and passes each triggered one on through itemAction. The
 * object name is the key by which item() finds an action, while the shown text is derived from it.
 */
#include "mainwindow/ToolbarStandIn.h"

#include <QAction>

ToolbarStandIn::ToolbarStandIn(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    const char *items[] = {"StartButton", "StopButton", "ResetButton", "Separator1", "DredgeButton",
                           "Separator2", "ExportButton", "FindButton", "Separator3", "PrintButton",
                           "FlexibleSpace", "HelpButton", "Separator4", "PreferencesButton"};
    for (const char *name : items) {
        const QString n = QString::fromLatin1(name);
        if (n.startsWith(QLatin1String("Separator"))) {
            addSeparator()->setObjectName(n);
            continue;
        }
        if (n == QLatin1String("FlexibleSpace")) {
            // The expanding spacer takes the free width and so pushes the items after it to the
            // far end.
            auto *spacer = new QWidget(this);
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            addWidget(spacer)->setObjectName(n);
            continue;
        }
        QAction *a = addAction(n.chopped(6)); // "StartButton" shows "Start"
        a->setObjectName(n);
    }
    connect(this, &QToolBar::actionTriggered, this, &ToolbarStandIn::itemAction);
}

// Separators and the spacer are actions too and are found the same way; an unknown name gives
// null.
QAction *ToolbarStandIn::item(const QString &name) const
{
    for (QAction *a : actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}
