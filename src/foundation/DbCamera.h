#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <string>

// The camera record of a 3D scene file; the scene-file reader fills it. The camera reads
// neither the second name nor the camera word: they are carried along.
struct CDbCamera {
    std::string name;
    std::string secondName;
    CQuaternion rotation;
    C3DVector position;
    float fieldOfView = 0.0f; // radians
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    std::uint32_t cameraWord = 1;

    bool operator==(const CDbCamera&) const = default;
};
