#pragma once

#include <stdexcept>
#include <string>

namespace toolkit {

// Every failing toolkit or component call throws this. Event procedures do not catch it; the
// event dispatch hands it to the default handling (see handle_unhandled).
class Error : public std::runtime_error {
public:
    Error(std::string operation, std::string reason);

    const std::string& operation() const noexcept { return operation_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string operation_;
    std::string reason_;
};

}  // namespace toolkit
