#pragma once

// Screen text from the text surface to the screen: text is rendered in its colour over a key
// colour, the coverage is read back as alpha over white (what the a8r8g8b8 text tiles hold),
// and the tiles are blended onto the destination in the text's colour.

#include "display/surface/ClipRect.h"
#include "foundation/Color.h"
#include "platform/win32/Types.h"

#include <functional>
#include <span>

namespace Tarnwel {
class CSurface;
}

// The colour text is rendered over: opaque black under light text (a channel above 128),
// opaque white under dark text.
CColor TextKeyColor(const CColor& color);

// Converts rendered text pixels (0x00RRGGBB) to a8r8g8b8 texels: the key colour becomes
// transparent white, the text colour opaque white, and an edge pixel white with its coverage
// of the text's strongest channel as alpha, clamped to 0..255. Light text reaches 192 at most
// on its edges. texels holds at least as many entries as pixels.
void TextPixelsToAlpha(std::span<const DWORD> pixels, std::span<DWORD> texels, const CColor& color);

// The side of the square tile that a clip of width x height is cut into: 16, 32, 64, 128 or
// 256, from the larger of the two.
LONG TextTileSize(LONG width, LONG height);

// Calls visit for every tile of the clip, columns in the outer loop: S x S squares from the
// clip's top left, cut to the clip.
void ForEachTextTile(const CClipRect& clip, const std::function<void(const CClipRect& tile)>& visit);

// Blends the clip of the text surface onto the destination with its top left at (x, y), in
// the colour (its alpha scales the coverage); the part outside the destination is left out.
// Locks both surfaces for the copy unless their users already hold them.
void CompositeTextSoftware(Tarnwel::CSurface& textSurface, const CClipRect& clip, Tarnwel::CSurface& destination, int x,
                           int y, const CColor& color);
