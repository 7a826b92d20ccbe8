#pragma once

// The engine's full vertex record: what vertex buffers read and write, and the current vertex
// of immediate mode. A buffer touches only the fields its format holds.

#include "platform/win32/Types.h"

struct CVertex {
    float position[4] = {}; // x, y, z, w
    float normal[3] = {};
    float binormal[3] = {};
    float tangent[3] = {};
    DWORD diffuse = 0; // 0xAARRGGBB
    DWORD specular = 0;
    float texture[8][4] = {};
    float pointSize = 0.0f;
    float blendWeights[4] = {};
    BYTE blendIndices[4] = {};

    bool operator==(const CVertex&) const = default;
};
