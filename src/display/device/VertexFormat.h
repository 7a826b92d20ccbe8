#pragma once

// The engine's vertex layout: attribute bits, the dimensions of up to eight texture-coordinate
// sets, and two words carried along that nothing reads.

#include "platform/win32/Types.h"

#include <string>

// Attribute bits of VertexFormat::attributes.
constexpr DWORD VF_POSITION = 0x1;
constexpr DWORD VF_HOMOGENEOUS = 0x2; // x, y, z, w; used when VF_POSITION is clear
constexpr DWORD VF_NORMAL = 0x10;
constexpr DWORD VF_TANGENT = 0x20;
constexpr DWORD VF_BINORMAL = 0x40;
constexpr DWORD VF_BLEND_MASK = 0x700; // n: n - 1 weights, then four packed byte indices
constexpr DWORD VF_BLEND_SHIFT = 8;
constexpr DWORD VF_POINTSIZE = 0x1000;
constexpr DWORD VF_DIFFUSE = 0x2000;
constexpr DWORD VF_SPECULAR = 0x4000;

constexpr unsigned VF_TEXTURE_SETS = 8;

struct VertexFormat {
    DWORD attributes = 0;
    DWORD textureSets = 0; // set i's dimension in bits 3i to 3i + 2
    DWORD reserved0 = 0;
    DWORD reserved1 = 0;

    unsigned BlendCount() const { return (attributes & VF_BLEND_MASK) >> VF_BLEND_SHIFT; }
    unsigned TextureDimension(unsigned set) const { return (textureSets >> (3 * set)) & 7u; }
    // Sets in use before the first of dimension 0.
    unsigned TextureSetCount() const;
    // Size in bytes of one vertex: the sum of the attributes present.
    DWORD GetVertexSize() const;
    // The attributes present, each followed by a blank ("vertex normal diffuse texture2d0 ").
    std::string ToString() const;
};
