// The engine's defences, on the real engine: its sandbox, and certificates it cannot verify.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gtk_pump.h"
#include "http_server.h"
#include "processes.h"
#include "read_text.h"
#include "sandbox.h"
#include "web_view_fixture.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Process;
using testing_support::web_processes;
using testing_support::pump_until;
using testing_support::read_text;

// Reads the link under /proc/<pid>/ns, whose text names the namespace, such as "pid:[4026531836]".
// Two processes in the same namespace read the same text, so comparing strings is enough. The
// error_code overload gives an empty string, not an exception, when the link cannot be read.
std::string ns_of(pid_t pid, const char* kind) {
    std::error_code ec;
    return fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "ns" / kind, ec).string();
}

class Engine : public testing_support::WebViewFixture {};

TEST(Sandbox, ProbeSaysWhyTheHelperCannotRunAndEndsOneThatDoesNotAnswer) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/lumarin-probe-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const fs::path dir = pattern;
    // Writes a small shell script to stand in for bubblewrap. The unnamed stream closes at the end
    // of its own statement, so the script is complete before it is made executable; running a file
    // still open for writing would fail.
    const auto helper = [&](const std::string& name, const std::string& body) {
        const auto path = dir / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    };
    const auto pid_file = dir / "pid";
    struct Case {
        std::string what, helper;
        bool usable;
        std::string reason;
    };
    // Only the first line of a helper's stderr belongs in the reason. The last case closes stderr
    // while still running, so the end of that output must not be taken for the end of the helper.
    const std::vector<Case> cases = {
        {"missing", (dir / "none").string(), false, "bubblewrap (" + (dir / "none").string() + ") is missing"},
        {"answers", "/bin/true", true, ""},
        {"fails silently", "/bin/false", false, "bubblewrap cannot create namespaces here"},
        {"says why, on two lines", helper("says", "echo 'bwrap: No permissions' >&2; echo more >&2; exit 1"), false,
         "bubblewrap cannot create namespaces here: bwrap: No permissions"},
        {"sleeps", helper("sleeps", "echo $$ > " + pid_file.string() + "; sleep 60"), false,
         "bubblewrap did not answer within 300 ms"},
        {"closes its stderr and sleeps", helper("mute", "exec 2>&-; echo $$ > " + pid_file.string() + "; sleep 60"),
         false, "bubblewrap did not answer within 300 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the two sleeping helpers write this file. Removing it first means that one found
        // after the probe holds this case's pid, not an earlier one's.
        fs::remove(pid_file);
        const auto started = std::chrono::steady_clock::now();
        const auto verdict = toolkit::probe_sandbox(c.helper, 300ms);
        // Ten times the 300 ms deadline leaves room for a slow machine, yet stays far below the
        // helper's 60 s sleep.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "the deadline holds";
        EXPECT_EQ(verdict.usable, c.usable);
        EXPECT_EQ(verdict.reason, c.reason);
        if (fs::exists(pid_file)) {
            // The helper leads a group of its own: neither it nor the sleep it started is left.
            const pid_t group = std::stoi(read_text(pid_file));
            // Polled, because a killed process may take a moment to disappear.
            EXPECT_TRUE(testing_support::eventually(
                [&] { return testing_support::live_group_members(group).empty(); }, 5s))
                << testing_support::live_group_members(group).size() << " left running";
        }
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST_F(Engine, WebContentProcessLivesInNamespacesOfItsOwn) {
    // Where bubblewrap cannot run there are no namespaces to compare, so the test is skipped with
    // the probe's reason.
    if (const auto sandbox = toolkit::probe_sandbox(); !sandbox.usable) GTEST_SKIP() << sandbox.reason;
    call(toolkit::web_view::Navigate, {server.address()});
    ASSERT_TRUE(shows("ok", server.url("/")));
    const auto processes = web_processes(::getpid());
    // Without this, an empty list would let the loop below pass having compared nothing.
    ASSERT_FALSE(processes.empty()) << "the page was shown by a web content process of ours";
    for (const pid_t pid : processes) {
        EXPECT_NE(ns_of(pid, "pid"), ns_of(::getpid(), "pid")) << pid;
        EXPECT_NE(ns_of(pid, "mnt"), ns_of(::getpid(), "mnt")) << pid;
        EXPECT_NE(ns_of(pid, "net"), ns_of(::getpid(), "net")) << pid;
    }
}

// An HTTPS server on loopback whose certificate nobody signed.
class SelfSignedServer {
public:
    SelfSignedServer() {
        char pattern[] = "/tmp/lumarin-tls-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
        dir_ = pattern;
        const auto key = (dir_ / "key.pem").string(), cert = (dir_ / "cert.pem").string();
        // The address in the certificate matches the one visited and its dates are valid, so the
        // missing trusted signer is what is left to object to. -nodes leaves the key unencrypted,
        // so the server starts without asking for a passphrase.
        const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                 "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -days 2 -keyout " +
                                 key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
        const auto log = (dir_ / "server.log").string();
        // Port 0 lets the system pick a free port, which is then known only from the log. exec
        // puts openssl in the shell's place, so the process held here is the server itself.
        server_.emplace(std::vector<std::string>{"/bin/sh", "-c",
                                                 "exec openssl s_server -accept 127.0.0.1:0 -www -cert " + cert +
                                                     " -key " + key + " >" + log + " 2>&1"},
                        std::vector<std::string>{});
        testing_support::eventually(
            [&] {
                const auto text = read_text(log);
                const auto at = text.find("ACCEPT 127.0.0.1:");
                // The log may be read in the middle of a write. Waiting for the line's end keeps a
                // port such as 40123 from being read as 401.
                if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
                port_ = std::stoi(text.substr(at + 17));
                return true;
            },
            10s);
        if (!port_) throw std::runtime_error("openssl s_server did not start: " + read_text(log));
    }
    // The server is ended first because it writes its log in this folder. Left to the member's own
    // destruction, it would still be running while the folder is removed.
    ~SelfSignedServer() {
        server_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    fs::path dir_;
    int port_ = 0;
    // Optional because the key and certificate must exist before the server can start.
    std::optional<Process> server_;
};

TEST_F(Engine, SelfSignedCertificateFailsTheLoadAndTheViewExplainsIt) {
    SelfSignedServer https;
    call(toolkit::web_view::Navigate, {https.url()});
    // This title belongs to the view's own explanation, so the wait ends on that page and not on
    // the failed load before it.
    ASSERT_TRUE(pump_until([&] { return !loading() && title() == "Certificate not trusted"; }, 20s));
    std::string text;
    // The text can still be empty just after the title is set. If it stays empty, the next check
    // fails.
    pump_until([&] { return !(text = page_text()).empty(); }, 10s);
    EXPECT_NE(text.find("This connection is not secure"), std::string::npos) << text;
    EXPECT_EQ(text.find("s_server"), std::string::npos) << "nothing of the server's page";
    // The explanation stands under the address that was asked for, not one of its own.
    EXPECT_EQ(uri(), https.url());
    EXPECT_EQ(webkit_website_data_manager_get_tls_errors_policy(webkit_web_view_get_website_data_manager(view())),
              WEBKIT_TLS_ERRORS_POLICY_FAIL);
}

}  // namespace
