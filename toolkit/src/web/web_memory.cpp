#include "web_memory.h"

#include "engine.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace toolkit {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

struct WebProcess {
    pid_t pid;
    std::uint64_t cpu_ticks;  // user and system time so far
    std::uint64_t resident_bytes;
};

struct ProcessStat {
    std::string name;
    char state = 0;
    std::uint64_t cpu_ticks = 0;
    std::uint64_t resident_pages = 0;
};

// One read per process: its name, state, processor time and resident size (/proc/PID/stat).
std::optional<ProcessStat> read_stat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The name, in parentheses, may itself hold blanks and parentheses.
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcessStat stat;
    stat.name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    std::vector<std::string> fields;  // from the third: state, parent, ...
    for (std::string field; fields.size() < 22 && rest >> field;) fields.push_back(field);
    if (fields.size() < 22) return std::nullopt;
    stat.state = fields[0][0];
    stat.cpu_ticks = std::strtoull(fields[11].c_str(), nullptr, 10) + std::strtoull(fields[12].c_str(), nullptr, 10);
    stat.resident_pages = std::strtoull(fields[21].c_str(), nullptr, 10);
    return stat;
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

// The engine's API names no web process: they are found among this process's children by the
// name the engine gives them, directly or below bubblewrap's two processes.
void collect_web_processes(pid_t pid, int depth, std::vector<WebProcess>& found) {
    static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    for (pid_t child : children_of(pid)) {
        const auto stat = read_stat(child);
        if (!stat) continue;
        if (stat->name.rfind("WebKitWebProces", 0) == 0)
            found.push_back({child, stat->cpu_ticks, stat->resident_pages * page});
        else if (stat->name == "bwrap" && depth < 2)
            collect_web_processes(child, depth + 1, found);
    }
}

bool gone(pid_t pid) {
    const auto stat = read_stat(pid);
    return !stat || stat->state == 'Z' || stat->state == 'X';
}


// Faster than a page fills memory: a loop of typed arrays took 1.3 GiB a second here.
constexpr std::uint64_t kFastestBytesPerSecond = 2048 * kMiB;

// While a web process works, four times a second, ten times above a quarter of the limit: a page
// can take more than a gigabyte a second, and a busy machine delays the looks. While all of them
// are idle, seldom, so that an idle program sleeps; yet before a page that started filling memory
// at once, as fast as a page can, would pass the ceiling.
guint next_look_ms(const WebMemoryLimits& limits, bool busy, std::uint64_t largest) {
    if (busy) return largest > limits.limit_mib * kMiB / 4 ? 100 : 250;
    const auto ceiling = limits.ceiling_mib * kMiB;
    const auto room = ceiling > largest ? ceiling - largest : 0;
    return static_cast<guint>(std::clamp<std::uint64_t>(room * 1000 / kFastestBytesPerSecond, 250, 2000));
}

gboolean check_web_processes(gpointer) {
    auto& watch = engine().memory;
    const auto& limits = web_memory_limits();
    const auto now = std::chrono::steady_clock::now();
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - watch.last_look).count();
    watch.last_look = now;
    static const auto tick_ms = 1000 / std::max<long>(::sysconf(_SC_CLK_TCK), 1);

    std::vector<WebProcess> processes;
    collect_web_processes(::getpid(), 0, processes);
    std::map<int, std::uint64_t> cpu;
    bool busy = false;
    std::uint64_t largest = 0;
    for (const auto& process : processes) {
        cpu[process.pid] = process.cpu_ticks;
        // Starting, or working more than a twentieth of the time: a page takes processor time to
        // fill the memory it takes.
        const auto before = watch.cpu_at_last_look.find(process.pid);
        if (before == watch.cpu_at_last_look.end() ||
            static_cast<long>((process.cpu_ticks - before->second) * tick_ms * 20) > since)
            busy = true;
        if (process.resident_bytes > limits.ceiling_mib * kMiB && ::kill(process.pid, SIGKILL) == 0) {
            watch.ended.push_back({process.pid});
            std::cerr << g_get_prgname() << ": a web page took more than " << limits.ceiling_mib
                      << " MiB of memory: its process was ended" << std::endl;
            continue;
        }
        largest = std::max(largest, process.resident_bytes);
    }
    watch.cpu_at_last_look = std::move(cpu);
    // The engine reports an end within moments, except of a process that showed no view of ours
    // (a page navigated away from): that one is forgotten a while after it has gone.
    std::erase_if(watch.ended, [now](Engine::MemoryWatch::Ended& e) {
        if (e.gone_since == std::chrono::steady_clock::time_point{} && gone(e.pid)) e.gone_since = now;
        return e.gone_since != std::chrono::steady_clock::time_point{} && now - e.gone_since > std::chrono::seconds(30);
    });
    g_timeout_add(next_look_ms(limits, busy, largest), check_web_processes, nullptr);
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
    engine().memory.last_look = std::chrono::steady_clock::now();
    g_timeout_add(250, check_web_processes, nullptr);
}

namespace {

gboolean forget_told(gpointer) {
    auto& watch = engine().memory;
    if (!watch.ended.empty()) watch.ended.erase(watch.ended.begin());
    watch.told = 0;
    return G_SOURCE_REMOVE;
}

}  // namespace

bool web_process_ended_by_watch() {
    auto& watch = engine().memory;
    if (watch.ended.empty()) return false;
    // The engine reports a process's end to each of its views in one go: the record goes once
    // they all have had it.
    if (!watch.told) watch.told = g_idle_add(forget_told, nullptr);
    return true;
}

}  // namespace toolkit
