/*
 * Checks that scaling a vector in place changes that same object and gives the result of the
 * ordinary product.
 */
#include "foundation/Vector.h"

#include <gtest/gtest.h>

TEST(Vector, ScalesInPlace)
{
    struct Case {
        C3DVector v;
        float factor;
        C3DVector scaled;
    };
    const Case cases[] = {
        {{1, -2, 3}, 2.0f, {2, -4, 6}},
        {{1, -2, 3}, 0.0f, {0, -0.0f, 0}},
        {{0.5f, 4, -8}, -0.25f, {-0.125f, -1, 2}},
    };
    for (const Case& c : cases) {
        // Works on a copy, so that c.v is still unscaled for the product below.
        C3DVector v = c.v;
        C3DVector& same = (v *= c.factor);
        EXPECT_EQ(&same, &v);
        EXPECT_EQ(v, c.scaled);
        // The same rounding as the product that returns a new vector.
        EXPECT_EQ(v, c.v * c.factor);
    }
}
