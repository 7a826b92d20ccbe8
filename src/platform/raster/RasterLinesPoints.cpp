#include "platform/raster/RasterDrawContext.h"

#include "platform/raster/RasterConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Raster {

namespace {

// ----------------------------------------------------------------------------------------
// Lines and points
// ----------------------------------------------------------------------------------------

PixelInput GeneralInput(const float* a)
{
    PixelInput in;
    in.invW = a[InvW];
    in.depth = a[Depth];
    in.varyings = a + Varyings;
    return in;
}

bool InScissor(const Context& c, std::int64_t x, std::int64_t y)
{
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

// One pixel of a line or a point. Those of a triangle's outline keep its facing for
// two-sided stencil; line and point primitives are front-facing. They have no derivatives:
// the general pipeline samples the most detailed level.
void LinePixel(const Context& c, int x, int y, const float* attributes, bool backFacing)
{
    if (!c.general) {
        c.pixel(c, x, y, attributes);
        return;
    }
    PixelInput in = GeneralInput(attributes);
    in.backFacing = backFacing;
    c.pipeline.Shade(in, ColorAt(c, x, y), DepthAt(c, x, y));
}

} // namespace

// Steps along the major axis; a pixel is drawn when the segment leaves the diamond around
// its centre, so a segment owns its first pixel and not its last, and strips join once.
void RasterLine(const Context& c, const ScreenVertex& a, const ScreenVertex& b, bool backFacing)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float from = xMajor ? a.x : a.y, to = xMajor ? b.x : b.y;
    const float length = to - from;
    if (length == 0)
        return;
    std::int64_t first, last, step;
    if (length > 0) {
        first = static_cast<std::int64_t>(std::ceil(from - 0.5f));
        last = static_cast<std::int64_t>(std::ceil(to - 0.5f)) - 1;
        step = 1;
    } else {
        first = static_cast<std::int64_t>(std::floor(from + 0.5f));
        last = static_cast<std::int64_t>(std::floor(to + 0.5f)) + 1;
        step = -1;
    }
    for (std::int64_t major = first; (major - last) * step <= 0; major += step) {
        const float t = std::clamp((static_cast<float>(major) - from) / length, 0.0f, 1.0f);
        const float minor = xMajor ? a.y + dy * t : a.x + dx * t;
        const auto m = static_cast<std::int64_t>(std::floor(minor + 0.5f));
        const std::int64_t px = xMajor ? major : m, py = xMajor ? m : major;
        if (!InScissor(c, px, py))
            continue;
        float attributes[PlaneCount];
        for (int k = 0; k < c.planeCount; ++k) {
            const int i = c.planes[k];
            attributes[i] = a.attributes[i] + (b.attributes[i] - a.attributes[i]) * t;
        }
        LinePixel(c, static_cast<int>(px), static_cast<int>(py), attributes, backFacing);
    }
}

namespace {

// Every stage's coordinates of a point sprite's pixel: (u, v, 0, 1), premultiplied by 1/w
// as the planes are.
void SpriteCoordinates(const Context& c, float u, float v, float invW, float* attributes)
{
    for (int stage = 0; stage < Varying::Stages; ++stage) {
        const int slot = Varying::TexCoord(stage);
        if (slot + Varying::TexCoordComponents > c.varyings)
            return;
        float* t = attributes + Varyings + slot;
        t[0] = u * invW;
        t[1] = v * invW;
        t[2] = 0;
        t[3] = invW;
    }
}

} // namespace

// A point of size s is the square of s by s pixels centred on the vertex, filled by the
// top-left rule: the pixels whose centres x satisfy p.x - s/2 <= x < p.x + s/2, and alike
// in y. Its attributes are the vertex's throughout, but a sprite's texture coordinates,
// which run from 0 at the square's left (top) edge to 1 at its right (bottom) edge.
void RasterPoint(const Context& c, const ScreenVertex& p, float size, bool backFacing)
{
    if (!(size > 0))
        return;
    const float half = std::min(size, GuardBand) * 0.5f;
    const std::int64_t x0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(p.x - half)), c.left);
    const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(p.x + half)), c.right);
    const std::int64_t y0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(p.y - half)), c.top);
    const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(p.y + half)), c.bottom);
    const bool sprite = c.state->options.pointSprite;
    float attributes[PlaneCount];
    std::copy(p.attributes, p.attributes + PlaneCount, attributes);
    const float invW = p.attributes[InvW];
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            if (sprite)
                SpriteCoordinates(c, (static_cast<float>(x) - p.x) / size + 0.5f,
                                  (static_cast<float>(y) - p.y) / size + 0.5f, invW, attributes);
            LinePixel(c, static_cast<int>(x), static_cast<int>(y), attributes, backFacing);
        }
    }
}

} // namespace Raster
