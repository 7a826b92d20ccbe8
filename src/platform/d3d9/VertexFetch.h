#pragma once

// Reads vertices of a flexible vertex format out of stream bytes into the rasteriser's
// plain vertices, field by field.

#include "platform/d3d9/RasterState.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <span>
#include <vector>

struct FvfLayout {
    unsigned positionFloats = 0; // 3 for XYZ (and the blend positions), 4 for XYZRHW and XYZW
    unsigned diffuseOffset = 0, specularOffset = 0, texCoordOffset = 0, texCoordFloats = 0;
    bool hasDiffuse = false, hasSpecular = false, hasTexCoord = false;
    bool pretransformed = false;
    unsigned size = 0;
};

// The offsets of the fields the rasteriser reads; texCoordSet chooses the texture set.
FvfLayout LayoutOfFvf(DWORD fvf, unsigned texCoordSet);

// Fetches count vertices of stride bytes each from bytes (which must hold them all).
void FetchVertices(const FvfLayout& layout, std::span<const std::uint8_t> bytes, unsigned stride, unsigned count,
                   std::vector<Raster::Vertex>& out);
