#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace toolkit {

// Shows the print dialog for the page in view, modal to the window that holds it, and prints
// once the user has chosen; one dialog a view at a time. Printing to a file makes a PDF named
// after the page's title. A failure says so in a message box. Nothing here waits in a loop of
// its own: safe to call from anywhere but an engine's signal, which should ask print_page_soon.
void print_page(WebKitWebView* view);

// The same, once the main loop is back from whatever asked (an engine's signal).
void print_page_soon(WebKitWebView* view);

// Pages' own window.print() brings up that dialog too.
void print_when_pages_ask(WebKitWebView* view);

// A file name (no folder, no extension) for a page of this title and address.
std::string print_file_name(const char* title, const char* uri);

}  // namespace toolkit
