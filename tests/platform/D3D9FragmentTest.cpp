// What happens to a shaded pixel: alpha test, stencil, fog and specular, the z- and w-
// buffer with depth bias, fill modes, and drawing into texture levels, cube faces and depth
// textures. Expected values follow Direct3D 9's definitions.

#include "D3D9PixelDraw.h"

#include "platform/d3d9/SoftTexture.h"

using namespace PixelDraw;

namespace {

// Operand order matters: a is the incoming value (the pixel's alpha, or the masked stencil
// reference) and b is what it is held against, so swapping them turns LESS into GREATER.
// D3DCMP_ALWAYS has no case of its own and falls to the default.
bool Compare(DWORD func, DWORD a, DWORD b)
{
    switch (func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return a < b;
    case D3DCMP_EQUAL:
        return a == b;
    case D3DCMP_LESSEQUAL:
        return a <= b;
    case D3DCMP_GREATER:
        return a > b;
    case D3DCMP_NOTEQUAL:
        return a != b;
    case D3DCMP_GREATEREQUAL:
        return a >= b;
    default:
        return true;
    }
}

// A stencil operation on a value of bits bits.
DWORD StencilResult(DWORD op, DWORD value, DWORD reference, int bits)
{
    // The largest value that fits: 255 for 8 bits, 15 for 4, 1 for 1. The shift needs bits to stay
    // below 32.
    const DWORD max = (1u << bits) - 1;
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return 0;
    case D3DSTENCILOP_REPLACE:
        // A reference wider than the buffer loses its upper bits: 0xFF becomes 1 in a one-bit
        // stencil.
        return reference & max;
    case D3DSTENCILOP_INCRSAT:
        return std::min(value + 1, max);
    case D3DSTENCILOP_DECRSAT:
        // Zero is tested first because DWORD is unsigned and 0 - 1 would give 0xFFFFFFFF.
        return value == 0 ? 0 : value - 1;
    case D3DSTENCILOP_INVERT:
        // The complement sets all the upper bits of the DWORD, so the mask has to follow: 9 in
        // four bits becomes 6.
        return ~value & max;
    case D3DSTENCILOP_INCR:
        return (value + 1) & max;
    case D3DSTENCILOP_DECR:
        // Here the unsigned wrap is wanted: 0 - 1 masked to eight bits is 255, just as INCR takes
        // 255 + 1 = 256 back to 0.
        return (value - 1) & max;
    default:
        return value;
    }
}

// Each test runs on its own fixture and device, but render states set in one loop pass carry over
// to the next. Reset puts back only lighting, culling, the depth test and the vertex format, so a
// case has to set every other state that differs between cases.
class D3D9Fragment : public PixelFixture {
protected:
    // Stage 0 passes the vertex colour through unchanged, so the expected pixel can be worked out
    // from the quad's diffuse alone. Alpha is selected as well because the alpha test reads it.
    void ShowDiffuse()
    {
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }

    // A second stage passing its input on sends the draw through the general pipeline.
    void UseGeneralPipeline(bool on)
    {
        // Switching off writes DISABLE to both operations, which undoes an earlier call with true.
        device->SetTextureStageState(1, D3DTSS_COLOROP, on ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
        // CURRENT is the result of stage 0, so the extra stage leaves the colour alone and one set
        // of expected values serves both settings.
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, on ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    }

    // Draws the back buffer as text, top row first, with a newline after each row. At drops the
    // alpha, so color must be given as 0xRRGGBB; with any alpha bits set it would match no pixel.
    std::string Mask(DWORD color)
    {
        std::string s;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x)
                s += At(x, y) == color ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

} // namespace

// Runs every comparison function against three alphas, with and without the second texture stage.
// The quad is white throughout, so a pixel is white when the test lets it pass and keeps the black
// of the clear when it does not.
TEST_F(D3D9Fragment, AlphaTestComparesTheAlphaWithTheReferenceOnEveryPath)
{
    ShowDiffuse();
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    for (const bool general : {false, true}) {
        UseGeneralPipeline(general);
        // The D3DCMP constants are consecutive, from NEVER = 1 to ALWAYS = 8, so counting visits
        // each function once.
        for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
            // One below, equal to and one above the reference: the middle value is what tells LESS
            // from LESSEQUAL and GREATER from GREATEREQUAL.
            for (const DWORD alpha : {0x7Fu, 0x80u, 0x81u}) {
                Reset();
                device->SetRenderState(D3DRS_ALPHAFUNC, func);
                Quad q;
                // The shift binds tighter than the OR, so alpha 0x80 gives 0x80FFFFFF.
                q.diffuse = alpha << 24 | 0xFFFFFF;
                Draw(q);
                const DWORD expected = Compare(func, alpha, 0x80) ? 0xFFFFFFu : 0u;
                EXPECT_EQ(At(1, 1), expected) << "func " << func << " alpha " << alpha << " general " << general;
            }
        }
    }
}

TEST_F(D3D9Fragment, StencilTestsAndUpdatesByTheFailingOrPassingOperation)
{
    // Of the three operations one applies to a pixel: fail when the stencil test fails, depthFail
    // when it passes but the depth test does not, pass when both pass.
    struct Case {
        DWORD func, reference, readMask, writeMask, initial;
        DWORD fail, depthFail, pass;
        bool depthFails;
    };
    constexpr DWORD K = D3DSTENCILOP_KEEP;
    // Some rows traced: GREATER with reference 3 and stencil 5 fails, so DECRSAT stores 4. With
    // read mask 0x0F, 0x13 and 0x23 both compare as 3, so EQUAL passes and ZERO clears the whole
    // byte, while NOTEQUAL fails and keeps 0x23. REPLACE by 0xFF under write mask 0x0F turns 0x50
    // into 0x5F.
    const Case cases[] = {
        {D3DCMP_ALWAYS, 1, 0xFF, 0xFF, 0, K, K, D3DSTENCILOP_REPLACE, false},
        {D3DCMP_EQUAL, 1, 0xFF, 0xFF, 1, D3DSTENCILOP_ZERO, K, K, false},
        {D3DCMP_EQUAL, 1, 0xFF, 0xFF, 0, D3DSTENCILOP_INVERT, K, K, false},
        {D3DCMP_LESS, 3, 0xFF, 0xFF, 5, K, K, D3DSTENCILOP_INCRSAT, false},
        {D3DCMP_GREATER, 3, 0xFF, 0xFF, 5, D3DSTENCILOP_DECRSAT, K, K, false},
        {D3DCMP_ALWAYS, 0, 0xFF, 0xFF, 255, K, K, D3DSTENCILOP_INCRSAT, false},
        {D3DCMP_ALWAYS, 0, 0xFF, 0xFF, 255, K, K, D3DSTENCILOP_INCR, false},
        {D3DCMP_ALWAYS, 0, 0xFF, 0xFF, 0, K, K, D3DSTENCILOP_DECRSAT, false},
        {D3DCMP_ALWAYS, 0, 0xFF, 0xFF, 0, K, K, D3DSTENCILOP_DECR, false},
        {D3DCMP_NEVER, 0, 0xFF, 0xFF, 0x5A, D3DSTENCILOP_INVERT, K, K, false},
        {D3DCMP_EQUAL, 0x13, 0x0F, 0xFF, 0x23, K, K, D3DSTENCILOP_ZERO, false},
        {D3DCMP_NOTEQUAL, 0x13, 0x0F, 0xFF, 0x23, K, K, D3DSTENCILOP_ZERO, false},
        {D3DCMP_ALWAYS, 0xFF, 0xFF, 0x0F, 0x50, K, K, D3DSTENCILOP_REPLACE, false},
        {D3DCMP_ALWAYS, 0, 0xFF, 0xFF, 7, K, D3DSTENCILOP_INCR, D3DSTENCILOP_ZERO, true},
        {D3DCMP_LESSEQUAL, 7, 0xFF, 0xFF, 7, D3DSTENCILOP_ZERO, D3DSTENCILOP_DECR, K, true},
        {D3DCMP_GREATEREQUAL, 8, 0xFF, 0xFF, 7, K, K, D3DSTENCILOP_INVERT, false},
    };
    ShowDiffuse();
    for (const Case& c : cases) {
        Reset();
        // Reset has just cleared the stencil to 0, so the starting value of the case has to be
        // written after it.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, c.initial), D3D_OK);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILFUNC, c.func);
        device->SetRenderState(D3DRS_STENCILREF, c.reference);
        device->SetRenderState(D3DRS_STENCILMASK, c.readMask);
        device->SetRenderState(D3DRS_STENCILWRITEMASK, c.writeMask);
        device->SetRenderState(D3DRS_STENCILFAIL, c.fail);
        device->SetRenderState(D3DRS_STENCILZFAIL, c.depthFail);
        device->SetRenderState(D3DRS_STENCILPASS, c.pass);
        // The depth function is NEVER for all cases, so this one state decides the outcome:
        // switched on, every pixel fails the depth test; switched off, the function is not
        // consulted. It must come after Reset, which turns the depth test off.
        device->SetRenderState(D3DRS_ZENABLE, c.depthFails ? D3DZB_TRUE : D3DZB_FALSE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
        Quad q;
        q.diffuse = 0xFFFFFFFF;
        Draw(q);
        // (reference & mask) compared with (stencil & mask), the reference on the left.
        const bool pass = Compare(c.func, c.reference & c.readMask, c.initial & c.readMask);
        // The stencil test comes first and the depth result counts only if it passes. For
        // LESSEQUAL with 7 and 7 and a failing depth test that selects DECR, which stores 6.
        const DWORD op = !pass ? c.fail : (c.depthFails ? c.depthFail : c.pass);
        // The operation works on the unmasked value and reference. The read mask affects the
        // comparison and the write mask the store, not the arithmetic in between.
        const DWORD next = StencilResult(op, c.initial, c.reference, 8);
        // Bits outside the write mask keep their old value: (0x50 & 0xF0) | (0xFF & 0x0F) = 0x5F.
        const DWORD expected = (c.initial & ~c.writeMask & 0xFF) | (next & c.writeMask);
        // The stencil sits in the low byte of the stored pixel, with the 24 bits of depth above
        // it.
        EXPECT_EQ(DepthPixel(2, 1) & 0xFF, expected) << "func " << c.func << " initial " << c.initial << " op " << op;
        EXPECT_EQ(At(2, 1), pass && !c.depthFails ? 0xFFFFFFu : 0u) << "func " << c.func << " initial " << c.initial;
    }
}

// Draws one quad of each winding over a stencil of 5. The front one increments to 6; the back one
// decrements to 4 with two-sided mode on, and increments like the front one with it off. Starting
// at 5 keeps both results clear of wrapping.
TEST_F(D3D9Fragment, TwoSidedStencilUsesTheCounterClockwiseOperationsForBackFaces)
{
    ShowDiffuse();
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);
    device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
    for (const bool twoSided : {false, true}) {
        Reset();
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 5), D3D_OK);
        device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, twoSided);
        // Clockwise on the left half, counter-clockwise (reversed corners) on the right.
        Quad left;
        left.x1 = 2;
        Draw(left);
        Quad right;
        right.x0 = 2;
        std::vector<Vertex> v = Corners(right);
        // Reversing the list flips the winding but covers the same pixels. Back faces reach the
        // stencil at all because Reset sets D3DCULL_NONE.
        std::reverse(v.begin(), v.end());
        DrawTriangles(v, D3DPT_TRIANGLEFAN);
        EXPECT_EQ(DepthPixel(0, 0) & 0xFF, 6u);
        EXPECT_EQ(DepthPixel(3, 3) & 0xFF, twoSided ? 4u : 6u);
    }
}

TEST_F(D3D9Fragment, StencilFormatsOfFewerBitsWrapAndSaturateAtTheirOwnMaximum)
{
    struct Case {
        D3DFORMAT format;
        int bits;
        DWORD initial, op;
    };
    // Expected results in order: 15 saturates at 15, 15 wraps to 0, 9 inverts to 6, the one-bit
    // replace stores 1, 1 wraps to 0 and 1 saturates at 1.
    const Case cases[] = {
        {D3DFMT_D24X4S4, 4, 15, D3DSTENCILOP_INCRSAT}, {D3DFMT_D24X4S4, 4, 15, D3DSTENCILOP_INCR},
        {D3DFMT_D24X4S4, 4, 9, D3DSTENCILOP_INVERT},   {D3DFMT_D15S1, 1, 0, D3DSTENCILOP_REPLACE},
        {D3DFMT_D15S1, 1, 1, D3DSTENCILOP_INCR},       {D3DFMT_D15S1, 1, 1, D3DSTENCILOP_INCRSAT},
    };
    ShowDiffuse();
    for (const Case& c : cases) {
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, c.format, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
                  D3D_OK);
        // The surface has to be bound before Reset, whose clear includes depth and stencil: from
        // the second case on, the previous pass has left the device with no depth-stencil surface.
        ASSERT_EQ(device->SetDepthStencilSurface(surface), D3D_OK);
        Reset();
        // Half depth gives the depth bits a pattern other than all zeros or all ones.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 0.5f, c.initial), D3D_OK);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        // Wider than either stencil on purpose, so that REPLACE has to cut the reference down to
        // the format's bits.
        device->SetRenderState(D3DRS_STENCILREF, 0xFF);
        device->SetRenderState(D3DRS_STENCILPASS, c.op);
        Draw(Quad{});
        const DWORD mask = (1u << c.bits) - 1;
        EXPECT_EQ(DepthPixel(1, 2) & mask, StencilResult(c.op, c.initial, 0xFF, c.bits)) << c.format << " " << c.op;
        // The depth bits are left as they were.
        EXPECT_EQ(DepthPixel(1, 2) & ~mask, DepthPixel(0, 0) & ~mask);
        device->SetDepthStencilSurface(nullptr);
        surface->Release();
    }
}

// The quad is red and the fog blue, so the red channel of a pixel shows the fog factor f directly
// and the blue channel shows 1 - f.
TEST_F(D3D9Fragment, FogBlendsTowardTheFogColourByDepthEyeDistanceOrTheVertexFactor)
{
    struct Case {
        DWORD mode;
        bool perspective;
        float z, w;
    };
    const Case cases[] = {
        {D3DFOG_LINEAR, false, 0.5f, 1},
        {D3DFOG_LINEAR, false, 0.1f, 1},
        {D3DFOG_LINEAR, false, 0.9f, 1},
        {D3DFOG_EXP, false, 0.25f, 1},
        {D3DFOG_EXP2, false, 0.75f, 1},
        {D3DFOG_LINEAR, true, 0.5f, 2.5f},
        {D3DFOG_EXP, true, 0.5f, 0.75f},
        // No table mode: the vertex factor, for pre-transformed vertices the specular alpha.
        {D3DFOG_NONE, false, 0.5f, 1},
    };
    constexpr DWORD VertexFogOn = 0x40;
    ShowDiffuse();
    for (const Case& c : cases) {
        Reset();
        // The quads are already transformed, so the matrix moves nothing. It tells the device
        // which distance to use for table fog: with an identity matrix the depth z, and with a
        // fourth column that makes w the eye distance, that w.
        D3DMATRIX projection{};
        for (int i = 0; i < 4; ++i)
            projection.m[i][i] = 1;
        if (c.perspective) {
            projection.m[2][3] = 1;
            projection.m[3][3] = 0;
        }
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // The range follows the distance in use: 0.2 to 0.8 for z, 1 to 4 for w. The z values 0.1
        // and 0.9 lie outside it on purpose and test the clamping.
        const float start = c.perspective ? 1.0f : 0.2f, end = c.perspective ? 4.0f : 0.8f, density = 2.0f;
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGTABLEMODE, c.mode);
        device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
        // SetRenderState takes a DWORD, so a float state is handed over as its bit pattern, not
        // converted to an integer.
        device->SetRenderState(D3DRS_FOGSTART, FloatBits(start));
        device->SetRenderState(D3DRS_FOGEND, FloatBits(end));
        device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(density));
        Quad q;
        q.diffuse = 0xFFFF0000;
        q.specular = VertexFogOn << 24;
        q.z = c.z;
        q.rhw = 1 / c.w;
        Draw(q);
        const float d = c.perspective ? c.w : c.z;
        // Linear examples: z = 0.5 gives 0.3 / 0.6 = 0.5 and w = 2.5 gives 1.5 / 3 = 0.5. z = 0.1
        // gives about 1.17 and z = 0.9 about -0.17, which the clamp below takes to 1 and 0. The
        // other modes replace this value: EXP at z = 0.25 gives exp(-0.5), about 0.61.
        float f = (end - d) / (end - start);
        if (c.mode == D3DFOG_NONE)
            f = VertexFogOn / 255.0f;
        else if (c.mode == D3DFOG_EXP)
            f = std::exp(-density * d);
        else if (c.mode == D3DFOG_EXP2)
            f = std::exp(-(density * d) * (density * d));
        f = std::clamp(f, 0.0f, 1.0f);
        const DWORD expected = ToArgb({f, 0, 1 - f, 1}) & 0xFFFFFF;
        // Near allows two steps per channel, which leaves room for rounding in the device's fog
        // arithmetic.
        EXPECT_TRUE(Near(At(1, 1), expected)) << c.mode << " " << c.z << " " << c.w << ": " << std::hex << At(1, 1);
    }
}

TEST_F(D3D9Fragment, SpecularIsAddedWhenEnabled)
{
    ShowDiffuse();
    struct Case {
        bool enable;
        DWORD diffuse, specular;
    };
    // With specular on, the second case sums to 0x706050. In the third, red reaches 0xF0 + 0x30 =
    // 0x120 and saturates at 0xFF; its specular alpha is 0, which must not affect the sum.
    for (const Case& c : {Case{false, 0xFF404040, 0xFF302010}, Case{true, 0xFF404040, 0xFF302010},
                          Case{true, 0xFFF04010, 0x00302010}}) {
        Reset();
        device->SetRenderState(D3DRS_SPECULARENABLE, c.enable);
        Quad q;
        q.diffuse = c.diffuse;
        q.specular = c.specular;
        Draw(q);
        const Color d = FromArgb(c.diffuse), s = FromArgb(c.specular);
        // The sums may exceed 1 here; ToArgb clamps them.
        const Color expected = c.enable ? Color{d.r + s.r, d.g + s.g, d.b + s.b, 1} : d;
        EXPECT_EQ(At(0, 3), ToArgb(expected) & 0xFFFFFF) << c.enable;
    }
}

TEST_F(D3D9Fragment, TheWBufferStoresEyeDistanceOverTheFarPlane)
{
    // A perspective projection from 1 to 10: w reaches 10 at the far plane.
    const float zn = 1, zf = 10;
    D3DMATRIX projection{};
    projection.m[0][0] = projection.m[1][1] = 1;
    // Maps eye depth 1 to 0 and eye depth 10 to 1 after the division by w: (10 * 10/9 - 10/9) / 10
    // = 1.
    projection.m[2][2] = zf / (zf - zn);
    // Copies the eye depth into w, which makes w the eye distance.
    projection.m[2][3] = 1;
    projection.m[3][2] = -zn * zf / (zf - zn);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    ShowDiffuse();
    // Set once, with no Reset afterwards, since Reset would turn the depth test off between the
    // two draws.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    Quad near;
    near.rhw = 1 / 5.0f;
    near.z = 0.9f;
    near.diffuse = 0xFFFF0000;
    Draw(near);
    // w = 5 of 10 is half of the 24-bit range. The shift drops the stencil byte, and the tolerance
    // of four steps covers float rounding.
    EXPECT_NEAR(static_cast<double>(DepthPixel(1, 1) >> 8), 5.0 / zf * 16777215.0, 4.0);
    // Nearer in z but farther in w: the w-buffer hides it.
    Quad far = near;
    far.rhw = 1 / 6.0f;
    // A z-buffer would let this quad through, 0.1 being less than 0.9; by w it is 6 against 5,
    // LESS fails, and the red stays.
    far.z = 0.1f;
    far.diffuse = 0xFF00FF00;
    Draw(far);
    EXPECT_EQ(At(1, 1), 0xFF0000u);
}

TEST_F(D3D9Fragment, DepthBiasAndSlopeScaledBiasShiftTheStoredDepth)
{
    ShowDiffuse();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // ALWAYS makes every draw write its depth, whatever the bias does to it.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    struct Case {
        float bias, slopeScale;
    };
    for (const Case& c : {Case{0, 0}, Case{0.125f, 0}, Case{-0.0625f, 0}, Case{0, 2}, Case{0.03125f, 1}}) {
        Reset();
        // Reset has switched the depth test off, and without it no depth would be written.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(c.bias));
        device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(c.slopeScale));
        // z runs from 0.2 at the left edge to 0.6 at the right: 0.1 a pixel.
        std::vector<Vertex> v = Corners(Quad{});
        // The left corners lie at x = -0.5 and the right ones at 3.5, so the sign tells them
        // apart.
        for (Vertex& corner : v)
            corner.z = corner.x < 0 ? 0.2f : 0.6f;
        DrawTriangles(v, D3DPT_TRIANGLEFAN);
        for (int x = 0; x < 4; ++x) {
            // Pixel x lies x + 0.5 pixels from the left edge. The depth changes only along x, so
            // the slope the scale multiplies is 0.1. For bias 0.03125 and scale 1, pixel 0 expects
            // 0.25 + 0.03125 + 0.1 = 0.38125.
            const double z = 0.2 + 0.1 * (x + 0.5) + c.bias + c.slopeScale * 0.1;
            EXPECT_NEAR(static_cast<double>(DepthPixel(x, 2) >> 8), std::clamp(z, 0.0, 1.0) * 16777215.0, 8.0)
                << c.bias << " " << c.slopeScale << " x " << x;
        }
    }
}

TEST_F(D3D9Fragment, PointAndWireframeFillDrawTheCornersOrTheEdgesOfKeptTriangles)
{
    ShowDiffuse();
    const auto corner = [](float x, float y) { return Vertex{x, y, 0.5f, 1, 0xFFFFFFFF, 0, {}, {}}; };
    // Clockwise on screen; corners at pixel centres.
    const std::vector<Vertex> clockwise = {corner(0, 0), corner(3, 0), corner(0, 3)};
    // The same three points with the last two swapped, which reverses the winding.
    const std::vector<Vertex> counter = {corner(0, 0), corner(0, 3), corner(3, 0)};
    struct Case {
        DWORD fill;
        bool reversed;
        const char* expected;
    };
    // In wireframe the slanted edge from (3,0) to (0,3) passes through (2,1) and (1,2), which
    // gives "#.#." and "##.." in the middle rows. Reversed triangles leave the picture empty in
    // both modes: culling goes by the triangle, before it is reduced to lines or points.
    const Case cases[] = {
        {D3DFILL_WIREFRAME, false, "####\n#.#.\n##..\n#...\n"},
        {D3DFILL_POINT, false, "#..#\n....\n....\n#...\n"},
        {D3DFILL_WIREFRAME, true, "....\n....\n....\n....\n"},
        {D3DFILL_POINT, true, "....\n....\n....\n....\n"},
    };
    for (const Case& c : cases) {
        Reset();
        // After Reset, which switches culling off.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        device->SetRenderState(D3DRS_FILLMODE, c.fill);
        DrawTriangles(c.reversed ? counter : clockwise);
        EXPECT_EQ(Mask(0xFFFFFF), c.expected) << c.fill << " " << c.reversed;
    }
}

TEST_F(D3D9Fragment, DrawingIntoTextureLevelsCubeFacesAndDepthTextures)
{
    ShowDiffuse();
    IDirect3DSurface9* back = BackBuffer();
    Keep(back);
    // Level 1 (4 by 4) of a render-target texture.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 8, 2, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
        D3D_OK);
    Keep(texture);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
    Keep(level);
    // Setting a target also resets the viewport to the whole of it, here 4 by 4, so the quad's
    // pixel coordinates fit unchanged.
    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    Quad half;
    half.x1 = 2;
    half.diffuse = 0xFFFF0000;
    Draw(half);
    EXPECT_EQ(Stored(level, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Stored(level, 3, 1), 0xFF0000FFu);

    // A cube face, then read back through the cube's sampling.
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    Keep(cube);
    IDirect3DSurface9* face = nullptr;
    // Only this face is filled, so the green expected at the end shows that the lookup picked it.
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &face), D3D_OK);
    Keep(face);
    ASSERT_EQ(device->SetRenderTarget(0, face), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);

    // A depth texture as the depth-stencil surface.
    IDirect3DTexture9* depth = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, &depth, nullptr),
              D3D_OK);
    Keep(depth);
    IDirect3DSurface9* depthLevel = nullptr;
    ASSERT_EQ(depth->GetSurfaceLevel(0, &depthLevel), D3D_OK);
    Keep(depthLevel);
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depthLevel), D3D_OK);
    // The new depth surface is bound by now, so this clear sets the depth texture to 1 as well.
    Reset();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    Quad front;
    front.z = 0.25f;
    front.diffuse = 0xFF808080;
    Draw(front);
    // Reads the texture's own storage rather than the surface that was bound, which shows that
    // both are the same pixels.
    const PixelStore& stored = dynamic_cast<SoftTexture*>(depth)->Level(0)->Pixels();
    EXPECT_NEAR(static_cast<double>(stored.ReadPixel(2, 2) >> 8), 0.25 * 16777215.0, 1.0);
    Quad hidden;
    hidden.z = 0.5f;
    hidden.diffuse = 0xFFFFFFFF;
    Draw(hidden);
    EXPECT_EQ(At(2, 2), 0x808080u);
    device->SetDepthStencilSurface(nullptr);

    // Sample both: the level through the most detailed level allowed, the face by direction.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTexture(0, texture);
    // Nothing has been drawn into level 0, so the sampler is kept to level 1. Its four texels
    // across fall one to a pixel, and the red half shows up as the two left columns.
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 1);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    Draw(Quad{});
    EXPECT_EQ(Mask(0xFF0000), "##..\n##..\n##..\n##..\n");
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
    device->SetTexture(0, cube);
    Quad down;
    // A constant direction of (0.1, -1, 0.2): y has the largest magnitude and is negative, which
    // selects the negative Y face. The third component comes from c0 alone, so c1 needs none.
    down.c0[0] = down.c1[0] = 0.1f;
    down.c0[1] = down.c1[1] = -1;
    down.c0[2] = 0.2f;
    Draw(down);
    EXPECT_EQ(At(3, 3), 0x00FF00u);
    device->SetTexture(0, nullptr);
}

TEST_F(D3D9Fragment, RenderTargetsComeOnlyInFormatsThatDrawsWrite)
{
    ShowDiffuse();
    // drawn serves both as the mask and as the expected value, so bits that hold no colour, such
    // as the top byte of X8R8G8B8, are left out of the comparison.
    const struct {
        D3DFORMAT format;
        bool target;
        DWORD drawn; // the bits of the triangle's white in the level
    } cases[] = {
        {D3DFMT_A8R8G8B8, true, 0xFFFFFFFF}, {D3DFMT_X8R8G8B8, true, 0xFFFFFF}, {D3DFMT_R5G6B5, true, 0xFFFF},
        {D3DFMT_A8R3G3B2, false, 0},         {D3DFMT_A4R4G4B4, false, 0},       {D3DFMT_R3G3B2, false, 0},
    };
    // Through the transform, into a texture larger than the back buffer and its depth.
    struct Corner {
        float x, y, z;
    };
    // On a 64 by 64 target the corners land at (16,48), (32,16) and (48,48). Pixel (32,32) is well
    // inside and (2,2) well outside.
    const Corner triangle[] = {{-0.5f, -0.5f, 0.5f}, {0.0f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* texture = nullptr;
        const HRESULT made =
            device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT, &texture, nullptr);
        IDirect3DSurface9* surface = nullptr;
        const HRESULT plain =
            device->CreateRenderTarget(64, 64, c.format, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr);
        ASSERT_EQ(made, c.target ? D3D_OK : D3DERR_INVALIDCALL);
        // Both ways of making a target must agree on a format.
        ASSERT_EQ(plain, made);
        // Leaves before Keep, so a refused resource never enters the list that TearDown releases
        // without a null check.
        if (!c.target)
            continue;
        Keep(texture);
        Keep(surface);
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
        Keep(level);
        ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        // Replaces the pre-transformed format set by Reset. These vertices carry no colour, and
        // Direct3D then takes the diffuse as opaque white.
        device->SetFVF(D3DFVF_XYZ);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Corner)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        EXPECT_EQ(Stored(level, 32, 32) & c.drawn, c.drawn);
        EXPECT_EQ(Stored(level, 2, 2) & c.drawn, 0u);
    }
}
