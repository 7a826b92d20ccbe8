#pragma once

// Where the vertex stage leaves each attribute it hands to the pixels: the slots of a clip
// vertex's varyings. The vertex processor writes them, the clipper and the rasteriser
// interpolate them (perspective-correct), and the pixel stage reads them back by these
// names. Only the first `count` slots of a draw are live (see ActiveVaryings).

namespace Raster::Varying {

// Diffuse and specular colours, RGBA, each component in 0..255, already clamped.
constexpr int Diffuse = 0;
constexpr int Specular = 4;

// The vertex fog factor in 0..1, 1 meaning no fog: what FOGVERTEXMODE computes, or the
// specular alpha when no vertex fog mode applies (pre-transformed or application fog).
// Used by the pixel stage when fog is enabled and FOGTABLEMODE is NONE.
constexpr int Fog = 8;

// The eye-space depth table fog reads: the eye-space z of the vertex (RANGEFOGENABLE only
// changes vertex fog, as in Direct3D); for pre-transformed vertices, 1 / RHW. In the units
// of FOGSTART and FOGEND, so the pixel stage applies the table formula to it as is.
constexpr int FogDepth = 9;

// Texture coordinates of stage s (after its texture-coordinate index, generation and
// transform) at FirstTexCoord + 4 * s, as s, t, r, q. Components a stage does not produce are
// 0 but q, which is 1; when the stage is projected, q holds the divisor (the last of its
// COUNTn components, or of the set's floats when no transform applies), the components
// before it keep their slots, and the pixel stage divides s, t and r by it.
constexpr int FirstTexCoord = 10;
constexpr int TexCoordComponents = 4;
constexpr int Stages = 8;

constexpr int Count = FirstTexCoord + TexCoordComponents * Stages;

constexpr int TexCoord(int stage) { return FirstTexCoord + TexCoordComponents * stage; }

} // namespace Raster::Varying
