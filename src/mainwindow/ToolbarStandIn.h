#pragma once

#include <QToolBar>

class QAction;

// The document window's toolbar until the toolkit's lands: its tool items in their order, raising
// Action with the pressed item.
class ToolbarStandIn : public QToolBar {
    Q_OBJECT

public:
    explicit ToolbarStandIn(QWidget *parent = nullptr);

    QAction *item(const QString &name) const;

signals:
    void itemAction(QAction *item);
};
