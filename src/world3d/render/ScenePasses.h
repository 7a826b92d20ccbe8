#pragma once

// The passes of a fixed 3D view's layer over its 3D items, each through the view's renderer
// and fed by the view's lighting: the items reflected in the mirror, the model written into
// depth, and the shadows the shadow lights throw onto the picture.

#include "display/device/Direct3DTexture.h"
#include "foundation/Camera.h"
#include "geometry/ModelNode.h"
#include "world3d/model/ModelRenderer.h"
#include "world3d/render/LitModel.h"
#include "world3d/render/SceneLighting.h"

#include <span>

// The side of the square shadow texture the shadow pass draws into.
inline constexpr int ShadowTextureSide = 256;

// The items reflected in the lighting's mirror node, within its stencil: those wholly behind
// the mirror left out, those across it clipped by its plane. Nothing without a mirror mesh.
void DrawMirrorPass(CModelRenderer& renderer, CCamera& camera, const CSceneLighting& lighting,
                    std::span<const CLitModel> items);
// The nodes' meshes written into depth, colour writes off; as wireframe lines instead when
// asked.
void DrawDepthPass(CModelRenderer& renderer, CCamera& camera, CModelNodeTree& nodes, bool wireframe);
// Each shadow light's shadows of the items that cast one, darkening the picture: each item's
// silhouette drawn from the light into shadowTexture, then laid over the receivers' meshes as
// camera sees them, except where the shadow mask is opaque. Nothing without a texture.
void DrawShadowPass(CModelRenderer& renderer, CCamera& camera, const CSceneLighting& lighting,
                    std::span<const CLitModel> items, CDirect3D2DTexture* shadowTexture, CModelNodeTree& receivers);
