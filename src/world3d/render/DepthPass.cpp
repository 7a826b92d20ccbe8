// The depth pass: the view's model written into depth only, so that the items drawn after it
// pass behind the scenery the picture shows.

#include "world3d/render/ScenePasses.h"

#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"

void DrawDepthPass(CModelRenderer& renderer, CCamera& camera, CModelNodeTree& nodes, bool wireframe)
{
    renderer.SetCamera(&camera);
    if (wireframe)
        CRenderState::SetFillMode(RenderStateValues::FillWireframe);
    else
        CRenderState::SetColorMask(false, false, false, false);
    renderer.DrawNodes(nodes, true);
    CRenderState::SetColorMask(true, true, true, true);
    CRenderState::SetDepthWrite(false);
}
