#pragma once

#include "foundation/Vector.h"

// The plane normal . x = d; a point x lies on its inner (or front) side when
// normal . x - d >= 0. The normal need not be of unit length.
struct CPlane {
    C3DVector normal;
    float d = 0.0f;

    constexpr CPlane() = default;
    constexpr CPlane(const C3DVector& normal_, float d_) : normal(normal_), d(d_) {}

    constexpr float SignedValue(const C3DVector& x) const { return Dot(normal, x) - d; }
    constexpr bool operator==(const CPlane&) const = default;
};
