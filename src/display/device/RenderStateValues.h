#pragma once

// The engine's values for the render-state stack's settings, as the drawing code passes them
// to CRenderState.

#include <cstdint>

namespace RenderStateValues {

// Cull modes.
inline constexpr std::uint32_t CullNone = 0;

// Fill modes.
inline constexpr std::uint32_t FillSolid = 2;

// Depth tests.
inline constexpr std::uint32_t DepthOff = 0;
inline constexpr std::uint32_t DepthZBuffer = 1;

// Texture addressing and filtering.
inline constexpr std::uint32_t WrapClamp = 2;
inline constexpr std::uint32_t FilterPoint = 1;
inline constexpr std::uint32_t FilterLinear = 2;

// Texture-stage arguments and operations.
inline constexpr std::uint32_t ArgCurrent = 0;
inline constexpr std::uint32_t ArgTexture = 3;
inline constexpr std::uint32_t OpSelectArg1 = 1;
inline constexpr std::uint32_t OpModulate = 3;

// Blend factors and operations.
inline constexpr std::uint32_t BlendOne = 1;
inline constexpr std::uint32_t BlendSourceAlpha = 7;
inline constexpr std::uint32_t BlendInverseSourceAlpha = 9;
inline constexpr std::uint32_t BlendAdd = 0;

// Primitive kinds for Begin.
inline constexpr std::uint32_t TriangleFan = 7;

} // namespace RenderStateValues
