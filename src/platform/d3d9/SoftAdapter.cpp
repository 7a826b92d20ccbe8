/*
 * Answers questions about one fixed software adapter from constant tables, so the answers do not
 * depend on the card in the machine. Modes crosses the size table with the rate table for a
 * format, and HasMode searches that same list, so an entry added to a table shows up in both. Caps
 * fills the capability record from the constants in D3D9Limits, and the device keeps a copy to
 * check its create calls against.
 */
#include "platform/d3d9/SoftAdapter.h"

#include "platform/d3d9/D3D9Limits.h"

#include <cstring>

namespace SoftAdapter {

namespace {

struct Size {
    UINT width;
    UINT height;
};

constexpr Size Sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
constexpr UINT Rates[] = {60, 75};

// Folds a format to the one its modes are listed under, by pixel size. D3DFMT_UNKNOWN marks a
// format without modes, for which Modes returns an empty list.
D3DFORMAT ModeFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        return D3DFMT_X8R8G8B8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return D3DFMT_R5G6B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

} // namespace

std::vector<D3DDISPLAYMODE> Modes(D3DFORMAT format)
{
    std::vector<D3DDISPLAYMODE> modes;
    const D3DFORMAT shown = ModeFormat(format);
    if (shown == D3DFMT_UNKNOWN)
        return modes;
    // Sizes vary slowest: the list runs 640x480 at 60, 640x480 at 75, 800x600 at 60 and so on,
    // eight modes in total. Programs enumerate modes by index, so the order of the tables is
    // visible to them.
    for (const Size& size : Sizes)
        for (UINT rate : Rates)
            modes.push_back({size.width, size.height, rate, shown});
    return modes;
}

bool HasMode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate)
{
    // Modes would accept A8R8G8B8 and list the X8R8G8B8 modes for it, so formats that cannot be
    // displayed are turned away here first. After that, 800x600 is found with rate 0 or 75 but not
    // with rate 72.
    if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_R5G6B5)
        return false;
    for (const D3DDISPLAYMODE& mode : Modes(format))
        if (mode.Width == width && mode.Height == height && (refreshRate == 0 || mode.RefreshRate == refreshRate))
            return true;
    return false;
}

D3DDISPLAYMODE DesktopMode() { return {1024, 768, 60, D3DFMT_X8R8G8B8}; }

D3DADAPTER_IDENTIFIER9 Identifier()
{
    D3DADAPTER_IDENTIFIER9 id{};
    std::strcpy(id.Driver, "fendral_d3d9");
    std::strcpy(id.Description, "Fendral software rasteriser");
    std::strcpy(id.DeviceName, "\\\\.\\DISPLAY1");
    id.DriverVersion.QuadPart = 0x0009000000000001LL;
    id.DeviceIdentifier = {0x6a5e1f3c, 0x2b7d, 0x4c19, {0x9e, 0x41, 0x5d, 0x0b, 0x73, 0xa2, 0xc8, 0x16}};
    return id;
}

bool IsDeviceType(D3DDEVTYPE type) { return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF; }

D3DCAPS9 Caps(D3DDEVTYPE type)
{
    using namespace D3D9Limits;
    // Zeroed first, so a capability that is not set below is reported as absent.
    D3DCAPS9 caps{};
    caps.DeviceType = type;
    caps.AdapterOrdinal = 0;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    // The device transforms and lights vertices itself, so mixed processing is offered.
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    // Every operation of D3DTEXTUREOP, bump mapping included.
    for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op)
        caps.TextureOpCaps |= D3DTexOpCap(static_cast<D3DTEXTUREOP>(op));
    caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                       D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR |
                       D3DSTENCILCAPS_TWOSIDED;
    caps.MaxTextureWidth = TextureSizeMax;
    caps.MaxTextureHeight = TextureSizeMax;
    caps.MaxVolumeExtent = VolumeExtentMax;
    caps.MaxTextureBlendStages = TextureStages;
    caps.MaxSimultaneousTextures = TextureStages;
    caps.MaxActiveLights = ActiveLights;
    caps.MaxUserClipPlanes = ClipPlanes;
    caps.MaxVertexBlendMatrices = VertexBlendMatrices;
    caps.MaxVertexBlendMatrixIndex = VertexBlendMatrixIndex;
    caps.MaxPointSize = PointSizeMax;
    caps.FVFCaps = D3DFVFCAPS_PSIZE | (TextureSets & D3DFVFCAPS_TEXCOORDCOUNTMASK);
    caps.MaxPrimitiveCount = MaxPrimitives;
    caps.MaxVertexIndex = MaxVertexIndex;
    caps.MaxStreams = Streams;
    caps.MaxStreamStride = StreamStrideMax;
    // Fixed function only: no shader model at all.
    caps.VertexShaderVersion = D3DVS_VERSION(0, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(0, 0);
    caps.NumSimultaneousRTs = RenderTargets;
    return caps;
}

bool IsDisplayFormat(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5; }

// Alpha is accepted in the back buffer only; a display format with alpha matches neither test and
// yields false.
bool IsBackBufferFormat(D3DFORMAT display, D3DFORMAT backBuffer)
{
    if (display == D3DFMT_X8R8G8B8)
        return backBuffer == D3DFMT_X8R8G8B8 || backBuffer == D3DFMT_A8R8G8B8;
    if (display == D3DFMT_R5G6B5)
        return backBuffer == D3DFMT_R5G6B5;
    return false;
}

} // namespace SoftAdapter
