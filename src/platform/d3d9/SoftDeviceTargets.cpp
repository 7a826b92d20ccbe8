// Render targets, scenes, clears and copies of the software device.

#include "platform/raster/PixelOps.h"
#include "platform/d3d9/SoftDevice.h"
#include "platform/d3d9/SoftSurface.h"
#include "platform/d3d9/StretchCopy.h"

#include <algorithm>

// Gives null for a null surface, for one of another class and for one of another device. A caller
// that allows null must test the original pointer as well to tell these apart.
SoftSurface* SoftDevice::OwnSurface(IDirect3DSurface9* surface) const
{
    auto* own = dynamic_cast<SoftSurface*>(surface);
    return own != nullptr && own->Device() == this ? own : nullptr;
}

// =============================================================================================
// Targets and scenes
// =============================================================================================

HRESULT SoftDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    SoftSurface* own = OwnSurface(surface);
    // Slot 0 always has a target; a target must have been made for rendering.
    if (index >= m_caps.NumSimultaneousRTs || (surface == nullptr && index == 0) ||
        (surface != nullptr && (own == nullptr || (own->Usage() & D3DUSAGE_RENDERTARGET) == 0)))
        return Finish("SetRenderTarget", {index, CallLog::Arg(surface)}, D3DERR_INVALIDCALL);
    // The slot must hold the new target before the viewport is reset, since the reset takes its
    // size from slot 0. Other slots may be emptied with null and leave the viewport alone.
    Rebind(m_state.renderTargets[index], own);
    // A new first target resets the viewport and the scissor rectangle to the whole of it.
    if (index == 0)
        SetFullViewport();
    return Finish("SetRenderTarget", {index, CallLog::Arg(surface)}, D3D_OK);
}

HRESULT SoftDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (surface == nullptr || index >= m_caps.NumSimultaneousRTs)
        return D3DERR_INVALIDCALL;
    SoftSurface* target = m_state.renderTargets[index];
    // An empty slot is reported as D3DERR_NOTFOUND, unlike a bad argument, and the output pointer
    // is not written.
    if (target == nullptr)
        return D3DERR_NOTFOUND;
    // The reference belongs to the caller, who must release it.
    target->AddRef();
    *surface = target;
    return D3D_OK;
}

HRESULT SoftDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    SoftSurface* own = OwnSurface(surface);
    // Null is allowed and means drawing without a depth buffer. The size is not compared with the
    // render target, which is why Clear cuts its areas to the depth surface.
    if (surface != nullptr && (own == nullptr || (own->Usage() & D3DUSAGE_DEPTHSTENCIL) == 0))
        return Finish("SetDepthStencilSurface", {CallLog::Arg(surface)}, D3DERR_INVALIDCALL);
    Rebind(m_state.depthStencil, own);
    return Finish("SetDepthStencilSurface", {CallLog::Arg(surface)}, D3D_OK);
}

HRESULT SoftDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    if (m_state.depthStencil == nullptr)
        return D3DERR_NOTFOUND;
    m_state.depthStencil->AddRef();
    *surface = m_state.depthStencil;
    return D3D_OK;
}

HRESULT SoftDevice::BeginScene()
{
    // Scenes do not nest: a second begin fails and leaves the first open. CheckDraw refuses draws
    // while inScene is false.
    if (m_state.inScene)
        return Finish("BeginScene", {}, D3DERR_INVALIDCALL);
    m_state.inScene = true;
    return Finish("BeginScene", {}, D3D_OK);
}

HRESULT SoftDevice::EndScene()
{
    if (!m_state.inScene)
        return Finish("EndScene", {}, D3DERR_INVALIDCALL);
    m_state.inScene = false;
    return Finish("EndScene", {}, D3D_OK);
}

// =============================================================================================
// Clears and copies
// =============================================================================================

namespace {

// Rectangles that do not meet give reversed edges instead of an error: 0 to 10 and 20 to 30 give
// left 20 and right 10. IsEmpty catches that, so test the result before filling.
RECT Intersect(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The sums cannot wrap for a viewport that SetViewport accepted, because it lies inside the render
// target.
RECT ViewportRect(const D3DVIEWPORT9& v)
{
    return {static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
            static_cast<LONG>(v.Y + v.Height)};
}

// A surface that the device itself can fill or copy into: in the default pool, and an
// off-screen plain surface or a render target (a render-target texture level included).
bool IsDeviceTarget(const SoftSurface& s)
{
    if (s.Pool() != D3DPOOL_DEFAULT)
        return false;
    return s.Role() == SurfaceRole::OffscreenPlain || (s.Usage() & D3DUSAGE_RENDERTARGET) != 0;
}

} // namespace

// Fills the colour target, the depth bits and the stencil bits as the flags ask, within the
// viewport, the scissor rectangle if enabled, and the caller's rectangles if given. It does not
// need an open scene.
HRESULT SoftDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    const std::initializer_list<std::uint64_t> args = {count, flags, color, CallLog::Arg(z), stencil};
    constexpr DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    SoftSurface* target = m_state.renderTargets[0];
    SoftSurface* depth = m_state.depthStencil;
    // The count and the pointer must agree: rectangles without a count are refused, as is a count
    // without rectangles.
    const bool badRects = (count != 0) != (rects != nullptr);
    const bool needsDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
    // The negated range test also refuses a NaN depth. The null test on depth stands before the
    // stencil test, which reads its format.
    if (flags == 0 || (flags & ~known) != 0 || badRects || !(z >= 0.0f && z <= 1.0f) ||
        (needsDepth && depth == nullptr) || ((flags & D3DCLEAR_STENCIL) != 0 && depth->Format().stencilBits == 0))
        return Finish("Clear", args, D3DERR_INVALIDCALL);

    std::vector<RECT> areas;
    RECT viewport = ViewportRect(m_state.viewport);
    if (m_state.renderStates[D3DRS_SCISSORTESTENABLE] != 0)
        viewport = Intersect(viewport, m_state.scissorRect);
    // Without rectangles the whole clipped viewport is the one area to clear.
    if (count == 0)
        areas.push_back(viewport);
    for (DWORD i = 0; i < count; ++i)
        areas.push_back(Intersect(viewport, {rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}));

    const DWORD colorValue = PackFormatColor(target->Format(), color);
    DWORD depthMask = 0;
    DWORD depthValue = 0;
    // Depth and stencil share one packed value, so the mask picks the bits to write. Clearing only
    // the depth of a D3DFMT_D24S8 surface leaves its 8 stencil bits as they are.
    if (needsDepth) {
        const FormatInfo& format = depth->Format();
        depthValue = PackDepthStencil(format, z, stencil);
        depthMask = ((flags & D3DCLEAR_ZBUFFER) != 0 ? DepthMask(format) : 0) |
                    ((flags & D3DCLEAR_STENCIL) != 0 ? StencilMask(format) : 0);
    }
    for (const RECT& area : areas) {
        if (IsEmpty(area))
            continue;
        if ((flags & D3DCLEAR_TARGET) != 0)
            FillPixels(target->Pixels(), area, colorValue, 0xFFFFFFFF);
        if (needsDepth) {
            // The depth buffer may be larger than the target; never smaller in what it covers.
            const RECT depthArea =
                Intersect(area, {0, 0, static_cast<LONG>(depth->Width()), static_cast<LONG>(depth->Height())});
            if (!IsEmpty(depthArea))
                FillPixels(depth->Pixels(), depthArea, depthValue, depthMask);
        }
    }
    return Finish("Clear", args, D3D_OK);
}

HRESULT SoftDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    SoftSurface* own = OwnSurface(surface);
    RECT area{};
    // ResolveRect writes the rectangle to fill into area and comes last, since it needs the size
    // of a surface already known to be there.
    if (own == nullptr || !IsDeviceTarget(*own) || !own->Format().HasColorMasks() || own->IsBusy() ||
        !ResolveRect(rect, own->Width(), own->Height(), area))
        return Finish("ColorFill", {CallLog::Arg(surface), color}, D3DERR_INVALIDCALL);
    // The colour is packed for the surface's format once, and the full mask replaces every bit of
    // each pixel.
    FillPixels(own->Pixels(), area, PackFormatColor(own->Format(), color), 0xFFFFFFFF);
    return Finish("ColorFill", {CallLog::Arg(surface), color}, D3D_OK);
}

HRESULT SoftDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    const std::initializer_list<std::uint64_t> args = {CallLog::Arg(source), CallLog::Arg(dest), filter};
    SoftSurface* from = OwnSurface(source);
    SoftSurface* to = OwnSurface(dest);
    RECT fromArea{};
    RECT toArea{};
    // The formats are read before the null checks below, so a missing surface stands in as
    // D3DFMT_UNKNOWN; the condition then refuses it before its pointer is used.
    const D3DFORMAT fromFormat = from != nullptr ? from->Format().format : D3DFMT_UNKNOWN;
    const D3DFORMAT toFormat = to != nullptr ? to->Format().format : D3DFMT_UNKNOWN;
    if (from == nullptr || to == nullptr || from == to || filter > D3DTEXF_LINEAR || from->Pool() != D3DPOOL_DEFAULT ||
        !IsDeviceTarget(*to) || from->IsBusy() || to->IsBusy() ||
        (fromFormat != toFormat && !IsStretchConversion(fromFormat, toFormat)) || from->Format().IsCompressed() ||
        !ResolveRect(sourceRect, from->Width(), from->Height(), fromArea) ||
        !ResolveRect(destRect, to->Width(), to->Height(), toArea))
        return Finish("StretchRect", args, D3DERR_INVALIDCALL);
    // A plain texture level is no source; only render targets stretch, plain surfaces copy 1:1.
    const bool scaled = fromArea.right - fromArea.left != toArea.right - toArea.left ||
                        fromArea.bottom - fromArea.top != toArea.bottom - toArea.top;
    // scaled compares widths and heights, not positions, so moving a 64 by 64 area elsewhere is a
    // plain copy even with a linear filter. Going to 128 by 128 with that filter blends colours
    // and needs a render target as the destination.
    if ((from->Role() == SurfaceRole::TextureLevel && (from->Usage() & D3DUSAGE_RENDERTARGET) == 0) ||
        (scaled && (to->Usage() & D3DUSAGE_RENDERTARGET) == 0))
        return Finish("StretchRect", args, D3DERR_INVALIDCALL);
    // One format without filtering moves whole pixels; a conversion or a blend reads colours.
    if (fromFormat == toFormat && (filter != D3DTEXF_LINEAR || !scaled))
        StretchPixels(from->Pixels(), fromArea, to->Pixels(), toArea);
    else
        StretchConvertPixels(from->Pixels(), fromArea, to->Pixels(), toArea, filter);
    return Finish("StretchRect", args, D3D_OK);
}

HRESULT SoftDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    SoftSurface* from = OwnSurface(renderTarget);
    SoftSurface* to = OwnSurface(dest);
    // Equal format and size let the bytes be taken over whole, with no conversion and no
    // rectangles. The destination must be in system memory and not busy.
    if (from == nullptr || to == nullptr || (from->Usage() & D3DUSAGE_RENDERTARGET) == 0 ||
        to->Pool() != D3DPOOL_SYSTEMMEM || to->IsBusy() || from->Format().format != to->Format().format ||
        from->Width() != to->Width() || from->Height() != to->Height())
        return Finish("GetRenderTargetData", {CallLog::Arg(renderTarget), CallLog::Arg(dest)}, D3DERR_INVALIDCALL);
    to->Pixels().bytes = from->Pixels().bytes;
    return Finish("GetRenderTargetData", {CallLog::Arg(renderTarget), CallLog::Arg(dest)}, D3D_OK);
}
