#pragma once

// Drawing in screen pixels through the render-state stack, for the widgets, faders and
// filters that lay quads over the frame.

#include "display/surface/ClipRect.h"

// The display mode's orthographic projection in pixels, depth 0 to 1; view and world identity.
void SetScreenTransforms();

// One textured quad over a rectangle of pixels (right and bottom inclusive), its texture
// coordinates half a texel in, so that each pixel samples its own texel's centre.
void DrawScreenQuad(const CClipRect& rect, float textureWidth, float textureHeight);
