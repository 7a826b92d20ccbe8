// The specialised span kernels against the general path, and shared rows against one
// thread: over a table of states, on small targets whose pixels, depths and stencil bits
// start out all different, the two must leave exactly the same bytes (no tolerance: the
// kernels evaluate the planes with the same float operations, divide by 1/w at every pixel
// and use the same integer filtering, modulation and blending).

#include "RasterTestTarget.h"

#include "platform/raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

using namespace Raster;
using RasterTest::Screen;

namespace {

// A pure function of i in wrapping unsigned arithmetic. The tests rely on that: two targets or
// textures of one size start with identical bytes, so whatever differs after two draws was caused
// by the drawing.
std::uint32_t Noise(std::uint32_t i) { return (i + 1) * 2654435761u ^ (i * 40503u) << 7; }

// Colour and depth bytes of a target, filled with noise, and the views on them.
struct Targets {
    // The sizes are declared before the byte vectors and kept beside them because MakeState
    // derives the pitches and the viewport from them. Depth takes four bytes a pixel whatever the
    // colour format.
    int width, height, colorBytes;
    std::vector<std::uint8_t> color, depth;

    // Both buffers take the top byte of the noise, the depth from an index shifted by 7777 so that
    // it does not repeat the colour bytes. A fresh Targets of the same size therefore also serves
    // as the picture before drawing, which some tests compare against.
    Targets(int w, int h, int bytes) : width(w), height(h), colorBytes(bytes), color(w * h * bytes), depth(w * h * 4)
    {
        for (std::size_t i = 0; i < color.size(); ++i)
            color[i] = static_cast<std::uint8_t>(Noise(static_cast<std::uint32_t>(i)) >> 24);
        for (std::size_t i = 0; i < depth.size(); ++i)
            depth[i] = static_cast<std::uint8_t>(Noise(static_cast<std::uint32_t>(i + 7777)) >> 24);
    }
};

// The view points into the vector's heap storage. Moving a Texture carries that storage along and
// keeps the view valid, but a copy would still view the texels of the original, so pass these by
// reference.
struct Texture {
    std::vector<std::uint32_t> texels;
    PixelView view;

    Texture(int w, int h, D3DFORMAT format) : texels(w * h)
    {
        for (int i = 0; i < w * h; ++i)
            texels[i] = Noise(static_cast<std::uint32_t>(i + 99));
        // The pitch is in bytes, four a texel for the 32-bit formats. A V8U8 texture made here has
        // two-byte texels, so it reads the first half of each row's bytes.
        view = {reinterpret_cast<std::uint8_t*>(texels.data()), w * 4, w, h, format};
    }
};

// Overlapping triangles over a width by height target: perspective, colours past 1,
// coordinates outside the texture, spans of every length modulo four.
std::vector<Vertex> Triangles(float width, float height)
{
    // The arguments after the colour are u, v, depth and 1/w. The first triangle has a different
    // 1/w at each corner (1, 0.3 and 0.7) and reaches past the target's edges; the second keeps 1
    // and the third 0.5. One draw thus takes both the perspective and the constant-1/w cases.
    return {
        Screen(-3.2f, -2.7f, {1.0f, 0.2f, 0.6f, 0.9f}, -0.7f, -0.4f, 0.1f, 1.0f),
        Screen(width + 1.3f, 0.6f, {0.1f, 1.2f, 0.4f, 0.3f}, 1.6f, 0.1f, 0.8f, 0.3f),
        Screen(0.4f, height + 2.1f, {0.5f, 0.5f, 0.0f, 0.6f}, 0.2f, 1.4f, 0.5f, 0.7f),
        Screen(2.6f, 1.2f, {0.3f, 0.9f, 0.8f, 0.5f}, 0.1f, 0.2f, 0.3f, 1.0f),
        Screen(width - 2.2f, 3.7f, {0.9f, 0.1f, 0.7f, 0.1f}, 0.9f, 0.3f, 0.2f, 1.0f),
        Screen(width * 0.5f, height - 1.4f, {0.2f, 0.4f, 1.0f, 1.0f}, 0.5f, 0.95f, 0.9f, 1.0f),
        Screen(1.0f, 1.0f, {1.0f, 1.0f, 1.0f, 0.5f}, 0.0f, 0.0f, 0.4f, 0.5f),
        Screen(width - 1.5f, 1.5f, {0.0f, 0.5f, 1.0f, 0.7f}, 1.0f, 0.0f, 0.4f, 0.5f),
        Screen(width - 1.5f, height - 1.5f, {0.6f, 0.3f, 0.1f, 0.2f}, 1.0f, 1.0f, 0.4f, 0.5f),
    };
}

// Filled by position in brace lists throughout, so a field inserted in the middle shifts the
// meaning of those lists. The address comes last with a default so that rows may leave it out. The
// blend's destination factor is not part of it: MakeState fixes it.
struct Combination {
    Filter filter;
    TextureOp op;
    std::uint32_t arg1, arg2;
    TextureOp alphaOp; // Disable: as the colour; otherwise with the texture as its first argument
    bool blend;
    BlendFactor source;
    bool depth;
    D3DFORMAT target, texture;
    Address address = Address::Wrap;
};

// The state that comes back holds raw pointers into t and to texture.view. Both must outlive the
// draw and stay where they are, so callers keep them as locals beside the state.
DrawState MakeState(const Combination& setup, Targets& t, const Texture& texture)
{
    DrawState s;
    s.options.pretransformed = true;
    s.options.cull = Cull::None;
    s.options.viewport = {0, 0, t.width, t.height, 0, 1};
    // The pitch follows colorBytes, so the target format and the Targets must agree: two bytes for
    // R5G6B5, four for the others. A width of 23 gives 46 or 92 bytes a row.
    s.color = {t.color.data(), t.width * t.colorBytes, t.width, t.height, setup.target};
    s.depthTarget = {t.depth.data(), t.width * 4, t.width, t.height, D3DFMT_D24S8};
    s.depth.enable = setup.depth;
    s.samplers[0].texture = &texture.view;
    s.samplers[0].minFilter = setup.filter;
    s.samplers[0].magFilter = setup.filter;
    s.samplers[0].addressU = setup.address;
    s.samplers[0].addressV = setup.address;
    StageConfig& stage = s.stages[0];
    stage.colorOp = stage.alphaOp = setup.op;
    stage.colorArg1 = stage.alphaArg1 = setup.arg1;
    stage.colorArg2 = stage.alphaArg2 = setup.arg2;
    // Disable serves here as "no separate alpha operation", not as an operation for the stage.
    // When another one is given, the texture replaces the first alpha argument and the second
    // stays the colour's, which is how a row gets the texture's own alpha beside a modulated
    // colour.
    if (setup.alphaOp != TextureOp::Disable) {
        s.stages[0].alphaOp = setup.alphaOp;
        s.stages[0].alphaArg1 = TextureArg::Texture;
    }
    s.blend.enable = setup.blend;
    s.blend.source = setup.source;
    s.blend.destination = BlendFactor::InvSrcAlpha;
    return s;
}

struct Result {
    std::vector<std::uint8_t> color, depth;
};

// Builds targets, texture and rasterizer afresh, so no pixel or setting carries over from an
// earlier draw and results differ by fast, threads and isa alone. The bytes are copied out before
// the locals go.
Result Draw(const Combination& setup, int width, int height, bool fast, int threads, SpanIsa isa = SpanIsa::Widest)
{
    // The buffer has to be made with the size of the target format, since MakeState takes the
    // pitch from it.
    Targets t(width, height, setup.target == D3DFMT_R5G6B5 ? 2 : 4);
    const Texture texture(8, 4, setup.texture);
    const DrawState s = MakeState(setup, t, texture);
    const auto vertices = Triangles(static_cast<float>(width), static_cast<float>(height));
    Rasterizer r;
    // The road, instruction set and thread count are settings of the rasterizer, so they are given
    // before Draw is called.
    r.SetFastSpans(fast);
    r.SetSpanIsa(isa);
    r.SetThreads(threads);
    r.Draw(s, Primitive::TriangleList, static_cast<unsigned>(vertices.size() / 3), vertices);
    return {t.color, t.depth};
}

// The full product of the choices: 2 filters, 6 stages, 3 blends, depth on or off, 3 targets, 2
// textures and 2 address modes make 864 combinations. Another value in one list multiplies the run
// time of the kernel test accordingly.
std::vector<Combination> AllCombinations()
{
    namespace Arg = TextureArg;
    // The rows put the texture first, second or nowhere among the arguments and pair it with the
    // diffuse or the current colour. In a first stage the current colour is the diffuse one, so
    // those rows must come out right under either name.
    struct Stage {
        TextureOp op;
        std::uint32_t arg1, arg2;
        TextureOp alphaOp;
    } stages[] = {
        {TextureOp::Modulate, Arg::Texture, Arg::Diffuse, TextureOp::Disable},
        {TextureOp::Modulate, Arg::Current, Arg::Texture, TextureOp::Disable},
        {TextureOp::Modulate, Arg::Texture, Arg::Current, TextureOp::SelectArg1},
        {TextureOp::SelectArg1, Arg::Texture, Arg::Diffuse, TextureOp::Disable},
        {TextureOp::SelectArg1, Arg::Diffuse, Arg::Texture, TextureOp::Disable},
        {TextureOp::Disable, Arg::Texture, Arg::Diffuse, TextureOp::Disable},
    };
    // With blending on, the two source factors give the usual alpha-over and the premultiplied
    // form, both against the inverse source alpha that MakeState sets. With it off, the factor is
    // just a filler for the field.
    struct Over {
        bool enable;
        BlendFactor source;
    } overs[] = {{false, BlendFactor::One}, {true, BlendFactor::SrcAlpha}, {true, BlendFactor::One}};
    std::vector<Combination> setups;
    for (Filter filter : {Filter::Point, Filter::Linear})
        for (const Stage& stage : stages)
            for (const Over& over : overs)
                for (bool depth : {false, true})
                    for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5})
                        for (D3DFORMAT texture : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
                            for (Address address : {Address::Wrap, Address::Clamp})
                                setups.push_back({filter, stage.op, stage.arg1, stage.arg2, stage.alphaOp, over.enable,
                                                  over.source, depth, target, texture, address});
    return setups;
}

} // namespace

TEST(RasterSpans, SpecialisedKernelsGiveTheGeneralPathsPixels)
{
    for (const Combination& setup : AllCombinations()) {
        // The general picture is drawn once per combination and serves both instruction sets, so a
        // combination costs three draws, not four.
        const Result general = Draw(setup, 23, 13, false, 1);
        for (SpanIsa isa : {SpanIsa::Widest, SpanIsa::Sse2}) {
            const Result fast = Draw(setup, 23, 13, true, 1, isa);
            EXPECT_EQ(fast.color, general.color)
                << "isa " << static_cast<int>(isa) << " filter " << static_cast<int>(setup.filter) << " op "
                << static_cast<int>(setup.op) << "/" << static_cast<int>(setup.alphaOp) << " args " << setup.arg1 << ","
                << setup.arg2 << " blend " << setup.blend << static_cast<int>(setup.source) << " depth " << setup.depth
                << " target " << setup.target << " texture " << setup.texture << " address "
                << static_cast<int>(setup.address);
            EXPECT_EQ(fast.depth, general.depth) << "depth " << setup.depth << " target " << setup.target;
        }
    }
}

TEST(RasterSpans, RowsSharedByThreadsGiveOneThreadsPixels)
{
    // The second row uses AddSigned and DestColor, which AllCombinations does not hold, so the
    // sharing of rows is also checked on a state outside the kernel table.
    const Combination setups[] = {
        {Filter::Linear, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse, TextureOp::Disable, true,
         BlendFactor::SrcAlpha, true, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
        {Filter::Point, TextureOp::AddSigned, TextureArg::Texture, TextureArg::Diffuse, TextureOp::Disable, true,
         BlendFactor::DestColor, true, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
    };
    for (const Combination& setup : setups) {
        for (bool fast : {true, false}) {
            // The 157 rows divide evenly by none of the thread counts 2, 3 and 8, so the shares
            // cannot all be equal. Each result is compared with one thread on the same road, so
            // this test says nothing about fast against general.
            const Result one = Draw(setup, 211, 157, fast, 1);
            for (int threads : {2, 3, 8}) {
                const Result shared = Draw(setup, 211, 157, fast, threads);
                EXPECT_EQ(shared.color, one.color) << threads << " threads, fast " << fast;
                EXPECT_EQ(shared.depth, one.depth) << threads << " threads, fast " << fast;
            }
        }
    }
}

namespace {

// A mesh in clip space (identity transforms) of count vertices: triangles of every size and
// winding, some crossing the near and far planes and the guard band, some outside.
std::vector<Vertex> ClipMesh(int count)
{
    // Eight consecutive noise values belong to a vertex, starting at i * 8, so a vertex does not
    // depend on how many come after it. The value at k + 1 is used twice, for x and for the second
    // texture coordinate.
    std::vector<Vertex> mesh(static_cast<std::size_t>(count));
    // The remainder runs from 0 to 10006, so the quotient covers 0 to 1 with both ends included.
    const auto unit = [](std::uint32_t i) { return static_cast<float>(Noise(i) % 10007u) / 10006.0f; };
    for (int i = 0; i < count; ++i) {
        Vertex& v = mesh[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::uint32_t>(i) * 8;
        // Between 0.6 and 2, so w stays positive and the clipping comes from x, y and z.
        const float w = 0.6f + unit(k) * 1.4f;
        // Most triangles small, every ninth far beyond the screen.
        const float spread = i % 9 == 0 ? 9000.0f : 1.4f;
        // Multiplying by w undoes the later division: x/w lies within 1.4 of the centre, or within
        // 9000 when i is a multiple of 9. In a plain list those vertices are the first of every
        // third triangle, which stretches it far sideways.
        v.x = (unit(k + 1) * 2 - 1) * spread * w;
        v.y = (unit(k + 2) * 2 - 1) * 1.3f * w;
        // After the division z lies between -0.3 and 1.3, so it falls on both sides of the near
        // plane at 0 and the far plane at 1.
        v.z = (unit(k + 3) * 1.6f - 0.3f) * w;
        v.w = w;
        v.diffuse = {unit(k + 4), unit(k + 5), unit(k + 6), 1};
        v.texCoords[0][0] = unit(k + 7) * 3;
        v.texCoords[0][1] = unit(k + 1) * 2;
    }
    return mesh;
}

} // namespace

// Large solid draws share clipping and projection among the threads: every pixel and depth
// must be what one thread leaves, for each primitive type, indexed or not, flat or smooth.
TEST(RasterSpans, AssemblySharedByThreadsGivesOneThreadsPixels)
{
    const std::vector<Vertex> mesh = ClipMesh(4000);
    // The indices are noise too, so neighbouring triangles rarely share vertices in order. The
    // remainder by 4000 must match the size of the mesh above, or indices would point past its
    // end.
    std::vector<std::uint32_t> indices(9000);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = Noise(static_cast<std::uint32_t>(i) + 5) % 4000u;
    struct Case {
        const char* name;
        Primitive type;
        bool indexed;
        Shade shade;
        bool depth = true; // without, the order of the triangles shows
    };
    const Case cases[] = {
        {"list", Primitive::TriangleList, false, Shade::Gouraud},
        {"list without depth", Primitive::TriangleList, false, Shade::Gouraud, false},
        {"indexed list", Primitive::TriangleList, true, Shade::Gouraud},
        {"strip", Primitive::TriangleStrip, false, Shade::Gouraud},
        {"flat fan", Primitive::TriangleFan, false, Shade::Flat},
        {"flat indexed strip", Primitive::TriangleStrip, true, Shade::Flat},
    };
    const Texture texture(8, 4, D3DFMT_A8R8G8B8);
    for (const Case& c : cases) {
        // Takes nothing but the thread count and makes its own targets and rasterizer, so the
        // draws with one and with eight threads start from the same noise.
        const auto draw = [&](int threads) {
            Targets t(160, 120, 4);
            DrawState s =
                MakeState({Filter::Linear, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse,
                           TextureOp::Disable, false, BlendFactor::One, true, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
                          t, texture);
            // MakeState prepares screen-space drawing. These lines turn it to clip-space vertices
            // with culling, so that clipping, projection and the winding test all have work to do.
            s.options.pretransformed = false;
            s.options.cull = Cull::CounterClockwise;
            s.options.shade = c.shade;
            s.depth.enable = c.depth;
            Rasterizer r;
            r.SetThreads(threads);
            const std::size_t length = c.indexed ? indices.size() : mesh.size();
            // A list needs three vertices a triangle, a strip or fan two to start and one for each
            // triangle. The 4000 mesh vertices give 1333 list triangles or 3998 of a strip or fan;
            // the 9000 indices give 3000 or 8998.
            const auto primitives = static_cast<unsigned>(c.type == Primitive::TriangleList ? length / 3 : length - 2);
            // An empty span tells Draw to take the vertices in order. Both arms of the conditional
            // name the span type because a vector and an empty span have no common type otherwise.
            r.Draw(s, c.type, primitives, mesh,
                   c.indexed ? std::span<const std::uint32_t>(indices) : std::span<const std::uint32_t>());
            return Result{t.color, t.depth};
        };
        const Result one = draw(1);
        const Result eight = draw(8);
        EXPECT_EQ(eight.color, one.color) << c.name;
        EXPECT_EQ(eight.depth, one.depth) << c.name;
        // The mesh draws something.
        EXPECT_NE(one.color, Targets(160, 120, 4).color) << c.name;
    }
}

// ----------------------------------------------------------------------------------------
// The fast roads against the general pipeline
// ----------------------------------------------------------------------------------------

namespace {

// A mip chain of noise, 16 by 8 down to 1 by 1.
struct MipChain {
    std::vector<Texture> textures;
    std::vector<PixelView> levels;

    // Halving 16 by 8 gives 8 by 4, 4 by 2, 2 by 1 and 1 by 1. The height is held at 1 while the
    // width still shrinks, which makes five levels. The views are gathered afterwards into one
    // array because a sampler takes its levels as a pointer and a count.
    explicit MipChain(D3DFORMAT format)
    {
        for (int w = 16, h = 8; w >= 1; w /= 2, h = h > 1 ? h / 2 : 1)
            textures.emplace_back(w, h, format);
        for (const Texture& t : textures)
            levels.push_back(t.view);
    }
};

// Two textures and the draw's targets, shared by the roads a case is drawn through, and two
// mip chains.
struct Scene {
    // A DrawState points at the views, levels and bytes in here, so a Scene has to stay in place
    // until its draw is done. The targets have four bytes a pixel; roads that switch to R5G6B5
    // reuse that buffer with a shorter pitch.
    Targets targets;
    Texture first{8, 4, D3DFMT_A8R8G8B8}, second{16, 8, D3DFMT_X8R8G8B8};
    MipChain chain{D3DFMT_A8R8G8B8}, secondChain{D3DFMT_X8R8G8B8};
    Texture bumpMap{8, 8, D3DFMT_V8U8};

    Scene() : targets(23, 13, 4) {}
};

// A bilinear modulated stage over the first texture, depth tested, into an X8R8G8B8 target;
// cases change what they draw from there.
DrawState RoadState(Scene& scene)
{
    // The rows of the road table change this state and do not build their own. Altering a field
    // here therefore shifts the meaning of each row that does not set that field itself.
    const Combination base{Filter::Linear,      TextureOp::Modulate,
                           TextureArg::Texture, TextureArg::Diffuse,
                           TextureOp::Disable,  false,
                           BlendFactor::One,    true,
                           D3DFMT_X8R8G8B8,     D3DFMT_A8R8G8B8};
    return MakeState(base, scene.targets, scene.first);
}

// The mode None leaves the factor to the vertices, where DrawRoad puts it in the specular alpha. A
// linear table runs from 0.2 to 0.9: at a distance of 0.55 the factor is (0.9 - 0.55) / 0.7 = 0.5.
// The density matters to the exponential modes.
void Fog(DrawState& s, FogMode table, bool eyeDistance = false)
{
    s.vertex.fogEnable = true;
    s.vertex.tableFog = table;
    s.vertex.fogStart = 0.2f;
    s.vertex.fogEnd = 0.9f;
    s.vertex.fogDensity = 1.7f;
    s.fog.eyeDistance = eyeDistance;
    s.fog.color = 0xFF4080C0;
}

// A second stage over the second texture, bilinear.
void Second(DrawState& s, TextureOp colorOp, std::uint32_t colorArg1, std::uint32_t colorArg2, TextureOp alphaOp,
            std::uint32_t alphaArg1 = TextureArg::Texture, std::uint32_t alphaArg2 = TextureArg::Current)
{
    // Call it once for a state: it takes the texture parked at sampler 2 and empties that slot, so
    // a second call would find none.
    StageConfig& stage = s.stages[1];
    stage.colorOp = colorOp;
    stage.colorArg1 = colorArg1;
    stage.colorArg2 = colorArg2;
    stage.alphaOp = alphaOp;
    stage.alphaArg1 = alphaArg1;
    stage.alphaArg2 = alphaArg2;
    s.vertex.stageCount = 2;
    // Filters, address modes and levels are copied from sampler 0 as they stand at this moment. A
    // road that wants both stages clamped sets the clamp before calling this or LightMap; a change
    // to sampler 0 made afterwards stays with the first stage.
    s.samplers[1] = s.samplers[0];
    s.samplers[1].texture = s.samplers[2].texture; // the scene's second texture, parked there
    s.samplers[2] = {};
}

void LightMap(DrawState& s)
{
    Second(s, TextureOp::Modulate, TextureArg::Texture, TextureArg::Current, TextureOp::Modulate);
}

// Stage 0 modulates its point-sampled texture by the texture factor, blended over.
void FactorModulated(DrawState& s)
{
    // The colour keeps the texture as its first argument and the alpha gets it as the second, so a
    // road that recognises the factor has to accept both orders. The operation itself stays the
    // modulation set by RoadState.
    StageConfig& stage = s.stages[0];
    stage.colorArg2 = stage.alphaArg1 = TextureArg::TFactor;
    stage.alphaArg2 = TextureArg::Texture;
    s.textureFactor = 0xA0C06030;
    s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
    s.blend.enable = true;
    s.blend.source = BlendFactor::SrcAlpha;
}

// Stage 0 reads the second set projected: its third float divides the other two.
void ProjectedFirstStage(DrawState& s)
{
    // DrawRoad multiplies the two coordinates of set 1 by the divisor it stores in the third
    // float, so the division at each pixel brings back the plain mapping. Reading set 0 here would
    // find no such divisor.
    s.vertex.stages[0].set = 1;
    s.vertex.stages[0].projected = true;
}

// A stencil test that keeps the stencil, over the noise the depth target starts with.
void Stencil(DrawState& s, Compare func, std::uint32_t mask, std::uint32_t reference)
{
    // Sets the front face's comparison and leaves the operations at their defaults. The mask
    // applies to both sides of the comparison: reference 0x301 under mask 0x01 compares as 1.
    s.stencil.enable = true;
    s.stencil.front.func = func;
    s.stencil.readMask = mask;
    s.stencil.reference = reference;
}

// A mask that writes no colour: the stencil always passes, and the reference replaces the
// stencil bits under the write mask where the depth test passes.
void StencilMask(DrawState& s)
{
    s.blend.writeMask = 0;
    s.stencil.enable = true;
    s.stencil.front.func = Compare::Always;
    s.stencil.front.pass = StencilOp::Replace;
    // Wider than a stencil byte on purpose of the check: under the write mask 0x3C it contributes
    // 0x18, and the bits outside the mask stay, so a stored 0xFF becomes 0xC3 | 0x18 = 0xDB.
    s.stencil.reference = 0x15A;
    s.stencil.writeMask = 0x3C;
}

// Stage 0 over the scene's first mip chain (parked at sampler 3), trilinear; a bias brings
// the small triangles down to the smaller levels.
void Trilinear(DrawState& s, float bias)
{
    // The texture pointer is set to the first level as well, so that texture and levels name the
    // same picture. The slot it came from is emptied, so a state can take this once, and a road
    // that needs the chain as a third texture reads sampler 3 instead of calling this.
    s.samplers[0].levels = s.samplers[3].levels;
    s.samplers[0].levelCount = s.samplers[3].levelCount;
    s.samplers[0].texture = s.samplers[3].levels;
    s.samplers[0].mipFilter = Filter::Linear;
    s.samplers[0].lodBias = bias;
    s.samplers[3] = {};
}

// The second stage over the second chain (parked at sampler 4).
void SecondTrilinear(DrawState& s)
{
    // Goes after Second or LightMap, because those overwrite sampler 1 as a whole and would drop
    // the chain and the bias set here.
    s.samplers[1].levels = s.samplers[4].levels;
    s.samplers[1].levelCount = s.samplers[4].levelCount;
    s.samplers[1].texture = s.samplers[4].levels;
    s.samplers[1].mipFilter = Filter::Linear;
    s.samplers[1].lodBias = 1.1f;
    s.samplers[4] = {};
}

// Stage i bump-maps the stage after it from the V8U8 map (parked at sampler 5), bilinear.
void Bump(DrawState& s, int i, TextureOp op)
{
    // Changes the colour operation but not the arguments or the alpha operation, so the caller
    // decides what alpha the stage yields. The matrix has four different entries, two of them off
    // the diagonal with opposite signs, so rows mixed up with columns would move the next stage's
    // texels elsewhere.
    StageConfig& stage = s.stages[i];
    stage.colorOp = op;
    stage.bumpMatrix[0][0] = 0.31f;
    stage.bumpMatrix[0][1] = -0.12f;
    stage.bumpMatrix[1][0] = 0.07f;
    stage.bumpMatrix[1][1] = 0.26f;
    stage.luminanceScale = 0.7f;
    stage.luminanceOffset = 0.1f;
    // Filter and address settings come from sampler 0, then its mip chain is dropped. The bump map
    // has one level, and levels left over from the copied sampler would not belong to it.
    s.samplers[i] = s.samplers[0];
    s.samplers[i].texture = s.samplers[5].texture;
    s.samplers[i].levels = nullptr;
    s.samplers[i].levelCount = 0;
    s.samplers[i].mipFilter = Filter::None;
}

// set receives the state alone, as a plain function pointer, so the table can use captureless
// lambdas and named functions alike. Whatever it needs from the scene has to be parked in the
// state beforehand. flat overrides the 1/w and diffuse colour that shape leaves.
struct Road {
    const char* name;
    void (*set)(DrawState&);
    // Every vertex with one 1/w and one diffuse colour, as screen-space quads have them.
    bool flat = false;
    // Changes the triangles before they are drawn.
    void (*shape)(std::vector<Vertex>&) = nullptr;
};

// A quad over the target, 1/w 1, at exactly two texels of the mip chain's first level a
// pixel along both axes: a level of detail of exactly 1, plus the bias.
void TwoTexelsAPixel(std::vector<Vertex>& v)
{
    // The first level is 16 by 8 texels, so u = x / 8 advances 16 / 8 = 2 texels a pixel and v = y
    // / 4 advances 8 / 4 = 2. The logarithm of 2 is 1, which puts the pick exactly on a level. The
    // quad is 32 wide and high and so covers the 23 by 13 target.
    const auto corner = [](float x, float y, Color diffuse) { return Screen(x, y, diffuse, x / 8, y / 4, 0.4f); };
    const Color a{0.9f, 0.5f, 0.2f, 1.0f}, b{0.3f, 0.8f, 1.0f, 0.6f}, d{0.7f, 0.1f, 0.6f, 0.9f};
    v = {corner(0, 0, a), corner(32, 0, b), corner(0, 32, d), corner(32, 0, b), corner(32, 32, a), corner(0, 32, d)};
}

// The first triangle keeps its perspective, the others take one 1/w.
void LastTrianglesAffine(std::vector<Vertex>& v)
{
    // Index 3 is the first vertex of the second triangle. In these screen-space vertices w holds
    // 1/w, so equal values make a triangle affine, and a single draw has to change between the two
    // kinds.
    for (std::size_t i = 3; i < v.size(); ++i)
        v[i].w = 0.75f;
}

// The general pipeline pixel by pixel, or the roads a draw takes by default.
enum class Roads { OneByOne, Default };

// Draws one row of the table: make the scene, park its extra textures, let the row change the
// state, shape the vertices, draw on one thread and return the bytes. The scene is new each time,
// so the same row can be drawn again by another road for comparison.
Result DrawRoad(const Road& road, Roads roads, SpanIsa isa)
{
    Scene scene;
    DrawState s = RoadState(scene);
    // Slots 2 to 5 serve as a handover place, since the row's function sees the state and not the
    // scene. Second takes slot 2, the trilinear helpers 3 and 4, and Bump reads 5.
    s.samplers[2].texture = &scene.second.view;
    s.samplers[3].levels = scene.chain.levels.data();
    s.samplers[3].levelCount = static_cast<int>(scene.chain.levels.size());
    s.samplers[4].levels = scene.secondChain.levels.data();
    s.samplers[4].levelCount = static_cast<int>(scene.secondChain.levels.size());
    s.samplers[5].texture = &scene.bumpMap.view;
    road.set(s);
    // Runs after the row has picked what it needs and before the draw, so parked textures are not
    // mistaken for bound ones. Slot 2 is left alone because rows with three stages bind their
    // third texture there.
    s.samplers[3] = s.samplers[4] = s.samplers[5] = {};
    auto vertices = Triangles(23, 13);
    // Has to come before the loop, which derives the second coordinate set from the first and adds
    // the fog factors; vertices replaced afterwards would lack both.
    if (road.shape)
        road.shape(vertices);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Vertex& v = vertices[i];
        // Vertex fog factors from the specular alpha, some past 0..1.
        v.specular.a = static_cast<float>(i % 4) * 0.45f - 0.2f;
        // The second set: another mapping, and a divisor for projected stages.
        const float q = 0.5f + static_cast<float>(i % 3) * 0.6f;
        v.texCoords[1][0] = (v.texCoords[0][0] * 1.3f + 0.1f) * q;
        v.texCoords[1][1] = (v.texCoords[0][1] * 0.7f - 0.2f) * q;
        v.texCoords[1][2] = q;
        if (road.flat) {
            v.w = 0.75f;
            v.diffuse = {0.9f, 0.6f, 0.3f, 0.8f};
        }
    }
    // Tells the pipeline that set 1 has three floats; the third is the divisor that projected
    // stages read.
    s.vertex.texCoordFloats[1] = 3;
    Rasterizer r;
    // The reference draw asks for the general pipeline and turns the four-pixel sampling off; the
    // default draw does the opposite. Leaving the four-pixel form on in both would compare it with
    // itself in the rows that the kernels do not draw.
    r.SetGeneralPipeline(roads == Roads::OneByOne);
    r.SetFourPixels(roads == Roads::Default);
    r.SetSpanIsa(isa);
    r.SetThreads(1);
    r.Draw(s, Primitive::TriangleList, static_cast<unsigned>(vertices.size() / 3), vertices);
    return {scene.targets.color, scene.targets.depth};
}

} // namespace

// Every row gives exactly the bytes of the general pipeline shading pixel by pixel.
TEST(RasterSpans, FastRoadsGiveTheGeneralPipelinesPixels)
{
    const Road roads[] = {
        {"vertex fog", [](DrawState& s) { Fog(s, FogMode::None); }},
        {"linear table fog over depth", [](DrawState& s) { Fog(s, FogMode::Linear); }},
        {"linear table fog over eye distance", [](DrawState& s) { Fog(s, FogMode::Linear, true); }},
        {"linear fog, start at end",
         [](DrawState& s) {
             Fog(s, FogMode::Linear, true);
             // Start equal to end makes the linear formula's divisor 0. The roads must still agree
             // on the bytes, so the quotient has to be handled alike in both.
             s.vertex.fogStart = s.vertex.fogEnd = 1.2f;
         }},
        {"linear table fog over depth, its range a power of two",
         [](DrawState& s) {
             Fog(s, FogMode::Linear);
             s.vertex.fogStart = 0.25f;
             // The range is 0.75 - 0.25 = 0.5, whose reciprocal 2 is exact in binary, unlike that
             // of the usual 0.7. Scaling by the reciprocal and dividing by the range then give the
             // same float.
             s.vertex.fogEnd = 0.75f;
         }},
        {"linear table fog over depth, one 1/w and diffuse colour", [](DrawState& s) { Fog(s, FogMode::Linear); },
         true},
        {"exp table fog", [](DrawState& s) { Fog(s, FogMode::Exp); }},
        {"exp2 table fog over eye distance", [](DrawState& s) { Fog(s, FogMode::Exp2, true); }},
        {"fogged point-sampled texture alpha over",
         [](DrawState& s) {
             Fog(s, FogMode::Linear);
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
             s.stages[0].alphaOp = TextureOp::SelectArg1;
             s.blend.enable = true;
             s.blend.source = BlendFactor::SrcAlpha;
         }},
        {"light map: texture times diffuse, times a second texture", LightMap},
        {"light map on the colour, alpha from the first stage",
         [](DrawState& s) {
             Second(s, TextureOp::Modulate, TextureArg::Current, TextureArg::Texture, TextureOp::Disable);
         }},
        {"alpha from a second texture, blended over",
         [](DrawState& s) {
             // The colour passes through from the first stage and the second texture supplies the
             // alpha alone, which the blend then uses as coverage.
             Second(s, TextureOp::SelectArg2, TextureArg::Texture, TextureArg::Current, TextureOp::SelectArg1);
             s.blend.enable = true;
             s.blend.source = BlendFactor::SrcAlpha;
         }},
        {"projected point-sampled second stage, complemented alpha, clamped",
         [](DrawState& s) {
             Second(s, TextureOp::Modulate, TextureArg::Texture, TextureArg::Current, TextureOp::Modulate,
                    TextureArg::Texture | TextureArg::Complement);
             s.vertex.stages[1].projected = true;
             s.samplers[1].minFilter = s.samplers[1].magFilter = Filter::Point;
             s.samplers[1].addressU = s.samplers[1].addressV = Address::Clamp;
         }},
        {"projected second stage, complemented alpha, dimming the target",
         [](DrawState& s) {
             Second(s, TextureOp::Modulate, TextureArg::Texture, TextureArg::Current, TextureOp::Modulate,
                    TextureArg::Texture | TextureArg::Complement);
             s.vertex.stages[1].projected = true;
             s.blend.enable = true;
             // A source factor of zero with the inverse source alpha as destination leaves target
             // * (1 - alpha): the source colour drops out, and the stages matter through their
             // alpha.
             s.blend.source = BlendFactor::Zero;
         }},
        {"fogged diffuse dimming an R5G6B5 target",
         [](DrawState& s) {
             Fog(s, FogMode::Linear);
             s.stages[0].colorOp = s.stages[0].alphaOp = TextureOp::SelectArg1;
             s.stages[0].colorArg1 = s.stages[0].alphaArg1 = TextureArg::Diffuse;
             s.color.format = D3DFMT_R5G6B5;
             // The pitch must shrink together with the format: 23 pixels take 46 bytes a row
             // instead of 92. The rest of the buffer keeps its noise, and the comparison covers
             // it, so a stray write there is noticed too.
             s.color.pitch = s.color.width * 2;
             s.blend.enable = true;
             s.blend.source = BlendFactor::Zero;
         }},
        {"one-stage shadow: bilinear texture times diffuse dimming the target",
         [](DrawState& s) {
             s.blend.enable = true;
             s.blend.source = BlendFactor::Zero;
         }},
        {"one-stage shadow, point-sampled and clamped, into R5G6B5 without depth",
         [](DrawState& s) {
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
             s.samplers[0].addressU = s.samplers[0].addressV = Address::Clamp;
             s.color.format = D3DFMT_R5G6B5;
             s.color.pitch = s.color.width * 2;
             s.depth.enable = false;
             s.blend.enable = true;
             s.blend.source = BlendFactor::Zero;
         }},
        {"one-stage shadow of the diffuse colour, one 1/w and diffuse colour",
         [](DrawState& s) {
             s.stages[0].colorOp = s.stages[0].alphaOp = TextureOp::SelectArg1;
             s.stages[0].colorArg1 = s.stages[0].alphaArg1 = TextureArg::Diffuse;
             s.blend.enable = true;
             s.blend.source = BlendFactor::Zero;
         },
         true},
        {"bilinear clamped stages, the second projected",
         [](DrawState& s) {
             s.samplers[0].addressU = s.samplers[0].addressV = Address::Clamp;
             // Called after the clamp is set, so that sampler 1 copies it and both stages are
             // clamped.
             LightMap(s);
             s.vertex.stages[1].projected = true;
         }},
        {"point-sampled clamped stages, the second projected",
         [](DrawState& s) {
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
             s.samplers[0].addressU = s.samplers[0].addressV = Address::Clamp;
             LightMap(s);
             s.vertex.stages[1].projected = true;
         }},
        {"point-sampled clamped texture alpha over, one 1/w and diffuse colour",
         [](DrawState& s) {
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
             s.samplers[0].addressU = s.samplers[0].addressV = Address::Clamp;
             s.stages[0].alphaOp = TextureOp::SelectArg1;
             s.blend.enable = true;
             s.blend.source = BlendFactor::SrcAlpha;
         },
         true},
        {"fogged light map over a diffuse first stage into A8R8G8B8",
         [](DrawState& s) {
             LightMap(s);
             Fog(s, FogMode::Linear, true);
             s.stages[0].colorOp = s.stages[0].alphaOp = TextureOp::SelectArg1;
             s.stages[0].colorArg1 = s.stages[0].alphaArg1 = TextureArg::Diffuse;
             s.color.format = D3DFMT_A8R8G8B8;
         }},
        {"second texture selected, premultiplied over, point-sampled first stage",
         [](DrawState& s) {
             Second(s, TextureOp::SelectArg1, TextureArg::Texture, TextureArg::Current, TextureOp::SelectArg1);
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
             s.blend.enable = true;
         }},
        {"stencil equal, depth tested without writing, fogged",
         [](DrawState& s) {
             // Bits above the mask are set in the reference to show that they are ignored: 0x301
             // under 0x01 is 1, so the pixels whose stored stencil is odd pass.
             Stencil(s, Compare::Equal, 0x01, 0x301);
             s.depth.write = false;
             Fog(s, FogMode::Linear);
         }},
        {"stencil not equal on both faces alike",
         [](DrawState& s) {
             Stencil(s, Compare::NotEqual, 0x03, 2);
             s.stencil.twoSided = true;
             // Copied once Stencil has filled the front face. With both faces equal, two-sided
             // testing must give what one-sided testing gives.
             s.stencil.back = s.stencil.front;
         }},
        {"stencil never passes", [](DrawState& s) { Stencil(s, Compare::Never, 0xFF, 0); }},
        {"light map, one 1/w and diffuse colour", LightMap, true},
        {"light map under a stencil test",
         [](DrawState& s) {
             LightMap(s);
             Stencil(s, Compare::Equal, 0x02, 0);
         }},
        {"fogged diffuse into R5G6B5 without depth",
         [](DrawState& s) {
             Fog(s, FogMode::Exp2);
             s.stages[0].colorOp = s.stages[0].alphaOp = TextureOp::SelectArg1;
             s.stages[0].colorArg1 = s.stages[0].alphaArg1 = TextureArg::Diffuse;
             s.color.format = D3DFMT_R5G6B5;
             s.color.pitch = s.color.width * 2;
             s.depth.enable = false;
         }},
        // States the kernels draw once rewritten: the factor as the diffuse colour, a
        // projected first stage as a second one, and depths alone.
        {"texture times the factor, point-sampled, alpha over", FactorModulated},
        {"texture times the factor, bilinear, one 1/w and diffuse colour",
         [](DrawState& s) {
             FactorModulated(s);
             // Undoes the point sampling and blending that FactorModulated has just set, so these
             // lines have to follow the call.
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Linear;
             s.blend.enable = false;
         },
         true},
        {"texture's colour, its alpha times the factor, point-sampled, premultiplied over, without depth",
         [](DrawState& s) {
             FactorModulated(s);
             s.stages[0].colorOp = TextureOp::SelectArg1;
             s.blend.source = BlendFactor::One;
             s.depth.enable = false;
         }},
        {"texture's colour as the second argument, its alpha times the factor, bilinear, one 1/w",
         [](DrawState& s) {
             FactorModulated(s);
             s.stages[0].colorOp = TextureOp::SelectArg2;
             // Now the factor comes first and the texture second, the reverse of the row before,
             // with the operation switched to the second argument so that the colour is again the
             // texture's.
             s.stages[0].colorArg1 = TextureArg::TFactor;
             s.stages[0].colorArg2 = TextureArg::Texture;
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Linear;
         },
         true},
        {"projected first stage times diffuse, bilinear, clamped, premultiplied over, depth not written",
         [](DrawState& s) {
             ProjectedFirstStage(s);
             s.samplers[0].addressU = s.samplers[0].addressV = Address::Clamp;
             s.blend.enable = true;
             s.depth.write = false;
         }},
        {"projected first stage, point-sampled, its texture's alpha, one 1/w and diffuse colour",
         [](DrawState& s) {
             ProjectedFirstStage(s);
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
             s.stages[0].alphaOp = TextureOp::SelectArg1;
         },
         true},
        {"depths alone into A8R8G8B8",
         [](DrawState& s) {
             // No colour is written, so the colour bytes must come back as the untouched noise and
             // the depth bytes carry the result.
             s.blend.writeMask = 0;
             s.color.format = D3DFMT_A8R8G8B8;
         }},
        {"depths alone into A8R8G8B8 over D24X8, not written",
         [](DrawState& s) {
             s.blend.writeMask = 0;
             s.color.format = D3DFMT_A8R8G8B8;
             s.depthTarget.format = D3DFMT_D24X8;
             // With colour masked and depth writing off the draw changes nothing, and both buffers
             // must still hold their starting noise.
             s.depth.write = false;
         }},
        // Stencil masks: the reference written under the write mask where the depth passes.
        {"stencil mask, depth tested without writing",
         [](DrawState& s) {
             StencilMask(s);
             s.depth.write = false;
         }},
        {"stencil mask, depths written", [](DrawState& s) { StencilMask(s); }},
        {"stencil mask without depth",
         [](DrawState& s) {
             StencilMask(s);
             s.depth.enable = false;
         }},
        // The general pipeline, four pixels sampled together.
        {"trilinear texture times diffuse, magnified and on the first levels",
         [](DrawState& s) { Trilinear(s, 0.3f); }},
        {"trilinear texture times diffuse down to the last level", [](DrawState& s) { Trilinear(s, 2.6f); }},
        {"trilinear texture times diffuse without depth",
         [](DrawState& s) {
             Trilinear(s, 1.1f);
             s.depth.enable = false;
         }},
        {"trilinear texture times diffuse without depth into A8R8G8B8",
         [](DrawState& s) {
             Trilinear(s, 1.1f);
             s.depth.enable = false;
             s.color.format = D3DFMT_A8R8G8B8;
         }},
        {"trilinear, point-sampled levels, blended over",
         [](DrawState& s) {
             Trilinear(s, 1.4f);
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
             s.blend.enable = true;
             s.blend.source = BlendFactor::SrcAlpha;
         }},
        {"nearest level, magnified by points, minified bilinear",
         [](DrawState& s) {
             Trilinear(s, 0.9f);
             s.samplers[0].mipFilter = Filter::Point;
             s.samplers[0].magFilter = Filter::Point;
         }},
        {"trilinear from level 1, clamped",
         [](DrawState& s) {
             Trilinear(s, 0.5f);
             s.samplers[0].maxMipLevel = 1;
             s.samplers[0].addressU = s.samplers[0].addressV = Address::Clamp;
         }},
        {"trilinear, a trilinear projected second stage, fogged, alpha tested",
         [](DrawState& s) {
             Trilinear(s, 1.2f);
             // Placed between the two trilinear helpers: it copies sampler 0 into sampler 1, and
             // SecondTrilinear then replaces the copied chain by the second one.
             LightMap(s);
             SecondTrilinear(s);
             s.vertex.stages[1].projected = true;
             Fog(s, FogMode::Exp);
             s.alphaTest.enable = true;
             s.alphaTest.func = Compare::Greater;
             // Pixels whose alpha is 90 or less are dropped before they reach colour or depth, so
             // within a group of four sampled together some may be written and others not.
             s.alphaTest.reference = 90;
         }},
        {"trilinear plus diffuse, alpha of the complemented texture less the diffuse, light-mapped, specular added, "
         "into A8R8G8B8",
         [](DrawState& s) {
             Trilinear(s, 0.8f);
             StageConfig& t = s.stages[0];
             t.colorOp = TextureOp::Add;
             t.alphaOp = TextureOp::Subtract;
             t.alphaArg1 = TextureArg::Texture | TextureArg::Complement;
             t.alphaArg2 = TextureArg::Diffuse;
             s.vertex.specularEnable = true;
             s.color.format = D3DFMT_A8R8G8B8;
             LightMap(s);
         }},
        {"trilinear signed sums with the factor and its replicated alpha, vertex fog, into A8R8G8B8",
         [](DrawState& s) {
             Trilinear(s, 1.9f);
             StageConfig& t = s.stages[0];
             t.colorOp = TextureOp::AddSigned2x;
             t.colorArg2 = TextureArg::TFactor | TextureArg::AlphaReplicate;
             t.alphaOp = TextureOp::AddSigned;
             t.alphaArg2 = TextureArg::TFactor;
             s.textureFactor = 0x9C40A0E0;
             Fog(s, FogMode::None);
             s.color.format = D3DFMT_A8R8G8B8;
         }},
        {"trilinear times diffuse four times, a second stage smooth-added, alpha twice the product",
         [](DrawState& s) {
             Trilinear(s, 0.2f);
             s.stages[0].colorOp = TextureOp::Modulate4x;
             s.stages[0].alphaOp = TextureOp::Modulate2x;
             // The alpha is taken from the specular colour, which DrawRoad sets from -0.2 to 1.15,
             // so this also takes an interpolated alpha beyond both ends of the range.
             Second(s, TextureOp::AddSmooth, TextureArg::Texture, TextureArg::Current, TextureOp::SelectArg2,
                    TextureArg::Texture, TextureArg::Specular);
             SecondTrilinear(s);
         }},
        {"trilinear diffuse selected, texture modulated twice by the complemented current, stencil",
         [](DrawState& s) {
             Trilinear(s, 1.0f);
             s.stages[0].colorOp = TextureOp::SelectArg2;
             s.stages[0].alphaOp = TextureOp::Disable;
             Second(s, TextureOp::Modulate2x, TextureArg::Texture, TextureArg::Current | TextureArg::Complement,
                    TextureOp::Disable);
             // Direct3D compares the reference with the stored value in that order: pixels pass
             // where 7 is less than the low four stencil bits, that is for 8 to 15.
             Stencil(s, Compare::Less, 0x0F, 7);
         }},
        {"trilinear, then the current alpha replicated over the colour and selected as it is for alpha",
         [](DrawState& s) {
             Trilinear(s, 0.5f);
             Second(s, TextureOp::SelectArg1, TextureArg::Current | TextureArg::AlphaReplicate, TextureArg::Texture,
                    TextureOp::SelectArg2, TextureArg::Texture, TextureArg::Current | TextureArg::AlphaReplicate);
         }},
        {"a bump map moving a trilinear second stage",
         [](DrawState& s) {
             LightMap(s);
             SecondTrilinear(s);
             Bump(s, 0, TextureOp::BumpEnvMap);
         }},
        {"a bump map moving a bilinear second stage without depth, as the bump benchmark draws",
         [](DrawState& s) {
             LightMap(s);
             Bump(s, 0, TextureOp::BumpEnvMap);
             s.depth.enable = false;
         }},
        {"a luminance bump map scaling a clamped second stage, alpha from the bump map",
         [](DrawState& s) {
             LightMap(s);
             s.samplers[1].addressU = s.samplers[1].addressV = Address::Clamp;
             Bump(s, 0, TextureOp::BumpEnvMapLuminance);
             s.stages[0].alphaOp = TextureOp::SelectArg1;
             s.color.format = D3DFMT_A8R8G8B8;
         }},
        {"two bump stages, the second moved by the first, over a third texture",
         [](DrawState& s) {
             LightMap(s);
             Bump(s, 0, TextureOp::BumpEnvMap);
             Bump(s, 1, TextureOp::BumpEnvMapLuminance);
             // Just the second stage goes to point sampling. The third sampler is copied from
             // sampler 0 below and so stays bilinear.
             s.samplers[1].minFilter = s.samplers[1].magFilter = Filter::Point;
             s.stages[2] = s.stages[1];
             s.stages[2].colorOp = TextureOp::Modulate;
             s.samplers[2] = s.samplers[0];
             // The third texture is the first level of the chain still parked at slot 3. It must
             // be read here, since DrawRoad empties that slot as soon as this function returns.
             s.samplers[2].texture = s.samplers[3].levels;
             s.samplers[2].levels = nullptr;
             // LightMap set the count to 2; without raising it the third stage would not be
             // reached.
             s.vertex.stageCount = 3;
         }},
        {"a textured stage, then a bump stage passing its colour on and moving a third texture",
         [](DrawState& s) {
             LightMap(s);
             Bump(s, 1, TextureOp::BumpEnvMap);
             s.stages[1].alphaOp = TextureOp::Modulate;
             s.stages[2] = s.stages[0];
             s.stages[2].colorArg2 = TextureArg::Current;
             s.samplers[2] = s.samplers[0];
             s.samplers[2].texture = s.samplers[3].levels;
             s.vertex.stageCount = 3;
         }},
        {"trilinear under a two-sided stencil, depth written",
         [](DrawState& s) {
             Trilinear(s, 1.7f);
             Stencil(s, Compare::Equal, 0x01, 1);
             s.stencil.twoSided = true;
             s.stencil.back.func = Compare::NotEqual;
             s.stencil.front.pass = StencilOp::Increment;
             s.stencil.back.fail = StencilOp::Invert;
         }},
        // Mip-mapped first stages on the kernels, one level of detail a triangle where its
        // 1/w is one (the general pipeline draws the triangles in perspective).
        {"trilinear, one 1/w: two levels blended", [](DrawState& s) { Trilinear(s, 1.1f); }, true},
        {"trilinear, one 1/w, magnified by points, minified bilinear",
         [](DrawState& s) {
             Trilinear(s, -0.6f);
             // With a bias of -0.6 the level of detail falls to either side of 0 depending on the
             // triangle, so the choice between the magnifying and minifying filter counts, and the
             // two differ visibly.
             s.samplers[0].magFilter = Filter::Point;
         },
         true},
        {"trilinear, one 1/w, wholly magnified", [](DrawState& s) { Trilinear(s, -3.0f); }, true},
        {"trilinear, one 1/w, down to the last level", [](DrawState& s) { Trilinear(s, 4.5f); }, true},
        {"trilinear at exactly two texels a pixel: level 1, the next with weight 0",
         [](DrawState& s) { Trilinear(s, 0.0f); }, false, TwoTexelsAPixel},
        {"trilinear at exactly two texels a pixel, biased to halfway between levels 1 and 2",
         [](DrawState& s) { Trilinear(s, 0.5f); }, false, TwoTexelsAPixel},
        {"nearest level at exactly two texels a pixel, biased halfway",
         [](DrawState& s) {
             Trilinear(s, 0.5f);
             // The level of detail is 1 + 0.5 = 1.5, exactly between two levels, where the roads
             // have to round to the same one.
             s.samplers[0].mipFilter = Filter::Point;
         },
         false, TwoTexelsAPixel},
        {"nearest level, one 1/w, point-sampled",
         [](DrawState& s) {
             Trilinear(s, 0.9f);
             s.samplers[0].mipFilter = Filter::Point;
             s.samplers[0].minFilter = s.samplers[0].magFilter = Filter::Point;
         },
         true},
        {"trilinear from level 1, one 1/w, clamped",
         [](DrawState& s) {
             Trilinear(s, 1.6f);
             s.samplers[0].maxMipLevel = 1;
             s.samplers[0].addressU = s.samplers[0].addressV = Address::Clamp;
         },
         true},
        {"level 2 alone without a mip filter, in perspective",
         [](DrawState& s) {
             Trilinear(s, 0.0f);
             s.samplers[0].mipFilter = Filter::None;
             // Without a mip filter the sampler reads one level throughout, here the third picture
             // of the chain at 4 by 2 texels, however far the triangle is magnified or minified.
             s.samplers[0].maxMipLevel = 2;
         }},
        {"trilinear, one 1/w, mirrored: the levels' edges through their samplers",
         [](DrawState& s) {
             Trilinear(s, 0.7f);
             s.samplers[0].addressU = s.samplers[0].addressV = Address::Mirror;
         },
         true},
        {"trilinear, one 1/w, texture alpha blended over an R5G6B5 target without depth",
         [](DrawState& s) {
             Trilinear(s, 1.3f);
             s.stages[0].alphaOp = TextureOp::SelectArg1;
             s.blend.enable = true;
             s.blend.source = BlendFactor::SrcAlpha;
             s.color.format = D3DFMT_R5G6B5;
             s.color.pitch = s.color.width * 2;
             s.depth.enable = false;
         },
         true},
        {"trilinear, one 1/w, light-mapped, fogged, under a stencil test",
         [](DrawState& s) {
             LightMap(s);
             // After LightMap in this row, so sampler 1 has copied the plain one-level sampler and
             // the first stage alone is mip-mapped.
             Trilinear(s, 0.8f);
             Fog(s, FogMode::Linear);
             Stencil(s, Compare::Equal, 0x02, 0);
         },
         true},
        {"one level, magnified by points, minified bilinear, biased, one 1/w",
         [](DrawState& s) {
             s.samplers[0].magFilter = Filter::Point;
             // With one level the bias cannot change the picture read, but it still moves the
             // level of detail past 0 and so decides between the point-sampled and the bilinear
             // filter.
             s.samplers[0].lodBias = 3.0f;
         },
         true},
        {"one level, magnified by points, minified bilinear, biased down",
         [](DrawState& s) {
             s.samplers[0].magFilter = Filter::Point;
             s.samplers[0].lodBias = -0.9f;
         }},
        {"trilinear, one triangle in perspective among triangles of one 1/w", [](DrawState& s) { Trilinear(s, 1.1f); },
         false, LastTrianglesAffine},
    };
    for (const Road& road : roads) {
        // Drawn once per row and used for both instruction sets. The row's name goes into each
        // failure message, so names should stay distinct.
        const Result general = DrawRoad(road, Roads::OneByOne, SpanIsa::Widest);
        for (SpanIsa isa : {SpanIsa::Widest, SpanIsa::Sse2}) {
            const Result fast = DrawRoad(road, Roads::Default, isa);
            EXPECT_EQ(fast.color, general.color) << road.name << ", isa " << static_cast<int>(isa);
            EXPECT_EQ(fast.depth, general.depth) << road.name << ", isa " << static_cast<int>(isa);
        }
    }
}

namespace {

// A quad's two triangles on the roads asked for, on one thread.
void DrawQuad(const DrawState& s, const std::vector<Vertex>& quad, Roads roads, SpanIsa isa)
{
    // Expects exactly six vertices, two triangles in list order. The thread count is fixed at one
    // so that a difference points to the road and not to the sharing of rows.
    Rasterizer r;
    r.SetGeneralPipeline(roads == Roads::OneByOne);
    r.SetSpanIsa(isa);
    r.SetThreads(1);
    r.Draw(s, Primitive::TriangleList, 2, quad);
}

// The default roads on either instruction set leave the bytes of the general pipeline
// shading pixel by pixel; draw(roads, isa) returns what a fresh draw leaves.
template <class DrawFn>
void ExpectGeneralPipelinesBytes(DrawFn draw, const std::string& name)
{
    // Calls draw three times, so it has to build its targets anew at each call; drawing twice into
    // the same depth buffer would compare against depths left by the first draw.
    const Result general = draw(Roads::OneByOne, SpanIsa::Widest);
    for (SpanIsa isa : {SpanIsa::Widest, SpanIsa::Sse2}) {
        const Result fast = draw(Roads::Default, isa);
        EXPECT_EQ(fast.color, general.color) << name << ", isa " << static_cast<int>(isa);
        EXPECT_EQ(fast.depth, general.depth) << name << ", isa " << static_cast<int>(isa);
    }
}

} // namespace

// Rows of one 1/w find once, at their ends, the groups whose texels all lie inside the
// texture: wide quads whose coordinates start or end outside it, or run backwards, give the
// general pipeline's bytes exactly on either instruction set.
TEST(RasterSpans, FlatRowsReadingInsideTheTextureGiveTheGeneralPipelinesPixels)
{
    struct Case {
        const char* name;
        Filter filter;
        Address address;
        float u0, u1;
        bool fog;
    };
    // Pixel x samples u0 + (x + 0.5) / 150 * (u1 - u0). In the first row u is below 0 up to pixel
    // 2 and above 1 from pixel 146, so a row starts outside the texture, runs inside it and leaves
    // it again.
    const Case cases[] = {
        {"bilinear, wrapped, from left of the texture to right of it", Filter::Linear, Address::Wrap, -0.02f, 1.03f,
         false},
        {"bilinear, clamped, running backwards", Filter::Linear, Address::Clamp, 1.1f, -0.15f, false},
        {"bilinear, bordered, minified over nine repeats", Filter::Linear, Address::Border, -0.4f, 9.0f, false},
        {"bilinear, fogged, inside but for the last pixels", Filter::Linear, Address::Wrap, 0.1f, 1.0f, true},
        {"point-sampled, wrapped, over two repeats", Filter::Point, Address::Wrap, -0.3f, 1.7f, false},
        {"point-sampled, clamped, backwards, fogged", Filter::Point, Address::Clamp, 1.05f, -0.05f, true},
    };
    for (const Case& k : cases) {
        const auto draw = [&](Roads roads, SpanIsa isa) {
            Targets t(150, 6, 4);
            const Texture texture(16, 8, D3DFMT_A8R8G8B8);
            DrawState s =
                MakeState({k.filter, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse, TextureOp::Disable,
                           false, BlendFactor::One, true, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, k.address},
                          t, texture);
            if (k.fog)
                Fog(s, FogMode::Linear);
            const Color diffuse{0.8f, 0.6f, 0.9f, 1.0f};
            const auto corner = [&](float x, float y, float u, float v) {
                // The constant 1/w of 0.6 is what makes the rows flat. The depth still grows with
                // x, from about 0.3 to 0.67, so depth values and the fog taken from them change
                // along the row.
                return Screen(x, y, diffuse, u, v, 0.3f + x / 400, 0.6f);
            };
            // Corners half a pixel out put the pixel centres, which lie at whole numbers, inside
            // the quad by half a pixel, so the 150 columns and 6 rows are covered completely.
            const Vertex a = corner(-0.5f, -0.5f, k.u0, 0.1f), b = corner(149.5f, -0.5f, k.u1, 0.1f);
            const Vertex c = corner(149.5f, 5.5f, k.u1, 0.8f), d = corner(-0.5f, 5.5f, k.u0, 0.8f);
            DrawQuad(s, {a, b, c, a, c, d}, roads, isa);
            return Result{t.color, t.depth};
        };
        ExpectGeneralPipelinesBytes(draw, k.name);
    }
}

// A picture drawn texel for texel, as a fixed view's background is, its coordinates half a
// texel in: its rows read runs of side-by-side texels, and give the general pipeline's bytes.
TEST(RasterSpans, PicturesDrawnTexelForTexelGiveTheGeneralPipelinesPixels)
{
    // 37 is nine groups of four and one pixel more, so each row also ends in an incomplete group.
    // The texture gets the same size, which makes the drawing texel for texel.
    constexpr int Width = 37, Height = 9;
    for (TextureOp op : {TextureOp::SelectArg1, TextureOp::Modulate})
        for (bool depth : {false, true})
            for (D3DFORMAT target : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5})
                for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
                    const auto draw = [&](Roads roads, SpanIsa isa) {
                        Targets t(Width, Height, target == D3DFMT_R5G6B5 ? 2 : 4);
                        const Texture texture(Width, Height, format);
                        const DrawState s =
                            MakeState({Filter::Point, op, TextureArg::Texture, TextureArg::Diffuse, TextureOp::Disable,
                                       false, BlendFactor::One, depth, target, format, Address::Clamp},
                                      t, texture);
                        const Color diffuse{0.8f, 0.6f, 0.9f, 1.0f};
                        const auto corner = [&](float x, float y) {
                            // Moving the corner by half a pixel while u stays x / Width makes
                            // pixel x sample (x + 0.5) / 37, the centre of texel x. Point sampling
                            // there is well away from the border between two texels.
                            return Screen(x - 0.5f, y - 0.5f, diffuse, x / Width, y / Height, 0.4f, 1.0f);
                        };
                        DrawQuad(s,
                                 {corner(0, 0), corner(Width, 0), corner(Width, Height), corner(0, 0),
                                  corner(Width, Height), corner(0, Height)},
                                 roads, isa);
                        return Result{t.color, t.depth};
                    };
                    // The loops have no names of their own, so the message is put together from
                    // the numeric values of the state that failed.
                    ExpectGeneralPipelinesBytes(draw, "op " + std::to_string(static_cast<int>(op)) + " depth " +
                                                          std::to_string(depth) + " target " + std::to_string(target) +
                                                          " texture " + std::to_string(format));
                }
}

// ----------------------------------------------------------------------------------------
// Mip-mapped textures in perspective on the kernels
// ----------------------------------------------------------------------------------------

namespace {

// A corner of a quad in perspective: its position, 1/w and texture coordinates.
struct Corner {
    // The third number is the reciprocal of w, as Screen takes it: a smaller one is farther away,
    // so 0.25 beside 1 means four times the distance.
    float x, y, rhw, u, v;
};

// Rows give the corners and then just the fields that differ. As the lists are positional, a row
// that changes a late field has to spell out those before it.
struct PerspectiveCase {
    const char* name;
    Corner corners[4]; // clockwise from the top left
    Filter mip = Filter::Linear;
    bool blend = false;
    bool fog = false;
    D3DFORMAT target = D3DFMT_X8R8G8B8;
};

// The quad of a case drawn over a 200 by 120 target, trilinear (or by the nearest level) over
// a 64 by 64 chain of noise, depth tested, through the roads a draw takes by default or
// through the general pipeline pixel by pixel.
Result DrawPerspective(const PerspectiveCase& k, Roads roads, int threads = 1)
{
    // Everything the state points to is local and lives until the end of the function, past the
    // draw; the caller receives copies of the bytes.
    Targets t(200, 120, 4);
    std::vector<Texture> textures;
    std::vector<PixelView> levels;
    // Seven levels, 64 down to 1, so even a steeply shrinking surface finds its level inside the
    // chain. The first one also goes to MakeState as the plain texture, the same picture that
    // levels[0] views.
    for (int size = 64; size >= 1; size /= 2)
        textures.emplace_back(size, size, D3DFMT_A8R8G8B8);
    for (const Texture& texture : textures)
        levels.push_back(texture.view);
    DrawState s = MakeState({Filter::Linear, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse,
                             TextureOp::Disable, k.blend, BlendFactor::SrcAlpha, true, k.target, D3DFMT_A8R8G8B8},
                            t, textures.front());
    s.samplers[0].levels = levels.data();
    s.samplers[0].levelCount = static_cast<int>(levels.size());
    s.samplers[0].mipFilter = k.mip;
    if (k.fog)
        Fog(s, FogMode::Linear);
    const Color colors[4] = {
        {1.0f, 0.9f, 0.7f, 1.0f}, {0.7f, 0.9f, 1.0f, 0.8f}, {1.0f, 1.0f, 1.0f, 0.6f}, {0.5f, 0.5f, 0.5f, 1.0f}};
    const auto vertex = [&](int i) {
        const Corner& c = k.corners[i];
        // Depths rise by 0.15 from corner to corner, 0.2 to 0.65, so each triangle has a sloping
        // depth and the fog table's range from 0.2 to 0.9 is used.
        return Screen(c.x, c.y, colors[i], c.u, c.v, 0.2f + 0.15f * static_cast<float>(i), c.rhw);
    };
    // Both triangles share the diagonal from corner 0 to corner 2, and the corner order goes round
    // the quad.
    const std::vector<Vertex> vertices = {vertex(0), vertex(1), vertex(2), vertex(0), vertex(2), vertex(3)};
    Rasterizer r;
    r.SetGeneralPipeline(roads == Roads::OneByOne);
    r.SetThreads(threads);
    r.Draw(s, Primitive::TriangleList, 2, vertices);
    return {t.color, t.depth};
}

} // namespace

// Rows of mip-mapped triangles in perspective go to the kernels in segments, each filtering
// the levels its middle pixel picks, where the picks at its ends lie within 2/256 of a level:
// every channel stays within 2 of what the general pipeline gives picking pixel by pixel,
// every depth within 1 of its 24-bit value. Rows shared by threads give one thread's pixels.
TEST(RasterSpans, PerspectiveLevelsStayWithinTwoOfThePipelinesPixels)
{
    // In the floor rows with equal 1/w across, the level of detail changes from row to row; in the
    // wall it changes along the row. Those longer changes along a row are what splits it into
    // segments, and the turned floor has both at once.
    const PerspectiveCase cases[] = {
        {"a floor going away, its far edge four times as far",
         {{-0.5f, -0.5f, 0.25f, 0, 0},
          {199.5f, -0.5f, 0.25f, 6, 0},
          {199.5f, 119.5f, 1, 6, 6},
          {-0.5f, 119.5f, 1, 0, 6}}},
        {"a wall seen at an angle, its right edge five times as far",
         {{-0.5f, -10.5f, 1, 0, 0},
          {199.5f, 40.5f, 0.2f, 8, 0},
          {199.5f, 80.5f, 0.2f, 8, 3},
          {-0.5f, 130.5f, 1, 0, 3}}},
        {"a floor turned, every corner at its own distance",
         {{10.5f, 5.5f, 0.3f, 0, 0},
          {190.5f, 0.5f, 0.5f, 5, 0},
          {195.5f, 115.5f, 1.1f, 5, 4},
          {0.5f, 110.5f, 0.7f, 0, 4}}},
        {"the floor by the nearest level, blended over into A8R8G8B8",
         {{-0.5f, -0.5f, 0.25f, 0, 0},
          {199.5f, -0.5f, 0.25f, 6, 0},
          {199.5f, 119.5f, 1, 6, 6},
          {-0.5f, 119.5f, 1, 0, 6}},
         Filter::Point,
         true,
         false,
         D3DFMT_A8R8G8B8},
        {"the turned floor fogged, magnified near its bottom",
         {{10.5f, 5.5f, 0.3f, 0, 0},
          {190.5f, 0.5f, 0.5f, 2, 0},
          {195.5f, 115.5f, 1.1f, 2, 1.5f},
          {0.5f, 110.5f, 0.7f, 0, 1.5f}},
         Filter::Linear,
         false,
         true},
    };
    for (const PerspectiveCase& k : cases) {
        const Result general = DrawPerspective(k, Roads::OneByOne);
        const Result fast = DrawPerspective(k, Roads::Default);
        ASSERT_EQ(fast.color.size(), general.color.size());
        int worstColor = 0;
        // Compares byte by byte, which equals channel by channel because the targets in this table
        // have eight bits a channel. An R5G6B5 row would need its channels unpacked first.
        for (std::size_t i = 0; i < fast.color.size(); ++i)
            worstColor = std::max(worstColor, std::abs(fast.color[i] - general.color[i]));
        std::int64_t worstDepth = 0;
        for (std::size_t i = 0; i + 4 <= fast.depth.size(); i += 4) {
            // D24S8 keeps the stencil in the lowest byte, the first in memory here, so the depth
            // is put together from the other three: the bytes 5A 01 00 80 give 0x800001. Comparing
            // raw bytes would turn a difference of 1 across a carry into a large one.
            const auto depth = [](const std::vector<std::uint8_t>& d, std::size_t at) {
                return static_cast<std::int64_t>(d[at + 1] | d[at + 2] << 8 | d[at + 3] << 16);
            };
            worstDepth = std::max(worstDepth, std::abs(depth(fast.depth, i) - depth(general.depth, i)));
        }
        EXPECT_LE(worstColor, 2) << k.name;
        EXPECT_LE(worstDepth, 1) << k.name;
        // The quad draws over most of the target.
        EXPECT_NE(fast.color, Targets(200, 120, 4).color) << k.name;
        // Held to the single-threaded fast result, and exactly: the tolerance of 2 is for the
        // choice of levels, and how rows are shared must not influence where a row is cut into
        // segments.
        const Result shared = DrawPerspective(k, Roads::Default, 3);
        EXPECT_EQ(shared.color, fast.color) << k.name << ", three threads";
        EXPECT_EQ(shared.depth, fast.depth) << k.name << ", three threads";
    }
}
