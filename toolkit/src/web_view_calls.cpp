/*
 * Checks a web view call without running it. The id is looked up first, so that the later errors
 * can carry the operation's name; then come the kind and the arguments.
 */
#include "web_view_calls.h"

#include <string>

#include "toolkit/error.h"

namespace toolkit {

const char* check_web_view_call(int id, CallKind kind, const std::vector<Value>& args) {
    const char* operation = operation_name(web_view::operations, id);
    if (!operation) throw Error("web view call " + std::to_string(id), "no such operation");
    if (kind != CallKind::Method) throw Error(operation, "is a method, not a property");
    switch (id) {
        case web_view::Navigate2:
        case web_view::Navigate:
            if (args.size() != 1) throw Error(operation, "takes exactly one address");
            if (!std::holds_alternative<std::string>(args.front())) throw Error(operation, "the address is not text");
            break;
        // An empty list passes: the size is tested before args[0] is read.
        case web_view::Refresh2:
            // The refresh level is accepted and, as with every level, the page is reloaded.
            if (args.size() > 1 || (args.size() == 1 && !std::holds_alternative<std::int32_t>(args[0])))
                throw Error(operation, "takes at most one refresh level");
            break;
        // An operation with no case of its own lands here and is refused if given arguments.
        default:
            if (!args.empty()) throw Error(operation, "takes no arguments");
            break;
    }
    return operation;
}

}  // namespace toolkit
