#pragma once

// The engine's built-in 8 x 16 bitmap font: 256 glyphs in the order of code page 437, 16
// bytes each, one byte a row from the top, the most significant bit leftmost.

#include "platform/win32/Types.h"

#include <array>
#include <cstddef>

constexpr std::size_t BUILT_IN_FONT_GLYPH_BYTES = 16;
constexpr std::size_t BUILT_IN_FONT_SIZE = 256 * BUILT_IN_FONT_GLYPH_BYTES;

extern const std::array<BYTE, BUILT_IN_FONT_SIZE> BuiltInFont;
