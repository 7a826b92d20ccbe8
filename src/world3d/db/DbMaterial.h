#pragma once

#include <cstdint>
#include <string>

// A material of a 3D scene file: colours, a texture and mode flags.
struct CDbMaterial {
    enum Flag : std::uint32_t {
        Opacity = 0x1,
        Additive = 0x2,
        Substractive = 0x4,
        Tile = 0x8,
        Clamp = 0x10,
        Mirror = 0x20,
        FurtherBits = 0x70000000,
    };

    std::string name;
    std::string text2;
    std::string textureFile; // empty for none
    std::string texts4To7[4];
    std::uint32_t ambient = 0; // 0xAARRGGBB
    std::uint32_t diffuse = 0;
    std::uint32_t emissive = 0;
    std::uint32_t specular = 0;
    float specularPower = 0.0f;
    float transparency = 0.0f; // 0 opaque, 1 fully transparent
    std::uint32_t flags = 0;
    float factor = 1.0f;

    bool operator==(const CDbMaterial&) const = default;
};
