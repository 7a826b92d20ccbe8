#pragma once

// What a fixed 3D view lights and darkens its 3D items with, as the view fills it for a
// frame: plain values and borrowed pointers into the view, which outlives the frame.

#include "foundation/Camera.h"
#include "geometry/Light.h"
#include "geometry/Material.h"
#include "geometry/ModelNode.h"

#include <cstdint>
#include <span>

struct CSceneLighting {
    // The lights the items draw with, the two strongest at each.
    std::span<CLight> lights;
    // The lights whose shadows of the items darken the picture.
    std::span<CLight> shadowLights;
    // The projector and the picture it lays over the items; null for none.
    CCamera* projector = nullptr;
    NamedSurface* projectorPicture = nullptr;
    // Linear fog from fogStart to fogEnd; a fogEnd of 0 is none.
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    std::uint32_t fogColor = 0;
    // The node whose mesh reflects the items; null for none.
    CModelNode* mirrorNode = nullptr;
    // The picture over the screen where opaque parts take no shadow; null for none.
    NamedSurface* shadowMask = nullptr;
};
