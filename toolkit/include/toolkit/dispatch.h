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

// Dispatch ids of the web view; its operations are toolkit/src/web_view_operations.h.
namespace web_view {
constexpr int GoBack = 100;
constexpr int GoForward = 101;
constexpr int GoHome = 102;
constexpr int Navigate = 104;
constexpr int Refresh2 = 105;
constexpr int Stop = 106;
constexpr int Navigate2 = 500;
// The web view's own tools, which its keys reach.
constexpr int Find = 600;
constexpr int FindNext = 601;
constexpr int FindPrevious = 602;
constexpr int ZoomIn = 603;
constexpr int ZoomOut = 604;
constexpr int ZoomReset = 605;
constexpr int Print = 606;
}  // namespace web_view

// Dispatch ids of the common dialog; its operations are toolkit/src/common_dialog.h.
namespace common_dialog {
constexpr int FileName = 1;
constexpr int Filter = 3;
constexpr int Color = 6;
constexpr int ShowOpen = 30;
constexpr int ShowSave = 31;
constexpr int ShowColor = 32;
}  // namespace common_dialog

}  // namespace toolkit
