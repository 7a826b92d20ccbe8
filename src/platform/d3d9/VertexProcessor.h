#pragma once

// The fixed-function vertex stage of our Direct3D 9 device: vertex blending, the world,
// view and projection transforms, lighting, texture-coordinate generation and transforms,
// vertex fog and the user clip plane's distance. It turns fetched vertices into clip
// vertices whose varyings follow RasterVaryings.h.

#include "platform/d3d9/RasterClipper.h"
#include "platform/d3d9/RasterState.h"

#include <span>
#include <vector>

namespace Raster {

// The number of varying slots a draw of this state uses: the highest one written, plus 1.
int ActiveVaryings(const VertexState& state);

class VertexProcessor {
public:
    // Processes every vertex of in into out (resized to match); returns ActiveVaryings.
    int Process(const DrawState& state, std::span<const Vertex> in, std::vector<ClipVertex>& out) const;
};

} // namespace Raster
