/*
 * Checks the arithmetic the forms rest on: lengths between twips and pixels, packed colours to
 * channels and back, and the unpacking of values a component returns.
 */
#include <gtest/gtest.h>

#include "toolkit/dispatch.h"
#include "toolkit/error.h"
#include "toolkit/units.h"

namespace {

using toolkit::Rgb;

// A pixel is 15 twips: 15255 / 15 = 1017, and back 483 * 15 = 7245.
TEST(Conversions, TwipsAndPixels) {
    EXPECT_EQ(toolkit::twips_to_pixels(15255), 1017);
    EXPECT_EQ(toolkit::twips_to_pixels(9090), 606);
    EXPECT_EQ(toolkit::twips_to_pixels(3735), 249);
    EXPECT_EQ(toolkit::twips_to_pixels(135), 9);
    EXPECT_EQ(toolkit::pixels_to_twips(483), 7245);
}

TEST(Conversions, ColourValuesKeepRedLowAndBlueHigh) {
    struct Case {
        toolkit::ColorValue value;
        Rgb rgb;
    };
    const Case cases[] = {
        {0x00000000, {0, 0, 0}},         {0x0000FFFF, {255, 255, 0}},
        {0x0080FFFF, {255, 255, 128}},   {0x000000FF, {255, 0, 0}},
        {0x00FF0000, {0, 0, 255}},       {0x00123456, {0x56, 0x34, 0x12}},
    };
    // Both directions are checked, so a swap of red and blue made in each could not cancel out.
    for (const auto& c : cases) {
        EXPECT_EQ(toolkit::to_rgb(c.value), c.rgb) << std::hex << c.value;
        EXPECT_EQ(toolkit::to_color_value(c.rgb), c.value) << std::hex << c.value;
    }
    // The unused high byte does not leak into the colour.
    EXPECT_EQ(toolkit::to_rgb(static_cast<toolkit::ColorValue>(0xFF0000FFu)), (Rgb{255, 0, 0}));
}

// An empty value reads as empty text, but a value of another type throws instead of being
// converted.
TEST(Conversions, ReturnedValues) {
    EXPECT_EQ(toolkit::to_text(std::string("a b"), "x"), "a b");
    EXPECT_EQ(toolkit::to_text(toolkit::Value{}, "x"), "");
    EXPECT_EQ(toolkit::to_int32(std::int32_t{0x00FF}, "x"), 0x00FF);
    EXPECT_THROW(toolkit::to_int32(std::string("red"), "Color"), toolkit::Error);
    EXPECT_THROW(toolkit::to_text(true, "FileName"), toolkit::Error);
}

}  // namespace
