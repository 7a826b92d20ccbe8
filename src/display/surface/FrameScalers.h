#pragma once

// Enlargers of 640-pixel movie rows to the screen width (5/4: 640 -> 800, or 8/5:
// 640 -> 1024, the same ratio vertically), converting the pixel layout in the same pass,
// and the row blenders and ordered-dither converters of the movie player. Integer
// arithmetic with fixed weights, every division truncating; plain loops the compiler
// vectorises. Source rows lie without gaps; destination pitches are in pixels.
//
// Layouts: "x1r5g5b5" (bits 10-15 taken together as red, so sources keep bit 15 clear),
// "r5g6b5", "r8g8b8" (3 bytes, blue first) and 32-bit (blue, green, red, fourth byte).
// The routines trust their arguments; ScaleFrameChecked is the entry that checks them.

#include "display/surface/Surface.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <span>

constexpr DWORD MovieFrameWidth = 640;

// 480 source rows.
void ScaleFullFrame15(const void* source, void* destination, DWORD pitch);
void ScaleFullFrame16(const void* source, void* destination, DWORD pitch);
void ScaleFullFrame15Wide(const void* source, void* destination, DWORD pitch);
void ScaleFullFrame16Wide(const void* source, void* destination, DWORD pitch);

// rows / 4 groups (5/4) or rows / 5 groups (8/5); leftover rows are not used.
void ScaleFrame15(const void* source, void* destination, DWORD rows, DWORD pitch);
void ScaleFrame16(const void* source, void* destination, DWORD rows, DWORD pitch);
void ScaleFrame24To16(const void* source, void* destination, DWORD rows, DWORD pitch);
void ScaleFrame15Wide(const void* source, void* destination, DWORD rows, DWORD pitch);
void ScaleFrame16Wide(const void* source, void* destination, DWORD rows, DWORD pitch);
void ScaleFrame32(const void* source, void* destination, DWORD rows, DWORD pitch);
void ScaleFrame24To32(const void* source, void* destination, DWORD rows, DWORD pitch);
void ScaleFrame32Wide(const void* source, void* destination, DWORD rows, DWORD pitch);

// Two pixels a step (width / 2 a row); a leftover pixel is not touched. Per-pixel alpha is
// the source's fourth byte (0..255); one alpha is 0..256.
void BlendRows32PixelAlpha(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch);
void BlendRows32PixelAlphaTo16(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch);
void BlendRows32(const void* source, void* destination, DWORD alpha, DWORD width, DWORD height, DWORD pitch);
void BlendRows16(const void* source, void* destination, DWORD alpha, DWORD width, DWORD height, DWORD pitch);
void BlendRows15(const void* source, void* destination, DWORD alpha, DWORD width, DWORD height, DWORD pitch);

// 4 x 4 ordered dither, four pixels a step (width / 4 a row).
void DitherRows32To15(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch);
void DitherRows32To16(const void* source, void* destination, DWORD width, DWORD height, DWORD pitch);

enum class EFrameScaler { Frame15, Frame16, Frame24To16, Frame15Wide, Frame16Wide, Frame32, Frame24To32, Frame32Wide };

// Scales rows of the frame (640 pixels a row in the scaler's input layout) into the locked
// destination at (row, column). Rows are cut so that the enlarged lines fit below row; false,
// with nothing written, when the frame holds fewer bytes than rows need, the destination's
// bytes a pixel differ from the scaler's output, the enlarged width does not fit beside
// column, or not one group of rows fits.
bool ScaleFrameChecked(EFrameScaler scaler, std::span<const std::uint8_t> frame, DWORD rows,
                       Tarnwel::CSurface& destination, DWORD row, DWORD column);
