#pragma once

// Tunables of the software rasteriser, in one place.

#include <cstddef>

namespace Raster {

// Vertex positions are snapped to 1/256 of a pixel before the edge functions are set up;
// with the guard band below every edge product stays well inside 64 bits.
constexpr int SUBPIXEL_BITS = 8;
constexpr int SUBPIXEL_SCALE = 1 << SUBPIXEL_BITS;

// Half the width of the guard band, in pixels around the origin: geometry is clipped
// against it, and the viewport scissor does the rest.
constexpr float GUARD_BAND = 16384.0f;

// Smallest w kept by the clipper, so that no vertex is projected through 1/0.
constexpr float MIN_W = 1e-6f;

// The user clip planes of SetClipPlane and D3DRS_CLIPPLANEENABLE.
constexpr int USER_CLIP_PLANES = 6;

// Vertices of a polygon after clipping a triangle against every plane: w, near, far, the
// four guard-band sides and the user planes, each adding at most one.
constexpr int MAX_CLIPPED_VERTICES = 3 + 7 + USER_CLIP_PLANES;

// Rows of a band when threads share a draw's rows, and the pixels (by bounding boxes) a
// draw needs before its rows are shared: below that, waking the threads costs more.
constexpr int BAND_ROWS = 8;
constexpr double PARALLEL_MIN_PIXELS = 16384.0;

// How long a thread of the pool, or the drawing thread, yields before it sleeps waiting
// for the next draw, or for the others to finish one.
constexpr int WORKER_YIELD_MICROSECONDS = 200;

// Triangles gathered before they are drawn: a batch of screen triangles stays in the cache.
constexpr std::size_t TRIANGLE_BATCH = 256;

} // namespace Raster
