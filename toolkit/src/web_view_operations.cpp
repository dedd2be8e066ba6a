/*
 * Turns an id into a checked call; the arguments are moved only after the row's check reads them.
 */
#include "web_view_operations.h"

namespace toolkit {

WebViewCall web_view_call(int id, CallKind kind, std::vector<Value> args) {
    const auto* row = typed::find_row(web_view::rows, id);
    if (!row) throw Error("web view call " + std::to_string(id), "no such operation");
    row->check(row->name, kind, args);
    return {row, kind, std::move(args)};
}

}  // namespace toolkit
