/*
 * Errors carry an operation and a reason, and the value conversions throw them when a value's type
 * does not fit.
 */
#include "toolkit/error.h"

#include "toolkit/dispatch.h"

namespace toolkit {

// The base is initialised first, so the message is joined before the strings are moved from.
Error::Error(std::string operation, std::string reason)
    : std::runtime_error(operation + ": " + reason), operation_(std::move(operation)),
      reason_(std::move(reason)) {}

// An empty value gives empty text, but a bool is refused.
std::string to_text(const Value& value, const std::string& operation) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
    if (std::holds_alternative<std::monostate>(value)) return {};
    throw Error(operation, "the value is not text");
}

std::int32_t to_int32(const Value& value, const std::string& operation) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
    // True is -1, all bits set, so its bitwise complement is 0, false.
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? -1 : 0;
    throw Error(operation, "the value is not a number");
}

}  // namespace toolkit
