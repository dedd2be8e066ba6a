// Pages' text fields are spell-checked in the language of the user's locale (this program runs
// in de_DE.UTF-8), in English where no dictionary for it is installed.
#include <gtest/gtest.h>

#include <algorithm>

#include "spelling.h"
#include "web_browser.h"

namespace {

TEST(Spelling, TheEngineChecksInTheLocalesLanguage) {
    toolkit::prepare_web_engine(nullptr);
    WebKitWebContext* context = toolkit::web_context();
    EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(context));
    const auto installed = toolkit::installed_dictionaries();
    EXPECT_NE(std::find(installed.begin(), installed.end(), "en_US"), installed.end())
        << "the English dictionary comes with the program's packages";
    const bool german = std::find(installed.begin(), installed.end(), "de_DE") != installed.end();
    const gchar* const* languages = webkit_web_context_get_spell_checking_languages(context);
    ASSERT_NE(languages, nullptr);
    ASSERT_NE(languages[0], nullptr);
    EXPECT_STREQ(languages[0], german ? "de_DE" : "en_US");
}

}  // namespace
