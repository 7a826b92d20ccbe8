#pragma once

// Reads vertices of a flexible vertex format out of stream bytes into the rasteriser's
// plain vertices, field by field.

#include "platform/raster/RasterState.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <span>
#include <vector>

struct FvfLayout {
    unsigned positionFloats = 0; // 3 for XYZ (and the blend positions), 4 for XYZRHW and XYZW
    bool pretransformed = false;
    // Floats after the position (XYZB1..5), and whether the last of them packs four byte
    // matrix indices (D3DFVF_LASTBETA_UBYTE4) in place of a weight.
    unsigned betas = 0;
    bool packedIndices = false;
    bool hasNormal = false, hasPointSize = false, hasDiffuse = false, hasSpecular = false;
    unsigned normalOffset = 0, pointSizeOffset = 0, diffuseOffset = 0, specularOffset = 0;
    unsigned texCoordSets = 0;
    unsigned texCoordOffset[Raster::Vertex::TextureSets] = {};
    unsigned texCoordFloats[Raster::Vertex::TextureSets] = {};
    unsigned size = 0;
};

// The offsets of every field of the format.
FvfLayout LayoutOfFvf(DWORD fvf);

// Fetches count vertices of stride bytes each from bytes; a vertex the bytes do not hold
// whole keeps the defaults.
void FetchVertices(const FvfLayout& layout, std::span<const std::uint8_t> bytes, unsigned stride, unsigned count,
                   std::vector<Raster::Vertex>& out);
