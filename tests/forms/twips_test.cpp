// Twips in pixels at the usual screen scales: 100 %, 125 %, 150 % and 200 %.
#include <gtest/gtest.h>

#include <string>

#include "tarnovel/forms/Twips.h"

namespace {

struct Case {
    int twips;
    int dpi;
    int pixels;
};

TEST(TwipsTest, ToNearestPixelHalvesAwayFromZero) {
    const Case cases[] = {
        // 96 DPI, 15 twips a pixel.
        {0, 96, 0},
        {15, 96, 1},
        {7, 96, 0},  // 0.47
        {8, 96, 1},  // 0.53
        {-7, 96, 0},
        {-8, 96, -1},
        {355, 96, 24},  // 23.67: the icon column
        {-355, 96, -24},
        {-120, 96, -8},  // a label that starts left of the dialog
        {160, 96, 11},   // 10.67
        {6135, 96, 409},
        // 120 DPI, 12 twips a pixel.
        {355, 120, 30},  // 29.58
        {-120, 120, -10},
        {6, 120, 1},       // 0.5
        {-6, 120, -1},     // -0.5
        {18, 120, 2},      // 1.5
        {4950, 120, 413},  // 412.5
        // 144 DPI, 10 twips a pixel.
        {355, 144, 36},  // 35.5
        {-355, 144, -36},
        {-120, 144, -12},
        {354, 144, 35},
        {5, 144, 1},
        {4, 144, 0},
        // 192 DPI, 7.5 twips a pixel.
        {355, 192, 47},  // 47.33
        {-120, 192, -16},
        {15, 192, 2},
        {4, 192, 1},  // 0.53
        {3, 192, 0},  // 0.4
        {-4, 192, -1},
        {1440, 192, 192},
        // Products of twips and dots that do not fit an int.
        {1'000'000'000, 192, 133'333'333},
        {-1'000'000'000, 192, -133'333'333},
        {2'147'483'647, 96, 143'165'576},  // 143165576.47
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.twips) + " twips at " + std::to_string(c.dpi) + " DPI");
        EXPECT_EQ(forms::TwipsToPixels(c.twips, c.dpi), c.pixels);
    }
}

// The descriptions' constants may be placed in pixels where a constant is needed.
static_assert(forms::TwipsToPixels(355, forms::kDefaultDpi) == 24);

}  // namespace
