/*
 * Checks the scaling of lengths from 96 dots per inch to a display's density, between two
 * densities, and back from measured text. Scaling rounds to the nearest whole number with halves
 * away from zero; the way back must never come out too short.
 */
#include "core/dpi_scale.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

TEST(DpiScale, LengthsGrowInProportionRoundedAsMulDiv) {
    struct Case {
        int length, dpi, expected;
    };
    const Case cases[] = {
        {75, 96, 75},    {75, 120, 94},  // 93.75
        {75, 144, 113},                  // 112.5: half goes up
        {75, 192, 150},  {5, 120, 6},    // 6.25
        {13, 144, 20},                   // 19.5
        {-13, 144, -20},                 // as the positive, with the sign
        {-11, 120, -14},                 // 13.75
        {0, 192, 0},     {1, 144, 2},    // 1.5
        {1, 120, 1},                     // 1.25
        {440, 168, 770},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleToDpi(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi;
    }
}

TEST(DpiScale, MovingBetweenDisplays) {
    // 75 became 113 at 144; 113 * 96 / 144 brings it back to 75.
    EXPECT_EQ(RescaleLength(113, 144, 96), 75);    // 75.33
    EXPECT_EQ(RescaleLength(150, 192, 144), 113);  // 112.5
    EXPECT_EQ(RescaleLength(100, 120, 120), 100);
    // A density the system could not tell leaves the length as it is.
    EXPECT_EQ(RescaleLength(100, 0, 144), 100);
    EXPECT_EQ(RescaleLength(100, 96, 0), 100);
}

TEST(DpiScale, TextMeasuredOnTheDisplayFitsAfterScaling) {
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        for (int pixels = 0; pixels <= 600; ++pixels) {
            // The result must be the smallest length that covers the text: it reaches pixels once
            // scaled, and one less falls short. Length 0 has no shorter one to try.
            const int length = DesignLengthCovering(pixels, dpi);
            ASSERT_GE(ScaleToDpi(length, dpi), pixels) << pixels << " at " << dpi;
            if (length > 0) {
                ASSERT_LT(ScaleToDpi(length - 1, dpi), pixels) << pixels << " at " << dpi;
            }
        }
    }
    // At 144, 75 scales to 112.5 and rounds up to 113, so it covers 113 but not 114.
    EXPECT_EQ(DesignLengthCovering(113, 144), 75);
    EXPECT_EQ(DesignLengthCovering(114, 144), 76);
    EXPECT_EQ(DesignLengthCovering(-3, 144), 0);
}

}  // namespace
}  // namespace zirk
