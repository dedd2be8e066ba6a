/*
 * Starts child programs in process groups of their own and builds on them a private Xvfb display
 * for tests, with a window manager if asked. A session claims a display number by a lock file,
 * starts Xvfb there and keeps the display only if that very process answers on both of its
 * sockets; otherwise it moves on to another number. The session's shell helpers, through which
 * windows, pixels and the pointer are reached, check the server again before each command and
 * throw if it is gone or replaced. Teardown goes backwards: window manager, server, then the claim
 * on the number.
 */
#include "x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <cstring>
#include <utility>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

// The predicate runs at least once even with a zero timeout, and once more when the deadline is
// found to have passed. Its own running time is not cut short, so a slow predicate can overrun the
// timeout.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= until) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An override "NAME=value" replaces the inherited variable, and a bare "NAME" only removes it:
// "DISPLAY" alone starts the program without one. execve searches no PATH, so argv[0] must be the
// program's path.
Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env_overrides) {
    const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        bool overridden = false;
        for (const auto& o : env_overrides)
            if (name_of(entry) == name_of(o)) overridden = true;
        if (!overridden) env.push_back(entry);
    }
    for (const auto& o : env_overrides)
        if (o.find('=') != std::string::npos) env.push_back(o);
    // These arrays point into the strings of argv and env, which must not change from here to the
    // execve. They are filled before the fork so that the child need not allocate memory.
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    // Parent and child both call setpgid, since either may run first: the group then exists before
    // the parent can signal it. A failed execve shows up as exit code 127, as in a shell.
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);
}

Process::~Process() { kill(); }

bool Process::running() { return !wait(std::chrono::milliseconds(0)).has_value(); }

// Gives the exit code, or nullopt if the process still runs at the deadline. A child can be reaped
// only once, so its status is kept for later calls.
std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    if (status_) return status_;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // A death by signal is told as a shell tells it: SIGKILL, signal 9, gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        // Tested after waitpid, so a zero timeout still polls once; running() relies on that.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The signal goes to the whole group, even if its leader has ended, to reach children it left
// behind. The pid is then forgotten, so a second call, such as the destructor's, does nothing.
void Process::kill() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    if (!status_) wait(std::chrono::seconds(5));
    pid_ = -1;
}

// The timeout is for the leader alone; whatever remains of the group afterwards gets SIGKILL from
// kill().
void Process::terminate(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    wait(timeout);
    kill();
}

XSession XSession::on_display(const std::string& display) { return XSession(Attach{}, display); }

namespace {

const char kSocketDir[] = "/tmp/.X11-unix";

// Xvfb makes the folder of its sockets itself, but several making it at once on a new machine
// may find it half made: make it first, open to all and sticky, as the X servers expect.
void make_socket_dir() {
    if (::mkdir(kSocketDir, 01777) == 0) ::chmod(kSocketDir, 01777);  // past the umask
}

// The process listening on a unix socket (abstract when the name starts with a zero byte), or -1.
pid_t listener_of(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that would fill sun_path is refused too, so a file's path keeps a zero byte after it
    // from the zeroed struct.
    if (name.size() >= sizeof address.sun_path) return ::close(fd), -1;
    std::memcpy(address.sun_path, name.data(), name.size());
    pid_t pid = -1;
    // The length covers just the bytes of the name. In an abstract name each byte counts, so
    // passing the whole struct would ask for a different socket.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())) == 0) {
        // The kernel reports the listener's pid as seen from this pid namespace, and 0 for a
        // process outside it; 0 therefore still means that somebody answers.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) pid = peer.pid;
    }
    ::close(fd);
    return pid;
}

}  // namespace

// Returns "" if all is well, else words to follow the display's name. The display must be a colon
// and a number without a screen: ":5" leads to /tmp/.X11-unix/X5.
std::string display_served_by(const std::string& display, pid_t server) {
    const std::string path = std::string(kSocketDir) + "/X" + display.substr(1);
    // Clients try the abstract socket first; a sandboxed web process reaches only the file.
    for (const auto& [what, name] : {std::pair<std::string, std::string>{"abstract socket", '\0' + path},
                                     {"socket file", path}}) {
        const pid_t listener = listener_of(name);
        if (listener != server)
            return "its " + what + " " + path + " is " +
                   (listener < 0 ? std::string("not answering") : "answered by process " + std::to_string(listener)) +
                   ", not by its X server (" + std::to_string(server) + ")";
    }
    return "";
}

std::string XSession::server_check() const {
    if (!xvfb_) return "";
    if (!xvfb_->running()) return "its Xvfb has ended";
    return display_served_by(display_, xvfb_->pid());
}

namespace {

// The X servers' claim on a display number, /tmp/.X<N>-lock with the claimant's pid: unlike the
// abstract socket that Xvfb's own choice of a number goes by, which belongs to a network
// namespace, it is one for every namespace on the machine, and X servers, xvfb-run and every
// session of ours respect it.
std::string lock_path(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }

// A claim whose claimant has gone and whose display nobody serves. A claimant in another pid
// namespace is not seen here: its display's server answers, or its claim is new.
bool stale_lock(int number) {
    const std::string path = lock_path(number);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // A lock less than a minute old is left alone: its claimant may still be writing its pid or
    // starting its server.
    if (::time(nullptr) - info.st_mtime < 60) return false;
    char text[16] = {};
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        (void)!::read(fd, text, sizeof text - 1);
        ::close(fd);
    }
    const pid_t claimant = static_cast<pid_t>(std::atoi(text));
    // Signal 0 only asks whether the process exists. EPERM means it does, under another user, so
    // ESRCH alone counts as gone. A lock with no readable pid gives 0 and is judged by the sockets
    // below.
    if (claimant > 0 && (::kill(claimant, 0) == 0 || errno != ESRCH)) return false;
    const std::string socket = std::string(kSocketDir) + "/X" + std::to_string(number);
    return listener_of(socket) < 0 && listener_of('\0' + socket) < 0;
}

// Takes the first free display number from `from` on; -1 if none.
int claim_display(int from) {
    for (int number = from; number < 1000; ++number) {
        // The second try is for a number whose stale lock was just removed. If another process
        // claims it in between, its new lock is not stale and the search moves on.
        for (int tries = 0; tries < 2; ++tries) {
            // O_EXCL makes the claim atomic: of several processes creating the same lock, one
            // succeeds and the others get EEXIST.
            const int fd = ::open(lock_path(number).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd >= 0) {
                char text[16];
                // The pid is padded to ten columns, so 1234 is written as six blanks, the digits
                // and a newline, 11 bytes. The atoi calls that read it back skip the blanks.
                const int size = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
                const bool written = ::write(fd, text, static_cast<size_t>(size)) == size;
                ::close(fd);
                if (written) return number;
                ::unlink(lock_path(number).c_str());
                break;
            }
            if (errno != EEXIST || !stale_lock(number)) break;
            ::unlink(lock_path(number).c_str());
        }
    }
    return -1;
}

// Removes the lock only if it holds this process's pid, so another claimant's stays. A missing or
// unreadable lock reads as 0, which is no process's pid.
void release_display(int number) {
    const std::string path = lock_path(number);
    char text[16] = {};
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        (void)!::read(fd, text, sizeof text - 1);
        ::close(fd);
    }
    if (std::atoi(text) == ::getpid()) ::unlink(path.c_str());
}

}  // namespace

XSession::XSession(bool window_manager, const std::string& screen) {
    make_socket_dir();
    // A display whose server is not ours (our Xvfb ended, or another server answers there) is
    // never used: another Xvfb is started on another number while the failed one keeps its own.
    std::vector<std::pair<std::unique_ptr<Process>, int>> failed;
    for (int attempt = 0, from = kFirstDisplay; attempt < 5 && display_.empty(); ++attempt) {
        const int claimed = claim_display(from);
        if (claimed < 0) break;
        from = claimed + 1;
        int fds[2];
        // Both ends are close-on-exec so that no other program started meanwhile inherits them;
        // Xvfb gets a duplicate, numbered 3 or higher to keep clear of the standard streams.
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        // The child's end, without close-on-exec.
        const int child_end = ::fcntl(fds[1], F_DUPFD, 3);
        ::close(fds[1]);
        // The lock is ours, not the server's: it outlives a server that fails to start.
        xvfb_ = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/Xvfb", ":" + std::to_string(claimed), "-displayfd",
                                     std::to_string(child_end), "-nolock", "-screen", "0", screen, "-nolisten", "tcp",
                                     "-noreset"},
            std::vector<std::string>{});
        ::close(child_end);
        // The read blocks until Xvfb reports its number. With the parent's write ends closed, an
        // Xvfb that exits early gives end of file and an empty number instead of a hang.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        ::close(fds[0]);
        // Set before the check, because server_check() reads display_; cleared again on failure,
        // which also keeps the loop going.
        display_ = ":" + std::to_string(claimed);
        number_ = claimed;
        const std::string wrong = number.empty() ? "its Xvfb did not start" : server_check();
        if (!wrong.empty()) {
            std::fprintf(stderr, "x session: not using %s: %s; starting another Xvfb\n", display_.c_str(),
                         wrong.c_str());
            display_.clear();
            number_ = -1;
            failed.emplace_back(std::move(xvfb_), claimed);
        }
    }
    // Each failed server is stopped before its number is given back. This has to precede the throw
    // below, since a constructor that throws runs no destructor of its own class.
    for (auto& [server, number] : failed) {
        server.reset();
        release_display(number);
    }
    if (display_.empty()) throw std::runtime_error("no Xvfb of this session took a display of its own");
    if (window_manager) {
        wm_.emplace(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                    std::vector<std::string>{"DISPLAY=" + display_});
        // The outcome of the wait is dropped: a check that does not succeed costs 10 s but is no
        // error, whereas a lost server throws from sh_status().
        eventually([&] { return sh_status("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window") == 0; },
                   std::chrono::seconds(10));
    }
}

XSession::~XSession() {
    wm_.reset();
    xvfb_.reset();
    if (number_ >= 0) release_display(number_);
}

namespace {

// Leaves in status the raw wait status from pclose, or -1 if the shell could not be started. Only
// standard output is captured.
std::string run_command(const std::string& command, int& status) {
    std::string out;
    status = -1;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        status = ::pclose(p);
    }
    return out;
}

}  // namespace

std::string command_output(const std::string& command) {
    int status;
    return run_command(command, status);
}

// An empty string means success without output; nullopt means that the command failed, was killed
// or could not be run.
std::optional<std::string> command_output_if_ok(const std::string& command) {
    int status;
    std::string out = run_command(command, status);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

void XSession::check_server() const {
    if (const std::string wrong = server_check(); !wrong.empty())
        throw std::runtime_error("x session " + display_ + ": " + wrong);
}

// The DISPLAY prefix applies to the first simple command only: in "xdotool ... | head", xdotool
// gets it and head does not.
std::string XSession::sh(const std::string& command) const {
    check_server();
    return command_output("DISPLAY=" + display_ + " " + command);
}

std::optional<std::string> XSession::sh_if_ok(const std::string& command) const {
    check_server();
    return command_output_if_ok("DISPLAY=" + display_ + " " + command);
}

std::optional<std::string> XSession::pixel(int x, int y) const {
    // "# ImageMagick pixel enumeration: 1,1,255,srgb\n0,0: (255,255,128)  #FFFF80  srgb(255,255,128)"
    const auto out = sh_if_ok("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                              " -depth 8 txt:-");
    if (!out) return std::nullopt;
    const auto line = out->find("\n0,0: ");
    // The search starts at the "0,0: " line because the header begins with a '#' too. For the
    // sample above, the seven characters taken are "#FFFF80". A missing line carries npos on, so
    // one test covers both failures.
    const auto hash = line == std::string::npos ? line : out->find('#', line);
    if (hash == std::string::npos || hash + 7 > out->size()) return std::nullopt;
    const std::string rgb = out->substr(hash, 7);
    if (rgb.find_first_not_of("0123456789ABCDEF", 1) != std::string::npos) return std::nullopt;
    return rgb;
}

int XSession::sh_status(const std::string& command) const {
    check_server();
    // In a pipeline the redirections bind to the last command, whose exit code is also the one
    // returned.
    const std::string full = "DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1";
    const int status = std::system(full.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives the first visible match. The pattern stands between single quotes in a shell command, so
// it must not contain one. A lost server ends the wait at once by an exception.
std::optional<std::string> XSession::wait_window(const std::string& title_regex,
                                                 std::chrono::milliseconds timeout) const {
    std::string id;
    eventually(
        [&] {
            id = sh("xdotool search --onlyvisible --name '" + title_regex + "' 2>/dev/null | head -n 1");
            while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
            return !id.empty();
        },
        timeout);
    if (id.empty()) return std::nullopt;
    return id;
}

std::string XSession::window_name(const std::string& window) const { return window_name_if_ok(window).value_or(""); }

// Tells a failed query (nullopt) from a window with an empty name, which window_name() merges.
// Only the one newline that ends the output is removed.
std::optional<std::string> XSession::window_name_if_ok(const std::string& window) const {
    auto name = sh_if_ok("xdotool getwindowname " + window + " 2>/dev/null");
    if (name && !name->empty() && name->back() == '\n') name->pop_back();
    return name;
}

// Moves along a short diagonal in four steps 30 ms apart, so the pointer arrives in motion: for
// (100, 50) it visits (97, 47), (98, 48), (99, 49), then the target.
void XSession::glide_to(int x, int y) const {
    for (int step = 3; step >= 0; --step) {
        sh("xdotool mousemove " + std::to_string(x - step) + " " + std::to_string(y - step));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// The path goes into the command unquoted, so it must have no blanks or shell characters. It is
// returned whether or not the capture succeeded.
std::string XSession::screenshot(const std::string& path) const {
    sh("import -window root " + path + " 2>/dev/null");
    return path;
}

}  // namespace testing_support
