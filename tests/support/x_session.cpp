#include "x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= until) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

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
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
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

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    if (status_) return status_;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Process::kill() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    if (!status_) wait(std::chrono::seconds(5));
    pid_ = -1;
}

void Process::terminate(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    wait(timeout);
    kill();
}

XSession XSession::on_display(const std::string& display) { return XSession(Attach{}, display); }

XSession::XSession(bool window_manager, const std::string& screen) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    xvfb_.emplace(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                           "0", screen, "-nolisten", "tcp", "-noreset"},
                  std::vector<std::string>{});
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
    if (window_manager) {
        wm_.emplace(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                    std::vector<std::string>{"DISPLAY=" + display_});
        eventually([&] { return sh_status("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window") == 0; },
                   std::chrono::seconds(10));
    }
}

XSession::~XSession() {
    wm_.reset();
    xvfb_.reset();
}

namespace {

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

std::optional<std::string> command_output_if_ok(const std::string& command) {
    int status;
    std::string out = run_command(command, status);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::string XSession::sh(const std::string& command) const { return command_output("DISPLAY=" + display_ + " " + command); }

std::optional<std::string> XSession::sh_if_ok(const std::string& command) const {
    return command_output_if_ok("DISPLAY=" + display_ + " " + command);
}

std::optional<std::string> XSession::pixel(int x, int y) const {
    // "# ImageMagick pixel enumeration: 1,1,255,srgb\n0,0: (255,255,128)  #FFFF80  srgb(255,255,128)"
    const auto out = sh_if_ok("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                              " -depth 8 txt:-");
    if (!out) return std::nullopt;
    const auto line = out->find("\n0,0: ");
    const auto hash = line == std::string::npos ? line : out->find('#', line);
    if (hash == std::string::npos || hash + 7 > out->size()) return std::nullopt;
    const std::string rgb = out->substr(hash, 7);
    if (rgb.find_first_not_of("0123456789ABCDEF", 1) != std::string::npos) return std::nullopt;
    return rgb;
}

int XSession::sh_status(const std::string& command) const {
    const std::string full = "DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1";
    const int status = std::system(full.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

std::string XSession::window_name(const std::string& window) const {
    std::string name = sh("xdotool getwindowname " + window + " 2>/dev/null");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

void XSession::glide_to(int x, int y) const {
    for (int step = 3; step >= 0; --step) {
        sh("xdotool mousemove " + std::to_string(x - step) + " " + std::to_string(y - step));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

std::string XSession::screenshot(const std::string& path) const {
    sh("import -window root " + path + " 2>/dev/null");
    return path;
}

}  // namespace testing_support
