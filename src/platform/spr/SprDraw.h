#pragma once

// Drawing a validated image into a locked target, clipped, skipping transparent runs.

#include "platform/spr/Spr.h"
#include "platform/spr/SprFile.h"

namespace Spr {

// How colour channels pack into a pixel: per channel (red, green, blue, alpha) the
// lowest bit and 8 minus the width; an alpha loss of 8 means no alpha channel.
struct Layout {
    int bytesPerPixel = 0;
    int shift[4] = {};
    int loss[4] = {8, 8, 8, 8};
};

Layout TextureLayoutOf(TextureLayout layout, const Layout& display);

// The part of the image drawn at (x, y) inside the clip; empty when none.
SprRect ClipImage(const Image& image, int x, int y, const SprTarget& clip);

// Blends the image with its top-left pixel at (x, y): level 31 opaque, 0 faintest.
void BlendImage(const Image& image, const SprTarget& target, int x, int y, int level, const Layout& layout);
// Writes the part of the image inside the clip to a texture, that part's top-left at
// texel (tx, ty), transparent texels of the part cleared to 0.
void CopyToTexture(const Image& image, const SprTarget& target, int x, int y, int tx, int ty, const Layout& layout);

// True when the pixel (px, py) of the image is visible.
bool HitsPixel(const Image& image, int px, int py);

} // namespace Spr
