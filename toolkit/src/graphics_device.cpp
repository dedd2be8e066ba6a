/*
 * Scans /dev/dri by entry name, stopping at the first match.
 */
#include "graphics_device.h"

#include <filesystem>
#include <string>

namespace toolkit {

bool graphics_device_present() {
    std::error_code error;
    // Given `error`, a directory that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const auto name = entry.path().filename().string();
        // Searching from position 0 tests prefixes only: "card0" matches, "by-path" does not.
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
}

}  // namespace toolkit
