#pragma once

// Tunables of the software rasteriser, in one place.

#include <cstddef>

namespace Raster {

// Vertex positions are snapped to 1/256 of a pixel before the edge functions are set up;
// with the guard band below every edge product stays well inside 64 bits.
constexpr int SubpixelBits = 8;
constexpr int SubpixelScale = 1 << SubpixelBits;

// Half the width of the guard band, in pixels around the origin: geometry is clipped
// against it, and the viewport scissor does the rest.
constexpr float GuardBand = 16384.0f;

// Smallest w kept by the clipper, so that no vertex is projected through 1/0.
constexpr float MinW = 1e-6f;

// The user clip planes of SetClipPlane and D3DRS_CLIPPLANEENABLE.
constexpr int UserClipPlanes = 6;

// Vertices of a polygon after clipping a triangle against every plane: w, near, far, the
// four guard-band sides and the user planes, each adding at most one.
constexpr int MaxClippedVertices = 3 + 7 + UserClipPlanes;

// Rows of a band when threads share a draw's rows, and the pixels (by bounding boxes) a
// draw needs before its rows are shared: below that, waking the threads costs more.
constexpr int BandRows = 8;
constexpr double ParallelMinPixels = 16384.0;

// How long a thread of the pool, or the drawing thread, yields before it sleeps waiting
// for the next draw, or for the others to finish one.
constexpr int WorkerYieldMicroseconds = 200;

// Vertices a draw needs before threads share its vertex stage, and the batch a thread
// claims at a time.
constexpr std::size_t ParallelMinVertices = 2048;
constexpr std::size_t VertexBatch = 512;

// Triangles gathered before they are drawn: a batch of screen triangles stays in the cache.
constexpr std::size_t TriangleBatch = 256;

// Triangles a solid draw needs before threads share their clipping and projection, and the
// run of primitives a thread claims at a time.
constexpr std::size_t ParallelMinTriangles = 1024;
constexpr std::size_t AssemblyBatch = 64;

// Triangles of a batch whose rows are shared before they are sorted into their bands.
constexpr std::size_t BinMinTriangles = 64;

} // namespace Raster
