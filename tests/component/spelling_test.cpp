// Pages' text fields are spell-checked in the language of the user's locale (this program runs
// in de_DE.UTF-8), in English where no dictionary for it is installed. The dictionaries load once
// a first page has come in, not before: the first page's start never waits for them.
#include <gtest/gtest.h>

#include <algorithm>

#include "gtk_pump.h"
#include "spelling.h"
#include "web_browser.h"

namespace {

TEST(Spelling, TheEngineChecksInTheLocalesLanguageOnceAFirstPageHasComeIn) {
    toolkit::prepare_web_engine(nullptr);
    WebKitWebContext* context = toolkit::web_context();
    EXPECT_FALSE(webkit_web_context_get_spell_checking_enabled(context)) << "before any page";

    toolkit::WebBrowser browser({"about:blank", "", 400, 300});
    browser.invoke(toolkit::web_view::GoHome, toolkit::CallKind::Method, {});
    ASSERT_TRUE(testing_support::pump_until([&] { return webkit_web_context_get_spell_checking_enabled(context); },
                                            std::chrono::seconds(20)));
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
