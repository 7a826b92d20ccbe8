// Pixel tests of the software rasteriser on tiny targets, against pixels worked out by hand
// from the Direct3D 9 rules.

#include "RasterTestTarget.h"

#include "platform/raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Raster;
using namespace RasterTest;

namespace {

// Draws small primitives through the rasteriser into in-memory targets of a few pixels and
// compares the resulting words or character masks with values worked out by hand. A test typically
// builds a ColorTarget, takes a base draw state from one of the state helpers, changes the fields
// under test, draws, and reads back with At, Mask, Row or RedRow. Draw states hold raw pointers
// into the target, the depth vector and the texture, so those must outlive the draw. Tests with a
// table of cases build a fresh target for each case, so no case sees another's pixels.
constexpr std::uint32_t WhitePixel = 0xFFFFFFFF;

std::uint32_t Red(std::uint32_t c) { return (c >> 16) & 255; }

// A 1-pixel-high texture of 32-bit texels.
struct Texture {
    // Owns the memory that view points into. Copying a Texture would leave the copy's view aimed
    // at the source's texels.
    std::vector<std::uint32_t> texels;
    PixelView view;

    // The vector is moved into texels before view is set, because the view takes its address from
    // the member. The texel count must be a multiple of height, which must not be zero: 8 texels
    // at height 1 give a width of 8 and a pitch of 32 bytes.
    explicit Texture(std::vector<std::uint32_t> t, int height = 1) : texels(std::move(t))
    {
        const int width = static_cast<int>(texels.size()) / height;
        view = {reinterpret_cast<std::uint8_t*>(texels.data()), width * 4, width, height, D3DFMT_A8R8G8B8};
    }
};

// Replaces the diffuse selection of FlatState with the texel, for colour and for alpha, so that
// alpha tests see the texel's alpha too. The state keeps the address of texture.view, so the
// texture must be a named object that lives until the draw is over.
DrawState TexturedState(PixelView color, const Texture& texture)
{
    DrawState s = FlatState(color);
    s.samplers[0].texture = &texture.view;
    s.stages[0].colorOp = TextureOp::SelectArg1;
    s.stages[0].colorArg1 = TextureArg::Texture;
    s.stages[0].alphaOp = TextureOp::SelectArg1;
    s.stages[0].alphaArg1 = TextureArg::Texture;
    return s;
}

// Whole words from left to right, so a comparison also catches a wrong alpha or a stray channel.
std::vector<std::uint32_t> Row(const ColorTarget& t, int y)
{
    std::vector<std::uint32_t> row;
    for (int x = 0; x < t.width; ++x)
        row.push_back(t.At(x, y));
    return row;
}

// One channel is enough for tests whose colours are grey or pure red, and keeps their expected
// values readable as plain 0 to 255 numbers.
std::vector<std::uint32_t> RedRow(const ColorTarget& t, int y)
{
    std::vector<std::uint32_t> row;
    for (std::uint32_t c : Row(t, y))
        row.push_back(Red(c));
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Fill convention
// ---------------------------------------------------------------------------------------

TEST(RasterizerFill, PixelCentresAreIntegerAndTopLeftEdgesOwnTheirPixels)
{
    // A pixel is covered when x0 <= x < x1, and likewise in y. From 0.5 to 2.5 that holds for 1
    // and 2; from 0.2 to 0.8 it holds for no integer. The mask has one line per target row.
    struct Case {
        float x0, y0, x1, y1;
        const char* mask;
    } cases[] = {
        // The engine's 2D quads: offset by -0.5, exactly the pixels 0..3.
        {-0.5f, -0.5f, 3.5f, 3.5f, "####..\n####..\n####..\n####..\n......\n"},
        // Centres on the left and top edges are in, on the right and bottom edges out.
        {0, 0, 4, 4, "####..\n####..\n####..\n####..\n......\n"},
        {1, 1, 2, 2, "......\n.#....\n......\n......\n......\n"},
        {0.5f, 0.5f, 2.5f, 2.5f, "......\n.##...\n.##...\n......\n......\n"},
        // No centre inside: nothing.
        {0.2f, 0.2f, 0.8f, 0.8f, "......\n......\n......\n......\n......\n"},
        // Beyond the target: clipped by the viewport.
        {3.5f, 2.5f, 40, 40, "......\n......\n......\n....##\n....##\n"},
    };
    for (const Case& c : cases) {
        // Larger than the 4 by 4 quads by two columns and one row, so a fill that runs past its
        // right or bottom edge shows in the mask.
        ColorTarget target(6, 5);
        DrawList(FlatState(target.View()), Rectangle(c.x0, c.y0, c.x1, c.y1));
        EXPECT_EQ(target.Mask(WhitePixel), c.mask) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST(RasterizerFill, ASharedEdgeIsDrawnOnce)
{
    // Additive blending shows a pixel drawn twice; the diagonal runs through pixel centres.
    ColorTarget target(5, 5);
    // The target starts at zero and both factors are One, so each pixel holds the sum of what was
    // drawn on it.
    DrawState s = FlatState(target.View());
    s.blend.enable = true;
    s.blend.source = BlendFactor::One;
    s.blend.destination = BlendFactor::One;
    // Red 16/255 adds 0x10 per hit: a centre on the diagonal, such as (1, 1), would read 0x20 if
    // both triangles drew it and 0 if neither did. Alpha 0 keeps the top byte at zero.
    DrawList(s, Rectangle(0, 0, 4, 4, Rgba(16 / 255.0f, 0, 0, 0)));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.At(x, y), (x < 4 && y < 4) ? 0x00100000u : 0u) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------------------
// Interpolation
// ---------------------------------------------------------------------------------------

TEST(RasterizerInterpolation, ColoursAreInterpolatedAtPixelCentresPerspectiveCorrect)
{
    // For x = 0 the first case gives 31.9, stored as 32. In the second, t = 0.125 gives 255 *
    // 0.03125 / 0.90625 = 8.8, stored as 9.
    struct Case {
        // The reciprocal w of the two right-hand corners; the left ones keep 1. Equal values make
        // the interpolation linear, while 0.25 puts the right side farther away and holds the
        // colour back towards black.
        float rhwRight;
        std::vector<std::uint32_t> reds;
    } cases[] = {
        // 255 * (x + 0.5) / 4.
        {1.0f, {32, 96, 159, 223}},
        // With t = (x + 0.5) / 4: 255 * 0.25t / ((1 - t) + 0.25t).
        {0.25f, {9, 33, 75, 162}},
    };
    for (const Case& c : cases) {
        ColorTarget target(4, 1);
        const Color black = Rgba(0, 0, 0), red = Rgba(1, 0, 0);
        // Spelled out because Rectangle gives its corners one colour and one rhw. Corners on the
        // same side must match in both triangles, or the halves would disagree along the diagonal.
        const std::vector<Vertex> quad = {Screen(-0.5f, -0.5f, black),
                                          Screen(3.5f, -0.5f, red, 0, 0, 0, c.rhwRight),
                                          Screen(3.5f, 0.5f, red, 0, 0, 0, c.rhwRight),
                                          Screen(-0.5f, -0.5f, black),
                                          Screen(3.5f, 0.5f, red, 0, 0, 0, c.rhwRight),
                                          Screen(-0.5f, 0.5f, black)};
        DrawList(FlatState(target.View()), quad);
        EXPECT_EQ(RedRow(target, 0), c.reds) << c.rhwRight;
    }
}

TEST(RasterizerInterpolation, FlatShadingTakesTheFirstVertexOfEachTriangle)
{
    // Each triangle that reaches the target has three different vertex colours, so the pixel's
    // colour tells which vertex was used.
    const Color r = Rgba(1, 0, 0), g = Rgba(0, 1, 0), b = Rgba(0, 0, 1);
    struct Case {
        Primitive type;
        unsigned count;
        std::vector<Vertex> vertices;
        std::uint32_t expected;
    } cases[] = {
        {Primitive::TriangleList, 1, {Screen(-1, -1, r), Screen(9, -1, g), Screen(-1, 9, b)}, 0xFFFF0000},
        // The strip's second triangle starts at vertex 1; its first is off the target.
        {Primitive::TriangleStrip,
         2,
         {Screen(-40, -40, r), Screen(-1, -1, g), Screen(-1, 9, r), Screen(9, -1, b)},
         0xFF00FF00},
        // A fan's triangle k is drawn from vertices k + 1, k + 2 and 0.
        {Primitive::TriangleFan, 1, {Screen(-1, 9, r), Screen(-1, -1, b), Screen(9, -1, g)}, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        ColorTarget target(2, 2);
        DrawState s = FlatState(target.View());
        s.options.shade = Shade::Flat;
        // Draws directly, as DrawList handles triangle lists only.
        Rasterizer().Draw(s, c.type, c.count, c.vertices);
        EXPECT_EQ(target.At(0, 0), c.expected) << static_cast<int>(c.type);
        // The mask shows that the colour is constant over the whole target; the check before it
        // reports the actual colour when the wrong vertex was taken.
        EXPECT_EQ(target.Mask(c.expected), "##\n##\n") << static_cast<int>(c.type);
    }
}

// ---------------------------------------------------------------------------------------
// Depth
// ---------------------------------------------------------------------------------------

TEST(RasterizerDepth, EveryCompareFunctionAgainstAStoredDepth)
{
    // z is the incoming depth, compared with a stored 0.5: Less passes at 0.25 and fails at 0.5,
    // where LessEqual still passes.
    struct Case {
        Compare func;
        float z;
        bool drawn;
    } cases[] = {
        {Compare::Never, 0.25f, false},   {Compare::Always, 0.75f, true},      {Compare::Less, 0.25f, true},
        {Compare::Less, 0.5f, false},     {Compare::LessEqual, 0.5f, true},    {Compare::LessEqual, 0.75f, false},
        {Compare::Equal, 0.5f, true},     {Compare::Equal, 0.25f, false},      {Compare::Greater, 0.75f, true},
        {Compare::Greater, 0.5f, false},  {Compare::GreaterEqual, 0.5f, true}, {Compare::GreaterEqual, 0.25f, false},
        {Compare::NotEqual, 0.25f, true}, {Compare::NotEqual, 0.5f, false},
    };
    for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D16}) {
        for (const Case& c : cases) {
            ColorTarget target(1, 1);
            // One 32-bit word holds the single depth pixel of either format; D16 uses just two of
            // its bytes.
            std::vector<std::uint32_t> depth(1, 0);
            DrawState s = FlatState(target.View());
            s.depth.enable = true;
            // The buffer starts at 0, the nearest depth, so the first quad needs Always to get its
            // 0.5 stored. The write flag is left at its default, which must be on for this to
            // work.
            s.depth.func = Compare::Always;
            s.depthTarget = {reinterpret_cast<std::uint8_t*>(depth.data()), 4, 1, 1, format};
            // Rectangle leaves z at 0, so the lambda sets it on all six vertices to get a quad of
            // constant depth.
            auto quad = [](float z, Color color) {
                auto v = Rectangle(-1, -1, 2, 2, color);
                for (Vertex& vertex : v)
                    vertex.z = z;
                return v;
            };
            // The reference depth is stored by drawing rather than poked into the buffer. Both
            // quads then go through the same conversion, and Equal can hold although 0.5 has no
            // exact 24-bit or 16-bit value.
            DrawList(s, quad(0.5f, Rgba(0, 0, 1)));
            s.depth.func = c.func;
            DrawList(s, quad(c.z, Rgba(1, 0, 0)));
            // The first quad is blue and the second red, so blue left in the pixel means the
            // second quad failed its test.
            EXPECT_EQ(target.At(0, 0), c.drawn ? 0xFFFF0000u : 0xFF0000FFu)
                << format << " func " << static_cast<int>(c.func) << " z " << c.z;
        }
    }
}

TEST(RasterizerDepth, WriteFlagAndStencilBitsAndDisabledTest)
{
    ColorTarget target(1, 1);
    std::vector<std::uint32_t> depth(1, 0xFFFFFF5A); // far plane, stencil 0x5A
    // The three draws share this state and buffer, so their order matters: the two that must leave
    // the depth alone come before the one that changes it.
    DrawState s = FlatState(target.View());
    s.depthTarget = {reinterpret_cast<std::uint8_t*>(depth.data()), 4, 1, 1, D3DFMT_D24S8};
    auto quad = Rectangle(-1, -1, 2, 2);
    for (Vertex& v : quad)
        v.z = 0.5f;

    // Disabled: neither tested nor written.
    s.depth.enable = false;
    DrawList(s, quad);
    EXPECT_EQ(depth[0], 0xFFFFFF5Au);

    // The quad passes the test here, as the next draw proves by differing only in the write flag.
    // The unchanged word is therefore due to that flag and not to a failed comparison.
    s.depth.enable = true;
    s.depth.write = false;
    DrawList(s, quad);
    EXPECT_EQ(depth[0], 0xFFFFFF5Au);

    s.depth.write = true;
    DrawList(s, quad);
    // Depth sits in the upper 24 bits and stencil in the low 8. 8388607.5 rounds up to 8388608, so
    // the word is 0x8000005A with the stencil byte kept.
    EXPECT_EQ(depth[0], (8388608u << 8) | 0x5A); // 0.5 * (2^24 - 1), rounded
}

// A draw that masks every colour channel writes only depths where its test passes, whatever its
// blend: the colours stay, an X8R8G8B8 pixel's unused byte set where it passed, as a written
// pixel's is.
TEST(RasterizerDepth, AColourlessDrawWritesOnlyTheDepthsThatPass)
{
    // Nine is not a multiple of four, so a row handled in groups of four leaves one pixel over.
    constexpr int Width = 9;
    for (bool blend : {false, true}) {
        ColorTarget target(Width, 1);
        std::vector<std::uint32_t> depth(Width);
        for (int x = 0; x < Width; ++x) {
            // Each pixel gets its own colour, so one overwritten with its neighbour's value is
            // noticed. The top byte starts at 0 to make a later 0xFF visible.
            target.pixels[std::size_t(x)] = 0x00102030u + std::uint32_t(x);
            depth[std::size_t(x)] = x % 2 ? 0x00000000u : 0xFFFFFF00u; // near on odd pixels, far on even ones
        }
        DrawState s = FlatState(target.View(D3DFMT_X8R8G8B8));
        s.depthTarget = {reinterpret_cast<std::uint8_t*>(depth.data()), 4 * Width, Width, 1, D3DFMT_D24S8};
        s.depth.enable = true;
        s.blend.enable = blend;
        s.blend.writeMask = 0;
        // The red would show at once if the mask were ignored. The quad covers each pixel of the
        // row, which leaves the depth test alone to decide what passes.
        auto quad = Rectangle(-0.5f, -0.5f, Width - 0.5f, 0.5f, Rgba(1, 0, 0));
        for (Vertex& v : quad)
            v.z = 0.5f;
        DrawList(s, quad);
        for (int x = 0; x < Width; ++x) {
            const bool passed = x % 2 == 0;
            // Pixel 2 passes and becomes 0xFF102032; pixel 3 fails and stays 0x00102033.
            EXPECT_EQ(target.At(x, 0), (passed ? 0xFF102030u : 0x00102030u) + std::uint32_t(x)) << x << " " << blend;
            EXPECT_EQ(depth[std::size_t(x)], passed ? 8388608u << 8 : 0u) << x << " " << blend;
        }
    }
}

// A stencil mask drawn with its colour masked: the stencil takes the reference where the depth
// passes (and, under an alpha test, where the texel's alpha passes too), the colours stay
// untouched and the depth is written only when asked.
TEST(RasterizerDepth, AColourlessStencilDrawMarksOnlyThePixelsThatPass)
{
    // As wide as the texture, so pixel x reads texel x: u = (x + 0.5) / 8 falls on that texel's
    // centre.
    constexpr int Width = 8;
    const struct {
        const char* what;
        // The two flags go straight into the draw state. With the alpha test on, pixels 4 to 7
        // drop out as well as the odd ones, leaving 0 and 2.
        bool alphaTest;
        bool depthWrite;
        const char* marked; // '#' where the stencil takes the reference
    } cases[] = {
        {"depth test alone", false, false, "#.#.#.#."},
        {"depth written where it passes", false, true, "#.#.#.#."},
        {"an alpha test on the texels", true, false, "#.#....."},
    };
    // Opaque texels on the left half, transparent ones on the right.
    const Texture texture(
        {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ColorTarget target(Width, 1);
        std::vector<std::uint32_t> depth(Width);
        for (int x = 0; x < Width; ++x) {
            target.pixels[std::size_t(x)] = 0x00102030u + std::uint32_t(x);
            // The stencil byte starts at 0x11, neither zero nor the reference, so a stencil that
            // was cleared and one that was replaced can both be told from one left alone.
            depth[std::size_t(x)] = x % 2 ? 0x00000011u : 0xFFFFFF11u; // near on odd pixels, far on even ones
        }
        DrawState s = TexturedState(target.View(D3DFMT_X8R8G8B8), texture);
        s.depthTarget = {reinterpret_cast<std::uint8_t*>(depth.data()), 4 * Width, Width, 1, D3DFMT_D24S8};
        s.depth.enable = true;
        s.depth.write = c.depthWrite;
        s.blend.writeMask = 0;
        s.stencil.enable = true;
        s.stencil.reference = 0x33;
        s.stencil.front.func = Compare::Always;
        // Only the pass operation is set. Pixels that fail the depth or alpha test rely on the
        // default operations to keep their 0x11.
        s.stencil.front.pass = StencilOp::Replace;
        s.alphaTest.enable = c.alphaTest;
        s.alphaTest.func = Compare::GreaterEqual;
        // Compared on the 0 to 255 scale: texel alpha 0xFF passes and 0 fails.
        s.alphaTest.reference = 0x80;
        auto quad = Rectangle(-0.5f, -0.5f, Width - 0.5f, 0.5f);
        for (Vertex& v : quad)
            v.z = 0.5f;
        DrawList(s, quad);
        for (int x = 0; x < Width; ++x) {
            const bool marked = c.marked[x] == '#';
            const std::uint32_t z = depth[std::size_t(x)] >> 8;
            // The unused top byte must stay 0 even on marked pixels, unlike the masked draw
            // without stencil, where a passing pixel has it set to 0xFF.
            EXPECT_EQ(target.At(x, 0), 0x00102030u + std::uint32_t(x)) << x;
            EXPECT_EQ(depth[std::size_t(x)] & 0xFF, marked ? 0x33u : 0x11u) << x;
            // Odd pixels keep the near depth 0. Even ones take 0.5, which is 8388608, only when
            // marked with writing on; otherwise they keep the far value.
            const std::uint32_t expectedDepth = x % 2 ? 0u : (marked && c.depthWrite ? 8388608u : 0xFFFFFFu);
            EXPECT_EQ(z, expectedDepth) << x;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Scissor
// ---------------------------------------------------------------------------------------

// The scissor keeps a draw to its rectangle (right and bottom exclusive), within the viewport
// and the target; a rectangle outside them draws nothing.
TEST(RasterizerScissor, OnlyThePixelsInsideTheRectangleAreDrawn)
{
    // Rectangles are left, top, right, bottom. {1, 1, 4, 3} keeps columns 1 to 3 and rows 1 to 2;
    // {-5, 2, 2, 100} is cut to columns 0 and 1 and rows 2 and 3. The last has equal left and
    // right and so holds no pixel.
    const struct {
        PixelRect rect;
        const char* mask;
    } cases[] = {
        {{1, 1, 4, 3}, "......\n.###..\n.###..\n......\n"}, {{-5, 2, 2, 100}, "......\n......\n##....\n##....\n"},
        {{0, 0, 6, 4}, "######\n######\n######\n######\n"}, {{7, 0, 9, 4}, "......\n......\n......\n......\n"},
        {{2, 2, 2, 4}, "......\n......\n......\n......\n"},
    };
    for (const auto& c : cases) {
        ColorTarget target(6, 4);
        DrawState s = FlatState(target.View());
        s.options.scissor = true;
        s.options.scissorRect = c.rect;
        // Covers the whole 6 by 4 target, so a missing pixel can only come from the scissor.
        DrawList(s, Rectangle(-0.5f, -0.5f, 5.5f, 3.5f));
        EXPECT_EQ(target.Mask(WhitePixel), c.mask)
            << c.rect.left << " " << c.rect.top << " " << c.rect.right << " " << c.rect.bottom;
    }
}

// ---------------------------------------------------------------------------------------
// Culling
// ---------------------------------------------------------------------------------------

TEST(RasterizerCull, ClockwiseAndCounterClockwiseOnScreen)
{
    // (0,0) (4,0) (0,4) turns clockwise on a screen whose y grows downwards.
    const std::vector<Vertex> clockwise = {Screen(-1, -1), Screen(5, -1), Screen(-1, 5)};
    // The same corners with the last two swapped: the area is identical and only the winding
    // differs.
    const std::vector<Vertex> counter = {Screen(-1, -1), Screen(-1, 5), Screen(5, -1)};
    struct Case {
        // Names the winding that is thrown away, so Clockwise leaves the counter-clockwise
        // triangle standing.
        Cull cull;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {
        {Cull::None, true, true},
        {Cull::Clockwise, false, true},
        {Cull::CounterClockwise, true, false},
    };
    for (const Case& c : cases) {
        for (bool cw : {true, false}) {
            ColorTarget target(1, 1);
            DrawState s = FlatState(target.View());
            s.options.cull = c.cull;
            DrawList(s, cw ? clockwise : counter);
            EXPECT_EQ(target.At(0, 0) == WhitePixel, cw ? c.clockwiseDrawn : c.counterDrawn)
                << static_cast<int>(c.cull) << " clockwise " << cw;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Texture filtering and addressing
// ---------------------------------------------------------------------------------------

TEST(RasterizerTexture, PointAndBilinearFilteringUseTexelCentres)
{
    // In the linear magnifying case pixel 1 weighs white by 64/256: 63.75, cut to 63. In the
    // linear minifying case both pixels sample halfway between a black and a white texel, giving
    // 127; with point sampling, positions 1.0 and 3.0 land in the white texels.
    struct Case {
        Filter min, mag;
        // At width 2 the quad leaves pixels 2 and 3 at their cleared 0.
        float width; // screen width of the quad
        std::vector<std::uint32_t> texels;
        std::vector<std::uint32_t> reds;
    } cases[] = {
        // Two texels over four pixels: u = (x + 0.5) / 4.
        {Filter::Point, Filter::Point, 4, {0xFF000000, WhitePixel}, {0, 0, 255, 255}},
        // Bilinear at u * 2 - 0.5 = -0.25, 0.25, 0.75, 1.25 (clamped): weights of 64 / 256.
        {Filter::Point, Filter::Linear, 4, {0xFF000000, WhitePixel}, {0, 63, 191, 255}},
        // Four texels over two pixels minify: the minification filter is used.
        {Filter::Linear, Filter::Point, 2, {0xFF000000, WhitePixel, 0xFF000000, WhitePixel}, {127, 127, 0, 0}},
        {Filter::Point, Filter::Linear, 2, {0xFF000000, WhitePixel, 0xFF000000, WhitePixel}, {255, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        ColorTarget target(4, 1);
        Texture texture(c.texels);
        DrawState s = TexturedState(target.View(), texture);
        s.samplers[0].minFilter = c.min;
        s.samplers[0].magFilter = c.mag;
        // Keeps the ends pure. Under wrapping, position -0.25 in pixel 0 would mix in a quarter of
        // the white texel from the other end.
        s.samplers[0].addressU = Address::Clamp;
        DrawList(s, Rectangle(-0.5f, -0.5f, c.width - 0.5f, 0.5f));
        EXPECT_EQ(RedRow(target, 0), c.reds) << static_cast<int>(c.min) << static_cast<int>(c.mag) << c.width;
    }
}

TEST(RasterizerTexture, AddressModes)
{
    // u runs from -2 to 2 over eight pixels: texel indices -4 .. 3.
    constexpr std::uint32_t A = 0xFFFF0000, B = 0xFF00FF00, X = 0xFF0000FF;
    // With two texels, index -3 is B under Wrap and Mirror, A under Clamp, the border colour under
    // Border, and B under MirrorOnce, which reflects once about zero and then clamps.
    struct Case {
        Address mode;
        std::vector<std::uint32_t> row;
    } cases[] = {
        {Address::Wrap, {A, B, A, B, A, B, A, B}},       {Address::Mirror, {A, B, B, A, A, B, B, A}},
        {Address::Clamp, {A, A, A, A, A, B, B, B}},      {Address::Border, {X, X, X, X, A, B, X, X}},
        {Address::MirrorOnce, {B, B, B, A, A, B, B, B}},
    };
    for (const Case& c : cases) {
        ColorTarget target(8, 1);
        Texture texture({A, B});
        DrawState s = TexturedState(target.View(), texture);
        s.samplers[0].addressU = c.mode;
        // Set for each mode, but X may appear only in the Border row. In any other row it would
        // mean the address was taken as outside the texture.
        s.samplers[0].borderColor = X;
        auto quad = Rectangle(-0.5f, -0.5f, 7.5f, 0.5f);
        // Rectangle gives u as exactly 0 or 1, so comparing with 0 separates the left corners from
        // the right ones. The quad then spans eight texels over eight pixels, one each.
        for (Vertex& v : quad)
            v.texCoords[0][0] = v.texCoords[0][0] == 0 ? -2.0f : 2.0f;
        DrawList(s, quad);
        EXPECT_EQ(Row(target, 0), c.row) << static_cast<int>(c.mode);
    }
}

TEST(RasterizerTexture, StageOperationsAndArguments)
{
    // Texel (a 128, r 200, g 100, b 50); diffuse (51, 102, 204, 255); factor (255, 128, 128, 128).
    namespace Arg = TextureArg;
    // Modulate gives red 200 * 102 / 255 = 80 (0x50), and Add saturates red 200 + 102 to 255. For
    // BlendTextureAlpha the expected alpha is 64 + 25 = 89 (0x59), each product rounded before the
    // sum. Current in stage 0 equals the diffuse colour, as no stage comes before it, and so does
    // the result when the stage is disabled.
    struct Case {
        TextureOp op;
        std::uint32_t arg1, arg2;
        std::uint32_t expected;
    } cases[] = {
        {TextureOp::SelectArg1, Arg::Texture, Arg::Diffuse, 0x80C86432},
        {TextureOp::SelectArg2, Arg::Texture, Arg::Diffuse, 0x3366CCFF},
        {TextureOp::Disable, Arg::Texture, Arg::Diffuse, 0x3366CCFF},
        {TextureOp::Modulate, Arg::Texture, Arg::Diffuse, 0x1A505032},
        {TextureOp::Modulate, Arg::Texture, Arg::Current, 0x1A505032},
        {TextureOp::Modulate, Arg::Texture, Arg::TFactor, 0x80643219},
        {TextureOp::Add, Arg::Texture, Arg::Diffuse, 0xB3FFFFFF},
        {TextureOp::SelectArg1, Arg::Texture | Arg::Complement, Arg::Diffuse, 0x7F379BCD},
        {TextureOp::SelectArg1, Arg::Texture | Arg::AlphaReplicate, Arg::Diffuse, 0x80808080},
        {TextureOp::BlendTextureAlpha, Arg::Texture, Arg::Diffuse, 0x59979898},
    };
    for (const Case& c : cases) {
        ColorTarget target(1, 1);
        Texture texture({0x80C86432});
        DrawState s = TexturedState(target.View(), texture);
        // The same operation and arguments serve colour and alpha, so one expected word checks
        // both halves of the stage.
        s.stages[0] = {c.op, c.arg1, c.arg2, c.op, c.arg1, c.arg2};
        s.textureFactor = 0xFF808080;
        DrawList(s, Rectangle(-1, -1, 2, 2, Rgba(0.4f, 0.8f, 1.0f, 0.2f)));
        EXPECT_EQ(target.At(0, 0), c.expected) << static_cast<int>(c.op) << " " << c.arg1 << " " << c.arg2;
    }
}

// ---------------------------------------------------------------------------------------
// Blending and the write mask
// ---------------------------------------------------------------------------------------

TEST(RasterizerBlend, FactorsAndOperations)
{
    // Source (a 51, r 255, g 102, b 0) over destination (255, 32, 64, 128).
    struct Case {
        // SrcAlpha with InvSrcAlpha gives green 20 + 51 = 71 (0x47), each product rounded before
        // the sum. BothSrcAlpha must give the same word although the destination factor says Zero,
        // because it sets both factors. Min and Max ignore the factors, otherwise Zero would turn
        // their results black.
        BlendFactor source, destination;
        // Subtract is source minus destination and RevSubtract the reverse, both stopping at 0:
        // red 255 - 32 leaves 0xDF one way and 0 the other.
        BlendOp op;
        std::uint32_t expected;
    } cases[] = {
        {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, BlendOp::Add, 0xD64D4766},
        {BlendFactor::BothSrcAlpha, BlendFactor::Zero, BlendOp::Add, 0xD64D4766},
        {BlendFactor::One, BlendFactor::One, BlendOp::Add, 0xFFFFA680},
        {BlendFactor::One, BlendFactor::One, BlendOp::Subtract, 0x00DF2600},
        {BlendFactor::One, BlendFactor::One, BlendOp::RevSubtract, 0xCC000080},
        {BlendFactor::Zero, BlendFactor::Zero, BlendOp::Min, 0x33204000},
        {BlendFactor::Zero, BlendFactor::Zero, BlendOp::Max, 0xFFFF6680},
        {BlendFactor::Zero, BlendFactor::SrcColor, BlendOp::Add, 0x33201A00},
        {BlendFactor::InvDestColor, BlendFactor::Zero, BlendOp::Add, 0x00DF4C00},
    };
    for (const Case& c : cases) {
        ColorTarget target(1, 1, 0xFF204080);
        DrawState s = FlatState(target.View());
        s.blend.enable = true;
        s.blend.source = c.source;
        s.blend.destination = c.destination;
        s.blend.op = c.op;
        DrawList(s, Rectangle(-1, -1, 2, 2, Rgba(1.0f, 0.4f, 0, 0.2f)));
        EXPECT_EQ(target.At(0, 0), c.expected)
            << static_cast<int>(c.source) << " " << static_cast<int>(c.destination) << " " << static_cast<int>(c.op);
    }
}

// A colour washed over a whole row of many pixels (the colour filter's quad) blends each
// pixel as one pixel alone would: added with saturation four at a time, subtracted, or kept
// from masked channels, on both 32-bit targets, whatever lies there.
TEST(RasterizerBlend, AColourOverAWideRowBlendsEveryPixelAsOnePixelAlone)
{
    // Nine groups of four and one pixel over, so both grouped and leftover pixels of a row are
    // checked.
    constexpr int Width = 37;
    constexpr int Height = 3;
    // Returns a signed int so that the subtraction below can go negative before it is clamped to
    // 0.
    const auto channel = [](std::uint32_t c, int shift) { return int((c >> shift) & 255); };
    struct Case {
        D3DFORMAT format;
        BlendOp op;
        std::uint32_t mask;
    } cases[] = {
        {D3DFMT_X8R8G8B8, BlendOp::Add, WriteAll},
        {D3DFMT_A8R8G8B8, BlendOp::Add, WriteAll},
        {D3DFMT_A8R8G8B8, BlendOp::Add, WriteRed | WriteBlue},
        {D3DFMT_X8R8G8B8, BlendOp::Subtract, WriteAll},
    };
    // Must stay the same colour as the Rgba passed to the draw below: alpha 0x33, red 0x18, green
    // 0xF0, blue 0xA0.
    const std::uint32_t source = 0x3318F0A0u;
    for (const Case& c : cases) {
        ColorTarget target(Width, Height);
        for (int i = 0; i < Width * Height; ++i)
            target.pixels[std::size_t(i)] = std::uint32_t(i) * 0x07391D4Bu;
        // Copied before the draw, since the expected value of a pixel depends on what lay there.
        const std::vector<std::uint32_t> before = target.pixels;
        DrawState s = FlatState(target.View(c.format));
        s.blend.enable = true;
        s.blend.source = BlendFactor::One;
        s.blend.destination = BlendFactor::One;
        s.blend.op = c.op;
        s.blend.writeMask = c.mask;
        DrawList(s, Rectangle(-0.5f, -0.5f, Width - 0.5f, Height - 0.5f,
                              Rgba(0x18 / 255.0f, 0xF0 / 255.0f, 0xA0 / 255.0f, 0x33 / 255.0f)));
        for (int i = 0; i < Width * Height; ++i) {
            const std::uint32_t old = before[std::size_t(i)] | (c.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u);
            std::uint32_t expected = 0;
            // Pairs each write-mask bit with the shift of its channel. Pixel 1 starts as
            // 0x07391D4B: adding on A8R8G8B8 gives 0x3A51FFEB, where green 240 + 29 saturates, and
            // with only red and blue enabled 0x07511DEB.
            for (auto [bit, shift] : {std::pair{WriteBlue, 0}, {WriteGreen, 8}, {WriteRed, 16}, {WriteAlpha, 24}}) {
                const int sum = c.op == BlendOp::Add ? std::min(255, channel(source, shift) + channel(old, shift))
                                                     : std::max(0, channel(source, shift) - channel(old, shift));
                expected |= std::uint32_t(c.mask & bit ? sum : channel(old, shift)) << shift;
            }
            // The unused byte is expected as 0xFF whatever the operation made of it; Subtract
            // would otherwise leave 0 there.
            if (c.format == D3DFMT_X8R8G8B8)
                expected |= 0xFF000000u;
            // Stops at the first wrong pixel, so that one fault does not report up to 111 of them.
            ASSERT_EQ(target.pixels[std::size_t(i)], expected)
                << "pixel " << i << " format " << c.format << " op " << int(c.op) << " mask " << c.mask;
        }
    }
}

TEST(RasterizerBlend, WriteMaskKeepsTheMaskedChannels)
{
    ColorTarget target(1, 1, 0xFF204080);
    DrawState s = FlatState(target.View());
    // Red and alpha come from the source 0x33FF6600, green and blue from the old 0xFF204080.
    s.blend.writeMask = WriteRed | WriteAlpha;
    DrawList(s, Rectangle(-1, -1, 2, 2, Rgba(1.0f, 0.4f, 0, 0.2f)));
    EXPECT_EQ(target.At(0, 0), 0x33FF4080u);
}

TEST(RasterizerBlend, AlphaTestDiscardsBeforeAnyWrite)
{
    ColorTarget target(1, 1, 0xFF204080);
    std::vector<std::uint32_t> depth(1, 0xFFFFFF00);
    DrawState s = FlatState(target.View());
    // Alpha 0.2 is stored as 51, and 51 is not greater than 51, so the first quad is discarded.
    // Its z of 0 lies in front of the stored far depth, so a discard that came too late would show
    // in the depth word.
    s.alphaTest = {true, Compare::Greater, 51};
    s.depth.enable = true;
    s.depthTarget = {reinterpret_cast<std::uint8_t*>(depth.data()), 4, 1, 1, D3DFMT_D24S8};
    DrawList(s, Rectangle(-1, -1, 2, 2, Rgba(1, 1, 1, 0.2f)));
    EXPECT_EQ(target.At(0, 0), 0xFF204080u);
    EXPECT_EQ(depth[0], 0xFFFFFF00u);
    // One lower and the same quad passes, which shows that the first draw was stopped by the alpha
    // test and nothing else.
    s.alphaTest.reference = 50;
    DrawList(s, Rectangle(-1, -1, 2, 2, Rgba(1, 1, 1, 0.2f)));
    EXPECT_EQ(target.At(0, 0), 0x33FFFFFFu);
}

// ---------------------------------------------------------------------------------------
// Transform, viewport and clipping
// ---------------------------------------------------------------------------------------

namespace {

// z0 belongs to the x0 side and z1 to the x1 side, so depth runs linearly across the quad. The
// diffuse colour is not set: the tests look for WhitePixel and so rely on a vertex being white by
// default.
std::vector<Vertex> ModelQuad(float x0, float x1, float z0, float z1, float y0 = -1, float y1 = 1)
{
    auto v = [](float x, float y, float z) {
        Vertex vertex;
        vertex.x = x;
        vertex.y = y;
        vertex.z = z;
        return vertex;
    };
    // Counter-clockwise with y up, so clockwise on screen.
    return {v(x0, y1, z0), v(x1, y1, z1), v(x1, y0, z1), v(x0, y1, z0), v(x1, y0, z1), v(x0, y0, z0)};
}

// Turns the transform on but keeps the full-target viewport from FlatState. Culling is on as well,
// so a transform that mirrored the quad would make it vanish.
DrawState ModelState(PixelView color)
{
    DrawState s = FlatState(color);
    s.options.pretransformed = false;
    s.options.cull = Cull::CounterClockwise;
    return s;
}

} // namespace

TEST(RasterizerTransform, ViewportMappingWithMinAndMaxZ)
{
    ColorTarget target(8, 4);
    std::vector<std::uint32_t> depth(8 * 4, 0xFFFFFF00);
    DrawState s = ModelState(target.View());
    // Columns 2 to 5 and rows 1 to 2. The quad's x of -3 and 3 map to -2 and 10, past both sides
    // of the target, so the mask shows the viewport's bounds and not the quad's.
    s.options.viewport = {2, 1, 4, 2, 0.25f, 0.75f};
    s.depth.enable = true;
    s.depthTarget = {reinterpret_cast<std::uint8_t*>(depth.data()), 32, 8, 4, D3DFMT_D24S8};
    // Far larger than the view volume: the guard band and the viewport clip it.
    DrawList(s, ModelQuad(-3, 3, 0.5f, 0.5f, -3, 3));
    EXPECT_EQ(target.Mask(WhitePixel), "........\n..####..\n..####..\n........\n");
    EXPECT_EQ(depth[1 * 8 + 2], 8388608u << 8); // 0.25 + 0.5 * (0.75 - 0.25)
}

TEST(RasterizerTransform, WorldViewProjectionApplyInThatOrder)
{
    ColorTarget target(8, 1);
    DrawState s = ModelState(target.View());
    // Row 3 holds the translation, as vectors multiply from the left. Moving first takes x from
    // -1..1 to 0..2 and halving gives 0..1; the opposite order would give 0.5..1.5 and fill only
    // the last two pixels.
    s.options.world.m[3][0] = 1;   // translate by 1
    s.options.view.m[0][0] = 0.5f; // then halve: x in [0, 1] covers the right half
    s.options.projection.m[1][1] = 1;
    DrawList(s, ModelQuad(-1, 1, 0.5f, 0.5f));
    EXPECT_EQ(target.Mask(WhitePixel), "....####\n");
}

TEST(RasterizerTransform, NearAndFarPlanesClip)
{
    // Identity matrices: z follows x across the quad.
    struct Case {
        // With z from -1 to 1, z equals x, so the half with x >= 0 stays. With z from 0 to 2, z
        // passes w = 1 at x = 0 and the left half stays. Both cuts fall on pixel 2's centre, which
        // is in as a left edge and out as a right one.
        float z0, z1;
        const char* mask;
    } cases[] = {
        {0.5f, 0.5f, "####\n"},
        {-1.0f, 1.0f, "..##\n"}, // z < 0 is in front of the near plane
        {0.0f, 2.0f, "##..\n"},  // z > w is beyond the far plane
        {-2.0f, -1.0f, "....\n"},
    };
    for (const Case& c : cases) {
        ColorTarget target(4, 1);
        DrawList(ModelState(target.View()), ModelQuad(-1, 1, c.z0, c.z1));
        EXPECT_EQ(target.Mask(WhitePixel), c.mask) << c.z0 << " " << c.z1;
    }
}

// ---------------------------------------------------------------------------------------
// Primitive types
// ---------------------------------------------------------------------------------------

TEST(RasterizerPrimitives, StripsFansAndIndexedListsKeepTheirWinding)
{
    // Corners of a 3 by 3 pixel square, and a vertex far away that is never named.
    const std::vector<Vertex> v = {Screen(-0.5f, -0.5f), Screen(2.5f, -0.5f), Screen(-0.5f, 2.5f), Screen(2.5f, 2.5f),
                                   Screen(40, 40)};
    const char* full = "###.\n###.\n###.\n....\n";
    const char* upperLeft = "##..\n#...\n....\n....\n"; // (2, 0) lies on the shared edge
    // An empty index list draws the vertices in order. The fan 0, 1, 3, 2 makes triangles 0, 1, 3
    // and 0, 3, 2. In the last case four indices hold one whole triangle and the spare index is
    // ignored.
    struct Case {
        Primitive type;
        unsigned count;
        std::vector<std::uint32_t> indices;
        const char* mask;
    } cases[] = {
        {Primitive::TriangleStrip, 2, {}, full},
        {Primitive::TriangleStrip, 2, {0, 1, 2, 3}, full},
        {Primitive::TriangleFan, 2, {0, 1, 3, 2}, full},
        {Primitive::TriangleList, 2, {0, 1, 2, 1, 3, 2}, full},
        // An index past the vertices drops its triangle only.
        {Primitive::TriangleList, 2, {0, 1, 2, 1, 3, 9}, upperLeft},
        // A count past the indices draws the whole triangles there are.
        {Primitive::TriangleList, 5, {0, 1, 2, 1}, upperLeft},
    };
    for (const Case& c : cases) {
        ColorTarget target(4, 4);
        DrawState s = FlatState(target.View());
        // A strip alternates its winding, so the rasteriser must flip each second triangle.
        // Without that, culling would remove half of the square.
        s.options.cull = Cull::CounterClockwise;
        Rasterizer().Draw(s, c.type, c.count, v, c.indices);
        EXPECT_EQ(target.Mask(WhitePixel), c.mask) << static_cast<int>(c.type) << " " << c.indices.size();
    }
}

TEST(RasterizerPrimitives, LinesOwnTheirFirstPixelAndPointsTheirSquare)
{
    // A line leaves out its last pixel, so 0 to 4 fills 0 to 3 and the reverse fills 4 to 1. In
    // the strip the corner (2, 0) comes from the second line and the end (2, 2) stays empty. A
    // point covers a unit square about its position: at 0.5 that is 0 to 1, which holds centre 0
    // but not 1.
    struct Case {
        Primitive type;
        unsigned count;
        std::vector<Vertex> vertices;
        const char* mask;
    } cases[] = {
        {Primitive::LineList, 1, {Screen(0, 1), Screen(4, 1)}, "......\n####..\n......\n"},
        {Primitive::LineList, 1, {Screen(4, 1), Screen(0, 1)}, "......\n.####.\n......\n"},
        {Primitive::LineList, 1, {Screen(5, 0), Screen(5, 3)}, ".....#\n.....#\n.....#\n"},
        {Primitive::LineStrip, 2, {Screen(0, 0), Screen(2, 0), Screen(2, 2)}, "###...\n..#...\n......\n"},
        {Primitive::PointList, 2, {Screen(2.2f, 1.7f), Screen(0.5f, 0.5f)}, "#.....\n......\n..#...\n"},
    };
    for (const Case& c : cases) {
        ColorTarget target(6, 3);
        Rasterizer().Draw(FlatState(target.View()), c.type, c.count, c.vertices);
        EXPECT_EQ(target.Mask(WhitePixel), c.mask) << static_cast<int>(c.type);
    }
}

// ---------------------------------------------------------------------------------------
// Target formats
// ---------------------------------------------------------------------------------------

TEST(RasterizerFormats, SixteenBitTargetsAndX8R8G8B8)
{
    // For R5G6B5, 31 << 11 plus 32 << 5 is 0xF800 + 0x400 = 0xFC00. X8R8G8B8 ignores the source
    // alpha of 0.2 and stores 0xFF in its top byte, while A8R8G8B8 stores 0x33.
    struct Case {
        D3DFORMAT format;
        std::uint32_t expected;
    } cases[] = {
        {D3DFMT_R5G6B5, 0xFC00},   // r 255 -> 31, g 128 -> 32, b 0
        {D3DFMT_X1R5G5B5, 0xFE00}, // r 31, g 16, b 0, x set
        {D3DFMT_A1R5G5B5, 0x7E00}, // alpha 0.2 leaves the alpha bit clear
        {D3DFMT_X8R8G8B8, 0xFFFF8000}, {D3DFMT_A8R8G8B8, 0x33FF8000},
    };
    for (const Case& c : cases) {
        // Zeroed words larger than a 16-bit pixel, so the bytes behind such a pixel can be checked
        // for stray writes.
        std::vector<std::uint32_t> pixels(2, 0);
        const bool wide = c.format == D3DFMT_X8R8G8B8 || c.format == D3DFMT_A8R8G8B8;
        PixelView view{reinterpret_cast<std::uint8_t*>(pixels.data()), wide ? 4 : 2, 1, 1, c.format};
        DrawList(FlatState(view), Rectangle(-1, -1, 2, 2, Rgba(1, 128 / 255.0f, 0, 0.2f)));
        // A 16-bit pixel lies in the low half of the little-endian word, so the upper half is
        // masked off here and checked on its own below.
        const std::uint32_t value = wide ? pixels[0] : (pixels[0] & 0xFFFF);
        EXPECT_EQ(value, c.expected) << c.format;
        if (!wide) {
            EXPECT_EQ(pixels[0] >> 16, 0u) << "wrote past the pixel";
        }
    }
}
