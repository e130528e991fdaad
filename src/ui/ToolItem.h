#pragma once

#include <QAction>

// One item of a window toolbar: a named button, separator or drop-down button.
class ToolItem : public QAction {
public:
    // The platform's tool-button style codes.
    enum Kind { PushButton = 0, Separator = 1, ToggleButton = 2, DropDown = 3 };

    ToolItem(const QString &name, Kind kind, QObject *parent = nullptr);

    QString name() const { return objectName(); }
    Kind kind() const { return m_kind; }
    QString helpTag() const { return m_helpTag; }
    void setHelpTag(const QString &tag);

private:
    Kind m_kind;
    QString m_helpTag;
};
