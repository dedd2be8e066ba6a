#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace toolkit {

// Every download of the context asks the user where to save it, and writes nothing before that;
// the file is written under a temporary name beside the chosen one and moved there once whole.
void ask_before_downloads(WebKitWebContext* context);

// The bare file name the save dialog proposes for the server's suggestion: no folders, no
// leading dots, never empty.
std::string proposed_file_name(const std::string& suggested);

// The user sent the view somewhere (a button, a typed address): its next download is the user's.
void user_acted_on(WebKitWebView* view);

// The program ends: what is being written goes, rather than stay as a temporary file.
void remove_unfinished_downloads();

}  // namespace toolkit
