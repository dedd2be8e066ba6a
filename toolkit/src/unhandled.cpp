#include "unhandled.h"

#include <iostream>

#include "runtime.h"
#include "toolkit/application.h"
#include "toolkit/message_box.h"
#include "toolkit/testing.h"

namespace toolkit {
namespace {

std::function<void(const std::string&, const Error&)>& replacement() {
    static std::function<void(const std::string&, const Error&)> handler;
    return handler;
}

bool failure_reported = false;  // by the default handling, while the current event is answered

}  // namespace

void set_unhandled_handler(std::function<void(const std::string&, const Error&)> handler) {
    replacement() = std::move(handler);
}

void handle_unhandled(const std::string& procedure, const Error& error) {
    if (replacement()) return replacement()(procedure, error);
    failure_reported = true;
    std::cerr << program_name() << ": " << procedure << ": " << error.what() << std::endl;
    try {
        message_box(procedure + ": " + error.operation() + " failed.\n" + error.reason(), box_style::Critical,
                    program_name());
    } catch (const std::exception&) {
        // No box could be shown: the line on stderr is the whole report.
    }
}

void dispatch_event(const std::string& procedure, const std::function<void()>& body) {
    // Events nest (a modal dialog runs its own loop): the outermost one decides.
    static int depth = 0;
    if (depth++ == 0) failure_reported = false;
    struct Leave {
        ~Leave() {
            if (--depth > 0) return;
            // A failure that left no window on the screen (one that could not be built, say)
            // leaves the user nothing to go on with.
            if (failure_reported && !any_form_visible()) end_program(1);
        }
    } leave;
    try {
        body();
    } catch (const Error& error) {
        handle_unhandled(procedure, error);
    } catch (const Glib::Error& error) {
        handle_unhandled(procedure, Error(procedure, error.what()));
    } catch (const std::exception& error) {
        handle_unhandled(procedure, Error(procedure, error.what()));
    }
}

}  // namespace toolkit
