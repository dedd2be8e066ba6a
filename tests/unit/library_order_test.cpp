// The engine's libraries in loading order: each after those it needs, none the process has.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "library_order.h"

namespace {

namespace fs = std::filesystem;

std::string library_dir() {
    Dl_info where{};
    EXPECT_TRUE(dladdr(reinterpret_cast<void*>(&gtk_init), &where));
    return fs::path(where.dli_fname).parent_path();
}

TEST(LibraryOrder, EachLibraryAfterThoseItNeedsAndNoneThisProcessHasLoaded) {
    const auto dir = library_dir();
    const auto order = toolkit::libraries_to_load({"libwebkit2gtk-4.1.so.0"}, {dir});
    ASSERT_FALSE(order.empty());
    const auto at = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), dir + "/" + name) - order.begin();
    };
    EXPECT_EQ(at("libwebkit2gtk-4.1.so.0"), static_cast<long>(order.size()) - 1) << "the object itself comes last";
    EXPECT_LT(at("libjavascriptcoregtk-4.1.so.0"), at("libwebkit2gtk-4.1.so.0"));
    for (size_t i = 0; i < order.size(); ++i)
        for (const auto& needed : toolkit::needed_libraries(order[i])) {
            const long j = at(needed);
            if (j < static_cast<long>(order.size())) {
                EXPECT_LT(j, static_cast<long>(i)) << needed << " comes before " << order[i];
            }
        }
    for (const char* loaded : {"libgtk-3.so.0", "libglib-2.0.so.0", "libc.so.6"})
        EXPECT_EQ(at(loaded), static_cast<long>(order.size())) << loaded << " is loaded already";
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), order.size()) << "each once";
}

TEST(LibraryOrder, WhatCannotBeFoundOrReadIsLeftToTheLoader) {
    char pattern[] = "/tmp/lumarin-order-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const fs::path dir = pattern;
    // Not ELF at all, and an ELF header cut short after its first bytes.
    std::ofstream(dir / "text.so") << "not a library\n";
    {
        std::ifstream real(fs::path(library_dir()) / "libz.so.1", std::ios::binary);
        char head[40];
        real.read(head, sizeof head);
        std::ofstream(dir / "cut.so", std::ios::binary).write(head, sizeof head);
    }
    EXPECT_TRUE(toolkit::libraries_to_load({"libnothing-here.so.9"}, {dir.string()}).empty());
    EXPECT_TRUE(toolkit::needed_libraries((dir / "cut.so").string()).empty());
    EXPECT_EQ(toolkit::libraries_to_load({"text.so", "cut.so"}, {dir.string()}),
              (std::vector<std::string>{(dir / "text.so").string(), (dir / "cut.so").string()}));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
