#pragma once

#include "foundation/Vector.h"

#include <cstdint>
#include <span>
#include <vector>

// The render vertices of a mesh computed from its corner normals: one per (batch, position,
// normal group), numbered batch by batch, then by position, then by group in creation order.
// A group gathers the corners of one position whose normals lie within a squared distance of
// 0.001 of the normal of the corner that opened it; distinct normals are numbered in the
// order their groups are first reached.
struct CRenderVertexGrouping {
    std::vector<std::uint16_t> cornerRenderVertices; // per corner; 0 for a face of no batch
    std::vector<std::uint16_t> batchRenderVertexCounts;
    std::vector<std::uint16_t> renderVertexPositions;
    std::vector<std::uint16_t> renderVertexNormals; // into distinctNormals
    std::vector<C3DVector> distinctNormals;
};

// faceIndices names a position (below vertexCount) per corner, cornerNormals covers the
// corners and faceBatches the faces; faces of a batch not below batchCount get no render
// vertex. Corners, positions and groups are numbered in 16 bits.
CRenderVertexGrouping GroupRenderVertices(std::span<const std::uint16_t> faceIndices, std::size_t vertexCount,
                                          std::span<const C3DVector> cornerNormals,
                                          std::span<const std::uint16_t> faceBatches, std::size_t batchCount);
