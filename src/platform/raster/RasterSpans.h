#pragma once

// Span kernels specialised for the state combinations most draws use: point or bilinear
// A8R8G8B8 / X8R8G8B8 textures, modulated by the diffuse colour, selected, or the diffuse
// colour alone; opaque, alpha-over or premultiplied-over blending; no depth or a
// less-or-equal test with write on D24S8 / D24X8; X8R8G8B8, A8R8G8B8 or R5G6B5 targets.
// One is chosen per draw; each works four or eight pixels at a time and gives the same
// pixels as the general path, bit for bit: it evaluates the planes as start + step * k in the same
// float operations, divides by the interpolated 1/w at every pixel, and filters, modulates
// and blends with the same integer arithmetic.

#include "platform/raster/RasterSampler.h"
#include "platform/raster/RasterState.h"

#include <cstdint>

namespace Raster {

// How a fogged draw finds a pixel's fog factor: the interpolated vertex factor, or the
// table's formula over the depth or the eye distance.
enum class SpanFog { None, Vertex, Linear, Exp, Exp2 };

// A texture a kernel samples. Texels are read directly where all the texels of a pixel lie
// inside the texture; the sampler, with its addressing, reads the others.
struct SpanTexture {
    const Sampler* sampler = nullptr;
    const std::uint8_t* texels = nullptr;
    int texelPitch = 0, texelWidth = 0, texelHeight = 0;
    std::uint32_t texelAlpha = 0; // or-ed into direct texels: 0xFF000000 for X8R8G8B8
    // Both address modes wrap and both sizes are powers of two: indices wrap by a mask.
    bool wrap = false;
    // Both address modes clamp: indices are limited to the texture.
    bool clamp = false;
};

// What the second stage of a two-stage kernel does, as masks over a pixel's four 16-bit
// channels (blue, green, red, alpha from the low bits): the channels that take the product
// of its texture and the current colour, those that take its texture alone (the others keep
// the current colour), and those whose texture argument is complemented.
struct SpanSecondStage {
    std::uint64_t modulate = 0, texture = 0, complement = 0;
};

// Whether the kernels run this stage as a second one, and what it does then: texture and
// current colour, selected or modulated, the texture complemented or not, colour and alpha
// each their own way.
bool FindSecondStage(const StageConfig& stage, SpanSecondStage& out);

// The stencil test of a kernel's draw, whose operations all keep the stencil: the masked
// stencil bits compared with the masked reference.
enum class SpanStencil { None, Equal, NotEqual, Never };

// What a kernel reads for one draw: the first stage's texture, then the rest.
struct SpanContext : SpanTexture {
    // A mip-mapped first stage between two levels (the first one above), on the kernels that
    // blend levels (SpanBlendsLevels): the next level, which enters by levelWeight / 256, as
    // the general pipeline blends them. 0: one level.
    const SpanTexture* nextLevel = nullptr;
    std::uint32_t levelWeight = 0;
    // The second stage of two-stage kernels: its texture, filtered bilinearly or by the
    // nearest texel, what it does, and the slots of its coordinates (q divides u and v when
    // projected, as the general pipeline does where q is not 0).
    bool twoStages = false;
    SpanTexture second;
    bool secondLinear = false;
    SpanSecondStage secondStage;
    bool secondProjected = false;
    int u1 = 0, v1 = 0, q1 = 0;
    std::uint8_t* colorBits = nullptr;
    int colorPitch = 0;
    std::uint8_t* depthBits = nullptr;
    int depthPitch = 0;
    bool depthWrite = true;
    SpanStencil stencil = SpanStencil::None;
    std::uint32_t stencilMask = 0, stencilReference = 0; // the reference already masked
    // Slots, among a triangle's planes, of 1/w, depth, diffuse red (then green, blue,
    // alpha), u and v.
    int invW = 0, depth = 0, diffuse = 0, u = 0, v = 0;
    // Fog: the slot of the plane the factor comes from, whether that plane is divided by the
    // interpolated 1/w (all but the depth are), the table's constants and the colour.
    SpanFog fog = SpanFog::None;
    int fogPlane = 0;
    bool fogPerspective = true;
    float fogStart = 0, fogEnd = 1, fogDensity = 1;
    // 1 / (fogEnd - fogStart) where that range is a power of two, else 0: multiplying by the
    // inverse of a power of two rounds exactly as dividing by it, and costs less.
    float fogScale = 0;
    std::uint32_t fogColor = 0;
};

// Draws pixels x0..x1 of row y; start holds the planes at (x0, y), step their change per pixel.
using FastSpanFn = void (*)(const SpanContext&, int y, int x0, int x1, const float* start, const float* step);

// The build of the kernels a draw takes: the widest the processor runs (AVX2, eight pixels
// at a time, where it has it), or the SSE2 one, four at a time, that every x86-64 runs.
enum class SpanIsa { Widest, Sse2 };

// Whether the kernels run a draw's stencil test: one that never changes the stencil, compares
// for equality (or always or never passes) alike on both faces, over D24S8 with the depth
// test on.
bool KernelStencil(const DrawState& state, SpanStencil& out);

// Whether the kernels read a texture's texels directly: 32 bits a texel (A8R8G8B8 or
// X8R8G8B8), rows a 16-bit offset apart.
bool KernelReads(const PixelView* texture);

// Whether the kernel for a draw blends two mip levels of its first stage (SpanContext's
// nextLevel) when filtering them with filter: bilinear levels modulated by the diffuse colour,
// the colour alone or with the alpha, the mip-mapped stages 3D views draw. The other kernels
// read one level.
bool SpanBlendsLevels(const DrawState& state, Filter filter);

// The kernel for a draw, or null when the state needs the general path. textured says the
// stage reads a bound, sampleable texture; depth that a depth target is bound and enabled;
// filter is the one the kernel samples with. A fogged draw's kernel fogs as SpanContext says.
FastSpanFn SelectFastSpan(const DrawState& state, bool textured, bool depth, Filter filter,
                          SpanIsa isa = SpanIsa::Widest);

} // namespace Raster
