/*
 * Runs a trivial command through bubblewrap once and turns its exit status, its stderr or its
 * silence into a verdict with a reason. The constructor spawns the helper and returns without
 * waiting; answer() waits for it and reaps it; end_helper(), called on a timeout and by the
 * destructor, kills and reaps one still running. pid_ and errors_ go back to -1 once the process
 * or the pipe is gone, so that neither is ended or closed twice.
 */
#include "sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

extern char** environ;

namespace toolkit {
namespace {

std::string first_line(std::string text) {
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

// Whole seconds are given as seconds: 2000 ms reads "2 s", 1500 ms stays "1500 ms".
std::string in_words(std::chrono::milliseconds span) {
    const auto ms = span.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

SandboxProbe::SandboxProbe(const std::string& bwrap) : started_(std::chrono::steady_clock::now()) {
    if (::access(bwrap.c_str(), X_OK) != 0) {
        answered_ = true;
        verdict_ = {false, "bubblewrap (" + bwrap + ") is missing"};
        return;
    }
    int pipe_ends[2];
    // Close-on-exec keeps both ends out of the helper. The copy made on descriptor 2 below does
    // not carry the flag, so stderr is the helper's one way into the pipe.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        answered_ = true;
        verdict_ = {false, std::string("bubblewrap does not start: ") + std::strerror(errno)};
        return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipe_ends[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that ending it ends whatever it started as well.
    posix_spawnattr_setpgroup(&attributes, 0);
    // A spawned process inherits the blocked signals of the thread that starts it; the helper
    // starts with none blocked.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> args = {bwrap,           "--ro-bind",     "/", "/", "--unshare-pid", "--unshare-ipc",
                                     "--unshare-uts", "--unshare-net", "--", "true"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns the error number instead of setting errno, hence strerror(failed) below.
    const int failed = ::posix_spawn(&pid_, bwrap.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    ::close(pipe_ends[1]);
    if (failed != 0) {
        ::close(pipe_ends[0]);
        pid_ = -1;
        answered_ = true;
        verdict_ = {false, std::string("bubblewrap does not start: ") + std::strerror(failed)};
        return;
    }
    errors_ = pipe_ends[0];
}

SandboxProbe::~SandboxProbe() { end_helper(); }

void SandboxProbe::end_helper() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (errors_ >= 0) ::close(std::exchange(errors_, -1));
}

SandboxSupport SandboxProbe::answer(std::chrono::milliseconds deadline) {
    if (answered_) return verdict_;
    answered_ = true;
    // Counted from the start, not from this call: with 2000 ms, a call made 1500 ms after the
    // start waits about 500 ms.
    const auto until = started_ + deadline;
    // Readable once the helper has ended; where the kernel lacks it, stderr is watched alone.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    std::string said;
    bool ended = false;
    int status = 0;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // poll skips negative descriptors, so a stderr that has reached its end and been closed no
        // longer wakes it.
        pollfd watched[2] = {{errors_, POLLIN, 0}, {exited, POLLIN, 0}};
        // The cast above rounds down, so 3.7 ms left becomes 3 and the added 1 keeps poll from
        // waking early. Without a pidfd nothing signals the exit, and waitpid is tried at least
        // every 5 ms.
        const int ready = ::poll(watched, exited >= 0 ? 2 : 1, exited >= 0 ? static_cast<int>(left.count()) + 1 : 5);
        if (ready < 0 && errno != EINTR) break;
        if (errors_ >= 0 && (watched[0].revents & (POLLIN | POLLHUP))) {
            char chunk[512];
            const ssize_t got = ::read(errors_, chunk, sizeof chunk);
            // Output past the limit is still read, but dropped, so that a talkative helper does
            // not block on a full pipe.
            if (got > 0 && said.size() < 4096) said.append(chunk, static_cast<size_t>(got));
            if (got == 0) ::close(std::exchange(errors_, -1));
        }
        // The helper may close its stderr and live on: its end is what counts.
        const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) {
            ended = true;
            // Once reaped, the number may pass to another process, which end_helper() must not
            // kill.
            pid_ = -1;
        }
    }
    if (exited >= 0) ::close(exited);
    if (!ended) {
        end_helper();
        verdict_ = {false, "bubblewrap did not answer within " + in_words(deadline)};
        return verdict_;
    }
    if (errors_ >= 0) ::close(std::exchange(errors_, -1));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        verdict_ = {true, {}};
    } else {
        said = first_line(said);
        verdict_ = {false, "bubblewrap cannot create namespaces here" + (said.empty() ? "" : ": " + said)};
    }
    return verdict_;
}

SandboxSupport probe_sandbox(const std::string& bwrap, std::chrono::milliseconds deadline) {
    return SandboxProbe(bwrap).answer(deadline);
}

}  // namespace toolkit
