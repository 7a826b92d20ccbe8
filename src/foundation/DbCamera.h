#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <string>

// The camera record of a 3D scene file, as far as the camera reads it; the scene-file
// reader fills it.
struct CDbCamera {
    std::string name;
    CQuaternion rotation;
    C3DVector position;
    float fieldOfView = 0.0f; // radians
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};
