#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// Shows a page's alert, confirm, prompt and "leave this page?" as dialogs of that page: each
// answered through its signal, closed when the page goes (leaving it, its process ending, the
// view going), and from the second on with a way to silence the page until it is loaded again.
void keep_dialogs_with_page(WebKitWebView* view);

// Before the user's call that leaves the view's page: its open dialog is closed, which lets its
// process take the call, and it shows none until the next page is there (or, where the call
// starts no load, for a few seconds).
void user_leaves_page(WebKitWebView* view);

}  // namespace toolkit
