#pragma once

// The general pixel pipeline, for draws whose state has no specialised kernel: depth (z or
// w, with bias) and stencil tests, the eight-stage texture cascade with its samplers and bump
// mapping, specular addition, table or vertex fog, alpha test, stencil operations, blending
// and the colour write mask, in the order Direct3D 9 defines: a pixel that fails the alpha test
// changes nothing; one that fails the stencil or the depth test changes only the stencil,
// by the failing test's operation.

#include "platform/raster/RasterCombiner.h"
#include "platform/raster/RasterStages.h"
#include "platform/raster/RasterTextureSampler.h"
#include "platform/raster/RasterVaryings.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Raster {

// One pixel as the rasteriser hands it over. Varyings are premultiplied by 1/w; the
// derivatives along the screen axes are those of the premultiplied planes, absent (null)
// for points and lines, which then sample the most detailed level.
struct PixelInput {
    float invW = 1;
    float depth = 0;
    const float* varyings = nullptr;
    float invWdx = 0, invWdy = 0;
    const float* varyingsDx = nullptr;
    const float* varyingsDy = nullptr;
    bool backFacing = false;
    float depthSlope = 0; // the larger of |dz/dx| and |dz/dy| over the triangle
};

// Four neighbouring pixels of a triangle's row, plane by plane: lane i of each plane is pixel i,
// lanes past the row's end repeating its last pixel; every plane is 16-byte aligned. The
// derivatives, facing and depth slope are the triangle's, as PixelInput has them.
struct FourInput {
    const float* invW = nullptr;
    const float* depth = nullptr;
    const float (*varyings)[4] = nullptr; // varyings[slot][i]
    int varyingCount = 0;                 // the live slots
    float invWdx = 0, invWdy = 0;
    const float* varyingsDx = nullptr;
    const float* varyingsDy = nullptr;
    bool backFacing = false;
    float depthSlope = 0;

    // Pixel i as one pixel, its varyings copied into varyings (Varying::Count floats); with
    // varyings null the pixel has none.
    PixelInput Pixel(int i, float* varyings) const;
};

// Fog of one pixel, 0 (all fog) .. 255 (none): the interpolated vertex factor (0..1), or the
// table's, by distance (the depth z, or the eye distance, as FogState says).
int FogFactor(const VertexState& fog, float vertexFog, float distance);

// Blends the colour toward the fog colour by the factor; alpha is kept.
void ApplyFog(Rgba& c, int factor, const Rgba& fogColor);

class PixelPipeline {
public:
    // Binds a draw's state; color and depth are the draw's targets (depth may be absent:
    // then neither depth nor stencil is tested). Without four, ShadeFour shades its pixels
    // one by one, to compare the two.
    void Prepare(const DrawState& state, D3DFORMAT colorFormat, D3DFORMAT depthFormat, bool four = true);

    void Shade(const PixelInput& in, std::uint8_t* color, std::uint8_t* depthStencil) const;

    // Whether Shade and ShadeFour read the pixel's depth, and the varying slots they read, in
    // increasing order: the others need not be interpolated.
    bool ReadsDepth() const { return m_readsDepth; }
    std::span<const int> VaryingsRead() const
    {
        return {m_varyingsRead, static_cast<std::size_t>(m_varyingsReadCount)};
    }

    // Shades count (1 to 4) neighbouring pixels of a triangle's row, pixel i at color + i *
    // colorStep and depthStencil + i * depthStep, as Shade would: the stages' texels of the
    // four are sampled together.
    void ShadeFour(const FourInput& in, int count, std::uint8_t* color, int colorStep, std::uint8_t* depthStencil,
                   int depthStep) const;

private:
    Rgba ShadeColor(const PixelInput& in) const;
    // The cascade, specular and fog of a pixel whose stage texels texel(stage) gives.
    template <class TexelFn>
    Rgba ColorFrom(const PixelInput& in, TexelFn&& texel) const;
#if defined(__SSE2__)
    // ShadeFour on the four-pixel road; w holds the pixels' w.
    void ShadeTogether(const FourInput& in, const float* w, int count, std::uint8_t* color, int colorStep,
                       std::uint8_t* depthStencil, int depthStep) const;
    // ColorFrom at four pixels of simple stages.
    void ColorsFour(const FourInput& in, const float* w, const std::uint32_t (*texels)[4], std::uint32_t* out) const;
    // StageCoords at four pixels.
    void FourCoords(const FourInput& in, const float* w, int stage, TextureSampler::Four& out) const;
    // StageTexel at four pixels, each stage's into texels[stage].
    void FourTexels(const FourInput& in, const float* w, std::uint32_t (*texels)[4]) const;
#endif
    // Shade, the colour coming from color() when the pixel needs it.
    template <class ColorFn>
    void ShadeWith(const PixelInput& in, std::uint8_t* color, std::uint8_t* depthStencil, ColorFn&& colorOf) const;
    // A stage's texture coordinates at the pixel and, when its sampler reads them, their
    // screen-axis derivatives.
    struct StageCoord {
        float c[4], dx[4], dy[4];
    };
    void StageCoords(const PixelInput& in, int stage, StageCoord& out) const;
    static std::uint32_t Luminance(const StageConfig& bump, const TextureSampler::Bump& d, std::uint32_t texel);
    // The texel stage i reads at this pixel.
    Rgba StageTexel(const PixelInput& in, int stage) const;
    void UpdateStencil(std::uint8_t* depthStencil, std::uint32_t value, StencilOp op) const;
    int FogFactor(const PixelInput& in) const; // 0..255, 255 without fog
    // FogFactor of a pixel whose w, fog varyings and depth these are.
    int FogFactor(float w, float vertexFog, float fogDepth, float depth) const;

    const DrawState* m_state = nullptr;
    D3DFORMAT m_colorFormat = D3DFMT_UNKNOWN, m_depthFormat = D3DFMT_UNKNOWN;
    bool m_depthTest = false, m_stencilTest = false;
    std::uint32_t m_stencilMax = 0;
    int m_activeStages = 0;
    bool m_stageSamples[MaxStages] = {};
    // Whether a stage's sampler reads the derivatives (else StageCoords leaves them out),
    // and whether its coordinates are divided by q.
    bool m_derivatives[MaxStages] = {};
    bool m_projected[MaxStages] = {};
    TextureSampler m_samplers[MaxStages];
    bool m_simpleStages = false; // the cascade runs as m_simple (RunSimpleStages)
    SimpleStage m_simple[MaxStages];
    Rgba m_factor, m_fogColor;
    bool m_readsSpecular = false;
    // Four pixels' texels are sampled together.
    bool m_four = false;
    // And their colours combined together: the stages are simple, bump stages passing the
    // current colour on, and run as m_fourOps.
    bool m_colorsFour = false;
    // One operation of the four-pixel cascade, decided once per draw: a stage's colour
    // operation, then its alpha one, or one for both where they are the same; an operation
    // that only passes the current colour on is left out.
    struct FourOp {
        enum Lanes : std::uint8_t { Color, Alpha, All };
        TextureOp op = TextureOp::SelectArg1; // SelectArg1 takes the first argument as it is
        SimpleArg arg1, arg2;
        Lanes lanes = All;  // the lanes of the current colour it writes
        bool plain = false; // neither argument is complemented or replicated
        int texture = -1;   // before it: the stage whose texel the texture register takes, or -1
        bool white = false; // that stage reads no texture: the register is white
    };
    FourOp m_fourOps[2 * MaxStages];
    int m_fourOpCount = 0;
    void CompileFourOps(const SimpleStage* stages);
    // What FourTexels does, decided once per draw: the stages that sample, or whose bump
    // values move the next stage, in order.
    struct FourStep {
        int stage = 0;
        bool samples = false;       // the stage's texel is read
        bool bumped = false;        // the stage before moves its coordinates
        bool luminance = false;     // and scales its texel by its luminance
        bool bumpsNext = false;     // its bump values move the next stage's coordinates
        bool nextLuminance = false; // and the next reads their luminance
        std::uint32_t channels = 0; // the bytes of the stage's texel words the cascade reads
    };
    FourStep m_fourSteps[MaxStages];
    int m_fourStepCount = 0;
    // A 32-bit target written whole, with no test and no blend.
    bool m_plainWrite = false;
    // Neither written nor read by an alpha test: the colour is never worked out, only depth
    // and stencil.
    bool m_colorUnused = false;
    bool m_readsDepth = false;
    int m_varyingsRead[Varying::Count] = {};
    int m_varyingsReadCount = 0;
};

} // namespace Raster
