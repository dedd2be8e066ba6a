#include "web_memory.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string read_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;) children.push_back(child);
    }
    return children;
}

// The engine starts its web processes as children, or through bubblewrap's two processes.
void collect_web_processes(pid_t pid, int depth, std::vector<pid_t>& found) {
    for (pid_t child : children_of(pid)) {
        const auto name = read_line("/proc/" + std::to_string(child) + "/comm");
        if (name.rfind("WebKitWebProces", 0) == 0)
            found.push_back(child);
        else if (name == "bwrap" && depth < 2)
            collect_web_processes(child, depth + 1, found);
    }
}

std::uint64_t resident_bytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::chrono::steady_clock::time_point last_ended{};

// Four times a second while every web process is well below the limit, ten times a second above
// a quarter of it: a page can take a gigabyte a second, and a busy machine delays the checks.
gboolean check_web_processes(gpointer) {
    const auto& limits = web_memory_limits();
    std::vector<pid_t> processes;
    collect_web_processes(::getpid(), 0, processes);
    std::uint64_t largest = 0;
    for (pid_t pid : processes) {
        const auto resident = resident_bytes(pid);
        if (resident > limits.ceiling_mib * kMiB && ::kill(pid, SIGKILL) == 0) {
            last_ended = std::chrono::steady_clock::now();
            std::cerr << g_get_prgname() << ": a web page took more than " << limits.ceiling_mib
                      << " MiB of memory: its process was ended" << std::endl;
            continue;
        }
        largest = std::max(largest, resident);
    }
    g_timeout_add(largest > limits.limit_mib * kMiB / 4 ? 100 : 250, check_web_processes, nullptr);
    return G_SOURCE_REMOVE;
}

}  // namespace

WebMemoryLimits web_memory_limits_for(std::uint64_t physical_bytes) {
    WebMemoryLimits limits;
    limits.limit_mib = std::clamp<std::uint64_t>(physical_bytes / kMiB * 2 / 5, 512, 4096);
    // Above the engine's limit, with room for what the engine's measure leaves out (shared and
    // file-backed pages): the engine ends a process first wherever it can.
    limits.ceiling_mib = limits.limit_mib * 5 / 4 + 256;
    return limits;
}

WebMemoryLimits web_memory_limits() {
    if (const auto& given = tunables().web_memory_limits) return *given;
    const auto pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    return web_memory_limits_for(pages > 0 && page > 0 ? static_cast<std::uint64_t>(pages) * page : 0);
}

WebKitMemoryPressureSettings* new_memory_pressure_settings(const WebMemoryLimits& limits) {
    auto* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, static_cast<guint>(limits.limit_mib));
    // The engine frees caches on every measurement above these fractions: kept high, so that an
    // ordinary large page (a 200,000-row table takes 2 GB) is measured and otherwise left alone.
    // Strict first: each must stay above the conservative one.
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.8);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.6);
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(settings, limits.poll_seconds);
    return settings;
}

void watch_web_process_memory() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    g_timeout_add(250, check_web_processes, nullptr);
}

bool web_process_ended_for_memory_recently() {
    return last_ended != std::chrono::steady_clock::time_point{} &&
           std::chrono::steady_clock::now() - last_ended < std::chrono::seconds(5);
}

}  // namespace toolkit
