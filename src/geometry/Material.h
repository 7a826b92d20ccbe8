#pragma once

#include "geometry/Mesh.h"

#include "display/device/Vector4.h"
#include "display/surface/DirectDrawSurface.h"

#include <cstdint>
#include <string>
#include <vector>

// A model's texture: the picture file's name and the surface that holds it.
struct NamedSurface {
    std::string name;
    Tarnwel::CDirectDrawSurface surface;
};

// The material of the 3D side, built from a ".db" material record and turned into render
// states by the model renderer and into colours by the geometry pipeline. A value: a copy
// shares the texture, which its owner's texture map keeps.
class CMaterial {
public:
    // The bits of flags that the users read; the record's tiling bits (8, 16, 32) ride along.
    static constexpr std::uint32_t AlphaTest = 0x1;
    static constexpr std::uint32_t Additive = 0x2;
    static constexpr std::uint32_t Subtractive = 0x4;
    static constexpr std::uint32_t TwoSided = 0x40;
    static constexpr std::uint32_t ConstantColour = 0x1000;
    static constexpr std::uint32_t NoTextureAlphaBlend = 0x10000;
    static constexpr std::uint32_t CopyPerInstance = 0x1000000;

    std::string name;
    CVector4 diffuse{0.0f, 0.0f, 0.0f, 1.0f}; // its w is the opacity
    CVector4 specular{0.0f, 0.0f, 0.0f, 1.0f};
    CVector4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
    CVector4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 0.0f;
    std::uint32_t flags = 0;
    std::int32_t alphaLevel = 127; // opacity on 0..127
    // Borrowed from the owner's texture map (a model's NamedSurface, or the world's texture
    // record, which begins with the same two fields); null for none.
    NamedSurface* texture = nullptr;

    void SetDiffuse(const CVector4& c) { diffuse = c; }
    void SetSpecular(const CVector4& c) { specular = c; }
    void SetAmbient(const CVector4& c) { ambient = c; }
    void SetEmissive(const CVector4& c) { emissive = c; }
};

// One draw mesh of a model or of the world: batch b is drawn with materials[b], the owner's
// material of the record's b-th material name, null where the owner has none. The materials
// are borrowed.
struct CMaterialMeshEntry {
    CMesh mesh;
    std::vector<CMaterial*> materials;
};
