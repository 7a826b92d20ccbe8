#pragma once

// Tunables of the software device, in one place: the capabilities it reports and the sizes of
// its state tables follow from these.

#include <cstddef>

namespace D3D9Limits {

constexpr unsigned TEXTURE_STAGES = 8;
constexpr unsigned TEXTURE_SETS = 8; // texture-coordinate sets of a vertex format
constexpr unsigned SAMPLERS = 16;
constexpr unsigned STREAMS = 16;
constexpr unsigned ACTIVE_LIGHTS = 8;
constexpr unsigned CLIP_PLANES = 6;
// Points are drawn as squares of at most this many pixels a side.
constexpr float POINT_SIZE_MAX = 64.0f;
constexpr unsigned RENDER_TARGETS = 1;
constexpr unsigned BACK_BUFFERS_MAX = 3;
constexpr unsigned TRANSFORMS = 512; // D3DTS_WORLDMATRIX(255) is 511
constexpr unsigned VERTEX_BLEND_MATRICES = 4;
constexpr unsigned VERTEX_BLEND_MATRIX_INDEX = 255;
constexpr unsigned PALETTES = 65536;
constexpr unsigned PALETTE_ENTRIES = 256;
constexpr unsigned TEXTURE_SIZE_MAX = 4096;
constexpr unsigned VOLUME_EXTENT_MAX = 512;
constexpr unsigned MAX_PRIMITIVES = 0xFFFFF;
constexpr unsigned MAX_VERTEX_INDEX = 0xFFFFF;
constexpr unsigned STREAM_STRIDE_MAX = 255;
// What GetAvailableTextureMem starts from, as an ordinary card of the engine's time.
constexpr std::size_t TEXTURE_MEMORY = 256u * 1024u * 1024u;

} // namespace D3D9Limits
