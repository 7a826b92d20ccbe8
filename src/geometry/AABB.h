#pragma once

#include "foundation/Vector.h"

// An axis-aligned box with min <= max on every axis (the collision tree's node bounds).
struct CAABB {
    C3DVector min;
    C3DVector max;

    constexpr CAABB() = default;
    constexpr CAABB(const C3DVector& min_, const C3DVector& max_) : min(min_), max(max_) {}
};
