#pragma once

#include <cstdint>

namespace toolkit {

// 1/1440 inch; at 96 dots per inch 15 twips make one logical pixel.
constexpr int kTwipsPerPixel = 15;

constexpr int twips_to_pixels(int twips) noexcept { return twips / kTwipsPerPixel; }
constexpr int pixels_to_twips(int pixels) noexcept { return pixels * kTwipsPerPixel; }

// A colour as one 32-bit value, 0x00BBGGRR: red in the low byte, blue in the high one of three.
using ColorValue = std::int32_t;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb to_rgb(ColorValue value) noexcept {
    const auto v = static_cast<std::uint32_t>(value);
    return Rgb{static_cast<std::uint8_t>(v & 0xFFu), static_cast<std::uint8_t>((v >> 8) & 0xFFu),
               static_cast<std::uint8_t>((v >> 16) & 0xFFu)};
}

constexpr ColorValue to_color_value(Rgb rgb) noexcept {
    return static_cast<ColorValue>(static_cast<std::uint32_t>(rgb.red) |
                                   (static_cast<std::uint32_t>(rgb.green) << 8) |
                                   (static_cast<std::uint32_t>(rgb.blue) << 16));
}

}  // namespace toolkit
