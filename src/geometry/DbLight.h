#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <string>

// The light record of a 3D scene file; the scene-file reader fills it and the engine light
// is made from it.
struct CDbLight {
    std::string name;
    std::string secondName;
    CQuaternion rotation;
    C3DVector position;
    std::uint32_t ambient = 0; // 0xAARRGGBB
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    // Each reaches the engine light only when it is not negative.
    float values[3] = {};
    float coneAngle = 0.0f; // radians
    float intensity = 0.0f; // multiplies the diffuse colour
    std::uint32_t flags = 0;

    bool operator==(const CDbLight&) const = default;
};
