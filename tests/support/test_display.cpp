// The X display that scripts/test runs the suite on: a session's Xvfb, with its number claimed as
// every test session claims one. `test_display PID` prints "NUMBER SERVER" (the display and its
// server's pid) and keeps the display while the process PID lives, until it is told to end.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "x_session.h"

namespace {

volatile sig_atomic_t ending = 0;
void end(int) { ending = 1; }

}  // namespace

int main(int argc, char** argv) {
    const pid_t owner = argc == 2 ? static_cast<pid_t>(std::atoi(argv[1])) : 0;
    if (owner <= 0) {
        std::fprintf(stderr, "usage: test_display PID\n");
        return 2;
    }
    try {
        testing_support::XSession x;
        std::printf("%s %d\n", x.display().c_str() + 1, static_cast<int>(x.server_pid()));
        std::fflush(stdout);
        struct sigaction action {};
        action.sa_handler = end;
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
        while (!ending && ::kill(owner, 0) == 0) {
            ::sleep(1);
            // Said where the suite's output goes: the tests on it then fail with the same words.
            if (const std::string wrong = x.server_check(); !wrong.empty()) {
                std::fprintf(stderr, "test display %s: %s\n", x.display().c_str(), wrong.c_str());
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "test display: %s\n", error.what());
        return 1;
    }
    return 0;
}
