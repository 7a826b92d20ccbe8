/*
 * Checks that a default oriented box is all zeros and that the full constructor stores its centre,
 * axes and half-lengths unchanged while deriving the radius from the half-lengths.
 */
#include "foundation/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(OrientedBox, DefaultIsAllZero)
{
    const COrientedBox box;
    EXPECT_EQ(box.centre, C3DVector());
    EXPECT_EQ(box.radius, 0.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(box.axes[k], C3DVector());
        EXPECT_EQ(box.halfLengths[k], 0.0f);
    }
}

TEST(OrientedBox, ConstructorCopiesAxesAndTakesTheHalfDiagonal)
{
    struct Case {
        C3DVector axes[3];
        float halves[3];
        float radius;
    };
    // The radius is the root of the summed squares of the half-lengths, whatever the axes'
    // lengths: 1, 2, 2 give sqrt(1 + 4 + 4) = 3.
    const Case cases[] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 2}, 3.0f},
        // Axes are kept as given, even unnormalised ones.
        {{{2, 0, 0}, {0, 0, 3}, {0, -4, 0}}, {3, 4, 0}, 5.0f},
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, 0}, 0.0f},
    };
    const C3DVector centre(1.5f, -2, 7);
    for (const Case& c : cases) {
        const COrientedBox box(centre, c.axes[0], c.axes[1], c.axes[2], c.halves[0], c.halves[1], c.halves[2]);
        EXPECT_EQ(box.centre, centre);
        EXPECT_FLOAT_EQ(box.radius, c.radius);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(box.axes[k], c.axes[k]);
            EXPECT_EQ(box.halfLengths[k], c.halves[k]);
        }
    }
}
