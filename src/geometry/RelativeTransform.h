#pragma once

#include "foundation/Camera.h"
#include "foundation/Transform.h"

// One transform seen from another: the position, the rotation as a matrix that may carry a
// scale, and the scale. The camera's box test takes the same record, so it is one type.
using CRelativeTransform = CBoxToCamera;

// What ComputeRelativeTransform fills.
enum RelativeTransformMode : int {
    RelativeRotationOnly = 2,
    RelativeFull = 7, // position, rotation and scale
};

// Fills out with b expressed in a's frame, from their world values (brought up to date
// first). RelativeRotationOnly fills the rotation; RelativeFull also the position and the
// scale, the rotation matrix then scaled by b's scale over a's. Any other mode leaves
// position 0, the identity and scale 1. Returns out.
CRelativeTransform& ComputeRelativeTransform(CRelativeTransform& out, CTransform& a, CTransform& b, int mode);
