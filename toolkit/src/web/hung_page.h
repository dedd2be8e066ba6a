#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "web_view_operations.h"

namespace toolkit {

// Watches a view's web process for the engine's verdict that it does not answer (a page looping
// in JavaScript). Such a process never carries out a call: the user's next call ends it and
// runs in a new one; left alone for a while, the user is asked once whether to wait or stop it.
// The engine gives its verdict only some 3 s after something waited for the process, often the
// user's call itself: a call the process has not answered by then is carried out once more.
class HungPage {
public:
    using Call = std::function<void(const WebViewCall& call)>;

    // show_stopped puts the notice that the page at an address stopped responding in the view;
    // carry_out does what a user's call asks, with no further word to this watch.
    HungPage(WebKitWebView* view, std::function<void(WebKitWebView*, const std::string&)> show_stopped,
             Call carry_out);
    ~HungPage();
    HungPage(const HungPage&) = delete;
    HungPage& operator=(const HungPage&) = delete;

    // The window the question stands over; null: none.
    void set_owner(GtkWindow* owner);

    // Before a user's call of the web view: where the page is hung and the call would do
    // something, ends its process; elsewhere keeps the call, should the page be hung unseen.
    // True when that was the whole call (Stop: the notice shows).
    bool before_user_call(const WebViewCall& call);
    // Once the view has been given that call (unless it was the whole call).
    void after_user_call();

private:
    struct Unanswered {
        WebViewCall call;
        std::chrono::steady_clock::time_point at;
    };

    void forget_call();
    void end_process();
    void stop_page();  // ends the process, the notice in its place
    void settle();  // answering, or gone: no timer, no question
    void ask();
    void close_question();
    void forget_view();
    static void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer self);
    static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self);
    static void on_view_destroyed(GtkWidget*, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent, gpointer self);
    static void on_probe_answered(GObject* view, GAsyncResult* result, gpointer self);
    static gboolean on_redo(gpointer self);
    static gboolean on_waited(gpointer self);
    static void on_answer(GtkDialog* dialog, int response, gpointer self);
    static void on_question_destroyed(GtkWidget*, gpointer self);

    WebKitWebView* view_;  // a reference of ours; null once the view is destroyed
    std::function<void(WebKitWebView*, const std::string&)> show_stopped_;
    Call carry_out_;
    OwnerWindow owner_;
    bool hung_ = false;
    bool shown_ = false;  // the view's web process has shown a page: it started
    std::optional<Unanswered> unanswered_;  // the user's last call, while the process may swallow it
    GCancellable* probe_ = nullptr;         // a question sent after that call: answered, so was the call
    guint redo_ = 0;
    guint timer_ = 0;
    GtkWidget* question_ = nullptr;
};

}  // namespace toolkit
