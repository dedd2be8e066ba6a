#include "common_dialog.h"

#include "toolkit/error.h"

namespace toolkit {

Value CommonDialog::invoke(int dispatch_id, CallKind, const std::vector<Value>&) {
    throw Error("common dialog call " + std::to_string(dispatch_id), "not available yet");
}

}  // namespace toolkit
