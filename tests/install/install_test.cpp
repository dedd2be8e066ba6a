// What `cmake --install` and the Debian package put on a system, and that the packaged program
// starts from where it was installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "read_text.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Process;
using testing_support::XSession;
using testing_support::read_text;

// A folder of its own, removed afterwards.
struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "lumarin-install-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

struct Result {
    int status = -1;
    std::string output;  // standard output and error
};

Result run_command(const std::string& command) {
    Result result;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) result.output.append(buf, n);
        const int status = ::pclose(p);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

std::string output(const std::string& command) { return run_command(command).output; }

// Runs a command that must succeed; what it said shows when it does not.
#define EXPECT_RUNS(command)                                       \
    do {                                                           \
        const auto result_ = run_command(command);                 \
        EXPECT_EQ(result_.status, 0) << (command) << "\n" << result_.output; \
    } while (0)
#define ASSERT_RUNS(command)                                       \
    do {                                                           \
        const auto result_ = run_command(command);                 \
        ASSERT_EQ(result_.status, 0) << (command) << "\n" << result_.output; \
    } while (0)

// The PNG's width and height from its header, or 0 x 0 when it is no PNG.
std::pair<int, int> png_size(const fs::path& file) {
    const auto png = read_text(file);
    if (png.size() < 24 || png.substr(0, 8) != std::string("\x89PNG\r\n\x1a\n", 8)) return {0, 0};
    const auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return {be32(16), be32(20)};
}

// What a desktop finds under root/usr: the desktop entry naming the program and its theme icon,
// the icon at every size a desktop shows it (the scalable one drawn by GTK's own image loader),
// and AppStream metadata for the same entry, at this version. Each validates.
void expect_desktop_integration(const fs::path& root) {
    const auto share = root / "usr/share";
    const auto entry = share / "applications/lumarin.desktop";
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_RUNS("desktop-file-validate " + quoted(entry));
    const auto text = read_text(entry);
    for (const char* line : {"\nName=Lumarin\n", "\nExec=lumarin\n", "\nIcon=lumarin\n",
                             "\nCategories=Network;WebBrowser;\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    for (const int n : {16, 32, 48, 64, 128, 256}) {
        const auto size = std::to_string(n) + "x" + std::to_string(n);
        EXPECT_EQ(png_size(share / "icons/hicolor" / size / "apps/lumarin.png"), std::make_pair(n, n)) << size;
    }
    TempDir drawn;
    const auto svg = share / "icons/hicolor/scalable/apps/lumarin.svg";
    EXPECT_RUNS(std::string(LUMARIN_ICON_TO_PNG) + " " + quoted(svg) + " " + quoted(drawn.path / "svg.png"));
    EXPECT_EQ(png_size(drawn.path / "svg.png"), std::make_pair(256, 256)) << "the scalable icon as drawn";

    const auto metainfo = share / "metainfo/com.example.lumarin.metainfo.xml";
    ASSERT_TRUE(fs::exists(metainfo));
    // The tree's check also finds the desktop entry that the metadata launches.
    EXPECT_RUNS("appstreamcli validate-tree --no-net " + quoted(root));
    const auto metadata = read_text(metainfo);
    EXPECT_NE(metadata.find("<launchable type=\"desktop-id\">lumarin.desktop</launchable>"), std::string::npos);
    const auto release = metadata.find("<release ");
    ASSERT_NE(release, std::string::npos);
    EXPECT_EQ(metadata.substr(release, metadata.find('>', release) - release).find(
                  std::string("version=\"") + LUMARIN_VERSION + "\""),
              std::string("<release ").size())
        << "the newest release is this version, " << LUMARIN_VERSION;
}

TEST(Install, ProgramDesktopEntryIconsAndMetadata) {
    TempDir dir;
    ASSERT_RUNS("DESTDIR=" + quoted(dir.path) + " " + LUMARIN_CMAKE + " --install " + LUMARIN_BINARY_DIR +
                " --prefix /usr");
    EXPECT_EQ(::access((dir.path / "usr/bin/lumarin").c_str(), X_OK), 0);
    expect_desktop_integration(dir.path);
}

TEST(Install, DebianPackageDeclaresItsDependenciesAndTheInstalledProgramStarts) {
    for (const char* tool : {"file", "dpkg-shlibdeps"})
        if (run_command(std::string("command -v ") + tool).status != 0)
            GTEST_SKIP() << "cpack's Debian packages need " << tool << ", which is not installed here";
    TempDir dir;
    ASSERT_RUNS(std::string(LUMARIN_CPACK) + " -G DEB --config " + LUMARIN_BINARY_DIR + "/CPackConfig.cmake -B " +
                quoted(dir.path / "out"));
    fs::path deb;
    for (const auto& e : fs::directory_iterator(dir.path / "out"))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << "cpack made a .deb";

    // Declared: what the program links (from the shared libraries) and what it only runs.
    const std::string depends = output("dpkg-deb -f " + quoted(deb) + " Depends");
    for (const char* package : {"libwebkit2gtk-4.1-0", "libgtkmm-3.0-1v5", "gstreamer1.0-plugins-good",
                                "gstreamer1.0-plugins-bad", "gstreamer1.0-libav", "bubblewrap",
                                "xdg-dbus-proxy", "fonts-liberation2", "ca-certificates", "libgcr-ui-3-1",
                                "hunspell-en-us"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in: " << depends;
    // Every name is a real package, present here as the setup installs them.
    std::stringstream names(depends);
    for (std::string item; std::getline(names, item, ',');) {
        const auto start = item.find_first_not_of(' ');
        const auto name = item.substr(start, item.find_first_of(" (|\n", start) - start);
        EXPECT_EQ(output("dpkg-query -W -f='${db:Status-Status}' '" + name + "'"), "installed")
            << name;
    }

    // Into a root of its own; the system stays as it was.
    const auto root = dir.path / "root";
    ASSERT_RUNS("dpkg-deb -x " + quoted(deb) + " " + quoted(root));
    EXPECT_EQ(::access((root / "usr/bin/lumarin").c_str(), X_OK), 0);
    expect_desktop_integration(root);

    XSession x;
    Process program({(root / "usr/bin/lumarin").string()}, {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY", "GDK_BACKEND"});
    const auto splash = x.wait_window("^Go to Lumarin", 20s);
    ASSERT_TRUE(splash) << "the installed program shows its splash window";
    EXPECT_TRUE(program.running());
}

}  // namespace
