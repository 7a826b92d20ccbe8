#pragma once

#include "core/Item.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

// A named viewpoint of a scene (kind "View") as the scene reads it when it is told to look
// through it: the camera orientation, position and field of view stored in the level file.
class CViewItemBase : public CItem {
public:
    CViewItemBase() : CItem(ItemView) {}

    virtual void GetStoredView(CQuaternion& rotation, C3DVector& position, float& fieldOfView) const = 0;
};
