#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "read_text.h"

namespace testing_support {

inline pid_t parent_of(pid_t pid) {
    // /proc/PID/stat: "pid (comm) state ppid ...", comm may hold blanks and parentheses.
    const auto stat = read_text(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    return ppid;
}

// Why a test cannot give one program mounts of its own here (hiding or replacing a file that
// only that program sees), or "" when it can.
inline std::string cannot_make_private_mounts() {
    if (::geteuid() != 0) return "a mount namespace of its own for the program takes root";
    // Where / is no mount point (a chroot), its propagation cannot be made private.
    if (FILE* p = ::popen("/usr/bin/unshare --mount --propagation private /bin/true 2>&1", "r")) {
        std::string said;
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
        if (::pclose(p) != 0) return "no private mount namespace here: " + said.substr(0, said.find('\n'));
    }
    return "";
}

// The processes of a process group that still live (a zombie has ended already).
inline std::vector<pid_t> live_group_members(pid_t group) {
    namespace fs = std::filesystem;
    std::vector<pid_t> pids;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const auto name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto stat = read_text(e.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0, pgrp = 0;
        rest >> state >> parent >> pgrp;
        if (pgrp == group && state != 'Z' && state != 'X') pids.push_back(std::stoi(name));
    }
    return pids;
}

// The engine's processes of one program (WebKitWebProcess, WebKitNetworkProcess) that descend
// from the process `ancestor`, by their host pids (the sandbox gives them other pids inside).
inline std::vector<pid_t> engine_processes(pid_t ancestor, const std::string& program_name) {
    namespace fs = std::filesystem;
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const auto name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto cmdline = read_text(e.path() / "cmdline");
        const std::string program = cmdline.substr(0, cmdline.find('\0'));
        if (fs::path(program).filename() != program_name) continue;
        const pid_t pid = std::stoi(name);
        for (pid_t p = parent_of(pid); p > 1; p = parent_of(p))
            if (p == ancestor) {
                found.push_back(pid);
                break;
            }
    }
    return found;
}

// The engine's web content processes that descend from the process `ancestor`.
inline std::vector<pid_t> web_processes(pid_t ancestor) { return engine_processes(ancestor, "WebKitWebProcess"); }

}  // namespace testing_support
