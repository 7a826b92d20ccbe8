#pragma once

// Draw states the span kernels draw once written in an equal form they know, with the same
// pixels: a texture modulated by the texture factor, the factor then being every vertex's
// diffuse colour; a texture's colour with its alpha modulated by the factor, drawn as the
// texture modulated by white of the factor's alpha (a colour times 255 stays itself); and a
// projected first stage that modulates the diffuse colour, which the kernels draw as a second
// stage over the diffuse colour.

#include "platform/raster/RasterClipper.h"
#include "platform/raster/RasterState.h"

#include <optional>
#include <vector>

namespace Raster {

enum class DrawRewrite { None, FactorAsDiffuse, FactorAlphaAsDiffuse, ProjectedAsSecondStage };

// The rewrite a draw takes, if any.
DrawRewrite FindDrawRewrite(const DrawState& state);

// The diffuse colour (0xAARRGGBB) every vertex carries in place of the factor, when the
// rewrite has one: the factor, or white of the factor's alpha.
std::optional<std::uint32_t> FactorDiffuse(const DrawState& state, DrawRewrite rewrite);

// The state as the rewrite draws it: the stage reading the diffuse colour in place of the
// factor (and modulating the texture's colour by it), or the projected stage moved to stage 1
// with its sampler and coordinates, stage 0 selecting the diffuse colour.
DrawState Rewritten(const DrawState& state, DrawRewrite rewrite);

// Whether the vertices may carry the factor as their diffuse colour: every w positive and
// finite, the largest at most 256 times the smallest, so that clipping keeps w inside that
// range and the colour divided back by the interpolated 1/w rounds to the factor exactly.
bool FactorFits(const std::vector<ClipVertex>& vertices);

// Sets every vertex's diffuse colour to the factor (0xAARRGGBB).
void SetDiffuse(std::vector<ClipVertex>& vertices, std::uint32_t factor);

} // namespace Raster
