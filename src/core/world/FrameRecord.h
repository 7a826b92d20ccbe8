#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <string>

// One hierarchy node of a decor's ".db" data, as the decor makes its frames from it: the
// node's name and its position, rotation and uniform scale relative to its parent.
struct CFrameRecord {
    std::string name;
    C3DVector position;
    CQuaternion rotation;
    float scale = 1.0f;
};
