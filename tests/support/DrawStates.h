#pragma once

// The states of the render-state stack that a sprite draw sets, as they stand at a draw, for
// draw handlers that record what the stack was asked to draw.

#include "display/device/RenderState.h"

#include <cstdint>

class CTexture;

struct DrawStates {
    std::uint32_t primitive = 0;
    CTexture* texture = nullptr;
    CSamplerState sampler;
    CTextureStageState stage;
    CDepthState depth;
    CRasterState raster;
    CBlendState blend;
    CColorState color;
};

// Copies the stack's current states into states; the texture is the first stage's.
inline void ReadDrawStates(DrawStates& states)
{
    states.primitive = CRenderState::Streams().Current().primitive;
    states.sampler = CRenderState::Sampler(0).Current();
    states.texture = states.sampler.texture;
    states.stage = CRenderState::Stage(0).Current();
    states.depth = CRenderState::Depth().Current();
    states.raster = CRenderState::Raster().Current();
    states.blend = CRenderState::Blend().Current();
    states.color = CRenderState::Color().Current();
}
