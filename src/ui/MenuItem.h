#pragma once

#include <QAction>
#include <QString>

class QMenu;

// One named item of the shared menu bar. The same QAction object is shown by every window's menu bar,
// so a change made through one window is seen in all of them.
class MenuItem : public QAction {

public:
    enum class Kind { Plain, Separator, Submenu, Quit, Preferences, ApplicationMenu, Recent, Window };

    // Index of an item that has none; only the Window template and its copies carry -1.
    static constexpr qint64 kNoIndex = -2;

    MenuItem(const QString &name, Kind kind, QObject *parent = nullptr);
    ~MenuItem() override;

    QString name() const { return objectName(); }
    Kind kind() const { return m_kind; }

    bool autoEnable() const { return m_autoEnable; }
    void setAutoEnable(bool on) { m_autoEnable = on; }

    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }

    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    // The shortcut exactly as given ("Ctrl+Shift+S"); empty for none.
    QString shortcutText() const { return m_shortcutText; }
    void setShortcutText(const QString &text);

    // The popup of a top menu or a submenu header; null for other kinds.
    QMenu *submenu() const { return m_submenu; }

    // Items with an action of their own run it instead of a handler bound by name.
    virtual bool hasOwnAction() const { return false; }
    virtual bool Action() { return false; }

    // Hides the item and takes it out of every menu that shows it. The item's owner deletes it.
    void close();

private:
    Kind m_kind;
    bool m_autoEnable = false;
    qint64 m_index = kNoIndex;
    QString m_tag;
    QString m_shortcutText;
    QMenu *m_submenu = nullptr;
};
