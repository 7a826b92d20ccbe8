#pragma once

// What the rasteriser's parts share: the per-draw context that the set-up fills, the pixel
// kernels and the triangle, line and point rasterisers read, and what each part hands the
// others. Only the rasteriser's own files include it.

#include "platform/raster/RasterClipper.h"
#include "platform/raster/RasterPipeline.h"
#include "platform/raster/RasterSampler.h"
#include "platform/raster/RasterSpans.h"
#include "platform/raster/RasterState.h"
#include "platform/raster/RasterTextureSampler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Raster {

// Varying slots: diffuse and specular carry 0..255, so a pixel only multiplies by w.
constexpr int Diffuse = Varying::Diffuse;
constexpr int Specular = Varying::Specular;
constexpr int TexU = Varying::TexCoord(0);
constexpr int TexV = Varying::TexCoord(0) + 1;

// Plane-equation slots of a triangle: 1/w, depth, then the varyings divided by w.
constexpr int InvW = 0;
constexpr int Depth = 1;
constexpr int Varyings = 2;
constexpr int PlaneCount = Varyings + VaryingCount;

// A vertex after the division by w, in pixels.
struct ScreenVertex {
    float x = 0, y = 0, z = 0;
    float attributes[PlaneCount] = {};
};

// A triangle after clipping and projection, waiting for the draw's rows to be dealt out,
// with the rows it may cover (by its vertices, before snapping).
struct ScreenTriangle {
    ScreenVertex v[3];
    float top = 0, bottom = 0;

    ScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& d)
        : v{a, b, d}, top(std::min({a.y, b.y, d.y})), bottom(std::max({a.y, b.y, d.y}))
    {
    }

    // Whether the triangle may have pixels in rows first..last.
    bool Meets(int first, int last) const
    {
        return bottom >= static_cast<float>(first) - 1 && top <= static_cast<float>(last) + 1;
    }
};

// ----------------------------------------------------------------------------------------
// Per-draw context
// ----------------------------------------------------------------------------------------

// The texture-stage set-ups that have a shortcut: the general combiner handles the rest.
enum class StageShortcut { None, ModulateTextureDiffuse, ModulateColorSelectAlpha, SelectTexture };
struct Context;

// A mip level of the first stage as the kernels read it, with the sampler of its edges.
struct KernelLevel {
    Sampler sampler;
    SpanTexture texture;
};

using PixelFn = void (*)(const Context&, int x, int y, const float* attributes);
using SpanFn = void (*)(const Context&, int y, int x0, int x1, const float* start, const float* step);

struct Context {
    const DrawState* state = nullptr;
    // Varyings the vertex stage gave this draw, from slot 0.
    int varyings = VaryingCount;
    Sampler sampler{SamplerConfig{}};
    Sampler secondSampler{SamplerConfig{}}; // stage 1's, for two-stage kernels
    Rgba factor;
    bool needSpecular = false;
    bool linearMag = false, linearMin = false;
    StageShortcut shortcut{};
    int stageCount = 0; // 0 or 1 on the specialised kernels
    bool alphaOver = false;
    // No colour reaches the target (every channel masked, no alpha test): the depth test and
    // write alone decide what the draw changes.
    bool depthOnly = false;
    // A stencil mask on the general pipeline (StencilMaskDraw): its rows mark the stencil and
    // lay their depths without it.
    bool stencilMask = false;
    // Depth-only rows may take eight pixels a group (AVX2).
    bool wideDepth = false;
    bool fog = false;
    Rgba fogColor;
    // Scissor: the viewport clipped to the targets, right and bottom exclusive.
    int left = 0, top = 0, right = 0, bottom = 0;
    std::uint8_t* colorBits = nullptr;
    int colorPitch = 0, colorBytes = 0;
    D3DFORMAT colorFormat = D3DFMT_UNKNOWN;
    std::uint8_t* depthBits = nullptr;
    int depthPitch = 0, depthBytes = 0;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    // Viewport mapping of normalised device coordinates.
    float offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1, minZ = 0, rangeZ = 1;
    // Kernels for magnified and minified primitives.
    SpanFn spanMag = nullptr, spanMin = nullptr;
    PixelFn pixel = nullptr;
    // Draws whose state has no kernel of its own go through the general pipeline; two-stage
    // draws the SIMD kernels know send their triangles to them, their lines and points to it.
    bool general = false;
    PixelPipeline pipeline;
    // Specialised kernels, when the state has them.
    SpanContext fast;
    FastSpanFn fastMag = nullptr, fastMin = nullptr;
    // A mip-mapped first stage the kernels draw triangle by triangle where its level of detail
    // is one over the triangle; the general pipeline draws the other triangles. The sampler
    // picks the levels as the pipeline's does; each level as the kernels read it.
    bool levelled = false;
    TextureSampler levelPicker;
    const PixelView* levelViews = nullptr; // the sampler's levels, which its picks point into
    std::vector<KernelLevel> levels;       // never grown once set up: the textures point at the samplers
    // The planes the kernels read, which a segment of a row in perspective starts them with.
    int kernelPlanes[PlaneCount] = {};
    int kernelPlaneCount = 0;
    // The planes a triangle interpolates, those the pixels read; the others stay zero.
    int planes[PlaneCount] = {};
    int planeCount = 0;
    // Of those, the planes the general pipeline's pixels read, decided once per draw.
    int planesRead[PlaneCount] = {};
    int planesReadCount = 0;
};

inline std::uint8_t* ColorAt(const Context& c, int x, int y)
{
    return c.colorBits + static_cast<std::ptrdiff_t>(y) * c.colorPitch + static_cast<std::ptrdiff_t>(x) * c.colorBytes;
}

inline std::uint8_t* DepthAt(const Context& c, int x, int y)
{
    if (!c.depthBits)
        return nullptr;
    return c.depthBits + static_cast<std::ptrdiff_t>(y) * c.depthPitch + static_cast<std::ptrdiff_t>(x) * c.depthBytes;
}

// The pixel kernels (RasterPixelKernels.cpp).
void StencilMaskSpan(const Context& c, int y, int x0, int x1, float z0, float dz);
void SelectKernels(bool textured, bool linear, bool blend, bool depth, SpanFn& span, PixelFn& pixel);

// The per-draw set-up (RasterDrawSetup.cpp).
bool SetupTargets(const DrawState& s, Context& c);
void SetupContext(const DrawState& s, SpanIsa isa, bool general, bool fourPixels, Context& c);

// Triangles (RasterTriangles.cpp).
void RasterTriangle(const Context& c, const ScreenTriangle& triangle, int first, int last);
double CoveredPixels(const Context& c, const std::vector<ScreenTriangle>& triangles);

// Lines and points (RasterLinesPoints.cpp).
void RasterLine(const Context& c, const ScreenVertex& a, const ScreenVertex& b, bool backFacing = false);
void RasterPoint(const Context& c, const ScreenVertex& p, float size, bool backFacing = false);

} // namespace Raster
