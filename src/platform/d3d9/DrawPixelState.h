#pragma once

// The pixel side of a draw's state: the device's recorded depth, stencil, fog, texture-stage
// and sampler states become the rasteriser's plain state, and the bound textures views on
// their levels.

#include "platform/d3d9/DeviceState.h"
#include "platform/raster/PixelStore.h"
#include "platform/raster/RasterState.h"

#include <array>
#include <cstdint>
#include <vector>

// An enumeration value recorded by the device, or the fallback when it lies outside the
// values the rasteriser models.
template <class E>
E Enumerated(DWORD value, DWORD first, DWORD last, E fallback)
{
    return value >= first && value <= last ? static_cast<E>(value) : fallback;
}

// A view on a block of pixels, for the draw.
Raster::PixelView ViewOf(PixelStore& store);

// Views on the bound textures' levels and the current palette, which a draw state points
// into: kept by the device from one draw to the next.
struct DrawTextures {
    std::array<std::vector<Raster::PixelView>, Raster::MaxStages> levels;
    std::array<std::uint32_t, D3D9Limits::PaletteEntries> palette{};
};

// Fills the depth, stencil, fog colour, fill, blend, stage and sampler parts of s from the
// device's state (the vertex state carries the rest of fog and the coordinates' projection).
void SetPixelDrawState(const DeviceState& d, Raster::DrawState& s, DrawTextures& textures);
