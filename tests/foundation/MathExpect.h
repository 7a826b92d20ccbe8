/*
 * Compares vectors and quaternions component by component within a tolerance, as non-fatal gtest
 * expectations, so one call can report several wrong components.
 */
#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <gtest/gtest.h>

// Comparisons within rounding for the math tests.
inline void ExpectNear(const C3DVector& a, const C3DVector& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void ExpectNear(const CQuaternion& a, const CQuaternion& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// The same rotation: q or -q.
inline void ExpectSameRotation(const CQuaternion& a, const CQuaternion& b, float tolerance = 1e-5f)
{
    // A negative dot product means the signs are opposite, so a is negated before the
    // componentwise comparison.
    ExpectNear(Dot(a, b) < 0.0f ? CQuaternion(-a.x, -a.y, -a.z, -a.w) : a, b, tolerance);
}
