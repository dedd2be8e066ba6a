#include "modal_dialog.h"

#include "input_dispatch.h"
#include "test_hooks.h"

namespace toolkit {
namespace {

std::function<void(Gtk::Dialog&)>& shown_hook() {
    static std::function<void(Gtk::Dialog&)> hook;
    return hook;
}

}  // namespace

void set_dialog_shown_hook(std::function<void(Gtk::Dialog&)> hook) { shown_hook() = std::move(hook); }

int run_modal(Gtk::Dialog& dialog) {
    sigc::connection watch;
    if (shown_hook()) {
        // The map event, not the map signal: by then the dialog's loop runs and the window is
        // on the screen, so an answer given here ends that loop.
        watch = dialog.signal_map_event().connect(
            [&dialog, called = false](GdkEventAny*) mutable {
                if (!called && shown_hook()) {
                    called = true;
                    auto hook = shown_hook();
                    hook(dialog);
                }
                return false;
            },
            false);
    }
    int response;
    {
        const DialogLoop loop;
        response = dialog.run();
    }
    watch.disconnect();
    dialog.hide();
    return response;
}

}  // namespace toolkit
