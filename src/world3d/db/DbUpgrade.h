#pragma once

#include "world3d/db/DbScene.h"

#include <cstdint>

// The steps of CDbScene::UpgradeDbScene, each on one record in place. The upgrade brings a
// scene read from an older file into the form the engine loads fastest: faces per material
// and render vertices computed, unused vertices removed, what the mesh builder derives again
// dropped, spline tangents computed and, on request, spline keys turned into plain keys.

namespace DbUpgradeFlag {
// Also replace the spline keys of every animation by plain keys.
constexpr std::uint8_t ConvertSplineKeys = 0x1;
} // namespace DbUpgradeFlag

// Faces per material, render vertices (by GroupRenderVertices, when the record has corner
// normals and no render vertices), no corner normals, and no vertex that no corner names.
// A record that does not hold together (as the mesh builder checks it) or has more than
// 65,535 used vertices is left unchanged, with one log line naming it: false.
bool CompileDbMesh(CDbMesh& mesh);
// Empties the face planes, edge planes, face materials and corner normals.
void StripDbMesh(CDbMesh& mesh);
// Tangents of the rotation and position keys from their Kochanek-Bartels parameters, for lists
// of two keys or more.
void ComputeDbSplineTangents(CDbAnimation& animation);
// The plain key lists become the spline keys' times and values; the spline lists are emptied.
void ConvertDbSplineKeys(CDbAnimation& animation);
