/*
 * Stores reciprocal depths in a square grid, condenses them into a pyramid and tests screen
 * rectangles against it. Create sets the level pointers through which the other methods work, so
 * the surfaces must not be recreated behind its back. SetScreenSize follows Create, because its
 * scales come from the size. Level 0 is filled by Clear or CopyDepthToOcclusion, and BuildMips
 * must run after that, or TestRect reads old upper levels. TestRect climbs to the level where the
 * rectangle is one texel and descends until a level decides.
 */
#include "geometry/unreached/OcclusionBuffer.h"

#include "display/surface/PixelFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using Tarnwel::CSurfaceLocks;
using Tarnwel::SurfaceLockRead;
using Tarnwel::SurfaceLockWrite;

namespace {

// Reciprocal depths are kept times this, truncated.
constexpr float DepthScale = 32768.0f;
constexpr float FarthestFloat = 3.4028235e38f;

// Truncation toward zero that saturates far outside every buffer and depth range, so that
// no conversion of a huge value is undefined; NaN gives 0.
std::int64_t Truncated(float v)
{
    constexpr float Limit = 4.0e18f;
    if (std::isnan(v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -Limit, Limit));
}

// Halved n times, each time rounding toward zero.
std::int64_t Halved(std::int64_t v, int n)
{
    // Division takes -3 to -1 and then to 0, where a right shift would stay at -1. Negative values
    // come from a rectangle whose right or bottom edge lies before the screen's origin.
    for (int i = 0; i < n; ++i)
        v /= 2;
    return v;
}

std::uint32_t High(std::uint32_t texel) { return texel >> 16; }
std::uint32_t Low(std::uint32_t texel) { return texel & 0xffff; }

template <typename T>
const T* Row(const Tarnwel::CSurface& surface, std::int64_t y)
{
    return static_cast<const T*>(surface.bits) + y * surface.pitch;
}

} // namespace

COcclusionBuffer::COcclusionBuffer(std::uint32_t size) { Create(size); }

void COcclusionBuffer::Create(std::uint32_t size)
{
    m_size = 0;
    m_levelCount = 0;
    std::fill(std::begin(m_levelData), std::end(m_levelData), nullptr);
    std::fill(std::begin(m_levelPitch), std::end(m_levelPitch), 0u);
    // Other sizes would leave the pyramid fewer levels than a query climbs.
    if (size < 2 || size > MaxSize || !std::has_single_bit(size)) {
        m_depth.Release();
        m_pyramid.Release();
        return;
    }
    // A size of 256 gives 8 pyramid levels with sides from 128 down to 1. The largest size, 32768,
    // gives 15, which together with level 0 exactly fills MaxLevels.
    const int pyramidLevels = std::countr_zero(size);
    m_depth.Recreate(size, size, PF_Z16, 0, 1);
    m_pyramid.Recreate(size / 2, size / 2, PF_A8R8G8B8, LONG(size / 2), DWORD(pyramidLevels));
    CSurfaceLocks locks;
    locks.Lock(&m_depth, SurfaceLockWrite);
    locks.Lock(&m_pyramid, SurfaceLockWrite);
    if (m_depth.bits == nullptr || m_pyramid.bits == nullptr) {
        locks.Release();
        m_depth.Release();
        m_pyramid.Release();
        return;
    }
    m_levelData[0] = m_depth.bits;
    m_levelPitch[0] = std::uint32_t(m_depth.pitch);
    m_levelData[1] = m_pyramid.bits;
    m_levelPitch[1] = std::uint32_t(m_pyramid.pitch);
    for (int level = 2; level <= pyramidLevels; ++level) {
        const std::size_t below = m_levelPitch[level - 1];
        // The levels lie one behind the other, each a square of 4-byte texels. For size 256 and a
        // level 1 pitch of 128, level 2 starts 128 * 128 * 4 = 65536 bytes further on and has a
        // pitch of 64.
        m_levelData[level] = static_cast<std::byte*>(m_levelData[level - 1]) + below * below * 4;
        m_levelPitch[level] = m_levelPitch[level - 1] / 2;
    }
    m_size = size;
    m_levelCount = pyramidLevels + 1;
}

// A width of 640 over a size of 256 gives a scale of 0.4, so pixel 320 falls in column 128.
void COcclusionBuffer::SetScreenSize(float width, float height)
{
    m_scaleX = float(m_size) / width;
    m_scaleY = float(m_size) / height;
}

void COcclusionBuffer::Clear()
{
    auto* depths = static_cast<std::uint16_t*>(m_levelData[0]);
    for (std::uint32_t y = 0; y < m_size; ++y)
        std::memset(depths + std::size_t(y) * m_levelPitch[0], 0, std::size_t(m_size) * sizeof(std::uint16_t));
}

void COcclusionBuffer::BuildMips()
{
    if (m_size == 0)
        return;
    CSurfaceLocks locks;
    locks.Lock(&m_depth, SurfaceLockWrite);
    locks.Lock(&m_pyramid, SurfaceLockWrite);
    const std::uint16_t* depths = Depths();
    const std::size_t p0 = m_levelPitch[0];
    std::uint32_t side = m_size / 2;
    std::uint32_t* level1 = Texels(1);
    for (std::uint32_t y = 0; y < side; ++y) {
        const std::uint16_t* top = depths + 2 * y * p0;
        const std::uint16_t* bottom = top + p0;
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            const std::uint32_t farthest = std::min({a, b, c, d});
            const std::uint32_t nearest = std::max({a, b, c, d});
            // The farthest depth is kept as its complement so that both halves merge by maximum in
            // the levels above. Depths 10, 20, 30 and 40 give 0xfff5 in the high half and 0x0028
            // in the low one.
            level1[y * m_levelPitch[1] + x] = ((~farthest & 0xffff) << 16) | nearest;
        }
    }
    for (int level = 2; level < m_levelCount; ++level) {
        side /= 2;
        const std::uint32_t* below = Texels(level - 1);
        const std::size_t pb = m_levelPitch[level - 1];
        std::uint32_t* out = Texels(level);
        for (std::uint32_t y = 0; y < side; ++y) {
            const std::uint32_t* top = below + 2 * y * pb;
            const std::uint32_t* bottom = top + pb;
            for (std::uint32_t x = 0; x < side; ++x) {
                const std::uint32_t q[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
                std::uint32_t high = 0, low = 0;
                for (std::uint32_t t : q) {
                    high = std::max(high, High(t));
                    low = std::max(low, Low(t));
                }
                out[y * m_levelPitch[level] + x] = (high << 16) | low;
            }
        }
    }
}

// False means hidden or empty. A buffer of size 0, a depth that is not finite or a NaN edge
// answers true, so nothing is dropped for want of usable numbers.
bool COcclusionBuffer::TestRect(float minX, float minY, float maxX, float maxY, float r) const
{
    const float scaled = r * DepthScale;
    if (m_size == 0 || !std::isfinite(scaled) || std::isnan(minX) || std::isnan(minY) || std::isnan(maxX) ||
        std::isnan(maxY))
        return true;
    const std::int64_t depth = Truncated(scaled);
    const std::uint32_t d = std::uint32_t(depth) & 0xffff;
    // Complemented to compare with a texel's high half. For r = 0.25 the depth is 8192 and behind
    // is 57343; a block whose farthest depth is 9000 has 56535 there, which is less, so all of it
    // lies in front of the rectangle.
    const std::uint32_t behind = std::uint32_t(~depth) & 0xffff;

    const std::int64_t last = std::int64_t(m_size) - 1;
    // The low edges are clamped only to 0 and the high edges only to the last texel, so a
    // rectangle beyond the right border ends with x0 above x1 and counts as empty.
    const std::int64_t x0 = std::max<std::int64_t>(Truncated(minX * m_scaleX), 0);
    const std::int64_t y0 = std::max<std::int64_t>(Truncated(minY * m_scaleY), 0);
    const std::int64_t x1 = std::min(Truncated(maxX * m_scaleX), last);
    const std::int64_t y1 = std::min(Truncated(maxY * m_scaleY), last);

    // The finest level at which the rectangle is one texel. Past the top level only an
    // empty rectangle is left, and an empty rectangle is hidden.
    int start = 0;
    while (Halved(x0, start) != Halved(x1, start) || Halved(y0, start) != Halved(y1, start)) {
        if (start == m_levelCount - 1)
            return false;
        ++start;
    }

    // When all texels under the rectangle hide it, the answer is false at once. The first
    // undecided texel ends the scan of its level and sends the search to the next finer one.
    for (int level = start; level >= 1; --level) {
        const std::uint32_t* texels = Texels(level);
        const std::size_t pitch = m_levelPitch[level];
        bool open = false;
        for (std::int64_t y = Halved(y0, level); y <= Halved(y1, level) && !open; ++y) {
            for (std::int64_t x = Halved(x0, level); x <= Halved(x1, level); ++x) {
                const std::uint32_t texel = texels[std::size_t(y) * pitch + std::size_t(x)];
                if (High(texel) < behind)
                    continue;
                // Part of the block lies at or behind the rectangle's nearest depth.
                if (Low(texel) <= d)
                    return true;
                open = true;
                break;
            }
        }
        if (!open)
            return false;
    }
    // A search that descended ends at level 0 with "visible" whether or not the first row
    // holds a depth behind the rectangle; a single level-0 texel decides alone.
    if (start != 0)
        return true;
    // Both edges agree here, so x0 and y0 lie within the grid. An equal depth counts as visible,
    // so a surface already in the buffer does not hide itself.
    return Depths()[std::size_t(y0) * m_levelPitch[0] + std::size_t(x0)] <= d;
}

void CopyDepthToOcclusion(Tarnwel::CSurface& destination, Tarnwel::CSurface& source)
{
    if (destination.format != PF_Z16 || (source.format != PF_D32 && source.format != PF_Z32))
        return;
    CSurfaceLocks locks;
    locks.Lock(&destination, SurfaceLockWrite);
    locks.Lock(&source, SurfaceLockRead);
    if (destination.bits == nullptr || source.bits == nullptr || destination.width == 0 || destination.height == 0)
        return;
    // A block is at least one source pixel; a destination larger than the source keeps the
    // texels no block reaches.
    const std::uint32_t blockWidth = std::max<std::uint32_t>(source.width / destination.width, 1);
    const std::uint32_t blockHeight = std::max<std::uint32_t>(source.height / destination.height, 1);
    const std::uint32_t width = std::min<std::uint32_t>(destination.width, source.width / blockWidth);
    const std::uint32_t height = std::min<std::uint32_t>(destination.height, source.height / blockHeight);
    auto* out = static_cast<std::uint16_t*>(destination.bits);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint16_t* row = out + std::int64_t(y) * destination.pitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            if (source.format == PF_D32) {
                // The smallest reciprocal depth is the block's farthest pixel, despite the
                // variable's name. A texel thus hides only what lies behind its whole block.
                float nearest = FarthestFloat;
                for (std::uint32_t by = 0; by < blockHeight; ++by) {
                    const float* line = Row<float>(source, std::int64_t(y) * blockHeight + by) + x * blockWidth;
                    for (std::uint32_t bx = 0; bx < blockWidth; ++bx)
                        nearest = line[bx] < nearest ? line[bx] : nearest;
                }
                // No scale is applied, so the float pixels must already be in level 0's units, 1 /
                // z times 32768. The fraction is cut off.
                row[x] = std::uint16_t(std::uint64_t(Truncated(nearest)) & 0xffff);
                continue;
            }
            std::uint32_t nearest = 0xffffffff;
            for (std::uint32_t by = 0; by < blockHeight; ++by) {
                const std::uint32_t* line =
                    Row<std::uint32_t>(source, std::int64_t(y) * blockHeight + by) + x * blockWidth;
                for (std::uint32_t bx = 0; bx < blockWidth; ++bx)
                    nearest = std::min(nearest, line[bx]);
            }
            // Keeps the upper 16 bits: 0x80000000 becomes 0x8000.
            row[x] = std::uint16_t(nearest >> 16);
        }
    }
}
