#pragma once

// The engine's values for the render-state stack's settings, as the drawing code passes them
// to CRenderState.

#include <cstdint>

namespace RenderStateValues {

// Clear flags.
inline constexpr std::uint32_t ClearColour = 0x1;
inline constexpr std::uint32_t ClearDepth = 0x2;
inline constexpr std::uint32_t ClearStencil = 0x4;

// Cull modes.
inline constexpr std::uint32_t CullNone = 0;
inline constexpr std::uint32_t CullCounterClockwise = 1;
inline constexpr std::uint32_t CullClockwise = 2;

// Fill modes.
inline constexpr std::uint32_t FillWireframe = 1;
inline constexpr std::uint32_t FillSolid = 2;

// Depth tests.
inline constexpr std::uint32_t DepthOff = 0;
inline constexpr std::uint32_t DepthZBuffer = 1;

// Alpha tests.
inline constexpr std::uint32_t AlphaGreaterEqual = 4;

// Stencil mode, tests and operations.
inline constexpr std::uint32_t StencilOn = 1;
inline constexpr std::uint32_t StencilKeep = 0;
inline constexpr std::uint32_t StencilReplace = 2;
inline constexpr std::uint32_t StencilEqual = 5;
inline constexpr std::uint32_t StencilAlways = 7;

// Fog modes.
inline constexpr std::uint32_t FogLinear = 2;

// Texture addressing and filtering.
inline constexpr std::uint32_t WrapClamp = 2;
inline constexpr std::uint32_t FilterPoint = 1;
inline constexpr std::uint32_t FilterLinear = 2;

// Texture-coordinate generation and transform flags.
inline constexpr std::uint32_t CameraSpacePosition = 5;
inline constexpr std::uint32_t ProjectedFourCoordinates = 0x18;

// Texture environment modes.
inline constexpr std::uint32_t EnvTextureTimesIncoming = 2;

// Texture-stage arguments and operations.
inline constexpr std::uint32_t ArgCurrent = 0;
inline constexpr std::uint32_t ArgDiffuse = 1;
inline constexpr std::uint32_t ArgTexture = 3;
inline constexpr std::uint32_t ArgInverseTexture = 6;
inline constexpr std::uint32_t OpSelectArg1 = 1;
inline constexpr std::uint32_t OpSelectArg2 = 2;
inline constexpr std::uint32_t OpModulate = 3;
inline constexpr std::uint32_t OpModulate2x = 4;

// Blend factors and operations.
inline constexpr std::uint32_t BlendZero = 0;
inline constexpr std::uint32_t BlendOne = 1;
inline constexpr std::uint32_t BlendSourceAlpha = 7;
inline constexpr std::uint32_t BlendInverseSourceAlpha = 9;
inline constexpr std::uint32_t BlendAdd = 0;
inline constexpr std::uint32_t BlendSubtract = 1;

// Light kinds, added together.
inline constexpr std::uint32_t LightPoint = 1;
inline constexpr std::uint32_t LightDirectional = 2;
inline constexpr std::uint32_t LightSpot = 4;
inline constexpr std::uint32_t LightAttenuated = 0x10;

// Primitive kinds for Begin.
inline constexpr std::uint32_t Points = 1;
inline constexpr std::uint32_t LineList = 2;
inline constexpr std::uint32_t LineStrip = 3;
inline constexpr std::uint32_t LineLoop = 4;
inline constexpr std::uint32_t TriangleList = 5;
inline constexpr std::uint32_t TriangleStrip = 6;
inline constexpr std::uint32_t TriangleFan = 7;

} // namespace RenderStateValues
