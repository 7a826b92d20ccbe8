// The vertex and primitive side of the device: the six user clip planes, projected texture
// coordinates, two-sided stencil of outlined triangles, and sized points and point sprites,
// each read back from a tiny back buffer and checked against the Direct3D 9 formulas.

#include "D3D9PixelDraw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using PixelDraw::FloatBits;

// Gives the bits that declare how many floats texture set number "set" holds in a vertex format.
// Direct3D codes two floats as 0, three as 1, four as 2 and one as 3, hence the table indexed by
// the float count. Each set owns two bits from bit 16 up, so TexCoordSize(3, 0) is 1 << 16. The
// count must be 1 to 4.
constexpr DWORD TexCoordSize(int floats, int set)
{
    constexpr DWORD codes[5] = {0, 3, 0, 1, 2};
    return codes[floats] << (16 + 2 * set);
}

// A vertex as the words of its format, field after field.
struct Words {
    // Floats are stored as their bit patterns, so floats and packed colours share one array that
    // can be handed to the device as it is.
    std::vector<DWORD> w;
    // Returns the object itself so that fields can be chained. On a temporary the chain has to be
    // copied within the same expression; the lambdas below do that, because their plain auto
    // return type drops the reference.
    Words& F(float f)
    {
        w.push_back(FloatBits(f));
        return *this;
    }
    Words& D(DWORD d)
    {
        w.push_back(d);
        return *this;
    }
};

// Pairs a draw with two text pictures: Mask reads what the device drew, MaskOf builds what a
// formula predicts. Both use the same layout, so a failed comparison prints the two pictures and
// the wrong pixels can be spotted by eye.
class D3D9Primitive : public PixelDraw::PixelFixture {
protected:
    // Draws vertices of the format fvf, each given as its words.
    void DrawWords(DWORD fvf, D3DPRIMITIVETYPE type, UINT count, const std::vector<Words>& vertices)
    {
        // Vertices are joined without padding, so the words of a vertex must follow the field
        // order that fvf implies: position, point size, diffuse, texture sets.
        std::vector<DWORD> stream;
        for (const Words& v : vertices)
            stream.insert(stream.end(), v.w.begin(), v.w.end());
        // The stride comes from the first vertex alone. The list must therefore not be empty, and
        // its vertices must have equal word counts, or the later ones would be read from the wrong
        // offset.
        const UINT stride = static_cast<UINT>(vertices.front().w.size() * sizeof(DWORD));
        device->SetFVF(fvf);
        // A failed assertion here leaves DrawWords but not the calling test, which still goes on
        // to compare pixels.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(type, count, stream.data(), stride), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    // The back buffer of size by size pixels, row by row: '#' where a pixel is not black.
    std::string Mask(int size)
    {
        std::string s;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                s += At(x, y) != 0 ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    // The same picture from a rule on pixel centres.
    static std::string MaskOf(int size, const std::function<bool(int, int)>& covered)
    {
        std::string s;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                s += covered(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    // A new size by size device, cleared, with the fixture's starting states.
    void Restart(int size)
    {
        // The device is replaced, so resources made on the previous one must not be used
        // afterwards. Tests that share a texture between cases call Reset alone inside their loop.
        CreateDevice(EngineParameters(size, size));
        Reset();
    }
};

// ----------------------------------------------------------------------------------------
// User clip planes
// ----------------------------------------------------------------------------------------

TEST_F(D3D9Primitive, EveryUserClipPlaneClipsInWorldSpace)
{
    using Plane = std::array<float, 4>;
    // Planes are given in world space, as the fixed-function pipeline takes them. The two
    // translations separate that space from model space and from view space.
    struct Case {
        const char* name;
        std::vector<std::pair<DWORD, Plane>> planes; // index, a x + b y + c z + d >= 0 kept
        // One bit per plane index: 1u << 3 turns on plane 3. It is kept apart from the plane list
        // so that a plane can be set without being enabled.
        DWORD enable;
        float worldX, viewX; // translations of the world and view matrices
    };
    // The expected picture samples x and y at odd eighths (0.125, 0.375 and so on), and the planes
    // are placed between those values. No sample makes a plane equation exactly zero, so the
    // result does not hang on how a tie is decided. Keep this when adding cases.
    const Case cases[] = {
        {"plane 1: x >= 0.25", {{1, {1, 0, 0, -0.25f}}}, 1u << 1, 0, 0},
        {"plane 3: y <= 0.5", {{3, {0, -1, 0, 0.5f}}}, 1u << 3, 0, 0},
        {"plane 5: x + y >= 0.125", {{5, {1, 1, 0, -0.125f}}}, 1u << 5, 0, 0},
        {"plane 2 and plane 4 together", {{2, {-1, 0, 0, 0.5f}}, {4, {0, 1, 0, 0.5f}}}, (1u << 2) | (1u << 4), 0, 0},
        {"plane 4 set but not enabled", {{4, {1, 0, 0, 0}}}, 1u << 1, 0, 0},
        {"plane 5 behind the whole quad", {{5, {0, 0, 1, -0.75f}}}, 1u << 5, 0, 0},
        {"plane 2 after a moved world", {{2, {1, 0, 0, 0}}}, 1u << 2, -0.5f, 0},
        {"plane 3 before a moved view", {{3, {1, 0, 0, 0}}}, 1u << 3, 0, 0.25f},
        {"all six at once",
         {{0, {1, 0, 0, 0.75f}},
          {1, {-1, 0, 0, 0.75f}},
          {2, {0, 1, 0, 0.75f}},
          {3, {0, -1, 0, 0.75f}},
          {4, {1, 1, 0, 0.375f}},
          {5, {0, 0, 1, 0}}},
         0x3F,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a new device keeps the planes and the enable mask of one case out of the
        // next.
        Restart(8);
        const D3DMATRIX world = Translation(c.worldX, 0, 0), view = Translation(c.viewX, 0, 0);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        // The planes are set after the transforms, yet they are expected to act on world
        // positions, with neither matrix applied to the plane itself.
        for (const auto& [index, plane] : c.planes)
            ASSERT_EQ(device->SetClipPlane(index, plane.data()), D3D_OK);
        device->SetRenderState(D3DRS_CLIPPLANEENABLE, c.enable);
        // White vertices make a covered pixel differ from the black background, which is what Mask
        // looks for. The depth of 0.5 is what the planes with a z term test: z - 0.75 gives -0.25
        // and removes the whole quad.
        const auto corner = [](float x, float y) { return Words().F(x).F(y).F(0.5f).D(0xFFFFFFFF); };
        DrawWords(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLEFAN, 2,
                  {corner(-1, 1), corner(1, 1), corner(1, -1), corner(-1, -1)});
        // Identity projection: the pixel centre is the clip point; the world point is that
        // less the view's move, and the quad covers it while the model point is inside.
        const std::string expected = MaskOf(8, [&](int px, int py) {
            // Undoes the view translation to get back to world x; y needs no such step because
            // both matrices move x alone. With viewX = 0.25, column 4 has clip x 0.125 and world x
            // -0.125, so the plane x >= 0 removes it, while column 5 at world x 0.125 stays.
            const float x = (px + 0.5f) / 4 - 1 - c.viewX, y = 1 - (py + 0.5f) / 4, z = 0.5f;
            // The quad spans -1 to 1 in model space, so its world extent moves with worldX. At
            // worldX = -0.5 it ends at world x 0.5, and the plane x >= 0 leaves columns 4 and 5. A
            // plane applied in model space would keep columns 2 to 5.
            if (std::fabs(x - c.worldX) > 1)
                return false;
            for (const auto& [index, p] : c.planes) {
                // A point has to satisfy each enabled plane, so the kept region is their
                // intersection. Planes that are set but disabled are skipped, which leaves the
                // full quad in the "not enabled" case.
                if ((c.enable & (1u << index)) && p[0] * x + p[1] * y + p[2] * z + p[3] < 0)
                    return false;
            }
            return true;
        });
        EXPECT_EQ(Mask(8), expected);
    }
}

// ----------------------------------------------------------------------------------------
// Projected texture coordinates
// ----------------------------------------------------------------------------------------

// A 4 by 4 texture of distinct texels, sampled by point at texel floor(u * 4), floor(v * 4).
DWORD Texel(UINT x, UINT y) { return 0xFF000000u | (x * 60 + 30) << 16 | (y * 60 + 30) << 8; }

// Gives the four corners identical coordinates, so the quad shows a single texel and reading one
// pixel is enough. The texel's red encodes its column and its green the row, neither of them ever
// zero, so an undrawn black pixel cannot pass for a texel.
TEST_F(D3D9Primitive, ProjectedCoordinatesAreDividedByTheLastComponent)
{
    struct Case {
        const char* name;
        bool pretransformed;
        // Selects both the size bits in the vertex format and how many entries of set are written
        // to the vertex. The divisor of a pre-transformed vertex depends on this count.
        int floats; // of the vertex's set
        std::array<float, 4> set;
        DWORD flags;  // D3DTSS_TEXTURETRANSFORMFLAGS
        // Tells whether the stage matrix was used. In the pre-transformed case with a count it is
        // 2 but must have no effect: 0.5 / 2 = 0.25 picks column 1, whereas a scaled u would give
        // 0.5 and column 2.
        float scaleU; // the stage matrix scales u by this
        float u, v;   // the coordinates the Direct3D formulas give
    };
    // For transformed vertices the count in the flags picks the divisor, so COUNT2 divides by the
    // second component even when the set has three floats. For pre-transformed ones the last float
    // of the set divides. When the second component is the divisor, no v remains and row 0 is
    // expected.
    const Case cases[] = {
        {"COUNT3 | PROJECTED: (u / w, v / w)",
         false,
         3,
         {0.5f, 1.5f, 2},
         D3DTTFF_COUNT3 | D3DTTFF_PROJECTED,
         1,
         0.5f / 2,
         1.5f / 2},
        {"COUNT2 | PROJECTED: u / v, a 1D coordinate",
         false,
         3,
         {0.5f, 1.5f, 2},
         D3DTTFF_COUNT2 | D3DTTFF_PROJECTED,
         1,
         0.5f / 1.5f,
         0},
        {"COUNT3 alone divides nothing", false, 3, {0.5f, 0.75f, 2}, D3DTTFF_COUNT3, 1, 0.5f, 0.75f},
        {"COUNT2 | PROJECTED through the matrix",
         false,
         2,
         {0.25f, 0.8f},
         D3DTTFF_COUNT2 | D3DTTFF_PROJECTED,
         2,
         0.5f / 0.8f,
         0},
        {"COUNT4 | PROJECTED of a four-float set",
         false,
         4,
         {0.5f, 1.5f, 7, 2},
         D3DTTFF_COUNT4 | D3DTTFF_PROJECTED,
         2,
         1.0f / 2,
         1.5f / 2},
        {"pre-transformed, three floats: the third divides",
         true,
         3,
         {0.5f, 1.5f, 2},
         D3DTTFF_PROJECTED,
         1,
         0.5f / 2,
         1.5f / 2},
        {"pre-transformed with a count: no matrix applies",
         true,
         3,
         {0.5f, 1.5f, 2},
         D3DTTFF_COUNT3 | D3DTTFF_PROJECTED,
         2,
         0.5f / 2,
         1.5f / 2},
        {"pre-transformed, two floats: u / v",
         true,
         2,
         {0.5f, 0.8f},
         D3DTTFF_COUNT2 | D3DTTFF_PROJECTED,
         1,
         0.5f / 0.8f,
         0},
        {"pre-transformed, four floats: the fourth divides",
         true,
         4,
         {0.5f, 1.5f, 9, 2},
         D3DTTFF_PROJECTED,
         1,
         0.5f / 2,
         1.5f / 2},
        {"pre-transformed, not projected", true, 4, {0.5f, 0.25f, 9, 2}, D3DTTFF_DISABLE, 1, 0.5f, 0.25f},
    };
    // Created once, before the loop, and shared by the cases; this is why the loop resets states
    // and does not recreate the device.
    IDirect3DTexture9* texture = Texture(4, 4, 1, D3DFMT_A8R8G8B8, [](UINT, UINT x, UINT y) { return Texel(x, y); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        D3DMATRIX matrix = Translation(0, 0, 0);
        // The matrix is an identity except for the u scale, so for transformed vertices v and the
        // divisor pass through unchanged.
        matrix.m[0][0] = c.scaleU;
        device->SetTransform(D3DTS_TEXTURE0, &matrix);
        // A quad over the whole target, the same coordinates at every corner.
        const auto corner = [&](float x, float y) {
            Words w;
            // Pre-transformed positions skip the matrices and the viewport, so clip corners are
            // converted to pixels by hand. The half pixel is subtracted because pixel centres lie
            // on whole coordinates: -1 becomes -0.5 and 1 becomes 3.5, which encloses centres 0 to
            // 3.
            if (c.pretransformed)
                w.F((x + 1) * 2 - 0.5f).F((1 - y) * 2 - 0.5f).F(0.5f).F(1);
            else
                w.F(x).F(y).F(0.5f);
            for (int i = 0; i < c.floats; ++i)
                w.F(c.set[i]);
            return w;
        };
        const DWORD fvf = (c.pretransformed ? D3DFVF_XYZRHW : D3DFVF_XYZ) | D3DFVF_TEX1 | TexCoordSize(c.floats, 0);
        DrawWords(fvf, D3DPT_TRIANGLEFAN, 2, {corner(-1, 1), corner(1, 1), corner(1, -1), corner(-1, -1)});
        // Repeats point sampling on the four-texel axis: u = 0.5 / 0.8 = 0.625 gives floor(2.5),
        // texel 2.
        const auto texel = [](float t) { return static_cast<UINT>(std::clamp(std::floor(t * 4), 0.0f, 3.0f)); };
        EXPECT_EQ(At(1, 2), Texel(texel(c.u), texel(c.v)) & 0xFFFFFF);
    }
}

// ----------------------------------------------------------------------------------------
// Two-sided stencil of outlined triangles
// ----------------------------------------------------------------------------------------

TEST_F(D3D9Primitive, OutlinesKeepTheTriangleFacingForTwoSidedStencil)
{
    // Front faces increment the stencil, counter-clockwise ones (two-sided) replace it by 5.
    struct Case {
        const char* name;
        D3DPRIMITIVETYPE type;
        DWORD fill;
        bool counterClockwise, twoSided;
        DWORD expected; // the stencil at the first vertex, pixel (1, 1)
    };
    // Two wireframe edges meet at the vertex that is read. The expected 1 therefore also requires
    // that pixel to be written once, since a second increment would give 2.
    const Case cases[] = {
        {"wireframe, clockwise", D3DPT_TRIANGLELIST, D3DFILL_WIREFRAME, false, true, 1},
        {"wireframe, counter-clockwise", D3DPT_TRIANGLELIST, D3DFILL_WIREFRAME, true, true, 5},
        {"wireframe, counter-clockwise, one-sided", D3DPT_TRIANGLELIST, D3DFILL_WIREFRAME, true, false, 1},
        {"point fill, clockwise", D3DPT_TRIANGLELIST, D3DFILL_POINT, false, true, 1},
        {"point fill, counter-clockwise", D3DPT_TRIANGLELIST, D3DFILL_POINT, true, true, 5},
        {"solid, counter-clockwise", D3DPT_TRIANGLELIST, D3DFILL_SOLID, true, true, 5},
        {"a line list is front-facing", D3DPT_LINELIST, D3DFILL_SOLID, true, true, 1},
        {"a point list is front-facing", D3DPT_POINTLIST, D3DFILL_SOLID, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The increments count from zero, so the stencil has to be cleared for each case. The loop
        // sets no cull mode either: the counter-clockwise triangles rely on the starting states
        // letting them through.
        Reset();
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetRenderState(D3DRS_FILLMODE, c.fill);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, c.twoSided);
        device->SetRenderState(D3DRS_STENCILREF, 5);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_REPLACE);
        // Clockwise on screen (y down): (1, 1), (3, 1), (1, 3).
        const auto v = [](float x, float y) { return Words().F(x).F(y).F(0.5f).F(1).D(0xFFFFFFFF); };
        std::vector<Words> vertices = {v(1, 1), v(3, 1), v(1, 3)};
        // Swapping the last two vertices reverses the winding but keeps (1, 1) first, so the pixel
        // that is read is the same for both windings.
        if (c.counterClockwise)
            std::swap(vertices[1], vertices[2]);
        // The count is in primitives: three vertices make one triangle or three points. A line
        // list needs two, so the last vertex is dropped below, leaving (1, 1) to (1, 3) after the
        // swap.
        const UINT count = c.type == D3DPT_TRIANGLELIST ? 1 : c.type == D3DPT_LINELIST ? 1 : 3;
        if (c.type == D3DPT_LINELIST)
            vertices.pop_back();
        DrawWords(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, c.type, count, vertices);
        // Confirms that the pixel was drawn at all, so that a wrong stencil value points to the
        // operation chosen and not to missing coverage.
        EXPECT_EQ(At(1, 1), 0xFFFFFFu);
        // The stencil occupies the low eight bits of the depth-stencil word; the mask drops the
        // depth above it.
        EXPECT_EQ(DepthPixel(1, 1) & 0xFF, c.expected);
    }
}

// ----------------------------------------------------------------------------------------
// Point size and point sprites
// ----------------------------------------------------------------------------------------

TEST_F(D3D9Primitive, PointsAreSquaresOfTheirSizeByTheTopLeftRule)
{
    struct Case {
        const char* name;
        bool untransformed; // at model (0, 0, 0.5) through identity matrices: pixel (4, 4), De = 0.5
        float x, y;         // the pre-transformed centre
        float vertexSize;   // 0: the format has no size
        std::function<void(IDirect3DDevice9*)> setup;
        float size; // by the Direct3D formulas
    };
    // Builds a setup function from a list of states. The list is captured by copy because the
    // function runs in the loop, long after the temporary list is gone.
    const auto states = [](std::vector<std::pair<D3DRENDERSTATETYPE, float>> list) {
        return [list](IDirect3DDevice9* d) {
            for (const auto& [state, value] : list)
                d->SetRenderState(state,
                                  state == D3DRS_POINTSCALEENABLE ? static_cast<DWORD>(value) : FloatBits(value));
        };
    };
    // Cases that omit a state lean on the Direct3D defaults: POINTSIZE 1, POINTSCALE_A 1. With A =
    // 16 and no vertex size this gives 8 * 1 / 4 = 2; the last case gives 8 * 0.01 = 0.08 before
    // the minimum lifts it to 3.
    const Case cases[] = {
        {"size 1: the single pixel of the centre", false, 2.2f, 1.7f, 0, states({}), 1},
        {"POINTSIZE 3", false, 3, 3, 0, states({{D3DRS_POINTSIZE, 3}}), 3},
        {"POINTSIZE 2 on a pixel centre: right and bottom edges excluded", false, 3, 3, 0,
         states({{D3DRS_POINTSIZE, 2}}), 2},
        {"POINTSIZE 2 between centres", false, 3.5f, 3.5f, 0, states({{D3DRS_POINTSIZE, 2}}), 2},
        {"the vertex's size over POINTSIZE", false, 4, 4, 4, states({{D3DRS_POINTSIZE, 1}}), 4},
        {"POINTSIZE_MAX clamps", false, 4, 4, 5, states({{D3DRS_POINTSIZE_MAX, 2}}), 2},
        {"POINTSIZE_MIN clamps", false, 4, 4, 1, states({{D3DRS_POINTSIZE_MIN, 3}}), 3},
        {"no larger than MaxPointSize", false, 4, 4, 100, states({{D3DRS_POINTSIZE_MAX, 1000}}), 64},
        {"pre-transformed points are never scaled", false, 4, 4, 3,
         states({{D3DRS_POINTSCALEENABLE, 1}, {D3DRS_POINTSCALE_A, 0}, {D3DRS_POINTSCALE_C, 1}}), 3},
        {"untransformed, unscaled: the size in pixels", true, 0, 0, 3, states({}), 3},
        // Vh Si sqrt(1 / (A + B De + C De^2)), Vh = 8.
        {"scaled by C: 8 * 0.25 / 0.5", true, 0, 0, 0.25f,
         states({{D3DRS_POINTSCALEENABLE, 1}, {D3DRS_POINTSCALE_A, 0}, {D3DRS_POINTSCALE_C, 1}}), 8 * 0.25f / 0.5f},
        {"scaled by B: 8 * 0.375 / sqrt(2 * 0.5)", true, 0, 0, 0.375f,
         states({{D3DRS_POINTSCALEENABLE, 1}, {D3DRS_POINTSCALE_A, 0}, {D3DRS_POINTSCALE_B, 2}}), 8 * 0.375f},
        {"scaled by A from POINTSIZE: 8 * 1 / sqrt(16)", true, 0, 0, 0,
         states({{D3DRS_POINTSCALEENABLE, 1}, {D3DRS_POINTSCALE_A, 16}}), 2},
        {"scaled, then clamped to POINTSIZE_MIN", true, 0, 0, 0.01f,
         states({{D3DRS_POINTSCALEENABLE, 1}, {D3DRS_POINTSIZE_MIN, 3}}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(8);
        c.setup(device);
        DWORD fvf = (c.untransformed ? D3DFVF_XYZ : D3DFVF_XYZRHW) | D3DFVF_DIFFUSE;
        Words w;
        if (c.untransformed)
            w.F(0).F(0).F(0.5f);
        else
            w.F(c.x).F(c.y).F(0.5f).F(1);
        // The size field goes between position and diffuse, as the vertex format orders them.
        // Adding it after the colour would make the device read the colour as a size.
        if (c.vertexSize != 0) {
            fvf |= D3DFVF_PSIZE;
            w.F(c.vertexSize);
        }
        w.D(0xFFFFFFFF);
        DrawWords(fvf, D3DPT_POINTLIST, 1, {w});
        // Model x = 0 lands in the middle of the 8 pixel target, at (0 + 1) * 4 = 4, and y
        // likewise.
        const float cx = c.untransformed ? 4 : c.x, cy = c.untransformed ? 4 : c.y;
        // The left and top edges belong to the square, the right and bottom ones do not. Size 2 at
        // 3 covers 2 <= p < 4, pixels 2 and 3; at 3.5 it covers 2.5 <= p < 4.5, pixels 3 and 4.
        const auto inside = [&](float centre, int p) { return centre - c.size / 2 <= p && p < centre + c.size / 2; };
        EXPECT_EQ(Mask(8), MaskOf(8, [&](int px, int py) { return inside(cx, px) && inside(cy, py); }));
    }
}

// Point fill must honour POINTSIZE and leave the edges and the interior empty. Corner 1 covers
// pixels 0 and 1, corner 6 covers 5 and 6, so the three squares stay apart and their 12 pixels are
// the whole picture.
TEST_F(D3D9Primitive, PointFillDrawsTheCornersAsSizedPoints)
{
    Restart(8);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(2));
    const auto v = [](float x, float y) { return Words().F(x).F(y).F(0.5f).F(1).D(0xFFFFFFFF); };
    DrawWords(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLELIST, 1, {v(1, 1), v(6, 1), v(1, 6)});
    // Squares [x - 1, x + 1) of pixel centres around each corner.
    const float corners[3][2] = {{1, 1}, {6, 1}, {1, 6}};
    EXPECT_EQ(Mask(8), MaskOf(8, [&](int px, int py) {
                  for (const auto& k : corners) {
                      if (k[0] - 1 <= px && px < k[0] + 1 && k[1] - 1 <= py && py < k[1] + 1)
                          return true;
                  }
                  return false;
              }));
}

// With sprites on, the texture is stretched over the square whatever the vertex's coordinates say;
// with them off, one texel fills it. Running this on stage 1 too shows that the generated
// coordinates are not limited to the first stage.
TEST_F(D3D9Primitive, SpritesSpanTheTextureOnEveryStage)
{
    struct Case {
        const char* name;
        bool sprite;
        DWORD stage; // the stage that samples; earlier ones pass the diffuse colour
    };
    const Case cases[] = {
        {"sprite, stage 0", true, 0},
        {"sprite, stage 1", true, 1},
        {"no sprite: the vertex's coordinates throughout", false, 0},
        {"no sprite, stage 1", false, 1},
    };
    // Pre-transformed, size 4 at (4, 4) of an 8 by 8 target: pixels 2..5 each way.
    Restart(8);
    IDirect3DTexture9* texture = Texture(4, 4, 1, D3DFMT_A8R8G8B8, [](UINT, UINT x, UINT y) { return Texel(x, y); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        device->SetRenderState(D3DRS_POINTSIZE, FloatBits(4));
        device->SetRenderState(D3DRS_POINTSPRITEENABLE, c.sprite);
        // Ends the cascade right after the sampling stage, so that stage's colour is what reaches
        // the target.
        device->SetTextureStageState(c.stage + 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        for (DWORD stage = 0; stage <= c.stage; ++stage) {
            device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            // The diffuse colour is pure blue and the texels have no blue, so a result that came
            // from the diffuse colour instead of the texture cannot match.
            device->SetTextureStageState(stage, D3DTSS_COLORARG1, stage == c.stage ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
            device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            device->SetTexture(stage, stage == c.stage ? texture : nullptr);
        }
        // Both sets point at texel (3, 0) when not a sprite.
        const Words w = Words().F(4).F(4).F(0.5f).F(1).D(0xFF0000FF).F(0.9f).F(0.1f).F(0.9f).F(0.1f);
        DrawWords(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, D3DPT_POINTLIST, 1, {w});
        for (int y = 2; y < 6; ++y) {
            for (int x = 2; x < 6; ++x) {
                // Sprite coordinates at a pixel centre: (x - 4) / 4 + 1/2, texel floor(u * 4).
                const DWORD expected = c.sprite ? Texel(x - 2, y - 2) : Texel(3, 0);
                EXPECT_EQ(At(x, y), expected & 0xFFFFFF) << x << "," << y;
            }
        }
        // These pixels touch the square diagonally at opposite corners. Size 4 at 4 covers 2 <= p
        // < 6, so 1 and 6 must both stay black.
        EXPECT_EQ(At(1, 1), 0u);
        EXPECT_EQ(At(6, 6), 0u);
    }
}

// Ties the reported limits to behaviour tested above: 64 is the size that an oversized point is
// clamped to, and six planes means that indices 0 to 5 are accepted and 6 is refused.
TEST_F(D3D9Primitive, CapsReportPointSizesAndSixClipPlanes)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.MaxPointSize, 64.0f);
    EXPECT_NE(caps.FVFCaps & D3DFVFCAPS_PSIZE, 0u);
    // The low bits of FVFCaps hold a number, not flags: how many texture coordinate sets a vertex
    // may carry.
    EXPECT_EQ(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK, 8u);
    EXPECT_EQ(caps.MaxUserClipPlanes, 6u);
    const float plane[4] = {1, 0, 0, 0};
    EXPECT_EQ(device->SetClipPlane(5, plane), D3D_OK);
    EXPECT_EQ(device->SetClipPlane(6, plane), D3DERR_INVALIDCALL);
}

} // namespace
