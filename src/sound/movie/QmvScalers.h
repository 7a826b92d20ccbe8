#pragma once

// The movie player's enlargers of 640-pixel pictures to the full-screen sizes: 4 pixels to 5
// (800 wide) or 5 to 8 (1024 wide), and the same ratio down the rows, every channel weighted
// and truncated on its own. Source rows lie without gaps; the destination pitch is in pixels.
// Rows: a multiple of 4 (800) or of 5 (1024); leftover rows are not used.

#include <cstdint>

constexpr int QmvScalerSourceWidth = 640;
constexpr int QmvScalerFixedRows = 480;

void ScaleMovie555To800(const std::uint16_t* source, std::uint16_t* destination, int rows, int pitch);
void ScaleMovie565To800(const std::uint16_t* source, std::uint16_t* destination, int rows, int pitch);
void ScaleMovie32To800(const std::uint32_t* source, std::uint32_t* destination, int rows, int pitch);
void ScaleMovie555To1024(const std::uint16_t* source, std::uint16_t* destination, int rows, int pitch);
void ScaleMovie565To1024(const std::uint16_t* source, std::uint16_t* destination, int rows, int pitch);
void ScaleMovie32To1024(const std::uint32_t* source, std::uint32_t* destination, int rows, int pitch);
// The same enlargers for a whole 640 x 480 picture.
void ScaleMovie555To800Fixed(const std::uint16_t* source, std::uint16_t* destination, int pitch);
void ScaleMovie565To800Fixed(const std::uint16_t* source, std::uint16_t* destination, int pitch);
void ScaleMovie555To1024Fixed(const std::uint16_t* source, std::uint16_t* destination, int pitch);
void ScaleMovie565To1024Fixed(const std::uint16_t* source, std::uint16_t* destination, int pitch);

// A rectangle from its lower corner (left, top) to its upper corner (right, bottom), the upper
// corner outside it.
struct QmvCopyRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
// Copies the rectangle of a picture of width x height (rows without gaps) to (x, y) of the
// destination (pitch in pixels), cut to the picture and to the destination's clip; nothing
// when nothing is left.
void CopyRectClipped32(const std::uint32_t* source, int width, int height, QmvCopyRect rectangle,
                       std::uint32_t* destination, int pitch, int x, int y, QmvCopyRect clip);
void CopyRectClipped16(const std::uint16_t* source, int width, int height, QmvCopyRect rectangle,
                       std::uint16_t* destination, int pitch, int x, int y, QmvCopyRect clip);

// One output pixel (or row) of a group: (first x wa + next x wb) >> shift, with wa + wb = 1 << shift.
struct QmvScalerWeight {
    int first;
    int wa;
    int wb;
};
// 4 to 5 with the weights a, (a + 3b)/4, (b + c)/2, (3c + d)/4, d.
inline constexpr QmvScalerWeight QmvWeights800[5] = {{0, 4, 0}, {0, 1, 3}, {1, 2, 2}, {2, 3, 1}, {3, 4, 0}};
// 5 to 8 with a, (5a + 3b)/8, b, (b + 7c)/8, (7c + d)/8, d, (3d + 5e)/8, e.
inline constexpr QmvScalerWeight QmvWeights1024[8] = {{0, 8, 0}, {0, 5, 3}, {1, 8, 0}, {1, 1, 7},
                                                      {2, 7, 1}, {3, 8, 0}, {3, 3, 5}, {4, 8, 0}};
