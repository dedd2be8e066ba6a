/*
 * Hands the toolkit the program's names, its web addresses and a callback, so Form2::instance() is
 * not called until the toolkit asks for it.
 */
#include "forms/form2.h"
#include "settings/settings.h"
#include "toolkit/application.h"

int main(int argc, char** argv) {
    toolkit::run(argc, argv,
                 {.name = "lumarin",
                  .display_name = "Lumarin",
                  .startup_form = []() -> toolkit::Form& { return lumarin::Form2::instance(); },
                  .web_view_home_page = lumarin::WebViewHomePage,
                  .search_address = lumarin::SearchAddress});
}
