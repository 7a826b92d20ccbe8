#pragma once

// Decoding of the block-compressed formats DXT1 to DXT5: every 4 by 4 texels are one block
// of 8 (DXT1) or 16 bytes, little-endian.
//
// The colour block holds two R5G6B5 colours c0 and c1 and sixteen 2-bit indices, texel 0
// (top left) in the lowest bits, row after row. Index 0 and 1 pick c0 and c1; 2 and 3 pick
// (2 c0 + c1) / 3 and (c0 + 2 c1) / 3. A DXT1 block whose c0 is not above c1 holds three
// colours: index 2 is (c0 + c1) / 2 and index 3 transparent black; it is the format's one
// bit of alpha, and DXT1 is otherwise opaque. DXT2 to DXT5 always use four colours.
//
// DXT2 and DXT3 put 4-bit explicit alphas before the colour block, sixteen of them in 64 bits.
// DXT4 and DXT5 put two alphas a0 and a1 then sixteen 3-bit indices in 48 bits: with a0 above
// a1 indices 2..7 interpolate six alphas between them, otherwise four, then 0 and 255.
// DXT2 and DXT4 hold colours premultiplied by alpha; they are read as stored, like DXT3 and
// DXT5.

#include "platform/raster/PixelStore.h"

#include <cstdint>

// Decodes one block into sixteen 0xAARRGGBB texels, row after row.
void DecodeBlock(D3DFORMAT format, const std::uint8_t* block, std::uint32_t texels[16]);

// Fills decoded (resized as A8R8G8B8, of the same width and height) from a compressed store.
void DecodeBlocks(const PixelStore& compressed, PixelStore& decoded);
