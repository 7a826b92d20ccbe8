/*
 * Lays a movie picture over a background, pixel by pixel, as the runs of an alpha plane direct.
 * BlendAlpha chooses the 16-bit or 32-bit routine, and both let WalkRuns decode the runs and call
 * them back for each pixel that is not fully transparent. The 16-bit routine needs tables that
 * BuildAlphaTables has filled for the same green layout as the pixels. Only the run data is
 * checked for length: the source must hold width x height pixels and the destination as many rows
 * at its pitch.
 */
#include "sound/movie/QmvAlpha.h"

#include <algorithm>

namespace {

// The green part of a high-byte entry: the byte's green bits times the weight, rounded half up
// from 4 bits of fraction.
std::uint32_t GreenPart(std::uint32_t x, std::uint32_t cap)
{
    // Bit 0 of h is the half that decides the rounding. One green bit at weight 31 gives x = 248,
    // h = 15 and so 8, for an exact 7.75.
    const std::uint32_t h = x >> 4;
    const std::uint32_t g = (h & 1) ? (h >> 1) + 1 : h >> 1;
    return std::min(g, cap);
}

// Calls pixel(index in the picture, alpha) for each pixel the runs cover, up to the end of
// the picture.
template <typename Visit>
void WalkRuns(std::span<const std::uint8_t> alpha, int width, int height, Visit visit)
{
    const std::size_t total = std::size_t(width) * std::size_t(height);
    std::size_t at = 0;
    // A last odd byte without its alpha is ignored.
    for (std::size_t run = 0; run + 1 < alpha.size() && at < total; run += 2) {
        // A count byte of 255 means 256 pixels; the minimum cuts a run that would pass the
        // picture's end.
        const std::size_t count = std::min<std::size_t>(std::size_t(alpha[run]) + 1, total - at);
        const int level = alpha[run + 1] & 31;
        if (level != 0)
            for (std::size_t i = 0; i < count; ++i)
                visit(at + i, level);
        // Transparent runs advance too, or all later runs would land too early.
        at += count;
    }
}

} // namespace

void BuildAlphaTables(QmvAlphaTables& tables, bool green6)
{
    for (std::uint32_t level = 0; level < 32; ++level) {
        // Divided by 32 later, even weight 31 darkens a little (31 becomes 30). That does not show
        // at level 0, because WalkRuns skips those pixels.
        const std::uint32_t w = 31 - level;
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t high = 0;
            if (green6)
                high = ((((i >> 3) & 31) * w) >> 5) << 11 | GreenPart((i & 7) * 8 * w, 63) << 5;
            else
                high = ((((i >> 2) & 31) * w) >> 5) << 10 | GreenPart((i & 3) * 8 * w, 31) << 5;
            tables.high[level * 256 + i] = high;
            // The low byte holds the lower three green bits and blue in both layouts, so only the
            // high table depends on green6.
            tables.low[level * 256 + i] = ((((i >> 5) & 7) * w) >> 5) << 5 | ((i & 31) * w) >> 5;
        }
    }
}

void BlendAlphaRows16(const std::uint16_t* source, std::uint16_t* destination, std::span<const std::uint8_t> alpha,
                      int width, int height, int pitch, const QmvAlphaTables& tables)
{
    WalkRuns(alpha, width, height, [&](std::size_t index, int level) {
        // Source index to destination place: with width 320 and pitch 400, index 645 is row 2,
        // column 5, and lands at 805.
        std::uint16_t& d = destination[index / std::size_t(width) * std::size_t(pitch) + index % std::size_t(width)];
        const std::uint16_t s = source[index];
        if (level == 31) {
            d = s;
            return;
        }
        // A plain sum without masks, so a source not weighted beforehand could carry into the next
        // channel. For a 5-6-5 background of 0xFFFF at level 16 the tables add red 14, green 26 +
        // 3 and blue 14.
        d = static_cast<std::uint16_t>(s + tables.High(level, d >> 8) + tables.Low(level, d & 0xFF));
    });
}

void BlendAlphaRows32(const std::uint32_t* source, std::uint32_t* destination, std::span<const std::uint8_t> alpha,
                      int width, int height, int pitch)
{
    WalkRuns(alpha, width, height, [&](std::size_t index, int level) {
        std::uint32_t& d = destination[index / std::size_t(width) * std::size_t(pitch) + index % std::size_t(width)];
        const std::uint32_t s = source[index];
        // Needed for a true copy: the formula below would give 247 for a source of 255 over 0 at
        // level 31.
        if (level == 31) {
            d = s;
            return;
        }
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int dc = static_cast<int>((d >> shift) & 0xFF);
            const int sc = static_cast<int>((s >> shift) & 0xFF);
            // Background 200, source 100, level 16: (51200 - 12800) >> 8 = 150.
            const int blended = std::clamp((dc * 256 + (sc - dc) * 8 * level) >> 8, 0, 255);
            out |= static_cast<std::uint32_t>(blended) << shift;
        }
        d = out;
    });
}

void BlendAlpha(const void* source, void* destination, std::span<const std::uint8_t> alpha, int width, int height,
                int pitch, int bytesPerPixel, const QmvAlphaTables& tables)
{
    if (bytesPerPixel == 2)
        BlendAlphaRows16(static_cast<const std::uint16_t*>(source), static_cast<std::uint16_t*>(destination), alpha,
                         width, height, pitch, tables);
    else if (bytesPerPixel == 4)
        BlendAlphaRows32(static_cast<const std::uint32_t*>(source), static_cast<std::uint32_t*>(destination), alpha,
                         width, height, pitch);
}
