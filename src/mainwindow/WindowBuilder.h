#pragma once

#include <functional>

#include <QHash>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariant>

#include "mainwindow/ControlDesign.h"

class QWidget;
class QMainWindow;

// Builds a window's objects from their stored descriptions: allocates each in creation order,
// registers it under its name, sets its catalogue texts and pictures, applies its control property
// list, places it by its anchors in window coordinates and binds its events to the window's handlers.
// Open handlers are queued and run, in creation order, by runOpenHandlers().
class WindowBuilder {
public:
    // A window handler: gets the control that raised the event and the event's arguments.
    using Handler = std::function<QVariant(QObject *control, const QVariantList &args)>;

    // content is the widget whose coordinates are the window coordinates.
    WindowBuilder(QMainWindow *window, QWidget *content);

    void setHandlers(const QHash<QString, Handler> &handlers) { m_handlers = handlers; }
    // The named pictures.
    std::function<QPixmap(const QString &)> pictures;

    // Creates one object by the steps above; throws RuntimeError when a step fails.
    QObject *create(const ControlDesign &design);
    // Orders keyboard focus by TabIndex among the controls of each parent.
    void finish();
    void runOpenHandlers();

    QObject *control(const QString &name) const { return m_registry.value(name); }
    const QStringList &creationOrder() const { return m_order; }

    // Applies one property list to an object, record by record.
    void applyPropertyList(QObject *object, const PropertyList &list);
    void applyProperty(QObject *object, const QString &name, const QVariant &value);

    // Gives a control's colour role for the active and inactive window only: a disabled control keeps
    // the style's disabled colours.
    static void setLiveColor(QWidget *widget, QPalette::ColorRole role, const QColor &colour);

    // Moves and stretches the anchored controls for a change of the content size.
    void contentResized(const QSize &before, const QSize &after);

    // A widget's rectangle in window coordinates, and its placement from window coordinates.
    QRect windowRect(const QWidget *widget) const;
    void setWindowRect(QWidget *widget, const QRect &rect) const;

    struct Anchors {
        bool left = false, top = false, right = false, bottom = false;
    };
    Anchors anchors(const QObject *object) const { return m_records.value(object).anchors; }
    void setAnchors(QObject *object, const Anchors &a) { m_records[object].anchors = a; }
    int tabIndexOf(const QObject *object) const { return m_records.value(object).tabIndex; }

private:
    struct Record {
        QString parentName;
        qint64 page = 0;
        QRect rect;
        bool hasRect = false;
        Anchors anchors;
        bool visible = true;
        int tabIndex = -1;
        bool onPagePanel = false;
        bool placed = false;
    };
    QObject *allocate(const QString &className);
    void place(QObject *object);
    void bind(QObject *object, const QString &event, const QString &handler);
    QVariant call(const QString &handler, QObject *object, const QVariantList &args);

    QMainWindow *m_window;
    QWidget *m_content;
    QHash<QString, Handler> m_handlers;
    QHash<QString, QObject *> m_registry;
    QStringList m_order;
    QHash<const QObject *, Record> m_records;
    QList<QPair<QPointer<QObject>, QString>> m_openQueue;
};
