#pragma once

// The state record of the software device: the value of every Set* call, in plain structs,
// as the rasteriser reads them. Bound resources are borrowed here; the device holds their
// bindings.

#include "platform/d3d9/D3D9Limits.h"
#include "platform/d3d9/D3D9Types.h"

#include <array>
#include <map>

struct IDirect3DBaseTexture9;
class SoftVertexBuffer;
class SoftIndexBuffer;
class SoftSurface;

struct StreamSource {
    SoftVertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

struct LightSlot {
    D3DLIGHT9 light{};
    bool enabled = false;
};

using Palette = std::array<PALETTEENTRY, D3D9Limits::PaletteEntries>;

struct DeviceState {
    std::array<DWORD, D3DRS_COUNT> renderStates{};
    std::array<std::array<DWORD, D3DTSS_COUNT>, D3D9Limits::TextureStages> stageStates{};
    std::array<std::array<DWORD, D3DSAMP_COUNT>, D3D9Limits::Samplers> samplerStates{};
    std::array<D3DMATRIX, D3D9Limits::Transforms> transforms{};
    std::map<DWORD, LightSlot> lights;
    D3DMATERIAL9 material{};
    D3DVIEWPORT9 viewport{};
    // Right and bottom exclusive; drawn and cleared within under D3DRS_SCISSORTESTENABLE.
    RECT scissorRect{};
    std::array<std::array<float, 4>, D3D9Limits::ClipPlanes> clipPlanes{};
    std::array<IDirect3DBaseTexture9*, D3D9Limits::Samplers> textures{};
    std::array<StreamSource, D3D9Limits::Streams> streams{};
    SoftIndexBuffer* indices = nullptr;
    DWORD fvf = 0;
    std::map<UINT, Palette> palettes;
    UINT currentPalette = 0xFFFF;
    bool softwareVertexProcessing = false;
    std::array<SoftSurface*, D3D9Limits::RenderTargets> renderTargets{};
    SoftSurface* depthStencil = nullptr;
    bool inScene = false;
};

// Sets every value of the record to the real interface's default, bindings excepted;
// autoDepth says whether the device has a depth buffer (z enabled by default then).
void SetDefaultStates(DeviceState& state, bool autoDepth);
