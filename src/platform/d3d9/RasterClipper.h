#pragma once

// Clipping in homogeneous space, before the division by w: against the near and far
// planes (0 <= z <= w, as Direct3D defines the view volume), against w > 0, and against a
// guard band wide enough that the viewport scissor does the rest of the clipping.

#include "platform/d3d9/RasterConfig.h"

#include <array>
#include <cstdint>
#include <span>

namespace Raster {

// The attributes carried to the pixels: diffuse RGBA, specular RGBA, then u, v.
constexpr int NUM_VARYINGS = 10;

struct ClipVertex {
    float x = 0, y = 0, z = 0, w = 1;
    std::array<float, NUM_VARYINGS> varyings{};
};

using ClipPolygon = std::array<ClipVertex, MAX_CLIPPED_VERTICES>;

class Clipper {
public:
    // guardX and guardY bound |x| and |y| by guard * w; withDepth adds the near and far
    // planes (pre-transformed geometry is not clipped in depth).
    Clipper(float guardX, float guardY, bool withDepth);

    // Bit i set when the vertex is outside plane i.
    std::uint32_t Outcode(const ClipVertex& v) const;

    // Clips the polygon in place; returns the number of vertices left (0, or 3 or more).
    int ClipPolygonInPlace(ClipPolygon& polygon, int count, std::uint32_t planes) const;

    // Clips a segment; false when nothing of it is left.
    bool ClipLine(ClipVertex& a, ClipVertex& b) const;

private:
    static constexpr int NUM_PLANES = 7;

    float Distance(int plane, const ClipVertex& v) const;
    static ClipVertex Intersect(const ClipVertex& a, const ClipVertex& b, float da, float db);

    float guardX_, guardY_;
    std::uint32_t enabled_;
};

} // namespace Raster
