/*
 * Chooses the spell checker's languages by matching the user's locale names, in order of
 * preference, against the dictionary files found on disk. check_spelling gathers both lists, lets
 * spelling_languages pick, and hands the result to the web context before switching checking on.
 */
#include "spelling.h"

#include <algorithm>
#include <filesystem>

namespace toolkit {
namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" name no language.
std::string language_of(const std::string& locale) {
    // Without a "." or "@" the find gives npos and the whole name is kept; "sr@latin" becomes
    // "sr".
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return "";
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

void add_once(std::vector<std::string>& list, const std::string& item) {
    // Keeps the first position of a repeated item, and with it the order of preference.
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names,
                                            const std::vector<std::string>& dictionaries) {
    std::vector<std::string> chosen;
    for (const auto& locale : locale_names) {
        const std::string language = language_of(locale);
        if (language.empty()) continue;
        if (std::find(dictionaries.begin(), dictionaries.end(), language) != dictionaries.end()) {
            add_once(chosen, language);
            continue;
        }
        // "de_AT" without its own dictionary adds nothing here; a plain "de" later in the list can
        // still bring in "de_DE".
        if (language.find('_') != std::string::npos) continue;  // its country's, or none
        // A language alone: its own country's dictionary first ("de" -> "de_DE"), else any.
        std::string upper = language;
        // Taken as unsigned char because toupper is undefined for negative values.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        const std::string own = language + "_" + upper;
        if (std::find(dictionaries.begin(), dictionaries.end(), own) != dictionaries.end()) {
            add_once(chosen, own);
            continue;
        }
        // For "en" there is no "en_EN", so the first name starting with "en_" is taken: "en_AU"
        // before "en_US" in a sorted list.
        for (const auto& dictionary : dictionaries)
            if (dictionary.rfind(language + "_", 0) == 0) {
                add_once(chosen, dictionary);
                break;
            }
    }
    // Added whether or not such a dictionary is installed, so the result is never empty.
    if (chosen.empty()) chosen.push_back("en_US");
    return chosen;
}

std::vector<std::string> installed_dictionaries() {
    // Where the spell checker's Hunspell provider looks.
    std::vector<std::filesystem::path> folders{std::filesystem::path(g_get_user_config_dir()) / "enchant" / "hunspell"};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir) {
        folders.push_back(std::filesystem::path(*dir) / "hunspell");
        folders.push_back(std::filesystem::path(*dir) / "myspell");
    }
    std::vector<std::string> found;
    for (const auto& folder : folders) {
        std::error_code error;
        // With the error code, a folder that is missing or can't be opened gives an empty range
        // instead of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".dic") add_once(found, entry.path().stem().string());
    }
    // Directory order is unspecified; sorting makes the choice among a language's countries
    // repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

void check_spelling(WebKitWebContext* context) {
    std::vector<std::string> locale_names;
    for (const gchar* const* name = g_get_language_names(); *name; ++name) locale_names.push_back(*name);
    const auto languages = spelling_languages(locale_names, installed_dictionaries());
    std::vector<const gchar*> list;
    // These pointers borrow from languages, which must stay unchanged until the call below; the
    // null ends the array.
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, list.data());
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace toolkit
