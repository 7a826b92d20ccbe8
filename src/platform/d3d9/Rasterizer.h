#pragma once

// The software rasteriser behind our Direct3D 9 device: fixed-function transform,
// clipping, viewport mapping, and triangle, line and point rasterisation with the
// Direct3D 9 pixel-centre and top-left conventions, in solid, wireframe or point fill.
// Pixels go through kernels specialised for the common states, or through the general
// pixel pipeline (RasterPipeline.h). It knows nothing of the API: the device fetches the
// vertices and fills a DrawState.

#include "platform/d3d9/RasterClipper.h"
#include "platform/d3d9/RasterState.h"
#include "platform/d3d9/VertexProcessor.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Raster {

class Rasterizer {
public:
    // Draws primitiveCount primitives of the given type. Without indices the primitive
    // stream is the vertices in order; with indices it is vertices[indices[k]]. Primitives
    // that run past the end of the stream, or that name a vertex past the end of the
    // vertices, are not drawn. A draw with no valid colour target draws nothing.
    void Draw(const DrawState& state, Primitive type, unsigned primitiveCount, std::span<const Vertex> vertices,
              std::span<const std::uint32_t> indices = {});

private:
    VertexProcessor processor_;
    // Vertices after the vertex stage, reused from draw to draw.
    std::vector<ClipVertex> transformed_;
};

} // namespace Raster
