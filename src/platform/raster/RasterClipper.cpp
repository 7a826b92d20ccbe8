#include "platform/raster/RasterClipper.h"

#include <algorithm>

namespace Raster {

namespace {
enum Plane { W_POSITIVE, NEAR, FAR, LEFT, RIGHT, TOP, BOTTOM, USER };

std::uint32_t EnabledPlanes(bool withDepth, std::uint32_t userPlanes)
{
    std::uint32_t planes = (1u << USER) - 1;
    if (!withDepth)
        planes &= ~((1u << NEAR) | (1u << FAR));
    return planes | (userPlanes & ((1u << USER_CLIP_PLANES) - 1)) << USER;
}

} // namespace

Clipper::Clipper(float guardX, float guardY, bool withDepth, int varyingCount, std::uint32_t userPlanes)
    : guardX_(guardX), guardY_(guardY), varyingCount_(std::min(varyingCount, NUM_VARYINGS)),
      enabled_(EnabledPlanes(withDepth, userPlanes))
{
}

// A point is inside a plane where the distance is zero or more.
float Clipper::Distance(int plane, const ClipVertex& v) const
{
    switch (plane) {
    case W_POSITIVE:
        return v.w - MIN_W;
    case NEAR:
        return v.z;
    case FAR:
        return v.w - v.z;
    case LEFT:
        return guardX_ * v.w + v.x;
    case RIGHT:
        return guardX_ * v.w - v.x;
    case TOP:
        return guardY_ * v.w - v.y;
    case BOTTOM:
        return guardY_ * v.w + v.y;
    default:
        return v.planeDistances[plane - USER];
    }
}

std::uint32_t Clipper::Outcode(const ClipVertex& v) const
{
    std::uint32_t code = 0;
    for (int p = 0; p < NUM_PLANES; ++p) {
        if ((enabled_ & (1u << p)) && !(Distance(p, v) >= 0))
            code |= 1u << p;
    }
    return code;
}

ClipVertex Clipper::Intersect(const ClipVertex& a, const ClipVertex& b, float da, float db) const
{
    const float t = da / (da - db);
    ClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    r.pointSize = a.pointSize + (b.pointSize - a.pointSize) * t;
    for (int i = 0; i < USER_CLIP_PLANES; ++i)
        r.planeDistances[i] = a.planeDistances[i] + (b.planeDistances[i] - a.planeDistances[i]) * t;
    for (int i = 0; i < varyingCount_; ++i)
        r.varyings[i] = a.varyings[i] + (b.varyings[i] - a.varyings[i]) * t;
    return r;
}

// Sutherland-Hodgman, one plane at a time, only over the planes some vertex is outside of.
int Clipper::ClipPolygonInPlace(ClipPolygon& polygon, int count, std::uint32_t planes) const
{
    ClipPolygon scratch;
    ClipPolygon* in = &polygon;
    ClipPolygon* out = &scratch;
    for (int p = 0; p < NUM_PLANES && count > 0; ++p) {
        if (!(planes & enabled_ & (1u << p)))
            continue;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& a = (*in)[i];
            const ClipVertex& b = (*in)[(i + 1) % count];
            const float da = Distance(p, a), db = Distance(p, b);
            if (da >= 0)
                (*out)[n++] = a;
            if ((da >= 0) != (db >= 0) && n < MAX_CLIPPED_VERTICES)
                (*out)[n++] = Intersect(a, b, da, db);
            if (n >= MAX_CLIPPED_VERTICES)
                break;
        }
        count = n < 3 ? 0 : n;
        std::swap(in, out);
    }
    if (in != &polygon)
        polygon = *in;
    return count;
}

bool Clipper::ClipLine(ClipVertex& a, ClipVertex& b) const
{
    for (int p = 0; p < NUM_PLANES; ++p) {
        if (!(enabled_ & (1u << p)))
            continue;
        const float da = Distance(p, a), db = Distance(p, b);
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
