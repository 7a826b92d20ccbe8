#pragma once

#include "geometry/GeometryResults.h"

class CCamera;
class CTransform;

// A point of node's frame on the camera's screen: (x, y, depth value) as CCamera::Project
// gives them; the input point and false when it lies nearer than the near distance.
CPointResult ProjectPointToScreen(CCamera& camera, CTransform& node, const C3DVector& point);
