#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz target holds for every input; a broken one aborts, so the fuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                         \
    do {                                                                    \
        if (!(condition)) {                                                 \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition); \
            std::abort();                                                   \
        }                                                                   \
    } while (0)
