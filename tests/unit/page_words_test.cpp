// What the web view's tools make of words a page or the user's locale gives them.
#include <gtest/gtest.h>

#include "page_print.h"
#include "spelling.h"

namespace {

// The expected names show the order of choice: the title, then the host of the address, then
// "page". Separators and reserved characters turn into single spaces, and leading dots go, so
// "../../.bashrc" gives "bashrc". A title that is blank or not valid UTF-8 counts as none.
TEST(PrintFileName, APageTitleBecomesASafeFileName) {
    const struct {
        const char* title;
        const char* uri;
        const char* name;
    } cases[] = {
        {"Quarterly report", "http://example.com/q", "Quarterly report"},
        {"../../.bashrc", "http://example.com/", "bashrc"},
        {"a/b\\c", nullptr, "a b c"},
        {"Tabs\tand\nlines", nullptr, "Tabs and lines"},
        {"What? <Now>: \"yes\" | no*", nullptr, "What Now yes no"},
        {"   ", "http://example.com/x", "example.com"},
        {"", "about:blank", "page"},
        {nullptr, nullptr, "page"},
        {"Überblick – Zürich", nullptr, "Überblick – Zürich"},
        {"\xff\xfe not text", "http://example.com/", "example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(toolkit::print_file_name(c.title, c.uri), c.name) << (c.title ? c.title : "(none)");
    // g_utf8_strlen counts characters, not bytes, so the limit checked here is 100 characters.
    EXPECT_EQ(g_utf8_strlen(toolkit::print_file_name(std::string(500, 'x').c_str(), nullptr).c_str(), -1), 100)
        << "a long title is cut short";
}

// Locale names come in order of preference, and the result keeps that order: "fr", "de" gives
// fr_FR, then de_DE. A region without a dictionary falls back to another of its language, so pt_PT
// gives pt_BR. For de_CH the answer is de_DE although de_AT is listed first.
TEST(SpellingLanguages, TheLocalesLanguagesWithADictionaryElseEnglish) {
    const std::vector<std::string> installed = {"de_AT", "de_DE", "en_GB", "en_US", "fr_FR", "pt_BR"};
    const struct {
        std::vector<std::string> locale;
        std::vector<std::string> languages;
    } cases[] = {
        {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE"}},
        {{"de_CH.UTF-8", "de_CH", "de.UTF-8", "de", "C"}, {"de_DE"}},
        {{"en_GB.UTF-8", "en_GB", "en", "C"}, {"en_GB"}},
        {{"pt_PT.UTF-8", "pt_PT", "pt", "C"}, {"pt_BR"}},
        {{"fr_FR@euro", "fr_FR", "fr"}, {"fr_FR"}},
        {{"fr", "de", "C"}, {"fr_FR", "de_DE"}},
        {{"ja_JP.UTF-8", "ja_JP", "ja", "C"}, {"en_US"}},
        {{"C.UTF-8", "C"}, {"en_US"}},
        {{"POSIX"}, {"en_US"}},
    };
    for (const auto& c : cases) EXPECT_EQ(toolkit::spelling_languages(c.locale, installed), c.languages) << c.locale.front();
    // en_US is returned even though it is not among the installed ones, so the result is not
    // empty.
    EXPECT_EQ(toolkit::spelling_languages({"de_DE.UTF-8", "de"}, {}), std::vector<std::string>{"en_US"})
        << "no dictionary at all";
}

}  // namespace
