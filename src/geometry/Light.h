#pragma once

#include "foundation/Transform.h"

#include <array>
#include <cstdint>
#include <string>

// The engine's light, kept by 3D models, fixed 3D views and the 3D world and handed to the
// render state. A value: a copy gets a transform node of its own beside the source's.
struct CLight {
    // Kinds and options; the kinds may combine, and only a single one is a point or spot light.
    static constexpr std::uint32_t Ambient = 0x1;
    static constexpr std::uint32_t Directional = 0x2;
    static constexpr std::uint32_t ObjectDirectional = 0x4; // from the lit mesh towards the light
    static constexpr std::uint32_t Point = 0x8;
    static constexpr std::uint32_t Spot = 0x10;
    static constexpr std::uint32_t Specular = 0x100;
    static constexpr std::uint32_t AttenuationModel = 0x7000; // 0x1000, 0x3000, 0x5000 or 0x7000
    static constexpr std::uint32_t Disabled = 0x10000000;
    static constexpr std::uint32_t RangeLimited = 0x20000000;

    using Colour = std::array<float, 4>; // red, green, blue, alpha in 0..1

    std::uint32_t flags = Ambient;
    // Its world rotation gives a directional light's direction, its world position a point or
    // spot light's place.
    CTransform transform;
    Colour ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Colour diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Colour specular{0.0f, 0.0f, 0.0f, 1.0f};
    // Attenuation; a range-limited light reads a0 as its inner radius, a1 as its range and,
    // for a spot, a2 as the inner cone cosine.
    float a0 = 1.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float coneAngle = 0.0f; // radians, outer cone of a spot
    float coneCosine = 1.0f;
    float falloff = 1.0f;   // spot falloff exponent
    std::uint32_t word = 0; // carried along, read by nothing on the 3D side
    std::string name;
};
