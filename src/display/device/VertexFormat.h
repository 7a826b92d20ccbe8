#pragma once

// The engine's vertex layout: attribute bits, the dimensions of up to eight texture-coordinate
// sets, and two words carried along that nothing reads.

#include "platform/win32/Types.h"

#include <string>

// Attribute bits of VertexFormat::attributes.
constexpr DWORD VfPosition = 0x1;
constexpr DWORD VfHomogeneous = 0x2; // x, y, z, w; used when VfPosition is clear
constexpr DWORD VfNormal = 0x10;
constexpr DWORD VfTangent = 0x20;
constexpr DWORD VfBinormal = 0x40;
constexpr DWORD VfBlendMask = 0x700; // n: n - 1 weights, then four packed byte indices
constexpr DWORD VfBlendShift = 8;
constexpr DWORD VfPointSize = 0x1000;
constexpr DWORD VfDiffuse = 0x2000;
constexpr DWORD VfSpecular = 0x4000;

constexpr unsigned VfTextureSets = 8;

struct VertexFormat {
    DWORD attributes = 0;
    DWORD textureSets = 0; // set i's dimension in bits 3i to 3i + 2
    DWORD reserved0 = 0;
    DWORD reserved1 = 0;

    unsigned BlendCount() const { return (attributes & VfBlendMask) >> VfBlendShift; }
    unsigned TextureDimension(unsigned set) const { return (textureSets >> (3 * set)) & 7u; }
    // Sets in use before the first of dimension 0.
    unsigned TextureSetCount() const;
    // Size in bytes of one vertex: the sum of the attributes present.
    DWORD GetVertexSize() const;
    // The attributes present, each followed by a blank ("vertex normal diffuse texture2d0 ").
    std::string ToString() const;
};
