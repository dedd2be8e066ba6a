#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace toolkit {

// The answer to a question whose page went away before the user answered it.
constexpr int kGone = -1;

// A question a page puts to the user, answered by the user only.
struct Question {
    std::string text;                  // plain text
    std::vector<std::string> buttons;  // their captions; the answer is the index of the one pressed
    int refusal = 0;                   // the answer of Esc
    std::string check;                 // where not empty, a check box of that caption beside them
    // Called once, with the answer (kGone where the page went first) and whether the check box
    // was ticked.
    std::function<void(int answer, bool checked)> answered;
};

// Asks in a bar across the top of the view's rectangle (its frame), one question at a time, in the
// order asked; the page goes on meanwhile. A question still waiting when the page goes away (a new
// page, the view's process ending, the view going) is answered kGone.
void ask_in_bar(WebKitWebView* view, Question question);

}  // namespace toolkit
