#include "hung_page.h"

#include <utility>

#include "address.h"
#include "tunables.h"
#include "dialogs.h"

namespace toolkit {
namespace {

enum Answer { Wait = 1, StopPage = 2 };

// A page picks its own address: one long enough would push the buttons off the screen.
std::string shown_address(const char* uri) {
    constexpr glong most = 300;
    if (!uri || !g_utf8_validate(uri, -1, nullptr)) return "";
    if (g_utf8_strlen(uri, -1) <= most) return uri;
    gchar* cut = g_utf8_substring(uri, 0, most);
    std::string shown = std::string(cut) + "\u2026";
    g_free(cut);
    return shown;
}

}  // namespace

HungPage::HungPage(WebKitWebView* view, std::function<void(WebKitWebView*, const std::string&)> show_stopped,
                   Call carry_out)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      show_stopped_(std::move(show_stopped)),
      carry_out_(std::move(carry_out)) {
    g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(on_view_destroyed), this);
}

HungPage::~HungPage() { forget_view(); }

void HungPage::set_owner(GtkWindow* owner) { owner_.set(owner); }

bool HungPage::before_user_call(const WebViewCall& call) {
    if (!view_) return false;
    // A call that does nothing anyway leaves the page as it is.
    switch (acts_of(call)) {
        case Acts::Nothing: return false;
        case Acts::GoesBack:
            if (!webkit_web_view_can_go_back(view_)) return false;
            break;
        case Acts::GoesForward:
            if (!webkit_web_view_can_go_forward(view_)) return false;
            break;
        case Acts::LoadsAddress:
            if (!complete_address(std::get<std::string>(call.args.front()))) return false;
            break;
        case Acts::Loads:
        case Acts::Stops: break;
    }
    if (!hung_ || webkit_web_view_get_is_web_process_responsive(view_)) {
        forget_call();
        unanswered_ = Unanswered{call, std::chrono::steady_clock::now()};
        return false;
    }
    if (acts_of(call) == Acts::Stops) {
        stop_page();
        return true;
    }
    end_process();  // the engine starts a new process for whatever the call loads
    return false;
}

void HungPage::after_user_call() {
    if (!view_ || !unanswered_ || probe_) return;
    // The process handles what it is sent in order: its answer to this comes only once it has
    // dealt with the call. A harmless question, with no script of the page's involved.
    probe_ = g_cancellable_new();
    webkit_web_view_can_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_COPY, probe_, on_probe_answered, this);
}

void HungPage::forget_call() {
    unanswered_.reset();
    if (probe_) {
        g_cancellable_cancel(probe_);
        g_clear_object(&probe_);
    }
}

void HungPage::on_probe_answered(GObject* view, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(view), result, &error);
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (cancelled) return;  // for an earlier call, or the watch is gone
    static_cast<HungPage*>(data)->forget_call();
}

// A load that started or went on came from a process that answers (with the call dealt with, or
// the page's own doing): either way nothing to carry out again.
void HungPage::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<HungPage*>(self)->shown_ = true;
    static_cast<HungPage*>(self)->forget_call();
}

gboolean HungPage::on_redo(gpointer data) {
    auto* self = static_cast<HungPage*>(data);
    self->redo_ = 0;
    if (!self->view_ || !self->hung_ || !self->unanswered_) return G_SOURCE_REMOVE;
    const Unanswered unanswered = std::move(*self->unanswered_);
    if (acts_of(unanswered.call) == Acts::Stops) {
        self->stop_page();
    } else {
        self->end_process();
        self->carry_out_(unanswered.call);
    }
    return G_SOURCE_REMOVE;
}

void HungPage::stop_page() {
    const char* uri = webkit_web_view_get_uri(view_);
    const std::string address = uri ? uri : "";
    end_process();
    show_stopped_(view_, address);
}

void HungPage::end_process() {
    settle();
    webkit_web_view_terminate_web_process(view_);
}

void HungPage::settle() {
    hung_ = false;
    forget_call();
    if (redo_) g_source_remove(std::exchange(redo_, 0));
    if (timer_) g_source_remove(std::exchange(timer_, 0));
    close_question();
}

void HungPage::on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<HungPage*>(data);
    if (webkit_web_view_get_is_web_process_responsive(view)) {
        self->settle();  // it answers again: the question, if up, has no point any more
        return;
    }
    // A process that has not shown a page yet is starting, slowly on a busy machine, not hung; and
    // one ended while the engine still launches it takes the whole program down.
    if (self->hung_ || !self->shown_) return;
    self->hung_ = true;
    self->timer_ = g_timeout_add(static_cast<guint>(tunables().hung_page_question_delay.count()), on_waited, self);
    // Most likely the hang that swallowed that call. Not from inside the engine's own report: ending
    // the process there would pull the report's ground from under it.
    if (self->unanswered_ && std::chrono::steady_clock::now() - self->unanswered_->at <= tunables().hung_page_redo_window)
        self->redo_ = g_idle_add(on_redo, self);
    else
        self->forget_call();  // long before: a call the user no longer waits for
}

void HungPage::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    static_cast<HungPage*>(self)->shown_ = false;
    static_cast<HungPage*>(self)->settle();
}

void HungPage::on_view_destroyed(GtkWidget*, gpointer self) { static_cast<HungPage*>(self)->forget_view(); }

void HungPage::forget_view() {
    if (!view_) return;
    settle();
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(std::exchange(view_, nullptr));
}

gboolean HungPage::on_waited(gpointer data) {
    auto* self = static_cast<HungPage*>(data);
    self->timer_ = 0;
    // Asked once a hang: the timer starts only as one begins.
    if (self->view_ && self->hung_ && !webkit_web_view_get_is_web_process_responsive(self->view_))
        self->ask();
    return G_SOURCE_REMOVE;
}

void HungPage::ask() {
    const std::string address = shown_address(webkit_web_view_get_uri(view_));
    const std::string text = address.empty() ? "The page is busy and does not respond."
                                             : "The page at " + address + " is busy and does not respond.";
    // Modal to nothing: the window's buttons and its close button go on meanwhile.
    question_ = show_message(owner_.get(),
                             {.type = GTK_MESSAGE_QUESTION,
                              .title = "Page not responding",
                              .text = "This page is not responding",
                              .detail = text + " You can wait for it, or stop it.",
                              .buttons = {{"Wait", Wait}, {"Stop page", StopPage}},
                              .default_response = Wait,
                              .modal = false},
                             G_CALLBACK(on_answer), this);
    g_signal_connect(question_, "destroy", G_CALLBACK(on_question_destroyed), this);
}

void HungPage::close_question() {
    if (!question_) return;
    GtkWidget* question = std::exchange(question_, nullptr);
    g_signal_handlers_disconnect_by_data(question, this);
    gtk_widget_destroy(question);
}

// Its window went, and it with it.
void HungPage::on_question_destroyed(GtkWidget*, gpointer self) { static_cast<HungPage*>(self)->question_ = nullptr; }

void HungPage::on_answer(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<HungPage*>(data);
    self->close_question();
    // Wait, or closed: not asked again for this hang.
    if (response == StopPage && self->view_) self->stop_page();
}

}  // namespace toolkit
