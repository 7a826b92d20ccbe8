#pragma once

// The engine's built-in 8 x 16 bitmap font: 256 glyphs in the order of code page 437, 16
// bytes each, one byte a row from the top, the most significant bit leftmost.

#include "platform/win32/Types.h"

#include <array>
#include <cstddef>

constexpr std::size_t BuiltInFontGlyphBytes = 16;
constexpr std::size_t BuiltInFontSize = 256 * BuiltInFontGlyphBytes;

extern const std::array<BYTE, BuiltInFontSize> BuiltInFont;
