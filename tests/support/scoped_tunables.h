#pragma once

// The toolkit's tunables for one test: set its fields; the ones before are back when it goes.

#include "tunables.h"

namespace testing_support {

class ScopedTunables {
public:
    ScopedTunables() : saved_(toolkit::tunables()) {}
    ~ScopedTunables() { toolkit::tunables() = saved_; }
    ScopedTunables(const ScopedTunables&) = delete;
    ScopedTunables& operator=(const ScopedTunables&) = delete;

    toolkit::Tunables* operator->() { return &toolkit::tunables(); }

private:
    toolkit::Tunables saved_;
};

}  // namespace testing_support
