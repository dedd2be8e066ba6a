#pragma once

// Signals of GTK's C API and of the engine, and main-loop sources, handled by members of the
// object that holds their state: the C callback is made from the member's type, so that a wrong
// signature does not compile where a cast would have hidden it.
//
//   connect<&PageTools::find_next>(button, "clicked", this);           // void find_next()
//   connect<&PageTools::on_find_key>(entry, "key-press-event", this);  // gboolean on_find_key(GdkEventKey*)
//   timer_ = after<&PageTools::hide_zoom>(1500, this);                  // gboolean hide_zoom()
//
// The member takes the signal's arguments after its instance, and returns what the signal wants.
// Disconnect with g_signal_handlers_disconnect_by_data(instance, object) when the object goes first.

#include <glib-object.h>

namespace toolkit::signals {

template <auto Member>
struct Trampoline;

template <class C, class R, class... A, R (C::*M)(A...)>
struct Trampoline<M> {
    static R signal(gpointer, A... args, gpointer self) { return (static_cast<C*>(self)->*M)(args...); }
    static R source(gpointer self) { return (static_cast<C*>(self)->*M)(); }
};

}  // namespace toolkit::signals

namespace toolkit {

template <auto Member, class C>
gulong connect(gpointer instance, const char* signal, C* object) {
    return g_signal_connect(instance, signal, G_CALLBACK(&signals::Trampoline<Member>::signal), object);
}

// A timeout that calls the member: G_SOURCE_REMOVE or G_SOURCE_CONTINUE, as it returns.
template <auto Member, class C>
guint after(guint milliseconds, C* object) {
    return g_timeout_add(milliseconds, &signals::Trampoline<Member>::source, object);
}

}  // namespace toolkit
