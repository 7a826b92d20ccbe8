/*
 * Clips polygons and lines by signed distances to a set of enabled planes, before the division by
 * w. The constructor fixes that set; Outcode reports which planes a vertex fails, and the clipping
 * methods cut edges through Intersect. New vertices carry interpolated user-plane distances, so
 * later planes can test them like the originals.
 */
#include "platform/raster/RasterClipper.h"

#include <algorithm>

namespace Raster {

namespace {
// The values are bit positions in the plane masks and the order of clipping. User must stay last
// and equal to the 7 in the header's PlaneCount, as user planes are numbered from it.
enum Plane { WPositive, Near, Far, Left, Right, Top, Bottom, User };

std::uint32_t EnabledPlanes(bool withDepth, std::uint32_t userPlanes)
{
    // Bits 0 to 6 start set; without depth, bits 1 and 2 are cleared.
    std::uint32_t planes = (1u << User) - 1;
    if (!withDepth)
        planes &= ~((1u << Near) | (1u << Far));
    return planes | (userPlanes & ((1u << UserClipPlanes) - 1)) << User;
}

} // namespace

Clipper::Clipper(float guardX, float guardY, bool withDepth, int varyingCount, std::uint32_t userPlanes)
    : m_guardX(guardX), m_guardY(guardY), m_varyingCount(std::min(varyingCount, VaryingCount)),
      m_enabled(EnabledPlanes(withDepth, userPlanes))
{
}

// A point is inside a plane where the distance is zero or more.
float Clipper::Distance(int plane, const ClipVertex& v) const
{
    switch (plane) {
    case WPositive:
        return v.w - MinW;
    case Near:
        return v.z;
    case Far:
        return v.w - v.z;
    case Left:
        return m_guardX * v.w + v.x;
    case Right:
        return m_guardX * v.w - v.x;
    case Top:
        return m_guardY * v.w - v.y;
    case Bottom:
        return m_guardY * v.w + v.y;
    default:
        return v.planeDistances[plane - User];
    }
}

std::uint32_t Clipper::Outcode(const ClipVertex& v) const
{
    std::uint32_t code = 0;
    for (int p = 0; p < PlaneCount; ++p) {
        // The negated test also counts a NaN distance as outside.
        if ((m_enabled & (1u << p)) && !(Distance(p, v) >= 0))
            code |= 1u << p;
    }
    return code;
}

ClipVertex Clipper::Intersect(const ClipVertex& a, const ClipVertex& b, float da, float db) const
{
    // The ends lie on opposite sides, so the divisor is not zero. Distances 3 and -1 give t =
    // 0.75, three quarters of the way from a to b.
    const float t = da / (da - db);
    ClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    r.pointSize = a.pointSize + (b.pointSize - a.pointSize) * t;
    for (int i = 0; i < UserClipPlanes; ++i)
        r.planeDistances[i] = a.planeDistances[i] + (b.planeDistances[i] - a.planeDistances[i]) * t;
    for (int i = 0; i < m_varyingCount; ++i)
        r.varyings[i] = a.varyings[i] + (b.varyings[i] - a.varyings[i]) * t;
    return r;
}

// Sutherland-Hodgman, one plane at a time, only over the planes some vertex is outside of.
int Clipper::ClipPolygonInPlace(ClipPolygon& polygon, int count, std::uint32_t planes) const
{
    ClipPolygon scratch;
    ClipPolygon* in = &polygon;
    ClipPolygon* out = &scratch;
    for (int p = 0; p < PlaneCount && count > 0; ++p) {
        // A plane absent from planes is skipped even if a vertex lies outside it, so the mask must
        // cover the failures of all the vertices.
        if (!(planes & m_enabled & (1u << p)))
            continue;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& a = (*in)[i];
            const ClipVertex& b = (*in)[(i + 1) % count];
            const float da = Distance(p, a), db = Distance(p, b);
            if (da >= 0)
                (*out)[n++] = a;
            if ((da >= 0) != (db >= 0) && n < MaxClippedVertices)
                (*out)[n++] = Intersect(a, b, da, db);
            if (n >= MaxClippedVertices)
                break;
        }
        // Fewer than three vertices enclose no area, and zero also ends the loop over the planes.
        count = n < 3 ? 0 : n;
        std::swap(in, out);
    }
    // After an odd number of swaps the result is in scratch and has to be copied back.
    if (in != &polygon)
        polygon = *in;
    return count;
}

bool Clipper::ClipLine(ClipVertex& a, ClipVertex& b) const
{
    for (int p = 0; p < PlaneCount; ++p) {
        if (!(m_enabled & (1u << p)))
            continue;
        const float da = Distance(p, a), db = Distance(p, b);
        // Earlier planes may already have moved an end, so a and b can be changed even when the
        // result is false.
        if (da < 0 && db < 0)
            return false;
        if (da < 0)
            a = Intersect(a, b, da, db);
        else if (db < 0)
            b = Intersect(a, b, da, db);
    }
    return true;
}

} // namespace Raster
