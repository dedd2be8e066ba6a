// Build-time settings go through the configure step's header generator into a program that
// prints them: each value must come out byte for byte, and a control character must stop it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "read_text.h"

namespace {

namespace fs = std::filesystem;

// The order is relied on: generate pairs names with values by index, the probe program prints its
// settings in the same order, and the control character cases pick a setting by its position.
const std::vector<std::string> kSettings = {"START_PAGE_ADDRESS",   "VIDEO_SITE_ADDRESS",
                                            "SOCIAL_SITE_ADDRESS",  "CONTACT_PHONE_NUMBER",
                                            "CONTACT_EMAIL_ADDRESS", "WEB_VIEW_HOME_PAGE",
                                            "SEARCH_ADDRESS"};

struct Outcome {
    // Stays at -1 when no pipe could be made, so a run that never started cannot pass for a
    // success.
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs argv as it is, no shell between: the values reach cmake unchanged.
Outcome run(const std::vector<std::string>& argv) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        // These pointers borrow the strings in argv, which stay alive until execv replaces the
        // process. The list must end in a null pointer. If execv returns, the child leaves with
        // 127 and does not run on as a second copy of the test.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    Outcome outcome;
    std::array<char, 4096> buffer;
    // Output is read to its end before waiting: a child that filled the pipe would otherwise block
    // while the parent waited for it. The end comes only when every write end is closed, the
    // parent's included. Appending by count keeps NUL bytes, which the probe's output contains.
    for (ssize_t n; (n = ::read(out[0], buffer.data(), buffer.size())) > 0;) outcome.output.append(buffer.data(), n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal is reported as 128 plus its number, as shells do: an abort, signal 6, gives 134.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

// Gives each test a scratch directory for the header, the probe source and the built program.
class SettingsValues : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/lumarin-settings-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override {
        // Taking an error code keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The configure step's generator, one value for each setting, in kSettings' order.
    Outcome generate(const std::vector<std::string>& values) const {
        std::vector<std::string> argv = {LUMARIN_CMAKE_COMMAND};
        // values must hold an entry for each setting, since it is indexed by kSettings' positions.
        // CMake wants the -D definitions ahead of -P, or the script does not see them.
        for (size_t i = 0; i < kSettings.size(); ++i) argv.push_back("-D" + kSettings[i] + "=" + values[i]);
        argv.push_back("-DOUTPUT=" + (dir / "lumarin_config.h").string());
        argv.push_back("-P");
        argv.push_back(LUMARIN_SOURCE_DIR "/settings/settings_header.cmake");
        return run(argv);
    }

    // The program's settings as it sees them, each followed by a NUL.
    Outcome program_output() const {
        // The stream is a temporary, closed at the end of this statement, so the source is
        // complete on disk before the compiler reads it.
        std::ofstream(dir / "probe.cpp") << R"(#include <cstdio>
#include "settings/settings.h"
int main() {
    for (const std::string* s : {&lumarin::StartPageAddress, &lumarin::VideoSiteAddress, &lumarin::SocialSiteAddress,
                                 &lumarin::ContactPhoneNumber, &lumarin::ContactEmailAddress, &lumarin::WebViewHomePage,
                                 &lumarin::SearchAddress}) {
        std::fwrite(s->data(), 1, s->size(), stdout);
        std::fputc(0, stdout);
    }
}
)";
        // The scratch directory is on the include path so that the header generate() wrote there
        // can be found; generate() has to come first. If the build fails, the compiler's own
        // outcome is returned and its messages reach the test's output.
        const auto built = run({LUMARIN_CXX_COMPILER, "-std=c++20", "-I" + dir.string(),
                                "-I" LUMARIN_SOURCE_DIR "/settings/include", LUMARIN_SOURCE_DIR "/settings/src/settings.cpp",
                                (dir / "probe.cpp").string(), "-o", (dir / "probe").string()});
        if (built.status != 0) return built;
        return run({(dir / "probe").string()});
    }

    fs::path dir;
};

TEST_F(SettingsValues, EachValueReachesTheProgramByteForByte) {
    const std::vector<std::vector<std::string>> builds = {
        {"\"", "\\", "555\" \"0100", "C:\\temp\\new", "ends in a backslash \\", "Tavrín Öndrel ✉ 東京",
         "https://s.example/?q=%s&l=\"é\""},
        {"+1 \"555\" 0100", "a;b", "${START_PAGE_ADDRESS} @WEB_VIEW_HOME_PAGE@", "\\\"", "?" "?=?" "?/", "\\n\\t\\0", "%s%%s%"},
    };
    for (const auto& values : builds) {
        const auto generated = generate(values);
        ASSERT_EQ(generated.status, 0) << generated.output;
        const auto printed = program_output();
        ASSERT_EQ(printed.status, 0) << printed.output;
        std::string expected;
        // NUL marks where a value ends, so text that slipped from one setting into the next would
        // show.
        for (const auto& v : values) expected += v + '\0';
        EXPECT_EQ(printed.output, expected);
    }
}

TEST_F(SettingsValues, AControlCharacterStopsTheConfigurationNamingTheSetting) {
    const std::string fine = "example.org";
    const struct {
        // Position in kSettings: 3, for example, is CONTACT_PHONE_NUMBER.
        size_t setting;
        std::string value;
    } cases[] = {
        {3, "+1\t555 0100"},
        {0, "example.org\n"},
        {4, "a\rb"},
        {5, "delete\x7f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kSettings[c.setting]);
        std::vector<std::string> values(kSettings.size(), fine);
        values[c.setting] = c.value;
        const auto generated = generate(values);
        EXPECT_NE(generated.status, 0);
        EXPECT_NE(generated.output.find(kSettings[c.setting] + " holds a control character"), std::string::npos)
            << generated.output;
        // The cases share one directory and each of them must be refused, so a header found here
        // was written by a refused run.
        EXPECT_FALSE(fs::exists(dir / "lumarin_config.h"));
    }
}

}  // namespace
