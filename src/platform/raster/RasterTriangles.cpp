#include "platform/raster/RasterDrawContext.h"

#include "platform/raster/RasterConfig.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Raster {

namespace {

// ----------------------------------------------------------------------------------------
// Triangles
// ----------------------------------------------------------------------------------------

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// An edge from a to b of a triangle wound clockwise on screen (y down): the inside is
// where dx * (Y - ya) - dy * (X - xa) >= bias. Top edges (horizontal, going right) and
// left edges (going up) own the pixels on them; the others need a strictly positive value.
struct Edge {
    std::int64_t dx, dy, xa, ya, bias;

    Edge(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) : dx(bx - ax), dy(by - ay), xa(ax), ya(ay)
    {
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        bias = topLeft ? 0 : 1;
    }

    // Narrows [lo, hi] to the pixel columns of row py inside this edge.
    void Limit(std::int64_t py, std::int64_t& lo, std::int64_t& hi) const
    {
        const std::int64_t f = dx * (py * SubpixelScale - ya) + dy * xa - bias;
        const std::int64_t d = dy * SubpixelScale;
        if (dy > 0)
            hi = std::min(hi, FloorDiv(f, d));
        else if (dy < 0)
            lo = std::max(lo, CeilDiv(f, d));
        else if (f < 0)
            hi = lo - 1;
    }
};

struct Gradients {
    float dx[PlaneCount], dy[PlaneCount];
};

// One row of a triangle through the general pipeline, which reads the plane gradients for
// its texture derivatives, and the facing for two-sided stencil; four pixels at a time.
void GeneralSpan(const Context& c, int y, int x0, int x1, const float* start, const Gradients& g, bool backFacing)
{
    // The general pipeline's planes, from slot 0: those the pixels do not read stay 0.
    alignas(16) float planes[PlaneCount][4] = {};
    FourInput in;
    in.invW = planes[InvW];
    in.depth = planes[Depth];
    in.varyings = planes + Varyings;
    in.varyingCount = c.planeCount - Varyings;
    in.invWdx = g.dx[InvW];
    in.invWdy = g.dy[InvW];
    in.varyingsDx = g.dx + Varyings;
    in.varyingsDy = g.dy + Varyings;
    in.backFacing = backFacing;
    in.depthSlope = std::max(std::fabs(g.dx[Depth]), std::fabs(g.dy[Depth]));
    // Only the planes the pixels read.
    const int* read = c.planesRead;
    const int readCount = c.planesReadCount;
    const int last = x1 - x0;
#if defined(__SSE2__)
    // A plane whose step is 0 (either sign) has start + step * k alike at every k >= 0: it is
    // filled once for the row, the others at every four pixels.
    __m128 starts[PlaneCount], steps[PlaneCount];
    float* moving[PlaneCount];
    int movingCount = 0;
    for (int r = 0; r < readCount; ++r) {
        const int i = read[r];
        const __m128 first = _mm_set1_ps(start[i]), step = _mm_set1_ps(g.dx[i]);
        if (g.dx[i] == 0.0f) {
            _mm_store_ps(planes[i], _mm_add_ps(first, _mm_mul_ps(step, _mm_setzero_ps())));
            continue;
        }
        starts[movingCount] = first;
        steps[movingCount] = step;
        moving[movingCount++] = planes[i];
    }
#endif
    for (int x = x0; x <= x1; x += 4) {
        const int count = std::min(4, x1 - x + 1);
        // start + step * k, as the kernels evaluate them, so that both roads see the same
        // values; lanes past the row's end repeat its last pixel.
        const int first = x - x0;
#if defined(__SSE2__)
        // Whole numbers below 2^24, exact as floats.
        const __m128 lanes = _mm_min_ps(_mm_add_ps(_mm_set1_ps(static_cast<float>(first)), _mm_setr_ps(0, 1, 2, 3)),
                                        _mm_set1_ps(static_cast<float>(last)));
        for (int r = 0; r < movingCount; ++r)
            _mm_store_ps(moving[r], _mm_add_ps(starts[r], _mm_mul_ps(steps[r], lanes)));
#else
        for (int r = 0; r < readCount; ++r) {
            const int i = read[r];
            for (int j = 0; j < 4; ++j)
                planes[i][j] = start[i] + g.dx[i] * static_cast<float>(std::min(first + j, last));
        }
#endif
        c.pipeline.ShadeFour(in, count, ColorAt(c, x, y), c.colorBytes, DepthAt(c, x, y), c.depthBytes);
    }
}

// Texels per pixel at the triangle's centroid, squared, along the faster screen axis.
float TexelFootprint(const Context& c, const ScreenVertex* v, const Gradients& g)
{
    float centre[PlaneCount];
    for (const int i : {InvW, Varyings + TexU, Varyings + TexV})
        centre[i] = (v[0].attributes[i] + v[1].attributes[i] + v[2].attributes[i]) / 3.0f;
    const float w = 1.0f / centre[InvW];
    const float u = centre[Varyings + TexU] * w, t = centre[Varyings + TexV] * w;
    // d(a/q)/dx = (da/dx - (a/q) dq/dx) / q with a the premultiplied value and q = 1/w.
    const auto derivative = [&](int slot, float value, const float* d) { return (d[slot] - value * d[InvW]) * w; };
    const float sw = static_cast<float>(c.sampler.Width()), sh = static_cast<float>(c.sampler.Height());
    const float dudx = derivative(Varyings + TexU, u, g.dx) * sw, dvdx = derivative(Varyings + TexV, t, g.dx) * sh;
    const float dudy = derivative(Varyings + TexU, u, g.dy) * sw, dvdy = derivative(Varyings + TexV, t, g.dy) * sh;
    return std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
}

// Whether every value a plane takes over the triangle's pixels, times w, stays finite: the
// vertices near the screen, the planes and w far from overflowing.
bool PlanesBounded(const ScreenVertex* const* v, const Gradients& g, float w, int plane, int count)
{
    constexpr float Position = 1048576.0f, Limit = 1099511627776.0f; // 2^20, 2^40
    const auto within = [](float x, float limit) { return std::fabs(x) <= limit; };
    for (int j = 0; j < 3; ++j) {
        if (!within(v[j]->x, Position) || !within(v[j]->y, Position))
            return false;
    }
    if (!within(w, Limit))
        return false;
    for (int i = plane; i < plane + count; ++i) {
        if (!within(g.dx[i], Limit) || !within(g.dy[i], Limit))
            return false;
        for (int j = 0; j < 3; ++j) {
            if (!within(v[j]->attributes[i], Limit))
                return false;
        }
    }
    return true;
}

// The kernel that filters the levels of pick, with out (the draw's context) reading them, or
// null where the general pipeline must.
FastSpanFn PickedKernel(const Context& c, const TextureSampler::LevelPick& pick, SpanContext& out)
{
    const FastSpanFn kernel = pick.filter == c.state->samplers[0].magFilter ? c.fastMag : c.fastMin;
    if (!kernel || (pick.b && pick.fraction != 0 && !SpanBlendsLevels(*c.state, pick.filter)))
        return nullptr;
    static_cast<SpanTexture&>(out) = c.levels[static_cast<std::size_t>(pick.a - c.levelViews)].texture;
    out.nextLevel = nullptr;
    out.levelWeight = 0;
    if (pick.b && pick.fraction != 0) {
        out.nextLevel = &c.levels[static_cast<std::size_t>(pick.b - c.levelViews)].texture;
        out.levelWeight = pick.fraction;
    }
    return kernel;
}

// The kernel of a triangle of a levelled draw, with its context reading the levels the
// general pipeline filters there, or null where that pipeline must draw the triangle. Where
// 1/w does not change over the triangle (its texture coordinates affine), the pipeline's
// derivatives (da - (a / q) dq) / q are the gradients times w at every pixel: one level of
// detail, picked by the pipeline's own sampler.
FastSpanFn LevelledKernel(const Context& c, const ScreenVertex* const* v, const Gradients& g,
                          std::optional<SpanContext>& out)
{
    constexpr int Coordinates = Varyings + TexU;
    float dx[4] = {}, dy[4] = {};
    if (c.levelPicker.NeedsDerivatives()) {
        const float w = 1.0f / v[0]->attributes[InvW];
        if (g.dx[InvW] != 0 || g.dy[InvW] != 0 || !PlanesBounded(v, g, w, Coordinates, 4))
            return nullptr;
        for (int k = 0; k < 4; ++k) {
            dx[k] = g.dx[Coordinates + k] * w;
            dy[k] = g.dy[Coordinates + k] * w;
        }
    }
    out.emplace(c.fast);
    const FastSpanFn kernel = PickedKernel(c, c.levelPicker.FlatLevels(dx, dy), *out);
    if (!kernel)
        out.reset();
    return kernel;
}

// Levelled triangles in perspective whose rows are at least this long go to the kernels in
// segments (PerspectiveRow); on shorter rows the picks would cost about what the pixels do,
// and the general pipeline keeps its level of detail pixel by pixel.
constexpr int PerspectiveRowMin = 32;

// Whether a levelled triangle in perspective may take the kernels row by row: the level of
// detail matters, a kernel exists, and every value the derivatives take stays finite (w is
// largest at a vertex, 1/w being linear over the triangle).
bool PerspectiveLevels(const Context& c, const ScreenVertex* const* v, const Gradients& g)
{
    if ((g.dx[InvW] == 0 && g.dy[InvW] == 0) || !c.levelPicker.NeedsDerivatives() || (!c.fastMag && !c.fastMin))
        return false;
    float w = 0;
    for (int j = 0; j < 3; ++j) {
        const float q = v[j]->attributes[InvW];
        if (!(q > 0))
            return false;
        w = std::max(w, 1.0f / q);
    }
    return PlanesBounded(v, g, w, Varyings + TexU, 4);
}

// The levels the general pipeline filters at pixel k of a row starting with the planes
// start: its derivatives there, (da - (a / q) dq) / q, in its own float operations.
TextureSampler::LevelPick PickAt(const Context& c, const float* start, const Gradients& g, int k)
{
    constexpr int Coordinates = Varyings + TexU;
    const float at = static_cast<float>(k);
    const float w = 1.0f / (start[InvW] + g.dx[InvW] * at);
    float dx[4], dy[4];
    for (int i = 0; i < 4; ++i) {
        const float a = (start[Coordinates + i] + g.dx[Coordinates + i] * at) * w;
        dx[i] = (g.dx[Coordinates + i] - a * g.dx[InvW]) * w;
        dy[i] = (g.dy[Coordinates + i] - a * g.dy[InvW]) * w;
    }
    return c.levelPicker.FlatLevels(dx, dy);
}

// A pick's level of detail in 256ths of a level from the most detailed one.
int PickPosition(const Context& c, const TextureSampler::LevelPick& p)
{
    return static_cast<int>(p.a - c.levelViews) * 256 + static_cast<int>(p.b ? p.fraction : 0);
}

// How far apart two picks are, in 256ths of a level; a change of filter is as far as can be.
int PickDistance(const Context& c, const TextureSampler::LevelPick& a, const TextureSampler::LevelPick& b)
{
    return a.filter != b.filter ? INT_MAX : std::abs(PickPosition(c, a) - PickPosition(c, b));
}

// The pick halfway between two at most PickSteps apart: their mean where both filter the
// same first level, else the pipeline's own at the middle pixel.
TextureSampler::LevelPick MiddlePick(const Context& c, const TextureSampler::LevelPick& first,
                                     const TextureSampler::LevelPick& end, const float* start, const Gradients& g,
                                     int middle)
{
    if (first.a != end.a)
        return PickAt(c, start, g, middle);
    const int mean = (PickPosition(c, first) + PickPosition(c, end)) / 2 - PickPosition(c, {first.a, nullptr, {}, 0});
    return {first.a, first.b ? first.b : end.b, first.filter, static_cast<std::uint32_t>(mean)};
}

// Segments are drawn where the picks at their two ends lie at most PickSteps 256ths of a
// level apart: their pixels between (the level of detail running one way along a segment)
// are within PickSteps of its middle pick, which moves a filtered channel by at most that.
constexpr int PickSteps = 2;

// The longest segment and the shortest one the kernels draw; a shorter one goes to the
// general pipeline. Lengths stay whole groups of the widest kernels' eight pixels.
constexpr int SegmentMax = 256, SegmentMin = 8;

// One row of a levelled triangle in perspective: pixels x0..x1 of row y, the planes at x
// given by planesAt. A segment ends at the pick of the pixel after it (the row's last pixel
// for the last one), which starts the next; its length is what the last one's distance
// allows (at most twice the last), shortened in proportion to how far its end's pick lies
// until it lies within PickSteps.
template <class PlanesAt>
void PerspectiveRow(const Context& c, SpanContext& kernel, int y, int x0, int x1, const float* start,
                    const Gradients& g, bool backFacing, PlanesAt&& planesAt)
{
    float segment[PlaneCount] = {};
    int trial = SegmentMax;
    TextureSampler::LevelPick first = PickAt(c, start, g, 0);
    for (int x = x0; x <= x1;) {
        int length = std::min(trial, x1 - x + 1);
        const auto endAt = [&](int n) { return std::min(x + n, x1) - x0; };
        TextureSampler::LevelPick end = PickAt(c, start, g, endAt(length));
        int distance = PickDistance(c, first, end);
        while (distance > PickSteps && length > SegmentMin) {
            const int scaled = distance == INT_MAX ? length / 2 : length * PickSteps / distance;
            length = std::max(SegmentMin, scaled & ~(SegmentMin - 1));
            end = PickAt(c, start, g, endAt(length));
            distance = PickDistance(c, first, end);
        }
        const FastSpanFn fast = distance <= PickSteps
                                    ? PickedKernel(c, MiddlePick(c, first, end, start, g, endAt(length / 2)), kernel)
                                    : nullptr;
        if (fast) {
            planesAt(x, segment, c.kernelPlanes, c.kernelPlaneCount);
            fast(kernel, y, x, x + length - 1, segment, g.dx);
        } else {
            planesAt(x, segment, c.planes, c.planeCount);
            GeneralSpan(c, y, x, x + length - 1, segment, g, backFacing);
        }
        // The next segment as long as this one's distance says the picks allow.
        const int allowed = distance == 0 ? 2 * length : length * PickSteps / std::max(distance, 1);
        trial = std::clamp(std::min(allowed, 2 * length) & ~(SegmentMin - 1), SegmentMin, SegmentMax);
        first = end;
        x += length;
    }
}

} // namespace

// Draws the pixels of rows first..last (the scissor's, or a band of them) the triangle covers.
void RasterTriangle(const Context& c, const ScreenTriangle& triangle, int first, int last)
{
    const auto snap = [](float f) { return static_cast<std::int64_t>(std::lrint(f * SubpixelScale)); };
    const ScreenVertex& a = triangle.v[0];
    const ScreenVertex& b = triangle.v[1];
    const ScreenVertex& d = triangle.v[2];
    std::int64_t X[3] = {snap(a.x), snap(b.x), snap(d.x)};
    std::int64_t Y[3] = {snap(a.y), snap(b.y), snap(d.y)};
    const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return;
    // A positive area is clockwise on screen, since y grows downwards.
    const Cull cull = c.state->options.cull;
    if ((cull == Cull::Clockwise && area > 0) || (cull == Cull::CounterClockwise && area < 0))
        return;
    const std::int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const std::int64_t rowFirst = std::max<std::int64_t>(CeilDiv(minY, SubpixelScale), first);
    const std::int64_t rowLast = std::min<std::int64_t>(FloorDiv(maxY, SubpixelScale), last);
    if (rowFirst > rowLast)
        return;
    const ScreenVertex* v[3] = {&a, &b, &d};
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    const Edge edges[3] = {Edge(X[0], Y[0], X[1], Y[1]), Edge(X[1], Y[1], X[2], Y[2]), Edge(X[2], Y[2], X[0], Y[0])};

    // Attribute planes over the snapped positions, for the planes the draw reads.
    const double scale = 1.0 / SubpixelScale;
    const double x10 = (X[1] - X[0]) * scale, y10 = (Y[1] - Y[0]) * scale;
    const double x20 = (X[2] - X[0]) * scale, y20 = (Y[2] - Y[0]) * scale;
    const double inverseArea = 1.0 / (x10 * y20 - x20 * y10);
    Gradients g{};
    for (int k = 0; k < c.planeCount; ++k) {
        const int i = c.planes[k];
        const double a10 = v[1]->attributes[i] - v[0]->attributes[i];
        const double a20 = v[2]->attributes[i] - v[0]->attributes[i];
        g.dx[i] = static_cast<float>((a10 * y20 - a20 * y10) * inverseArea);
        g.dy[i] = static_cast<float>((a20 * x10 - a10 * x20) * inverseArea);
    }
    const ScreenVertex corners[3] = {*v[0], *v[1], *v[2]};
    const bool minified = c.spanMin != c.spanMag && TexelFootprint(c, corners, g) > 1.0f;
    const SpanFn span = minified ? c.spanMin : c.spanMag;
    FastSpanFn fast = minified ? c.fastMin : c.fastMag;
    std::optional<SpanContext> levelled;
    if (c.levelled)
        fast = LevelledKernel(c, v, g, levelled);
    // A levelled triangle in perspective: its long rows go to the kernels segment by segment.
    std::optional<SpanContext> perspective;
    if (c.levelled && !fast && PerspectiveLevels(c, v, g))
        perspective.emplace(c.fast);
    const SpanContext& kernel = levelled ? *levelled : c.fast;

    const std::int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const std::int64_t columnFirst = std::max<std::int64_t>(CeilDiv(minX, SubpixelScale), c.left);
    const std::int64_t columnLast = std::min<std::int64_t>(FloorDiv(maxX, SubpixelScale), c.right - 1);
    const double x0 = X[0] * scale, y0 = Y[0] * scale;
    float start[PlaneCount] = {};
    for (std::int64_t py = rowFirst; py <= rowLast; ++py) {
        std::int64_t lo = columnFirst, hi = columnLast;
        for (const Edge& e : edges)
            e.Limit(py, lo, hi);
        if (lo > hi)
            continue;
        const auto planesAt = [&](std::int64_t px, float* out, const int* planes, int count) {
            const double ox = static_cast<double>(px) - x0, oy = static_cast<double>(py) - y0;
            for (int k = 0; k < count; ++k) {
                const int i = planes[k];
                out[i] = static_cast<float>(v[0]->attributes[i] + g.dx[i] * ox + g.dy[i] * oy);
            }
        };
        planesAt(lo, start, c.planes, c.planeCount);
        if (perspective && hi - lo + 1 >= PerspectiveRowMin)
            PerspectiveRow(c, *perspective, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start, g,
                           area < 0, planesAt);
        else if (fast)
            fast(kernel, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start, g.dx);
        else if (c.stencilMask)
            StencilMaskSpan(c, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start[Depth],
                            g.dx[Depth]);
        else if (c.general)
            GeneralSpan(c, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start, g, area < 0);
        else
            span(c, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start, g.dx);
    }
}

// Pixels a batch of triangles may cover, by their bounding boxes inside the scissor.
double CoveredPixels(const Context& c, const std::vector<ScreenTriangle>& triangles)
{
    double total = 0;
    for (const ScreenTriangle& t : triangles) {
        const auto clampX = [&](float x) {
            return std::clamp(x, static_cast<float>(c.left), static_cast<float>(c.right));
        };
        const auto clampY = [&](float y) {
            return std::clamp(y, static_cast<float>(c.top), static_cast<float>(c.bottom));
        };
        const float x0 = clampX(std::min({t.v[0].x, t.v[1].x, t.v[2].x}));
        const float x1 = clampX(std::max({t.v[0].x, t.v[1].x, t.v[2].x}));
        const float y0 = clampY(std::min({t.v[0].y, t.v[1].y, t.v[2].y}));
        const float y1 = clampY(std::max({t.v[0].y, t.v[1].y, t.v[2].y}));
        total += static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    }
    return total;
}

} // namespace Raster
