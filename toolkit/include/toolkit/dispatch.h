#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace toolkit {

// What a late-bound call passes and returns.
using Value = std::variant<std::monostate, bool, std::int32_t, std::string>;

enum class CallKind { Method, PropertyGet, PropertyPut };

// The one interface of a component: calls by dispatch id. A component that refuses a call, or
// does not know it, throws toolkit::Error.
class Dispatch {
public:
    virtual ~Dispatch() = default;
    virtual Value invoke(int dispatch_id, CallKind kind, const std::vector<Value>& args) = 0;
};

// Conversions of a returned value; a value of another kind throws toolkit::Error.
std::string to_text(const Value& value, const std::string& operation);
std::int32_t to_int32(const Value& value, const std::string& operation);

// A component's operation: its dispatch id and its name in error texts.
struct Operation {
    int id;
    const char* name;
};

// The name of a dispatch id in a component's table of operations, or null when it has none.
template <std::size_t N>
constexpr const char* operation_name(const Operation (&table)[N], int id) {
    for (const auto& operation : table)
        if (operation.id == id) return operation.name;
    return nullptr;
}

// Dispatch ids of the web view.
namespace web_view {
constexpr int GoBack = 100;
constexpr int GoForward = 101;
constexpr int GoHome = 102;
constexpr int Navigate = 104;
constexpr int Refresh2 = 105;
constexpr int Stop = 106;
constexpr int Navigate2 = 500;

constexpr Operation operations[] = {
    {GoBack, "GoBack"},     {GoForward, "GoForward"}, {GoHome, "GoHome"},       {Navigate, "Navigate"},
    {Refresh2, "Refresh2"}, {Stop, "Stop"},           {Navigate2, "Navigate2"},
};
}  // namespace web_view

// Dispatch ids of the common dialog.
namespace common_dialog {
constexpr int FileName = 1;
constexpr int Filter = 3;
constexpr int Color = 6;
constexpr int ShowOpen = 30;
constexpr int ShowSave = 31;
constexpr int ShowColor = 32;

constexpr Operation operations[] = {
    {FileName, "FileName"}, {Filter, "Filter"},     {Color, "Color"},
    {ShowOpen, "ShowOpen"}, {ShowSave, "ShowSave"}, {ShowColor, "ShowColor"},
};
}  // namespace common_dialog

}  // namespace toolkit
