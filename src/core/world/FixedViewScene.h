#pragma once

// A fixed-view scene: one camera view of the decor, drawn by the view item as a background
// with its 3D layer, and the scene's items over it.

#include "core/world/Scene.h"

class CFixedViewScene : public CScene {
public:
    void Draw() override;
    // The transform of the camera the scene is seen through, else the shared identity.
    CTransform& GetViewTransform() override;
};
