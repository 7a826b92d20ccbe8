#pragma once

// The matrices and camera arithmetic of the 3D drawing road: world matrices of transforms,
// the projection of one camera's view into another's texture space, and the reflections of
// the mirror pass.

#include "foundation/Camera.h"
#include "foundation/Matrix.h"
#include "foundation/Transform.h"
#include "display/device/Vector4.h"
#include "foundation/Vector.h"

// The world matrix of a transform: its rotation, position and scale relative to the root.
CMatrix WorldMatrixOf(CTransform& transform);
// The world matrix of a transform's world values brought up to date, as the model renderer
// sets it for meshes, bones and the view. Kept apart from WorldMatrixOf: a transform right
// under the root gives its own values there, which may differ in the last bit from the
// composed world values.
CMatrix WorldFrameMatrix(CTransform& transform);
// From the camera space of seen to the texture space of what projector sees: seen's world
// matrix, projector's view and projection, then x and y from -1..1 to 0..1 with y downwards.
CMatrix ProjectionToTexture(CCamera& seen, CCamera& projector);
// 2 atan(radius / d), d the distance from the camera's world position to point.
float ComputeViewAngle(CCamera& camera, const C3DVector& point, float radius);
// The reflection across a·x + b·y + c·z + d = 0, (a, b, c) a unit normal.
CMatrix ReflectionMatrix(float a, float b, float c, float d);
// Reflects a camera's place and its forward and up axes across the plane (a, b, c, d).
void ReflectCameraTransform(const CVector4& plane, CTransform& transform);
