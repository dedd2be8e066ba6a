#include <gtest/gtest.h>

#include "web_memory.h"

namespace {

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// What the limits must give on machines from 1 to 512 GiB: room for an ordinary large page (a
// 200,000-row table takes 2 GB) from 8 GiB up, a runaway page ended before it takes two thirds
// of the machine from 2 GiB up, and no page above 4 GiB anywhere.
TEST(WebMemoryLimits, ScaleWithTheMachine) {
    for (std::uint64_t gib : {1, 2, 3, 4, 6, 8, 12, 16, 24, 64, 512}) {
        SCOPED_TRACE(std::to_string(gib) + " GiB");
        const auto limits = toolkit::web_memory_limits_for(gib * kGiB);
        EXPECT_GE(limits.limit_mib, 512u);
        EXPECT_LE(limits.limit_mib, 4096u);
        if (gib >= 8) {
            EXPECT_GE(limits.limit_mib, 3u * 1024);
        }
        if (gib >= 2) {
            EXPECT_LE(limits.ceiling_mib * 1024 * 1024, gib * kGiB * 2 / 3);
        }
        EXPECT_GT(limits.ceiling_mib, limits.limit_mib + 256);
    }
}

}  // namespace
