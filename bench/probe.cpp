// Starts one program under the benchmark's X server and timestamps what its user would see:
// the exec, the map event of its first top-level window and, with --handoff, a pointer motion
// onto the given point followed by the map event of the next top-level window.
//
//   bench-probe [--handoff X Y] [--settle MS] [--timeout MS] -- PROGRAM ARGS...
//
// X and Y are relative to the first window's top-left corner.
//
// Lines on stdout, times in seconds of CLOCK_MONOTONIC:
//   pid PID | exec T | map T WINDOW | pointer T | map T WINDOW | done | fail REASON
// The probe then stays, as the subreaper of the program's whole process tree, until its stdin
// closes or it gets SIGTERM: it then kills that tree, reaps it and exits.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string stamp(double t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    return buf;
}

volatile sig_atomic_t stop_requested = 0;
void on_term(int) { stop_requested = 1; }

// Every process below ours: the program, the engine's helpers and any orphan reparented to us.
std::vector<pid_t> descendants() {
    std::vector<std::pair<pid_t, pid_t>> links;  // pid, parent
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const pid_t pid = std::atoi(e->d_name);
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const auto close = line.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
            links.emplace_back(pid, parent);
        }
        closedir(d);
    }
    std::set<pid_t> tree{getpid()};
    for (bool grew = true; grew;) {
        grew = false;
        for (auto [pid, parent] : links)
            if (tree.count(parent) && !tree.count(pid)) grew = tree.insert(pid).second;
    }
    tree.erase(getpid());
    return {tree.begin(), tree.end()};
}

[[noreturn]] void end_tree(int code) {
    for (int pass = 0; pass < 50; ++pass) {
        const auto pids = descendants();
        for (pid_t p : pids) kill(p, SIGKILL);
        while (true) {
            const pid_t r = waitpid(-1, nullptr, pids.empty() ? WNOHANG : 0);
            if (r > 0) continue;
            if (r < 0 && errno == EINTR) continue;
            break;  // ECHILD, or nothing more to reap right now
        }
        if (pids.empty()) break;
    }
    std::exit(code);
}

struct Options {
    bool handoff = false;
    int x = 0, y = 0;
    int settle_ms = 1000;
    int timeout_ms = 30000;
    std::vector<char*> argv;
};

Options parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--handoff" && i + 2 < argc) {
            o.handoff = true;
            o.x = std::atoi(argv[++i]);
            o.y = std::atoi(argv[++i]);
        } else if (a == "--settle" && i + 1 < argc) {
            o.settle_ms = std::atoi(argv[++i]);
        } else if (a == "--timeout" && i + 1 < argc) {
            o.timeout_ms = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "bench-probe: unknown option %s\n", a.c_str());
            std::exit(2);
        }
    }
    for (; i < argc; ++i) o.argv.push_back(argv[i]);
    if (o.argv.empty()) {
        std::fprintf(stderr, "usage: bench-probe [--handoff X Y] [--settle MS] [--timeout MS] -- PROGRAM ARGS...\n");
        std::exit(2);
    }
    o.argv.push_back(nullptr);
    return o;
}

struct Mapped {
    Window window;
    double when;
};
std::vector<Mapped> mapped;  // every top-level map event so far, timed as it is read

// Reads X events until `until`, or until `done` holds; returns whether `done` held.
template <typename Done>
bool pump(Display* dpy, double until, Done done) {
    const int fd = ConnectionNumber(dpy);
    while (!stop_requested) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            const double t = now();
            if (std::getenv("BENCH_PROBE_DEBUG") && (ev.type == MapNotify || ev.type == UnmapNotify))
                std::fprintf(stderr, "probe: %.6f %s 0x%lx%s\n", t, ev.type == MapNotify ? "map" : "unmap",
                             ev.type == MapNotify ? ev.xmap.window : ev.xunmap.window,
                             ev.type == MapNotify && ev.xmap.override_redirect ? " override-redirect" : "");
            if (ev.type == MapNotify && !ev.xmap.override_redirect) mapped.push_back({ev.xmap.window, t});
        }
        if (done()) return true;
        const double left = until - now();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left * 1000) + 1);
    }
    return false;
}

// The first map event of a window other than `except`, waiting for it until `deadline`.
const Mapped* wait_map(Display* dpy, Window except, double deadline) {
    auto find = [except]() -> const Mapped* {
        for (const auto& m : mapped)
            if (m.window != except) return &m;
        return nullptr;
    };
    pump(dpy, deadline, [&] { return find() != nullptr; });
    return find();
}

void idle_until(Display* dpy, double until) {
    pump(dpy, until, [] { return false; });
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    struct sigaction sa{};
    sa.sa_handler = on_term;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        say("fail cannot open the display");
        return 1;
    }
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    // The pointer starts in a corner no window covers, so that the hand-off waits for our motion.
    XTestFakeMotionEvent(dpy, -1, 0, 0, 0);
    XSync(dpy, False);

    const double exec_time = now();
    const pid_t child = fork();
    if (child < 0) {
        say("fail fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(dpy));
        setpgid(0, 0);
        execvp(o.argv[0], o.argv.data());
        _exit(127);
    }
    say("pid " + std::to_string(child));
    say("exec " + stamp(exec_time));

    const double deadline = exec_time + o.timeout_ms / 1000.0;
    const Mapped* first_map = wait_map(dpy, None, deadline);
    if (!first_map) {
        say("fail no window was mapped");
        end_tree(1);
    }
    const Window first = first_map->window;
    const double first_time = first_map->when;
    say("map " + stamp(first_time) + " " + std::to_string(first));

    if (o.handoff) {
        // A user takes a moment to reach for the pointer; the program may finish starting meanwhile.
        idle_until(dpy, first_time + o.settle_ms / 1000.0);
        int x = 0, y = 0;
        Window ignored = 0;
        XTranslateCoordinates(dpy, first, root, o.x, o.y, &x, &y, &ignored);
        const double pointer_time = now();
        XTestFakeMotionEvent(dpy, -1, x, y, 0);
        XFlush(dpy);
        say("pointer " + stamp(pointer_time));
        // A hand moves on: a short glide inside the target, in case the first motion is lost.
        for (int step = 1; step <= 3 && !stop_requested; ++step) {
            idle_until(dpy, now() + 0.004);
            XTestFakeMotionEvent(dpy, -1, x + step, y + step, 0);
            XFlush(dpy);
        }
        // The glide above keeps reading events: the second map may already be in.
        const Mapped* second = wait_map(dpy, first, pointer_time + o.timeout_ms / 1000.0);
        if (!second) {
            say("fail no second window was mapped");
            end_tree(1);
        }
        say("map " + stamp(second->when) + " " + std::to_string(second->window));
    }
    say("done");

    // Stay the parent of the tree until told to end it.
    while (!stop_requested) {
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(dpy), POLLIN, 0}};
        if (poll(p, 2, 200) < 0 && errno != EINTR) break;
        if (p[1].revents & POLLIN) idle_until(dpy, 0);
        if (p[0].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            if (read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
        }
        int status = 0;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
    }
    end_tree(0);
}
