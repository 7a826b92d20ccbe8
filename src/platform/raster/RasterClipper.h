#pragma once

// Clipping in homogeneous space, before the division by w: against the near and far
// planes (0 <= z <= w, as Direct3D defines the view volume), against w > 0, against a
// guard band wide enough that the viewport scissor does the rest of the clipping, and
// against the user clip planes.

#include "platform/raster/RasterConfig.h"
#include "platform/raster/RasterVaryings.h"

#include <array>
#include <cstdint>
#include <span>

namespace Raster {

// The attributes carried to the pixels, laid out as RasterVaryings.h says.
constexpr int VaryingCount = Varying::Count;

struct ClipVertex {
    float x = 0, y = 0, z = 0, w = 1;
    // Signed distances to the user clip planes, kept where 0 or more. A plane is linear in
    // homogeneous clip space, so its distance interpolates linearly along clipped edges.
    float planeDistances[UserClipPlanes] = {};
    // The side of the square a point of this vertex covers, in pixels.
    float pointSize = 1;
    std::array<float, VaryingCount> varyings{};
};

using ClipPolygon = std::array<ClipVertex, MaxClippedVertices>;

class Clipper {
public:
    // guardX and guardY bound |x| and |y| by guard * w; withDepth adds the near and far
    // planes (pre-transformed geometry is not clipped in depth); bit i of userPlanes clips by
    // the vertices' distance to user plane i. Clipped vertices get the first varyingCount
    // varyings.
    Clipper(float guardX, float guardY, bool withDepth, int varyingCount, std::uint32_t userPlanes = 0);

    // Bit i set when the vertex is outside plane i.
    std::uint32_t Outcode(const ClipVertex& v) const;

    // Clips the polygon in place; returns the number of vertices left (0, or 3 or more).
    int ClipPolygonInPlace(ClipPolygon& polygon, int count, std::uint32_t planes) const;

    // Clips a segment; false when nothing of it is left.
    bool ClipLine(ClipVertex& a, ClipVertex& b) const;

private:
    static constexpr int PlaneCount = 7 + UserClipPlanes;

    float Distance(int plane, const ClipVertex& v) const;
    ClipVertex Intersect(const ClipVertex& a, const ClipVertex& b, float da, float db) const;

    float m_guardX, m_guardY;
    int m_varyingCount;
    std::uint32_t m_enabled;
};

} // namespace Raster
