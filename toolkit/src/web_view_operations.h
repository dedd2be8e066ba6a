#pragma once

// The web view's operations: one typed interface, and one table that turns a call by dispatch id
// into a call of it. The real component implements the interface; what stands in front of it
// (the stand-in while the engine loads, the hung-page watch) handles calls through the table.
//
// A new operation: its id in toolkit/dispatch.h, a row below, and its method in WebView and in
// the view (toolkit/src/web/page_view.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "typed_calls.h"

namespace toolkit {

// What a call asks of the page's web process: the hung-page watch restarts a hung process for a
// call that needs it, and leaves the page alone for one that does nothing.
enum class Acts : int {
    Nothing,       // the process is not involved
    Loads,         // loads or reloads a page
    LoadsAddress,  // loads the address it is given; nothing when that completes to none
    GoesBack,      // only where there is history to go back to
    GoesForward,   // only where there is history to go forward to
    Stops,         // on a hung page: ends it and shows so
};

class WebView {
public:
    virtual ~WebView() = default;
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void go_home() = 0;
    virtual void navigate(const std::string& address) = 0;
    // Any level, or none, reloads the page.
    virtual void refresh2(std::optional<std::int32_t> level) = 0;
    virtual void stop() = 0;
    virtual void navigate2(const std::string& address) = 0;
    virtual void find() = 0;  // opens the find bar
    virtual void find_next() = 0;
    virtual void find_previous() = 0;
    virtual void zoom_in() = 0;
    virtual void zoom_out() = 0;
    virtual void zoom_reset() = 0;
    virtual void print() = 0;  // the print dialog
};

namespace web_view {

// clang-format off
inline constexpr auto table = std::tuple{
    typed::method<GoBack,    &WebView::go_back>   ("GoBack",    int(Acts::GoesBack)),
    typed::method<GoForward, &WebView::go_forward>("GoForward", int(Acts::GoesForward)),
    typed::method<GoHome,    &WebView::go_home>   ("GoHome",    int(Acts::Loads)),
    typed::method<Navigate,  &WebView::navigate>  ("Navigate",  int(Acts::LoadsAddress)),
    typed::method<Refresh2,  &WebView::refresh2>  ("Refresh2",  int(Acts::Loads)),
    typed::method<Stop,      &WebView::stop>      ("Stop",      int(Acts::Stops)),
    typed::method<Navigate2, &WebView::navigate2> ("Navigate2", int(Acts::LoadsAddress)),
    typed::method<Find,         &WebView::find>         ("Find",         int(Acts::Nothing)),
    typed::method<FindNext,     &WebView::find_next>    ("FindNext",     int(Acts::Nothing)),
    typed::method<FindPrevious, &WebView::find_previous>("FindPrevious", int(Acts::Nothing)),
    typed::method<ZoomIn,       &WebView::zoom_in>      ("ZoomIn",       int(Acts::Nothing)),
    typed::method<ZoomOut,      &WebView::zoom_out>     ("ZoomOut",      int(Acts::Nothing)),
    typed::method<ZoomReset,    &WebView::zoom_reset>   ("ZoomReset",    int(Acts::Nothing)),
    typed::method<Print,        &WebView::print>        ("Print",        int(Acts::Nothing)),
};
// clang-format on

inline constexpr auto rows = typed::rows_of<WebView>(table);

}  // namespace web_view

using WebViewCall = typed::Call<WebView>;

inline Acts acts_of(const WebViewCall& call) { return static_cast<Acts>(call.row->acts); }

// A call by dispatch id, checked; throws Error for an id the web view does not have, a property
// access or arguments the operation does not take.
WebViewCall web_view_call(int dispatch_id, CallKind kind, std::vector<Value> args);

// Whether the web view has an operation Id whose method takes arguments A.
template <int Id, class... A>
constexpr bool web_view_takes() {
    using Table = std::remove_cvref_t<decltype(web_view::table)>;
    constexpr std::size_t at = typed::position_of<Id, Table>();
    if constexpr (at == std::tuple_size_v<Table>) return false;
    else return std::is_invocable_v<decltype(std::tuple_element_t<at, Table>::member), WebView&, A...>;
}

// A call the toolkit makes itself, checked when it is compiled: the id must be the web view's
// and the arguments those of its method.
template <int Id, class... A>
    requires(web_view_takes<Id, A...>())
WebViewCall web_view_call(A&&... args) {
    using Table = std::remove_cvref_t<decltype(web_view::table)>;
    std::vector<Value> values{typed::to_value(std::forward<A>(args))...};
    // A left-out optional argument is not passed at all.
    while (!values.empty() && std::holds_alternative<std::monostate>(values.back())) values.pop_back();
    return {&web_view::rows[typed::position_of<Id, Table>()], CallKind::Method, std::move(values)};
}

}  // namespace toolkit
