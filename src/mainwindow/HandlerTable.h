#pragma once

#include <concepts>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <QHash>
#include <QObject>
#include <QPainter>
#include <QVariant>

#include "mainwindow/WindowBuilder.h"

// The handlers of a window, bound by name, typed by the member functions that take them: the sender is
// cast to the control type of the method's first parameter and each event argument to the type of its
// parameter, so no handler body casts or indexes by hand. An event that passes fewer arguments than a
// method takes leaves the rest at their defaults.
namespace HandlerArgs {

// What one event argument becomes for a parameter of type T: a painter by reference, a QObject by its
// class, any other type by value.
template <typename T>
using Value = std::conditional_t<std::is_same_v<std::remove_cvref_t<T>, QPainter>, QPainter &, std::remove_cvref_t<T>>;

template <typename T>
Value<T> from(const QVariant &v)
{
    using Bare = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Bare, QPainter>)
        return *static_cast<QPainter *>(v.value<void *>());
    else if constexpr (std::is_pointer_v<Bare> && std::is_base_of_v<QObject, std::remove_pointer_t<Bare>>)
        return qobject_cast<Bare>(v.value<QObject *>());
    else
        return v.value<Bare>();
}

template <typename R, typename Call>
QVariant result(Call &&call)
{
    if constexpr (std::is_void_v<R>) {
        std::forward<Call>(call)();
        return QVariant();
    } else {
        return QVariant::fromValue(std::forward<Call>(call)());
    }
}

// The parts of a member function's type.
template <typename M>
struct Method;
template <typename R, typename O, typename... A>
struct Method<R (O::*)(A...)> {
    using Result = R;
    using Object = O;
    using Args = std::tuple<A...>;
};
template <typename R, typename O, typename... A>
struct Method<R (O::*)(A...) const> : Method<R (O::*)(A...)> {
    using Object = const O;
};

// Calls object->*method(lead..., args converted from the event's list).
template <typename M, typename Object, typename... Lead, std::size_t... I>
QVariant call(Object *object, M method, const QVariantList &args, std::index_sequence<I...>, Lead... lead)
{
    using Args = typename Method<M>::Args;
    constexpr std::size_t skip = sizeof...(Lead);
    return result<typename Method<M>::Result>([&]() -> decltype(auto) {
        return (object->*method)(lead..., from<std::tuple_element_t<skip + I, Args>>(args.value(qsizetype(I)))...);
    });
}

} // namespace HandlerArgs

// True when a handler taking Param * may be bound to a control whose accessor returns Control *.
template <typename Control, typename Param>
concept HandlerTakes = std::is_base_of_v<QObject, Param> && std::is_convertible_v<Control *, Param *>;

template <typename Window>
class HandlerTable {
public:
    explicit HandlerTable(Window *window) : m_window(window) {}

    // The handler `name` of the control that `accessor` returns: a method of the window that gets the
    // control first. Binding it to a control of another type does not compile.
    template <typename Control, typename Param, typename R, typename... A>
        requires HandlerTakes<Control, Param>
    void bind(Control *(Window::*accessor)() const, const QString &name, R (Window::*method)(Param *, A...))
    {
        Q_UNUSED(accessor);
        Window *window = m_window;
        m_handlers.insert(name, [window, method](QObject *sender, const QVariantList &args) {
            return HandlerArgs::call(window, method, args, std::index_sequence_for<A...>(), qobject_cast<Param *>(sender));
        });
    }

    // The handler `name` as a method of an object the window owns, reached at each call (it may be made
    // after the table, and gone before the window): the method gets the event's arguments only. While
    // there is no object, the event is answered with no value.
    template <typename Get, typename M>
    void forward(const QString &name, Get object, M method)
    {
        using Args = typename HandlerArgs::Method<M>::Args;
        m_handlers.insert(name, [object, method](QObject *, const QVariantList &args) {
            auto *target = object();
            if (!target)
                return QVariant();
            return HandlerArgs::call(target, method, args, std::make_index_sequence<std::tuple_size_v<Args>>());
        });
    }

    // A handler with a body of its own (one that answers in a shape no method has).
    void insert(const QString &name, WindowBuilder::Handler handler) { m_handlers.insert(name, std::move(handler)); }

    const QHash<QString, WindowBuilder::Handler> &handlers() const { return m_handlers; }

private:
    Window *m_window;
    QHash<QString, WindowBuilder::Handler> m_handlers;
};

// Binds the handler named Control_Event to the window's method of that name; a misspelt name, a missing
// method or a method for another control type does not compile.
#define HANDLER_ON(table, Window, control, event)                                                                     \
    (table).bind(&Window::control, QStringLiteral(#control "_" #event), &Window::control##_##event)

// Binds the handler named Control_Event to the window's method `method`, shared between controls.
#define HANDLER_AS(table, Window, control, event, method)                                                              \
    (table).bind(&Window::control, QStringLiteral(#control "_" #event), &Window::method)
