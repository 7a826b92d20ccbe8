#include "display/device/DebugRect.h"

#include "display/device/RenderState.h"

namespace {

constexpr std::uint32_t LineLoop = 4;
constexpr std::uint32_t TriangleFan = 7;

} // namespace

void DrawDebugRect(const CClipRect* rect, float depth, bool filled)
{
    if (rect == nullptr)
        return;
    // Pixel centres lie on whole coordinates: an outline runs through them, a quad covers
    // whole pixels from half a pixel outside them.
    const float inset = filled ? 0.5f : 0.0f;
    const float left = float(rect->left) - inset;
    const float top = float(rect->top) - inset;
    const float right = float(rect->right) + inset;
    const float bottom = float(rect->bottom) + inset;
    CRenderState::Begin(filled ? TriangleFan : LineLoop);
    CRenderState::Vertex3(C3DVector(left, top, depth));
    CRenderState::Vertex3(C3DVector(right, top, depth));
    CRenderState::Vertex3(C3DVector(right, bottom, depth));
    CRenderState::Vertex3(C3DVector(left, bottom, depth));
    CRenderState::End();
}
