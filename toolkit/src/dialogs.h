#pragma once

// What the program's dialogs and the web view module's have in common. Both link it, each its own
// copy: it keeps no state.

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace toolkit {

// GTK's own word for a dialog's title or button, in the user's language: GTK's catalogue holds it,
// as it holds the words of the dialogs' insides.
std::string gtk_word(const char* english);
// A button's word as a title: without the underscore of its mnemonic.
std::string without_mnemonic(std::string label);

// The window that holds a widget; null while it is in none.
GtkWindow* window_of(GtkWidget* widget);

// The window a component's dialogs are modal to, held weakly: null once it has gone.
class OwnerWindow {
public:
    OwnerWindow() = default;
    ~OwnerWindow() { set(nullptr); }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    void set(GtkWindow* window);
    GtkWindow* get() const { return window_; }

private:
    static void on_gone(gpointer self, GObject*);
    GtkWindow* window_ = nullptr;
};

// A message or a question, all in plain text: what it says may come from a page or the network.
struct Message {
    GtkMessageType type = GTK_MESSAGE_OTHER;
    std::string title;
    std::string text;
    std::string detail;                                // under the text; empty: none
    std::vector<std::pair<std::string, int>> buttons;  // word and response; empty: OK alone
    int default_response = GTK_RESPONSE_NONE;
    // A page's question is modal to nothing: its window's buttons and close button go on working.
    bool modal = true;
};

// The message's dialog, over its owner (null: none) and, unless told otherwise, modal to it; not
// shown yet.
GtkWidget* make_message(GtkWindow* owner, const Message& message);

// Shows the message and returns at once, so that it can come from an engine's signal: it is
// answered through its "response" signal, never in a loop of its own. Given on_response, that is
// connected to the signal with data, and the dialog is the caller's to destroy; without it, any
// answer closes it. It goes with its owner.
GtkWidget* show_message(GtkWindow* owner, const Message& message, GCallback on_response = nullptr,
                        gpointer data = nullptr);

}  // namespace toolkit
