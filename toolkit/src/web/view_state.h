#pragma once

// What one feature keeps for one view: made once, as the view is given the feature, reached by
// its type, and freed as the view goes (with the view's other data).
//
//   auto& dialogs = attach_state<PageDialogs>(view);  // PageDialogs{} of this view
//   if (auto* dialogs = state_of<PageDialogs>(view)) ...

#include <webkit2/webkit2.h>

#include <string>
#include <typeinfo>
#include <utility>

namespace toolkit {

template <class T>
const char* view_state_key() {
    static const std::string key = std::string("lumarin-state-") + typeid(T).name();
    return key.c_str();
}

template <class T>
void free_view_state(gpointer state) {
    delete static_cast<T*>(state);
}

template <class T, class... A>
T& attach_state(WebKitWebView* view, A&&... args) {
    auto* state = new T{std::forward<A>(args)...};
    g_object_set_data_full(G_OBJECT(view), view_state_key<T>(), state, free_view_state<T>);
    return *state;
}

template <class T>
T* state_of(WebKitWebView* view) {
    return static_cast<T*>(g_object_get_data(G_OBJECT(view), view_state_key<T>()));
}

}  // namespace toolkit
