// The hardware path of CSpr: images drawn into the core's pooled textures and from there
// onto the screen as textured quads through the render-state stack.

#include "display/sprite/Spr.h"

#include "display/DisplayLink.h"
#include "display/surface/ClipRect.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/device/Direct3DTexture.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "foundation/CoreLink.h"

#include <algorithm>

using namespace RenderStateValues;

namespace {

// Images this wide or high are drawn in tiles of this size.
constexpr LONG Tile = 128;

// The pool class of an image whose larger side is s: the first texture larger than s.
unsigned PoolSizeFor(LONG s)
{
    for (unsigned size : {16u, 32u, 64u})
        if (s < LONG(size))
            return size;
    return unsigned(Tile);
}

// In developer mode, holding the key "b" draws the quads unblended, transparent texels and all.
bool BlendingShownOff()
{
    if (!CCoreLink::Get().IsDeveloperMode())
        return false;
    static const DWORD key = GetKeyCode("b");
    const DWORD device = g_keyboard.deviceCode[key];
    return device < KeyboardBlock::CodeCount && g_keyboard.keyState[device] != 0;
}

} // namespace

void CSpr::DrawHardware(const SprTarget& target, LONG x, LONG y, DWORD image, float depth, const SprScale* scale) const
{
    // A scaled draw is already in design pixels, which its transform brings to the screen.
    const SprPoint at = scale ? SprPoint{x, y} : ScaleToInterface(x, y);
    SprRect frame{};
    Spr_Getz(m_buffer.data(), &target, at.x, at.y, LONG(image), &frame);
    const LONG s = std::max(frame.width, frame.height);
    CDisplayLink& core = CDisplayLink::Get();
    Tarnwel::CDirectDrawSurface* pool = core.GetSpriteTexturePool(PoolSizeFor(s));
    if (!pool)
        return;
    if (s < Tile) {
        DrawTexture(target, image, *pool, frame, at.x, at.y, depth);
        return;
    }
    for (LONG i = 0; i <= (frame.width - 1) / Tile; ++i) {
        for (LONG j = 0; j <= (frame.height - 1) / Tile; ++j) {
            const SprRect tile{frame.x + Tile * i, frame.y + Tile * j, std::min(frame.width - Tile * i, Tile),
                               std::min(frame.height - Tile * j, Tile)};
            SprTarget clip = target;
            clip.clipLeft = std::max(target.clipLeft, tile.x);
            clip.clipTop = std::max(target.clipTop, tile.y);
            clip.clipBottom = std::min(target.clipBottom, clip.clipTop + Tile);
            clip.clipRight = std::min(target.clipRight, clip.clipLeft + Tile);
            if (tile.width > 0 && tile.height > 0 && clip.clipRight - clip.clipLeft <= Tile &&
                clip.clipBottom - clip.clipTop <= Tile)
                DrawTexture(clip, image, *pool, tile, at.x, at.y, depth);
        }
    }
}

void CSpr::DrawTexture(SprTarget target, DWORD image, Tarnwel::CDirectDrawSurface& pool, const SprRect& rect, LONG x,
                       LONG y, float depth) const
{
    pool.LockViewport(nullptr);
    target.bits = pool.bits;
    target.pitch = pool.pitch;
    Spr_AffTexture(m_buffer.data(), &target, x, y, LONG(image));
    pool.UnlockViewport(0);
    if (rect.width <= 0 || rect.height <= 0)
        return;

    CRenderState::Push(false);
    CRenderState::SetTexture(0, pool.GetTexture());
    CRenderState::SetTextureWrap(0, WrapClamp, WrapClamp, WrapClamp);
    CRenderState::SetTextureFilter(0, FilterPoint, FilterPoint, FilterPoint);
    CRenderState::SetCullMode(CullNone);
    CRenderState::SetDepthTest(depth != 0.0f ? DepthZBuffer : DepthOff);
    CRenderState::SetDepthWrite(false);
    CRenderState::EnableColor(true);
    // Level 0 still shows at 7 / 255; level 31 is opaque white.
    const float alpha = float(std::min(8 * m_level + 7, LONG(255))) / 255.0f;
    CRenderState::SetColor(CVector4(1.0f, 1.0f, 1.0f, alpha));
    CRenderState::EnableBlending(true);
    if (m_level < OpaqueLevel) {
        CRenderState::SetTextureCombine(0, ArgTexture, OpModulate, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
        CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
    } else {
        CRenderState::SetTextureCombine(0, ArgTexture, OpSelectArg1, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
        CRenderState::SetBlendFunc(BlendOne, BlendAdd, BlendInverseSourceAlpha);
    }
    if (BlendingShownOff())
        CRenderState::EnableBlending(false);
    const CClipRect quad(rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1);
    const CClipRect texels(0, 0, rect.width, rect.height);
    DrawQuad(quad, texels, pool.width, depth);
    CRenderState::Pop();
}

void CSpr::DrawQuad(const CClipRect& quad, const CClipRect& texels, DWORD textureSize, float depth)
{
    const float n = float(textureSize);
    const float u0 = float(texels.left) / n, u1 = float(texels.right) / n;
    const float v0 = float(texels.top) / n, v1 = float(texels.bottom) / n;
    // Pixel centres lie on whole coordinates: the quad's edges are half a pixel outside them.
    const float x0 = float(quad.left) - 0.5f, x1 = float(quad.right) + 0.5f;
    const float y0 = float(quad.top) - 0.5f, y1 = float(quad.bottom) + 0.5f;
    CRenderState::Begin(TriangleFan);
    CRenderState::TexCoord2(0, u0, v0);
    CRenderState::Vertex3(C3DVector(x0, y0, depth));
    CRenderState::TexCoord2(0, u1, v0);
    CRenderState::Vertex3(C3DVector(x1, y0, depth));
    CRenderState::TexCoord2(0, u1, v1);
    CRenderState::Vertex3(C3DVector(x1, y1, depth));
    CRenderState::TexCoord2(0, u0, v1);
    CRenderState::Vertex3(C3DVector(x0, y1, depth));
    CRenderState::End();
}
