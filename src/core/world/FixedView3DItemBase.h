#pragma once

#include "core/Item.h"

#include <string>

class CCamera;

// The fixed view (kind "FixedView") as its scene asks it for the camera it is seen through:
// the cameras of its 3D layer by name.
class CFixedView3DItemBase : public CItem {
public:
    CFixedView3DItemBase() : CItem(ItemFixedView) {}

    // The camera of that exact name, or null.
    virtual CCamera* FindCamera(const std::string& name) = 0;
};
