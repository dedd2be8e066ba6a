/*
 * Questions put to a view queue up in a state object attached to that view, and the front one is
 * drawn as an info bar over the view's frame. A button or Esc leads to one path that takes the
 * question off the queue, removes the bar, runs the question's callback and then shows the next. A
 * committed load, the end of the web process or the view's destruction instead empties the whole
 * queue with kGone. Callbacks may ask again or destroy the view, so the queue and bar are settled
 * before a callback runs.
 */
#include "question_bar.h"
#include "test_hooks.h"

#include <gdk/gdkkeysyms.h>

#include <deque>
#include <utility>

#include "view_frame.h"
#include "view_state.h"

namespace toolkit {
namespace {

struct Questions;
void refuse_all(Questions& q);

// One view's questions; the first is the one shown. Those left as the view goes are refused.
struct Questions {
    WebKitWebView* view;
    // The question shown stays at the front until it is answered, so a bar that is up implies a
    // queue that is not empty.
    std::deque<Question> waiting;
    GtkWidget* bar = nullptr;    // while one is shown
    GtkWidget* check = nullptr;  // in the bar, where the question has one

    ~Questions() { refuse_all(*this); }
};

void show_first(Questions& q);

void close_bar(Questions& q) {
    if (!q.bar) return;
    GtkWidget* bar = std::exchange(q.bar, nullptr);
    q.check = nullptr;
    // Disconnected before the destroy, so that on_bar_destroyed does not run for a bar closed
    // here.
    g_signal_handlers_disconnect_by_data(bar, &q);
    gtk_widget_destroy(bar);
}

// The first question gets its answer and the next one shows. The answer may ask again, or take
// the view away with everything here.
void answer_first(Questions& q, int answer) {
    if (q.waiting.empty()) return;
    // Read before close_bar, which destroys the check box.
    const bool checked = q.check && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(q.check));
    Question first = std::move(q.waiting.front());
    q.waiting.pop_front();
    close_bar(q);
    WebKitWebView* view = q.view;
    // The callback may drop the last other reference to the view; this one keeps it valid for the
    // lookup below, which is used instead of q.
    g_object_ref(view);
    if (first.answered) first.answered(answer, checked);
    if (auto* still = state_of<Questions>(view); still && !still->bar)
        show_first(*still);
    g_object_unref(view);
}

void refuse_all(Questions& q) {
    close_bar(q);
    // The queue is emptied first: a question asked from one of these callbacks joins a new queue
    // and is not refused by this loop.
    auto waiting = std::exchange(q.waiting, {});
    for (auto& question : waiting)
        if (question.answered) question.answered(kGone, false);
}

void on_response(GtkInfoBar*, int response, Questions* q) {
    // Buttons answer with their index, from 0 up; GTK's own response codes are negative and answer
    // nothing.
    if (response >= 0) answer_first(*q, response);
}

// The frame may take it first, as its window closes.
void on_bar_destroyed(GtkWidget*, Questions* q) {
    q->bar = nullptr;
    q->check = nullptr;
}

gboolean on_bar_key(GtkWidget*, GdkEventKey* key, Questions* q) {
    if (key->keyval != GDK_KEY_Escape) return FALSE;
    answer_first(*q, q->waiting.front().refusal);
    return TRUE;
}

void show_first(Questions& q) {
    if (q.waiting.empty() || q.bar) return;
    GtkOverlay* frame = view_frame(q.view);
    if (!frame) return;  // shown once the view has one
    const Question& question = q.waiting.front();
    GtkWidget* bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_QUESTION);
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_text(GTK_LABEL(label), question.text.c_str());  // never markup: it names a site
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(bar));
    gtk_container_add(GTK_CONTAINER(content), label);
    if (!question.check.empty()) {
        q.check = gtk_check_button_new_with_label(question.check.c_str());
        gtk_container_add(GTK_CONTAINER(content), q.check);
    }
    // The index becomes the response id: with "Allow" and "Deny", Deny gives 1, the same answer as
    // Esc where refusal is 1.
    for (std::size_t i = 0; i < question.buttons.size(); ++i)
        gtk_info_bar_add_button(GTK_INFO_BAR(bar), question.buttons[i].c_str(), static_cast<int>(i));
    gtk_widget_set_valign(bar, GTK_ALIGN_START);
    gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
    AtkObject* accessible = gtk_widget_get_accessible(bar);
    atk_object_set_name(accessible, question.text.c_str());
    atk_object_set_role(accessible, ATK_ROLE_ALERT);
    g_signal_connect(bar, "response", G_CALLBACK(on_response), &q);
    g_signal_connect(bar, "key-press-event", G_CALLBACK(on_bar_key), &q);
    g_signal_connect(bar, "destroy", G_CALLBACK(on_bar_destroyed), &q);
    q.bar = bar;
    gtk_overlay_add_overlay(frame, bar);
    gtk_widget_show_all(bar);
}

// Esc on the page answers the question shown; the page never sees it.
gboolean on_view_key(GtkWidget*, GdkEventKey* key, Questions* q) {
    if (key->keyval != GDK_KEY_Escape || !q->bar) return FALSE;
    answer_first(*q, q->waiting.front().refusal);
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, Questions* q) {
    // Not at the start of a load: until the new page commits, the old one is still there to be
    // answered.
    if (event == WEBKIT_LOAD_COMMITTED) refuse_all(*q);
}

void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, Questions* q) { refuse_all(*q); }

void on_view_destroy(GtkWidget*, Questions* q) { refuse_all(*q); }

Questions& questions_of(WebKitWebView* view) {
    // Attached once per view, so the handlers below are connected only once.
    if (auto* q = state_of<Questions>(view)) return *q;
    auto* q = &attach_state<Questions>(view, view);
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_view_key), q);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), q);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), q);
    g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroy), q);
    return *q;
}

}  // namespace

void ask_in_bar(WebKitWebView* view, Question question) {
    Questions& q = questions_of(view);
    q.waiting.push_back(std::move(question));
    // Does nothing while another question's bar is up; answer_first gets to this one later.
    show_first(q);
}

GtkInfoBar* shown_question(WebKitWebView* view) {
    auto* q = state_of<Questions>(view);
    return q && q->bar ? GTK_INFO_BAR(q->bar) : nullptr;
}

}  // namespace toolkit
