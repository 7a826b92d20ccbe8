#pragma once

// The debug outline of a screen rectangle, drawn through the render-state stack's immediate
// mode in the current constant colour.

#include "display/surface/ClipRect.h"

// Draws the rectangle at a depth: its outline (a line loop through the four corner pixels),
// or with filled set a quad over all its pixels.
void DrawDebugRect(const CClipRect* rect, float depth, bool filled);
