/*
 * Sets up a toolbar action whose kind decides whether Qt treats it as a separator or as checkable.
 */
#include "ui/ToolItem.h"

ToolItem::ToolItem(const QString &name, Kind kind, QObject *parent) : QAction(parent), m_kind(kind)
{
    setObjectName(name);
    setSeparator(kind == Separator);
    setCheckable(kind == ToggleButton);
}

void ToolItem::setHelpTag(const QString &tag)
{
    m_helpTag = tag;
    setToolTip(tag);
}
