/*
 * Works out which shared libraries still have to be loaded for a set of objects, and in what
 * order, by reading the files without loading them. libraries_to_load seeds a walk with the names
 * already loaded in the process, then goes depth first: each name is looked up in the directories,
 * its file's dynamic section yields further names, and a path is added once those have been
 * visited. The set of seen names is shared by the whole walk, so a library that several objects
 * need appears once. A file that can't be parsed yields an empty list of needs.
 */
#include "library_order.h"

#include <link.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>

namespace toolkit {
namespace {

}  // namespace

// Read with pread: mapping the files would take the process's memory map lock, which the main
// thread needs too.
std::vector<std::string> needed_libraries(const std::string& path) {
    std::vector<std::string> names;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return names;
    const auto read_at = [fd](void* to, size_t size, std::uint64_t offset) {
        return ::pread(fd, to, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    };
    Elf64_Ehdr header{};
    std::vector<Elf64_Phdr> segments;
    if (read_at(&header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)) {
        segments.resize(header.e_phnum);
        // A short read counts as failure; with no segments left, the loop below does nothing and
        // the result is empty.
        if (!read_at(segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff)) segments.clear();
    }
    // A virtual address, as a place in the file.
    const auto file_offset = [&](std::uint64_t address) -> std::optional<std::uint64_t> {
        // For a segment with p_vaddr 0x2000 and p_offset 0x1000, address 0x2345 becomes 0x1345.
        // The bound is p_filesz, since memory beyond it is zero-filled and has no bytes in the
        // file.
        for (const auto& s : segments)
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz)
                return s.p_offset + (address - s.p_vaddr);
        return std::nullopt;
    };
    for (const auto& segment : segments) {
        if (segment.p_type != PT_DYNAMIC || segment.p_filesz > (1u << 20)) continue;
        std::vector<Elf64_Dyn> entries(segment.p_filesz / sizeof(Elf64_Dyn));
        if (!read_at(entries.data(), entries.size() * sizeof(Elf64_Dyn), segment.p_offset)) break;
        std::optional<std::uint64_t> strings;
        std::uint64_t strings_size = 0;
        // DT_NEEDED holds an offset into the string table, and the table's own entry may come
        // after it, so the table is found in a pass of its own.
        for (const auto& e : entries) {
            if (e.d_tag == DT_NULL) break;
            if (e.d_tag == DT_STRTAB) strings = file_offset(e.d_un.d_ptr);
            if (e.d_tag == DT_STRSZ) strings_size = e.d_un.d_val;
        }
        if (!strings) break;
        for (const auto& e : entries) {
            if (e.d_tag == DT_NULL) break;
            if (e.d_tag != DT_NEEDED || e.d_un.d_val >= strings_size) continue;
            char name[256] = {};
            const auto most = std::min<std::uint64_t>(sizeof name - 1, strings_size - e.d_un.d_val);
            if (::pread(fd, name, most, static_cast<off_t>(*strings + e.d_un.d_val)) <= 0) continue;
            names.emplace_back(name, strnlen(name, most));
        }
        break;
    }
    ::close(fd);
    return names;
}

namespace {

// File names of the objects loaded now: a library's file is named by its soname.
std::set<std::string> loaded_names() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The main program is reported with an empty name.
            if (info->dlpi_name && *info->dlpi_name) {
                const char* slash = std::strrchr(info->dlpi_name, '/');
                static_cast<std::set<std::string>*>(data)->insert(slash ? slash + 1 : info->dlpi_name);
            }
            return 0;
        },
        &names);
    return names;
}

struct Walk {
    const std::vector<std::string>& dirs;
    std::set<std::string> seen;
    std::vector<std::string> order;

    std::string find(const std::string& name) const {
        if (name.find('/') != std::string::npos) return ::access(name.c_str(), R_OK) == 0 ? name : "";
        for (const auto& dir : dirs) {
            auto candidate = dir + "/" + name;
            if (::access(candidate.c_str(), R_OK) == 0) return candidate;
        }
        return {};
    }

    void visit(const std::string& name) {
        const auto base = name.substr(name.rfind('/') + 1);
        // Marked before its needs are visited, so libraries that need each other don't recurse
        // forever.
        if (!seen.insert(base).second) return;
        const auto path = find(name);
        if (path.empty()) return;
        for (const auto& needed : needed_libraries(path)) visit(needed);
        // If A needs B and C, and B needs C, the order is C, B, A.
        order.push_back(path);
    }
};

}  // namespace

std::vector<std::string> libraries_to_load(const std::vector<std::string>& objects,
                                           const std::vector<std::string>& dirs) {
    Walk walk{dirs, loaded_names(), {}};
    for (const auto& object : objects) walk.visit(object);
    return walk.order;
}

}  // namespace toolkit
