#pragma once

#include <string>
#include <vector>

namespace toolkit {

// The libraries a 64-bit ELF file names as needed (DT_NEEDED); none where it cannot be read.
std::vector<std::string> needed_libraries(const std::string& path);

// The shared libraries that `objects` (paths, or names found in `dirs`) need, directly or not,
// and the objects themselves, each after the ones it needs, leaving out what this process has
// loaded already. Loading them one by one in this order holds the dynamic loader's lock (which
// starting a thread also takes) for one library at a time instead of for all of them. Names
// that cannot be found or read are left out: loading the objects then loads them.
std::vector<std::string> libraries_to_load(const std::vector<std::string>& objects,
                                           const std::vector<std::string>& dirs);

}  // namespace toolkit
