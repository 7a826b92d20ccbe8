#pragma once

// A screen rectangle drawn through the render-state stack's immediate mode in the caller's
// states: the debug outline of a text, or the quad of a full-screen filter.

#include "display/surface/ClipRect.h"

// Draws the rectangle at a depth from (left, top) down, across and up again, the texture
// running from (0, 0) to (1, 1): a line loop through the corners, or with filled set a fan.
// Pixel centres lie on whole coordinates, so a quad covers the pixels from left and top up
// to, not including, right and bottom.
void DrawDebugRect(const CClipRect* rect, float depth, bool filled);
