/*
 * Hands one view in turn to four functions that each guard a different thing a page can do.
 */
#include "page_guards.h"

#include "certificate_error.h"
#include "page_dialogs.h"
#include "page_fullscreen.h"
#include "print_guard.h"

namespace toolkit {

void guard_page(WebKitWebView* view) {
    keep_dialogs_with_page(view);
    follow_page_fullscreen(view);
    guard_page_printing(view);
    explain_certificate_errors(view);
}

}  // namespace toolkit
