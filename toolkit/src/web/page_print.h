#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace toolkit {

// Shows the print dialog for the page in view, modal to the window that holds it, and prints
// once the user has chosen; one dialog a view at a time. Printing to a file makes a PDF named
// after the page's title. A failure says so in a message box. Nothing here waits in a loop of
// its own, but the user's choice is the user's: call it for the user's own keys, not for a page.
void print_page(WebKitWebView* view);

// A file name (no folder, no extension) for a page of this title and address.
std::string print_file_name(const char* title, const char* uri);

}  // namespace toolkit
