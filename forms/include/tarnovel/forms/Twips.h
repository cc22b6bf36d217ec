// The forms measure everything in twips: 1440 to the inch, whatever the screen. A window
// turns them into pixels at the screen's dots per inch: 15 twips to the pixel at 96, 12 at
// 120, 10 at 144, 7.5 at 192.
#pragma once

#include <cstdint>

namespace forms {

inline constexpr int kTwipsPerInch = 1440;
// The dots per inch of a screen at 100 % scale, and of Qt's device-independent pixels.
inline constexpr int kDefaultDpi = 96;

// Rounded to the nearest pixel, halves away from zero, so that a place to the left of or
// above its container mirrors one to the right or below. Several sizes are not whole
// pixels even at 96 DPI (355 twips is 23.7 pixels). dpi must be positive.
constexpr int TwipsToPixels(int twips, int dpi) {
    // Twice the quotient, in 64 bits: a product of twips and dpi may not fit an int.
    const std::int64_t twice = 2 * static_cast<std::int64_t>(twips) * dpi;
    const std::int64_t half = kTwipsPerInch;
    return static_cast<int>((twice >= 0 ? twice + half : twice - half) / (2 * half));
}

}  // namespace forms
