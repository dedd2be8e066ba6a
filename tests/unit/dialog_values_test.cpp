// The common dialog's pure parts: the file-type list and the colour conversion to and from GDK.
#include <gtest/gtest.h>

#include "conversions.h"
#include "filter_list.h"

namespace {

using toolkit::FileType;
using Types = std::vector<FileType>;

TEST(FilterList, ListFormBecomesFileTypes) {
    struct Case {
        const char* list;
        Types types;
    };
    const Case cases[] = {
        {"", {}},
        {"Text|*.txt", {{"Text", {"*.txt"}}}},
        // The save command's list, odd parentheses and blanks kept exactly.
        {"bitmaps(*.bmp|*.bmp|icons(.ico|*.ico|metafiles(*.wmf)|*.wmf|gif files (*.gif)|*.gif|jpeg files(*.jpg)|*.jpg",
         {{"bitmaps(*.bmp", {"*.bmp"}},
          {"icons(.ico", {"*.ico"}},
          {"metafiles(*.wmf)", {"*.wmf"}},
          {"gif files (*.gif)", {"*.gif"}},
          {"jpeg files(*.jpg)", {"*.jpg"}}}},
        {"Pictures|*.bmp;*.jpg;*.gif|All|*", {{"Pictures", {"*.bmp", "*.jpg", "*.gif"}}, {"All", {"*"}}}},
        {" Spaced | *.a ", {{" Spaced ", {" *.a "}}}},
        // Malformed: a description without a pattern is skipped, nothing else is lost.
        {"Orphan", {}},
        {"Text|*.txt|Orphan", {{"Text", {"*.txt"}}}},
        {"Text|*.txt|", {{"Text", {"*.txt"}}}},
        {"|", {}},
        {"||||", {}},
        {"Empty||Text|*.txt", {{"Text", {"*.txt"}}}},
        {"Semicolons only|;;|Text|*.txt", {{"Text", {"*.txt"}}}},
        {"Gaps|;*.a;;*.b;", {{"Gaps", {"*.a", "*.b"}}}},
        {"|*.nameless", {{"", {"*.nameless"}}}},
        {"|Text|*.txt", {{"", {"Text"}}}},  // pairs by position, as written
    };
    for (const auto& c : cases) EXPECT_EQ(toolkit::parse_filter_list(c.list), c.types) << '"' << c.list << '"';
}

TEST(GdkColours, WholeValuesBothWays) {
    struct Case {
        toolkit::ColorValue value;
        double red, green, blue;
    };
    const Case cases[] = {
        {0x00000000, 0, 0, 0},
        {0x000000FF, 1, 0, 0},
        {0x00FF0000, 0, 0, 1},
        {0x0080FFFF, 1, 1, 128 / 255.0},
        {0x00336699, 0x99 / 255.0, 0x66 / 255.0, 0x33 / 255.0},
        {0x00FFFFFF, 1, 1, 1},
    };
    for (const auto& c : cases) {
        const auto rgba = toolkit::to_rgba(c.value);
        EXPECT_DOUBLE_EQ(rgba.get_red(), c.red) << std::hex << c.value;
        EXPECT_DOUBLE_EQ(rgba.get_green(), c.green) << std::hex << c.value;
        EXPECT_DOUBLE_EQ(rgba.get_blue(), c.blue) << std::hex << c.value;
        EXPECT_DOUBLE_EQ(rgba.get_alpha(), 1) << std::hex << c.value;
        EXPECT_EQ(toolkit::from_rgba(rgba), c.value) << std::hex << c.value;
    }
    // Channels between bytes go to the nearest one; out of range is held to it.
    Gdk::RGBA near;
    near.set_rgba(0.5, 0.999, 0.001, 0.3);
    EXPECT_EQ(toolkit::from_rgba(near), 0x0000FF80);
    Gdk::RGBA beyond;
    beyond.set_rgba(1.5, -0.2, 1, 1);
    EXPECT_EQ(toolkit::from_rgba(beyond), 0x00FF00FF);
}

}  // namespace
