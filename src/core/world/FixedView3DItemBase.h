#pragma once

#include "core/Item.h"

#include <string>

class CCamera;
class CTransform;

// The fixed view (kind "FixedView") as its scene asks it for the camera it is seen through:
// the cameras of its 3D layer by name.
class CFixedView3DItemBase : public CItem {
public:
    CFixedView3DItemBase() : CItem(ItemFixedView) {}

    // The camera of that exact name, or null.
    virtual CCamera* FindCamera(const std::string& name) = 0;
    // The node of that exact name in the view's 3D model, or null; a view without a 3D
    // model has none.
    virtual CTransform* FindModelNode(const std::string& name)
    {
        (void)name;
        return nullptr;
    }
};
