#pragma once

#include "geometry/Plane.h"

#include "foundation/Vector.h"

#include <cstdint>
#include <span>

// The arrays of a collision mesh that the face queries read, borrowed from their owner.
// Face f has the vertex indices 3f, 3f + 1 and 3f + 2; its edge k runs from the vertex of
// index 3f + k to that of 3f + (k + 1) mod 3. The face lies in facePlanes[f] (its front
// where the signed value is positive); edgePlanes[3f + k] holds the points on the inner
// side of edge k, above or below the face, at signed values >= 0. The owner checks the
// arrays' sizes and indices; the queries read them as given.
struct CMeshFaceView {
    std::span<const C3DVector> vertices;
    std::span<const std::uint16_t> indices;
    std::span<const CPlane> facePlanes;
    std::span<const CPlane> edgePlanes;

    const C3DVector& Vertex(std::uint16_t face, int corner) const { return vertices[indices[3 * face + corner]]; }
    const CPlane& EdgePlane(std::uint16_t face, int edge) const { return edgePlanes[3 * face + edge]; }
};
