// Libraries in loading order: each after those it needs, none the process has loaded already.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library_order.h"

namespace {

namespace fs = std::filesystem;

const fs::path dir = LUMARIN_ORDER_LIBRARIES;

TEST(LibraryOrder, EachLibraryAfterThoseItNeedsOnceAndNoneThisProcessHasLoaded) {
    const auto needed = toolkit::needed_libraries((dir / "liborder_root.so").string());
    EXPECT_NE(std::find(needed.begin(), needed.end(), "liborder_middle.so"), needed.end());
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end());
    // The C library is loaded already; the leaf, needed twice, comes once and first.
    EXPECT_EQ(toolkit::libraries_to_load({"liborder_root.so"}, {dir.string()}),
              (std::vector<std::string>{(dir / "liborder_leaf.so").string(), (dir / "liborder_middle.so").string(),
                                        (dir / "liborder_root.so").string()}));
    EXPECT_EQ(toolkit::libraries_to_load({(dir / "liborder_middle.so").string(), "liborder_root.so"}, {dir.string()}),
              (std::vector<std::string>{(dir / "liborder_leaf.so").string(), (dir / "liborder_middle.so").string(),
                                        (dir / "liborder_root.so").string()}));
}

TEST(LibraryOrder, WhatCannotBeFoundOrReadIsLeftToTheLoader) {
    char pattern[] = "/tmp/lumarin-order-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const fs::path scratch = pattern;
    // Not ELF at all, and a real library cut short after its first bytes.
    std::ofstream(scratch / "text.so") << "not a library\n";
    {
        std::ifstream real(dir / "liborder_root.so", std::ios::binary);
        char head[40];
        real.read(head, sizeof head);
        std::ofstream(scratch / "cut.so", std::ios::binary).write(head, sizeof head);
    }
    EXPECT_TRUE(toolkit::libraries_to_load({"libnothing-here.so.9"}, {scratch.string()}).empty());
    EXPECT_TRUE(toolkit::needed_libraries((scratch / "cut.so").string()).empty());
    EXPECT_EQ(toolkit::libraries_to_load({"text.so", "cut.so"}, {scratch.string()}),
              (std::vector<std::string>{(scratch / "text.so").string(), (scratch / "cut.so").string()}));
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

}  // namespace
