#pragma once

#include <algorithm>
#include <vector>

#include <QString>
#include <QVariant>

// The stored description of one object of a window: its class, its name, the properties it takes from
// the text catalogue and the pictures, its control property list, and the events it binds to handlers
// of the window, in binding order. Positions are in window coordinates at the window's stored size.

struct ControlProperty {
    const char *name;
    QVariant value;
};
using PropertyList = std::vector<ControlProperty>;

// Joins two lists; a property of the right-hand list replaces the one of the same name on the left,
// so that each property stands once in a control's list.
inline PropertyList operator+(PropertyList a, const PropertyList &b)
{
    for (const ControlProperty &p : b) {
        auto same = std::find_if(a.begin(), a.end(), [&p](const ControlProperty &q) { return qstricmp(q.name, p.name) == 0; });
        if (same != a.end())
            same->value = p.value;
        else
            a.push_back(p);
    }
    return a;
}

// A property set from the text catalogue in the current language, or from a named picture.
struct CatalogProperty {
    const char *property;               // "Caption", "Text", "TabDefinition", "Tooltip", "Icon", "Backdrop"
    QString (*text)(const QString &);   // catalogue text, or null for a picture
    const char *picture = nullptr;      // picture name, or null for a text
};

struct EventBinding {
    const char *event;
    const char *handler;
};

struct ControlDesign {
    const char *name;
    const char *className;
    std::vector<CatalogProperty> catalog;
    PropertyList properties;            // empty and hasList false: the object has no property list
    std::vector<EventBinding> events;
    bool hasList = true;
};

// Shorthands for the rows of the tables.
namespace ControlProps {

inline PropertyList onParent(const char *parent, qint64 page)
{
    return {{"InitialParent", QString::fromLatin1(parent)}, {"TabPanelIndex", page}};
}
inline PropertyList onWindow()
{
    return {{"InitialParent", QString()}, {"TabPanelIndex", qint64(0)}};
}
inline PropertyList geometry(qint64 left, qint64 top, qint64 width, qint64 height)
{
    return {{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height}};
}
// Anchors as letters: L left, T top, R right, B bottom.
inline PropertyList locks(const char *edges)
{
    const QString e = QString::fromLatin1(edges);
    return {{"LockLeft", e.contains('L')}, {"LockTop", e.contains('T')}, {"LockRight", e.contains('R')},
            {"LockBottom", e.contains('B')}};
}
inline PropertyList tabIndex(qint64 index)
{
    return {{"TabIndex", index}};
}
inline PropertyList font(const char *name, double size, bool bold = false)
{
    return {{"FontName", QString::fromLatin1(name)}, {"FontSize", size}, {"Bold", bold}};
}
// Outside any control array.
inline PropertyList noArray()
{
    return {{"Index", qint64(-2147483648LL)}};
}

} // namespace ControlProps
