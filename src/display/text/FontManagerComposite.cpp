// Screen text put on the screen through the render-state stack: the clip of the text surface
// goes, tile by tile, through one of the core's square alpha textures, each drawn as a quad
// that blends the text's colour by its coverage.

#include "display/sprite/Spr.h"
#include "display/device/DebugRect.h"
#include "display/device/RenderStateValues.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/DisplayLink.h"
#include "display/text/FontManager.h"
#include "display/input/Input.h"
#include "display/surface/PixelFormat.h"
#include "display/device/RenderState.h"
#include "display/text/TextComposite.h"
#include "foundation/CoreLink.h"

#include <span>

using Tarnwel::CDirectDrawSurface;

using namespace RenderStateValues;

namespace {

// The engine key "b": in developer mode, text draws unblended while it is held.
constexpr DWORD DebugKey = 48;

bool DebugKeyHeld()
{
    if (!CCoreLink::Get().IsDeveloperMode())
        return false;
    const DWORD device = g_keyboard.deviceCode[DebugKey];
    return device < KeyboardBlock::CodeCount && g_keyboard.keyState[device] != 0;
}

// The tile of the text surface, converted to coverage over white, into the top left of the
// texture.
void FillTile(CDirectDrawSurface& textSurface, const CClipRect& tile, CDirectDrawSurface& texture, const CColor& color)
{
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&textSurface, Tarnwel::SurfaceLockRead);
    if (textSurface.bits == nullptr)
        return;
    const CClipRect area(0, 0, tile.Width() - 1, tile.Height() - 1);
    texture.LockViewport(&area);
    const auto width = static_cast<std::size_t>(tile.Width());
    for (LONG row = 0; row < tile.Height(); ++row) {
        const auto* pixels = static_cast<const DWORD*>(textSurface.bits) +
                             static_cast<std::ptrdiff_t>(tile.top + row) * textSurface.pitch + tile.left;
        auto* texels = static_cast<DWORD*>(texture.bits) + static_cast<std::ptrdiff_t>(row) * texture.pitch;
        TextPixelsToAlpha(std::span(pixels, width), std::span(texels, width), color);
    }
    texture.UnlockViewport(0);
}

void SetScreenProjection()
{
    const CDisplayMode& mode = CDisplay::GetMode();
    const float right = float(LONG(mode.width) - 1) + 1.0f;
    const float bottom = float(LONG(mode.height) - 1) + 1.0f;
    const int kind = int(CDisplay::GetProjectionType()) | CMatrix::Orthographic;
    CRenderState::SetTransform(CRenderState::MatrixProjection, CMatrix(0, 0, right, bottom, 0, 1, kind));
    CRenderState::SetTransform(CRenderState::MatrixView, CMatrix());
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
}

} // namespace

void CFontManager::CompositeText(CDirectDrawSurface* textSurface, const CClipRect& clip, int x, int y,
                                 const DWORD* color)
{
    // Text pixels and texels are both 32-bit words.
    if (textSurface == nullptr || color == nullptr || GetPixelFormat(textSurface->format).BytesPerPixel() != 4)
        return;
    // Only what lies on the text surface is read.
    const CClipResult source =
        ClipToArea(clip, static_cast<LONG>(textSurface->width), static_cast<LONG>(textSurface->height));
    if (!source.valid)
        return;
    const LONG size = TextTileSize(source.rect.Width(), source.rect.Height());
    CDirectDrawSurface* tile = CDisplayLink::Get().GetTextTile(static_cast<unsigned>(size));
    if (tile == nullptr || tile->GetTexture() == nullptr || GetPixelFormat(tile->format).BytesPerPixel() != 4)
        return;
    const CColor colour(*color);
    const bool debug = DebugKeyHeld();

    CRenderState::Push(false);
    SetScreenProjection();
    CRenderState::SetTexture(0, tile->GetTexture());
    CRenderState::EnableColor(true);
    CRenderState::SetTextureFilter(0, FilterPoint, FilterPoint, FilterPoint);
    CRenderState::EnableBlending(!debug);
    CRenderState::SetCullMode(CullNone);
    ForEachTextTile(source.rect, [&](const CClipRect& part) {
        FillTile(*textSurface, part, *tile, colour);
        CRenderState::SetColor(CVector4::FromARGB(colour.value));
        CRenderState::SetTextureCombine(0, ArgTexture, OpModulate, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
        CRenderState::SetBlendFunc(BlendSourceAlpha, BlendAdd, BlendInverseSourceAlpha);
        const CClipRect landing(part.left + x, part.top + y, part.right + x, part.bottom + y);
        CSpr::DrawQuad(landing, CClipRect(0, 0, part.Width(), part.Height()), DWORD(size), 0.0f);
    });
    if (debug) {
        CRenderState::Push(false);
        CRenderState::EnableColor(true);
        CRenderState::SetColor(CVector4{1, 0, 0, 1});
        const CClipRect outline(source.rect.left + x, source.rect.top + y, source.rect.right + x,
                                source.rect.bottom + y);
        DrawDebugRect(&outline, 0.0f, false);
        CRenderState::Pop();
    }
    CRenderState::Pop();
}
