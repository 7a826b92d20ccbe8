/*
 * Sets up pixel coordinates and draws a textured rectangle in them. DrawScreenQuad sets no
 * transforms, texture or blending itself, so its caller prepares these first, normally through
 * SetScreenTransforms.
 */
#include "ui/ScreenQuad.h"

#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "foundation/Matrix.h"
#include "foundation/Vector.h"

// Overwrites all three transforms without saving them, so callers that need the old ones Push
// before and Pop after. The mode is read at each call, so a changed screen size is followed.
void SetScreenTransforms()
{
    const CDisplayMode& mode = CDisplay::GetMode();
    const int kind = int(CDisplay::GetProjectionType()) | CMatrix::Orthographic;
    CRenderState::SetTransform(CRenderState::MatrixProjection,
                               CMatrix(0.0f, 0.0f, float(mode.width), float(mode.height), 0.0f, 1.0f, kind));
    CRenderState::SetTransform(CRenderState::MatrixView, CMatrix());
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
}

void DrawScreenQuad(const CClipRect& rect, float textureWidth, float textureHeight)
{
    const float u = 0.5f / textureWidth;
    const float v = 0.5f / textureHeight;
    const float left = float(rect.left);
    const float top = float(rect.top);
    // The far edges are one past the inclusive pixels: 0 to 639 spans 0 to 640, and with a
    // 640-wide texture pixel 639 samples 639.5/640.
    const float right = float(rect.right + 1);
    const float bottom = float(rect.bottom + 1);
    CRenderState::Begin(RenderStateValues::TriangleFan);
    CRenderState::TexCoord2(0, u, v);
    CRenderState::Vertex3(C3DVector(left, top, 0.0f));
    CRenderState::TexCoord2(0, 1.0f + u, v);
    CRenderState::Vertex3(C3DVector(right, top, 0.0f));
    CRenderState::TexCoord2(0, 1.0f + u, 1.0f + v);
    CRenderState::Vertex3(C3DVector(right, bottom, 0.0f));
    CRenderState::TexCoord2(0, u, 1.0f + v);
    CRenderState::Vertex3(C3DVector(left, bottom, 0.0f));
    CRenderState::End();
}
