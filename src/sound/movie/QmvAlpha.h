#pragma once

// Blending a movie picture over a background through a frame's alpha plane ("AL" chunk): runs
// of {count - 1, alpha 0..31} over width x height pixels in row order, a run crossing the end
// of a row going on at the start of the next. Alpha 0 keeps the background, 31 takes the
// movie. Source rows lie without gaps; the destination pitch is in pixels. Runs past the
// picture are cut off.

#include <cstdint>
#include <span>
#include <vector>

// The 16-bit blend's weighting of the background pixel by (31 - level) / 32, looked up by the
// pixel's high and low byte: [level][byte].
struct QmvAlphaTables {
    std::vector<std::uint32_t> high = std::vector<std::uint32_t>(32 * 256);
    std::vector<std::uint32_t> low = std::vector<std::uint32_t>(32 * 256);

    std::uint32_t High(int level, int byte) const { return high[std::size_t(level) * 256 + std::size_t(byte)]; }
    std::uint32_t Low(int level, int byte) const { return low[std::size_t(level) * 256 + std::size_t(byte)]; }
};

// green6: 5-6-5 pixels, else 5-5-5.
void BuildAlphaTables(QmvAlphaTables& tables, bool green6);

// Alpha 1 to 30: the source already weighted, plus the background weighted by the tables.
void BlendAlphaRows16(const std::uint16_t* source, std::uint16_t* destination, std::span<const std::uint8_t> alpha,
                      int width, int height, int pitch, const QmvAlphaTables& tables);
// Alpha 1 to 30: every 8-bit channel d + (s - d) x 8a / 256, as (256d + (s - d) x 8a) >> 8.
void BlendAlphaRows32(const std::uint32_t* source, std::uint32_t* destination, std::span<const std::uint8_t> alpha,
                      int width, int height, int pitch);
// By the bytes per pixel: 2 through the tables, 4, and nothing for any other.
void BlendAlpha(const void* source, void* destination, std::span<const std::uint8_t> alpha, int width, int height,
                int pitch, int bytesPerPixel, const QmvAlphaTables& tables);
