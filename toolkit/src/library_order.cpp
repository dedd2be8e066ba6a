#include "library_order.h"

#include <link.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>

namespace toolkit {
namespace {

// DT_NEEDED of a 64-bit ELF file, read through a private read-only mapping.
std::vector<std::string> needed_of(const std::string& path) {
    std::vector<std::string> names;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return names;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr))) {
        ::close(fd);
        return names;
    }
    const auto size = static_cast<size_t>(st.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) return names;
    const auto* base = static_cast<const unsigned char*>(mapped);
    const auto inside = [&](std::uint64_t offset, std::uint64_t length) {
        return offset <= size && length <= size - offset;
    };
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_ident[EI_CLASS] == ELFCLASS64 &&
        header->e_phentsize == sizeof(Elf64_Phdr) &&
        inside(header->e_phoff, std::uint64_t{header->e_phnum} * sizeof(Elf64_Phdr))) {
        const auto* segments = reinterpret_cast<const Elf64_Phdr*>(base + header->e_phoff);
        const Elf64_Phdr* dynamic = nullptr;
        for (int i = 0; i < header->e_phnum; ++i)
            if (segments[i].p_type == PT_DYNAMIC) dynamic = &segments[i];
        // A virtual address of the string table, as a place in the file.
        const auto file_offset = [&](std::uint64_t address) -> std::uint64_t {
            for (int i = 0; i < header->e_phnum; ++i) {
                const auto& s = segments[i];
                if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz)
                    return s.p_offset + (address - s.p_vaddr);
            }
            return size;
        };
        if (dynamic && inside(dynamic->p_offset, dynamic->p_filesz)) {
            const auto* entries = reinterpret_cast<const Elf64_Dyn*>(base + dynamic->p_offset);
            const size_t count = dynamic->p_filesz / sizeof(Elf64_Dyn);
            std::uint64_t strings = size, strings_size = 0;
            for (size_t i = 0; i < count && entries[i].d_tag != DT_NULL; ++i) {
                if (entries[i].d_tag == DT_STRTAB) strings = file_offset(entries[i].d_un.d_ptr);
                if (entries[i].d_tag == DT_STRSZ) strings_size = entries[i].d_un.d_val;
            }
            if (inside(strings, strings_size)) {
                for (size_t i = 0; i < count && entries[i].d_tag != DT_NULL; ++i) {
                    if (entries[i].d_tag != DT_NEEDED || entries[i].d_un.d_val >= strings_size) continue;
                    const char* name = reinterpret_cast<const char*>(base + strings + entries[i].d_un.d_val);
                    names.emplace_back(name, strnlen(name, strings_size - entries[i].d_un.d_val));
                }
            }
        }
    }
    ::munmap(mapped, size);
    return names;
}

// File names of the objects loaded now: a library's file is named by its soname.
std::set<std::string> loaded_names() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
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
        if (!seen.insert(base).second) return;
        const auto path = find(name);
        if (path.empty()) return;
        for (const auto& needed : needed_of(path)) visit(needed);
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
