#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace toolkit {

// The dictionaries to check pages' text fields with, most wanted first: those of the user's
// languages (as the locale names them: "de_DE.UTF-8", "de", "C") among the dictionaries
// installed ("en_US", "de_DE", ...); American English where none of them has one.
std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names,
                                            const std::vector<std::string>& dictionaries);

// The spelling dictionaries installed for the spell checker the engine uses.
std::vector<std::string> installed_dictionaries();

// Spell-checks the text fields of every page in the context in the user's languages.
void check_spelling(WebKitWebContext* context);

}  // namespace toolkit
