#pragma once

// Tunables of the software device, in one place: the capabilities it reports and the sizes of
// its state tables follow from these.

#include <cstddef>

namespace D3D9Limits {

constexpr unsigned TextureStages = 8;
constexpr unsigned TextureSets = 8; // texture-coordinate sets of a vertex format
constexpr unsigned Samplers = 16;
constexpr unsigned Streams = 16;
constexpr unsigned ActiveLights = 8;
constexpr unsigned ClipPlanes = 6;
// Points are drawn as squares of at most this many pixels a side.
constexpr float PointSizeMax = 64.0f;
constexpr unsigned RenderTargets = 1;
constexpr unsigned BackBuffersMax = 3;
constexpr unsigned Transforms = 512; // D3DTS_WORLDMATRIX(255) is 511
constexpr unsigned VertexBlendMatrices = 4;
constexpr unsigned VertexBlendMatrixIndex = 255;
constexpr unsigned Palettes = 65536;
constexpr unsigned PaletteEntries = 256;
constexpr unsigned TextureSizeMax = 4096;
constexpr unsigned VolumeExtentMax = 512;
constexpr unsigned MaxPrimitives = 0xFFFFF;
constexpr unsigned MaxVertexIndex = 0xFFFFF;
constexpr unsigned StreamStrideMax = 255;
// What GetAvailableTextureMem starts from, as an ordinary card of the engine's time.
constexpr std::size_t TextureMemory = 256u * 1024u * 1024u;

} // namespace D3D9Limits
