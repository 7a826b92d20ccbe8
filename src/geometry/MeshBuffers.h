#pragma once

#include "display/device/VertexFormat.h"

#include <cstdint>

// The identity of one output vertex of CMesh::BuildMeshBuffers. The vertices are ordered by
// position, render vertex, u, then v (floats compared exactly, a NaN above every number and
// equal to every NaN); corners equal in these are one vertex. The bones need no place in the
// order, since they follow from the position.
struct CMeshVertexKey {
    std::uint32_t position = 0;
    std::int32_t renderVertex = -1; // -1: the mesh has no render vertices
    std::int32_t bones[4] = {-1, -1, -1, -1};
    float weights[4] = {};
    float u = 0.0f;
    float v = 0.0f;
    std::int32_t vertexIndex = -1;
};

// Whether the display can lay out vertices of format: position, normal, up to four blend
// weights, diffuse colour, and texture sets of at most four coordinates.
bool IsKnownVertexFormat(const VertexFormat& format);
