// Bump mapping and the signed formats it reads: BUMPENVMAP and BUMPENVMAPLUMINANCE perturb
// the next stage's coordinates by the bump stage's matrix and scale its colour by the
// luminance; a signed texture on an ordinary stage reads its negative values as 0.
// Expected values follow Direct3D 9's formulas.

#include "D3D9PixelDraw.h"

using namespace PixelDraw;

namespace {

class D3D9Bump : public PixelFixture {
protected:
    void Stage(DWORD stage, DWORD colorOp, DWORD colorArg1, DWORD colorArg2 = D3DTA_CURRENT)
    {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    }

    void StageFloat(DWORD stage, D3DTEXTURESTAGESTATETYPE type, float value)
    {
        device->SetTextureStageState(stage, type, FloatBits(value));
    }
};

// A signed byte as Direct3D reads it, -1..1.
float Signed8(int raw) { return std::max(static_cast<float>(static_cast<std::int8_t>(raw)) / 127.0f, -1.0f); }

// The environment map: texel (x, y) of 4 by 4, distinct in both directions.
DWORD EnvTexel(int x, int y)
{
    return 0xFF000000u | static_cast<DWORD>(40 + 60 * x) << 16 | static_cast<DWORD>(30 + 70 * y) << 8 | 0x50;
}

int Wrap4(float u) { return static_cast<int>(std::floor((u - std::floor(u)) * 4.0f)) & 3; }

} // namespace

TEST_F(D3D9Bump, TheBumpStagePerturbsTheNextStageAndScalesItByLuminance)
{
    struct Case {
        DWORD op;
        D3DFORMAT format;
        DWORD bumpTexel; // as stored
        float du, dv;    // what the texel holds, signed
        float luminance; // 0..1; 1 for a format without luminance
        float m00, m01, m10, m11;
        float scale, offset;
    };
    const Case cases[] = {
        // No matrix, no perturbation.
        {D3DTOP_BUMPENVMAP, D3DFMT_V8U8, 0x4040, Signed8(0x40), Signed8(0x40), 1, 0, 0, 0, 0, 0, 0},
        // du moves u by half the map, dv does not move it.
        {D3DTOP_BUMPENVMAP, D3DFMT_V8U8, 0x2040, Signed8(0x40), Signed8(0x20), 1, 1, 0, 0, 0, 0, 0},
        // The matrix sends du to v and -dv to u.
        {D3DTOP_BUMPENVMAP, D3DFMT_V8U8, 0xE020, Signed8(0x20), Signed8(0xE0), 1, 0, 1, -1, 0, 0, 0},
        // A negative du of -1 scaled by a half wraps to the other side.
        {D3DTOP_BUMPENVMAP, D3DFMT_V8U8, 0x0081, -1, 0, 1, 0.5f, 0, 0, 1, 0, 0},
        // Luminance scales the colour; L6V5U5 has 5-bit deltas and 6-bit luminance.
        {D3DTOP_BUMPENVMAPLUMINANCE, D3DFMT_L6V5U5, (40u << 10) | (0u << 5) | 8u, 8 / 15.0f, 0, 40 / 63.0f, 1, 0, 0, 1,
         1, 0},
        {D3DTOP_BUMPENVMAPLUMINANCE, D3DFMT_X8L8V8U8, 0x00C80000, 0, 0, 200 / 255.0f, 1, 0, 0, 1, 0.5f, 0.1f},
        // Scale and offset are clamped to 0..1 after they apply.
        {D3DTOP_BUMPENVMAPLUMINANCE, D3DFMT_X8L8V8U8, 0x00C80000, 0, 0, 200 / 255.0f, 1, 0, 0, 1, 2, -0.25f},
        {D3DTOP_BUMPENVMAPLUMINANCE, D3DFMT_X8L8V8U8, 0x00C80000, 0, 0, 200 / 255.0f, 1, 0, 0, 1, 1, -0.9f},
        // V8U8 has no luminance: it reads 1.
        {D3DTOP_BUMPENVMAPLUMINANCE, D3DFMT_V8U8, 0x0040, Signed8(0x40), 0, 1, 1, 0, 0, 1, 0.5f, 0},
    };
    constexpr DWORD DiffuseColor = 0xFFC08040;
    device->SetTexture(1, Texture(4, 4, 1, D3DFMT_A8R8G8B8, [](UINT, UINT x, UINT y) { return EnvTexel(x, y); }));
    for (const Case& c : cases) {
        Reset();
        device->SetTexture(0, Texture(1, 1, c.format, {c.bumpTexel}));
        // The bump stage passes the diffuse colour on; the next one modulates it by the map.
        Stage(0, c.op, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        Stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
        StageFloat(0, D3DTSS_BUMPENVMAT00, c.m00);
        StageFloat(0, D3DTSS_BUMPENVMAT01, c.m01);
        StageFloat(0, D3DTSS_BUMPENVMAT10, c.m10);
        StageFloat(0, D3DTSS_BUMPENVMAT11, c.m11);
        StageFloat(0, D3DTSS_BUMPENVLSCALE, c.scale);
        StageFloat(0, D3DTSS_BUMPENVLOFFSET, c.offset);
        Quad q;
        q.diffuse = DiffuseColor;
        Draw(q);
        // du' = m00 du + m10 dv, dv' = m01 du + m11 dv, added to the next stage's (u, v);
        // L' = clamp(L scale + offset) under the luminance operation, else 1.
        const float du = c.m00 * c.du + c.m10 * c.dv, dv = c.m01 * c.du + c.m11 * c.dv;
        const bool luminance = c.op == D3DTOP_BUMPENVMAPLUMINANCE;
        const float l = luminance ? std::clamp(c.luminance * c.scale + c.offset, 0.0f, 1.0f) : 1;
        const Color d = FromArgb(DiffuseColor);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const Color e = FromArgb(EnvTexel(Wrap4((x + 0.5f) / 4 + du), Wrap4((y + 0.5f) / 4 + dv)));
                const Color expected{e.r * l * d.r, e.g * l * d.g, e.b * l * d.b, 1};
                EXPECT_TRUE(Near(At(x, y), ToArgb(expected) & 0xFFFFFF))
                    << "op " << c.op << " format " << c.format << " at " << x << "," << y << ": " << std::hex
                    << At(x, y) << " expected " << (ToArgb(expected) & 0xFFFFFF);
            }
        }
    }
}

TEST_F(D3D9Bump, BumpStatesRoundTripAndTheCapsReportBothOperations)
{
    const D3DTEXTURESTAGESTATETYPE states[] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01,  D3DTSS_BUMPENVMAT10,
                                               D3DTSS_BUMPENVMAT11, D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET};
    for (DWORD stage = 0; stage < 8; ++stage) {
        for (const auto type : states) {
            DWORD value = 1;
            ASSERT_EQ(device->GetTextureStageState(stage, type, &value), D3D_OK);
            EXPECT_EQ(value, FloatBits(0.0f));
            const DWORD bits = FloatBits(0.25f * static_cast<float>(stage + type));
            ASSERT_EQ(device->SetTextureStageState(stage, type, bits), D3D_OK);
            ASSERT_EQ(device->GetTextureStageState(stage, type, &value), D3D_OK);
            EXPECT_EQ(value, bits);
        }
    }
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP, D3DTEXOPCAPS_BUMPENVMAP);
    EXPECT_EQ(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAPLUMINANCE, D3DTEXOPCAPS_BUMPENVMAPLUMINANCE);
    EXPECT_EQ(caps.TextureOpCaps & D3DTexOpCap(D3DTOP_LERP), D3DTexOpCap(D3DTOP_LERP));
}

TEST_F(D3D9Bump, SignedFormatsOnAnOrdinaryStageReadNegativeValuesAsZeroAndMissingOnesAsOne)
{
    struct Case {
        D3DFORMAT format;
        DWORD texel;      // as stored
        float r, g, b, a; // the components, signed where the format is
    };
    const Case cases[] = {
        {D3DFMT_V8U8, 0x7F81, Signed8(0x81), Signed8(0x7F), 1, 1},
        {D3DFMT_V8U8, 0xC040, Signed8(0x40), Signed8(0xC0), 1, 1},
        {D3DFMT_L6V5U5, (32u << 10) | (24u << 5) | 7u, 7 / 15.0f, -8 / 15.0f, 32 / 63.0f, 1},
        {D3DFMT_L6V5U5, (63u << 10) | (15u << 5) | 16u, -1, 1, 1, 1},
        {D3DFMT_X8L8V8U8, 0x5AC89020, Signed8(0x20), Signed8(0x90), 200 / 255.0f, 1},
        {D3DFMT_Q8W8V8U8, 0x6040007F, Signed8(0x7F), 0, Signed8(0x40), Signed8(0x60)},
        {D3DFMT_Q8W8V8U8, 0x9C7F1080, -1, Signed8(0x10), 1, Signed8(0x9C)},
    };
    for (const Case& c : cases) {
        device->SetTexture(0, Texture(1, 1, c.format, {c.texel}));
        const Color expected{std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f), std::max(c.a, 0.0f)};
        for (const DWORD replicate : {0u, static_cast<DWORD>(D3DTA_ALPHAREPLICATE)}) {
            Reset();
            Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE | replicate);
            Draw(Quad{});
            const Color shown = replicate ? Color{expected.a, expected.a, expected.a, 1} : expected;
            EXPECT_TRUE(Near(At(1, 2), ToArgb(shown) & 0xFFFFFF))
                << "format " << c.format << " texel " << std::hex << c.texel << (replicate ? " alpha" : "") << ": "
                << At(1, 2) << " expected " << (ToArgb(shown) & 0xFFFFFF);
        }
    }
}

TEST_F(D3D9Bump, SignedTexelsAreFilteredBeforeTheyAreClamped)
{
    // u = -1 then +1 (v = 1); the four pixels read 3/4 and 1/4 of each at clamped texel coordinates.
    device->SetTexture(0, Texture(2, 1, D3DFMT_V8U8, {0x7F81, 0x7F7F}));
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    Draw(Quad{});
    for (int x = 0; x < 4; ++x) {
        const float s = std::clamp((x + 0.5f) / 4 * 2 - 0.5f, 0.0f, 1.0f);
        const float u = -1 * (1 - s) + 1 * s;
        const Color expected{std::max(u, 0.0f), 1, 1, 1};
        EXPECT_TRUE(Near(At(x, 0), ToArgb(expected) & 0xFFFFFF)) << x << ": " << std::hex << At(x, 0);
    }
}
