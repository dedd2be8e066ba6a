#pragma once

#include <string>

namespace toolkit {

// A message box's style: its icon in the bits 0x70; the buttons in the bits 0x0F, of which only
// OkOnly (0) is offered.
namespace box_style {
constexpr int OkOnly = 0;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
}  // namespace box_style

// A modal message box: the text and the title as plain text, the icon of the style, one OK button.
void message_box(const std::string& text, int style, const std::string& title);

}  // namespace toolkit
