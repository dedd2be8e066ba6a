#pragma once

#include <string>

namespace toolkit {

// What the program and the window's design give a web view component when it is made.
struct WebViewSetup {
    std::string home_page;
    std::string search_address;  // where words typed for an address go: %s for the words
    int width = 0;               // the view's designed size in pixels, which windows opened
    int height = 0;              // from its pages get; 0: the opener's own size
};

}  // namespace toolkit
