#pragma once

// A 3D item as the view's passes see it for a frame: its model, where it stands, whether it
// casts a shadow, and the lighting of the view it draws with.

#include "foundation/Vector.h"
#include "world3d/model/3DModel.h"
#include "world3d/render/SceneLighting.h"

#include <optional>

// A centre in world space and a radius.
struct CBoundingSphere {
    C3DVector centre;
    float radius = 0.0f;
};

struct CLitModel {
    C3DModel* model = nullptr;
    CBoundingSphere sphere;
    // The world position of the item's moved node, where its shadow's darkness is weighed.
    C3DVector position;
    bool castsShadow = false;
    // None: neutral light, without projector or fog.
    std::optional<CSceneLighting> lighting;
};
