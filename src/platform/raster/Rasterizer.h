#pragma once

// The software rasteriser behind our Direct3D 9 device: fixed-function transform,
// clipping, viewport mapping, and triangle, line and point rasterisation with the
// Direct3D 9 pixel-centre and top-left conventions, in solid, wireframe or point fill.
// Pixels go through kernels specialised for the common states, or through the general
// pixel pipeline (RasterPipeline.h). It knows nothing of the API: the device fetches the
// vertices and fills a DrawState.

#include "platform/raster/RasterClipper.h"
#include "platform/raster/RasterSpans.h"
#include "platform/raster/RasterState.h"
#include "platform/raster/VertexProcessor.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Raster {

struct ScreenTriangle;
class Workers;

class Rasterizer {
public:
    Rasterizer();
    ~Rasterizer();

    // Threads that share the vertices of large draws and the rows of large triangles, the
    // caller among them; 0, the default, takes one a core the process may run on. The threads
    // start with the first draw that needs them.
    void SetThreads(int threads);

    // Whether the kernels specialised for common states draw the spans they cover (the
    // default); off, every span takes the general path, to compare the two.
    void SetFastSpans(bool enable) { m_fastSpans = enable; }

    // Whether every draw goes through the general pipeline (off by default), to compare the
    // kernels with it.
    void SetGeneralPipeline(bool enable) { m_generalPipeline = enable; }

    // Whether the general pipeline samples four neighbouring pixels together (the default);
    // off, it shades pixel by pixel, to compare the two.
    void SetFourPixels(bool enable) { m_fourPixels = enable; }

    // The build of those kernels to use, the widest by default; tests check each.
    void SetSpanIsa(SpanIsa isa) { m_spanIsa = isa; }

    // Draws primitiveCount primitives of the given type. Without indices the primitive
    // stream is the vertices in order; with indices it is vertices[indices[k]]. Primitives
    // that run past the end of the stream, or that name a vertex past the end of the
    // vertices, are not drawn. A draw with no valid colour target draws nothing.
    void Draw(const DrawState& state, Primitive type, unsigned primitiveCount, std::span<const Vertex> vertices,
              std::span<const std::uint32_t> indices = {});

private:
    int ThreadCount() const;
    // The pool of ThreadCount threads, made on first need; null for one thread.
    Workers* Pool();

    VertexProcessor m_processor;
    // Vertices after the vertex stage, and triangles after clipping, reused from draw to draw.
    std::vector<ClipVertex> m_transformed;
    std::vector<ScreenTriangle> m_triangles;
    // The triangles each run of primitives gave, when threads share the assembly.
    std::vector<std::vector<ScreenTriangle>> m_runs;
    int m_threads = 0;
    bool m_fastSpans = true;
    bool m_generalPipeline = false;
    bool m_fourPixels = true;
    SpanIsa m_spanIsa = SpanIsa::Widest;
    std::unique_ptr<Workers> m_workers;
};

} // namespace Raster
