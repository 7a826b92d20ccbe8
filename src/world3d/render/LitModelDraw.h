#pragma once

// A 3D item's model drawn through the model renderer: its meshes alone, or lit by the
// lighting of its view (the projector's picture, its two strongest lights and the fog).

#include "foundation/Camera.h"
#include "foundation/Vector.h"
#include "world3d/model/3DModel.h"
#include "world3d/model/ModelRenderer.h"
#include "world3d/render/SceneLighting.h"

// The model's meshes seen through frame, lit at centre by lighting (null: neutral light,
// without projector or fog).
void DrawLitModel(CModelRenderer& renderer, CCamera& frame, const CSceneLighting* lighting, C3DModel& model,
                  const C3DVector& centre);
// The model's meshes alone, skinned over its skeleton when it has one, with the states the
// caller set.
void DrawModelMeshes(CModelRenderer& renderer, C3DModel& model);
