/*
 * Draws a rectangle as four immediate-mode vertices at one depth, or nothing when the rectangle is
 * null.
 */
#include "display/device/DebugRect.h"

#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"

using namespace RenderStateValues;

void DrawDebugRect(const CClipRect* rect, float depth, bool filled)
{
    if (rect == nullptr)
        return;
    const float left = float(rect->left);
    const float top = float(rect->top);
    const float right = float(rect->right);
    const float bottom = float(rect->bottom);
    // The corners follow the rectangle's edge in turn, which lets the same four vertices serve the
    // fan and the line loop; a zigzag order would make the outline cross itself.
    CRenderState::Begin(filled ? TriangleFan : LineLoop);
    CRenderState::TexCoord2(0, 0.0f, 0.0f);
    CRenderState::Vertex3(C3DVector(left, top, depth));
    CRenderState::TexCoord2(0, 0.0f, 1.0f);
    CRenderState::Vertex3(C3DVector(left, bottom, depth));
    CRenderState::TexCoord2(0, 1.0f, 1.0f);
    CRenderState::Vertex3(C3DVector(right, bottom, depth));
    CRenderState::TexCoord2(0, 1.0f, 0.0f);
    CRenderState::Vertex3(C3DVector(right, top, depth));
    CRenderState::End();
}
