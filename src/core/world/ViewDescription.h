#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <array>
#include <cstdint>
#include <string>

// A view the panorama turns to: the name and a second text, the camera's orientation,
// position and field of view (radians), and three words the panorama copies and never reads.
struct CViewDescription {
    std::string name;
    std::string secondName;
    CQuaternion rotation;
    C3DVector position;
    float fieldOfView = 0.0f;
    std::array<std::uint32_t, 3> extra{};
};
