// Texture sampling in the pixel pipeline: mip level selection, address modes, paletted,
// cube and volume textures, projected coordinates and formats without alpha.

#include "D3D9PixelDraw.h"

using namespace PixelDraw;

namespace {

// Pairs PixelFixture's device with shorthands for stage 0 and sampler 0, the only sampler these
// tests change. A test binds a texture, calls ShowTexture so that the pixel is the sampled value
// with no lighting or diffuse mixed in, draws a quad and compares one pixel with a colour worked
// out on the CPU.
class D3D9Sampling : public PixelFixture {
protected:
    // Stage 0 shows its texture; with alpha, the texture's alpha in all three channels.
    void ShowTexture(bool alpha = false)
    {
        // The replicate flag copies alpha into red, green and blue, because the pixels are
        // compared as 24-bit colours in which alpha itself would not show.
        const DWORD arg = D3DTA_TEXTURE | (alpha ? D3DTA_ALPHAREPLICATE : 0);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }

    // Takes plain DWORDs so that case tables can carry filters, address modes and float bits
    // alike; the cast supplies the enum the interface wants.
    void Sampler(DWORD type, DWORD value) { device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type), value); }
};

// The texel index a coordinate reaches by an address mode, for a texture of size texels;
// -1 for the border. Coordinates here fall inside texels, never on their edges.
int Addressed(DWORD mode, float u, int size)
{
    switch (mode) {
    case D3DTADDRESS_WRAP:
        // Keeps the fraction, also below zero: -0.375 - (-1) = 0.625, which is texel 2 of 4.
        u -= std::floor(u);
        break;
    case D3DTADDRESS_MIRROR: {
        // The pattern repeats every 2 units: t falls in 0..2, and its second half runs backwards.
        // For u = -0.875, t = 1.125 and u becomes 0.875, texel 3 of 4.
        const float t = u - 2 * std::floor(u / 2);
        u = t < 1 ? t : 2 - t;
        break;
    }
    case D3DTADDRESS_CLAMP:
        u = std::clamp(u, 0.0f, 1.0f);
        break;
    case D3DTADDRESS_BORDER:
        if (u < 0 || u > 1)
            return -1;
        break;
    case D3DTADDRESS_MIRRORONCE:
        // Mirrors about zero once and then clamps, so it agrees with D3DTADDRESS_MIRROR from -1 to
        // 1 and stays on the last texel beyond.
        u = std::clamp(std::fabs(u), 0.0f, 1.0f);
        break;
    }
    // A coordinate clamped to exactly 1 would give index size, one past the end; the minimum
    // brings it back to the last texel.
    return std::min(static_cast<int>(std::floor(u * size)), size - 1);
}

// One pure primary per level, so a blend of two levels shows the weight of each in its own
// channel.
constexpr DWORD LevelColors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

} // namespace

TEST_F(D3D9Sampling, MipLevelsFollowTheFootprintTheBiasAndTheMostDetailedLevel)
{
    struct Case {
        int pixels; // the quad's edge; it maps the whole 4 by 4 texture
        DWORD mip;
        float bias;
        DWORD maxLevel;
    };
    // Without bias, edges of 4, 2 and 1 pixels give lambda 0, 1 and 2. The half biases put lambda
    // at 1.5, where the point filter must round up to level 2 and the linear one mix green and
    // blue equally. An anisotropic mip filter is expected to blend like the linear one.
    const Case cases[] = {
        {4, D3DTEXF_POINT, 0, 0},      {2, D3DTEXF_POINT, 0, 0},     {1, D3DTEXF_POINT, 0, 0},
        {2, D3DTEXF_LINEAR, 0, 0},     {2, D3DTEXF_LINEAR, 0.5f, 0}, {2, D3DTEXF_POINT, 0.5f, 0},
        {2, D3DTEXF_POINT, -1, 0},     {4, D3DTEXF_POINT, 0, 1},     {1, D3DTEXF_NONE, 0, 0},
        {2, D3DTEXF_LINEAR, 0.25f, 0}, {1, D3DTEXF_LINEAR, 0, 1},    {2, D3DTEXF_ANISOTROPIC, 0.5f, 0},
    };
    // Three levels of 4, 2 and 1 texels make the chain complete, so level 2 is the last that can
    // be chosen.
    device->SetTexture(0, Texture(4, 4, 3, D3DFMT_A8R8G8B8, [](UINT l, UINT, UINT) { return LevelColors[l]; }));
    ShowTexture();
    for (const Case& c : cases) {
        Reset();
        Sampler(D3DSAMP_MIPFILTER, c.mip);
        // The sampler state is a DWORD that holds the bits of a float; a numeric conversion would
        // turn 0.5 into 0.
        Sampler(D3DSAMP_MIPMAPLODBIAS, FloatBits(c.bias));
        Sampler(D3DSAMP_MAXMIPLEVEL, c.maxLevel);
        Quad q;
        q.x1 = q.y1 = c.pixels;
        Draw(q);
        // lambda = log2(texels per pixel) + bias; the levels are clamped to maxLevel..2.
        const float lambda = std::log2(4.0f / c.pixels) + c.bias;
        // The clamp works on both ends: a most detailed level of 1 replaces level 0 even when
        // nothing is minified, and level 3, asked for as the neighbour of level 2, becomes 2.
        const auto level = [&](int l) { return FromArgb(LevelColors[std::clamp(l, static_cast<int>(c.maxLevel), 2)]); };
        // Holds for lambda of 0 or less, and for D3DTEXF_NONE at any lambda: the 1-pixel quad
        // without a mip filter still shows red.
        Color expected = level(0);
        if (lambda > 0 && c.mip == D3DTEXF_POINT) {
            // Picks the nearest level, with halves going up: lambda 1.5 gives floor(2.0) = 2.
            expected = level(static_cast<int>(std::floor(lambda + 0.5f)));
        } else if (lambda > 0 && c.mip != D3DTEXF_NONE) {
            // Splits lambda into the finer level and the share of the next one: 1.25 gives level 1
            // with a quarter of level 2, so three quarters green and one quarter blue.
            const int near = static_cast<int>(std::floor(lambda));
            const float f = lambda - near;
            const Color a = level(near), b = level(near + 1);
            expected = {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1};
        }
        EXPECT_TRUE(Near(At(0, 0), ToArgb(expected) & 0xFFFFFF))
            << c.pixels << " px, mip " << c.mip << ", bias " << c.bias << ", max " << c.maxLevel << ": " << std::hex
            << At(0, 0);
    }
}

// The same four texels are laid along v in a 2D texture and then along w in a volume, so one
// expectation from Addressed serves both axes.
TEST_F(D3D9Sampling, AddressModesOfEveryAxisAndTheBorderColour)
{
    constexpr DWORD BorderColor = 0xFF123456;
    const DWORD texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    // Rows read v at their centres; one shifted eighth keeps them inside texels.
    const float v0 = -1.125f, v1 = 0.875f;
    IDirect3DTexture9* column = Texture(1, 4, D3DFMT_A8R8G8B8, {texels[0], texels[1], texels[2], texels[3]});
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(device->CreateVolumeTexture(1, 1, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
    Keep(volume);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    // Slices lie SlicePitch bytes apart, which need not equal the 4 bytes a slice of one texel
    // holds.
    for (int z = 0; z < 4; ++z)
        std::memcpy(static_cast<BYTE*>(box.pBits) + z * box.SlicePitch, &texels[z], 4);
    volume->UnlockBox(0);
    ShowTexture();
    // A second stage keeps the draw on the general pipeline for the 2D texture.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    Sampler(D3DSAMP_BORDERCOLOR, BorderColor);
    const DWORD modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER,
                           D3DTADDRESS_MIRRORONCE};
    for (const bool useVolume : {false, true}) {
        for (const DWORD mode : modes) {
            Reset();
            device->SetTexture(0, useVolume ? static_cast<IDirect3DBaseTexture9*>(volume) : column);
            // The axis not under test is clamped and read at 0.5, so the mode can act on one
            // coordinate only.
            Sampler(D3DSAMP_ADDRESSV, useVolume ? D3DTADDRESS_CLAMP : mode);
            Sampler(D3DSAMP_ADDRESSW, useVolume ? mode : D3DTADDRESS_CLAMP);
            std::vector<Vertex> v = Corners(Quad{});
            for (Vertex& corner : v) {
                // Corners on the top edge get v0 and those on the bottom edge v1; the rasterizer
                // interpolates between them down the rows.
                const float t = corner.y < 1 ? v0 : v1;
                corner.t0[0] = 0.5f;
                corner.t0[1] = useVolume ? 0.5f : t;
                corner.t0[2] = useVolume ? t : 0;
            }
            DrawTriangles(v, D3DPT_TRIANGLEFAN);
            for (int y = 0; y < 4; ++y) {
                // Repeats the interpolation at the row's centre: row 0 lies an eighth of the way
                // down, at -1.125 + 2 * 0.125 = -0.875.
                const float t = v0 + (v1 - v0) * (y + 0.5f) / 4;
                const int index = Addressed(mode, t, 4);
                const DWORD expected = (index < 0 ? BorderColor : texels[index]) & 0xFFFFFF;
                EXPECT_EQ(At(1, y), expected) << (useVolume ? "w" : "v") << " mode " << mode << " row " << y;
            }
        }
    }
}

TEST_F(D3D9Sampling, PalettedTexelsTakeTheCurrentPalettesColours)
{
    std::array<PALETTEENTRY, 256> palette{};
    // Entries are red, green, blue and flags, so entry 1 is 0x0A141E. The flags differ from 0xFF
    // so that taking them for alpha would show in the P8 case that reads alpha.
    palette[1] = {10, 20, 30, 0x40};
    palette[2] = {200, 100, 50, 0x80};
    // The entries come first: making a palette current that was never set is refused.
    ASSERT_EQ(device->SetPaletteEntries(3, palette.data()), D3D_OK);
    ASSERT_EQ(device->SetCurrentTexturePalette(3), D3D_OK);
    struct Case {
        D3DFORMAT format;
        DWORD texel;
        bool alpha;
        DWORD expected;
    };
    // P8 has no alpha (the device has no alpha palettes); A8P8 takes its texel's.
    const Case cases[] = {
        {D3DFMT_P8, 1, false, 0x0A141E},        {D3DFMT_P8, 2, false, 0xC86432},       {D3DFMT_P8, 2, true, 0xFFFFFF},
        {D3DFMT_A8P8, 0x3301, false, 0x0A141E}, {D3DFMT_A8P8, 0x3302, true, 0x333333},
    };
    for (const Case& c : cases) {
        Reset();
        device->SetTexture(0, Texture(1, 1, c.format, {c.texel}));
        ShowTexture(c.alpha);
        Draw(Quad{});
        EXPECT_EQ(At(2, 2), c.expected) << c.format << " " << c.texel;
    }
}

TEST_F(D3D9Sampling, CubeTexturesAreReadOnTheFaceOfTheMajorAxis)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    Keep(cube);
    // Texel (x, y) of face f holds f in red, x in green and y in blue.
    for (DWORD face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        // Red steps by 40 per face, at most 5 * 40 = 200, so it stays within its byte; green and
        // blue are 0 or 255.
        Fill(static_cast<BYTE*>(locked.pBits), locked.Pitch, 0, 2, 2, D3DFMT_A8R8G8B8,
             [&](UINT x, UINT y) { return 0xFF000000u | face * 40u << 16 | x * 255u << 8 | y * 255u; });
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    device->SetTexture(0, cube);
    ShowTexture();
    struct Case {
        float x, y, z;
    };
    // The first six directions visit faces 0 to 5 in order. The last has a major axis of length 2,
    // so its result depends on dividing by that length.
    const Case cases[] = {{1, 0.5f, 0.5f},  {-1, 0.5f, 0.5f},  {0.5f, 1, -0.5f}, {0.5f, -1, 0.5f},
                          {-0.5f, 0.5f, 1}, {0.5f, -0.5f, -1}, {2, -1, 1.5f}};
    for (const Case& c : cases) {
        Reset();
        Quad q;
        // Both ends of the quad get the same values, so every pixel looks in one direction.
        q.c0[0] = q.c1[0] = c.x;
        q.c0[1] = q.c1[1] = c.y;
        q.c0[2] = c.z;
        Draw(q);
        // Direct3D's faces: the major axis picks the face, two signed axes give (sc, tc).
        const float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
        int face;
        float sc, tc, ma;
        // For (2, -1, 1.5), x is the longest: face 0, sc = -1.5, tc = 1 and ma = 2.
        if (ax >= ay && ax >= az) {
            face = c.x > 0 ? 0 : 1;
            sc = c.x > 0 ? -c.z : c.z;
            tc = -c.y;
            ma = ax;
        } else if (ay >= az) {
            face = c.y > 0 ? 2 : 3;
            sc = c.x;
            tc = c.y > 0 ? c.z : -c.z;
            ma = ay;
        } else {
            face = c.z > 0 ? 4 : 5;
            sc = c.z > 0 ? c.x : -c.x;
            tc = -c.y;
            ma = az;
        }
        // Maps -1..1 to 0..1 and splits it between the two texels. The direction (2, -1, 1.5)
        // gives 0.125 and 0.75, so texel (0, 1).
        const int tx = (sc / ma + 1) / 2 >= 0.5f ? 1 : 0, ty = (tc / ma + 1) / 2 >= 0.5f ? 1 : 0;
        const DWORD expected = static_cast<DWORD>(face) * 40u << 16 | tx * 255u << 8 | ty * 255u;
        EXPECT_EQ(At(1, 1), expected) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(D3D9Sampling, VolumeTexturesFilterAcrossSlices)
{
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(device->CreateVolumeTexture(1, 1, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
    Keep(volume);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    const DWORD slices[2] = {0xFF0000FF, 0xFFFF0000};
    for (int z = 0; z < 2; ++z)
        std::memcpy(static_cast<BYTE*>(box.pBits) + z * box.SlicePitch, &slices[z], 4);
    volume->UnlockBox(0);
    device->SetTexture(0, volume);
    ShowTexture();
    // Clamping keeps the linear filter from blending the first slice with the last at the ends of
    // the volume.
    device->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
    struct Case {
        DWORD filter;
        float r;
    };
    for (const Case& c : {Case{D3DTEXF_POINT, 0.25f}, Case{D3DTEXF_POINT, 0.75f}, Case{D3DTEXF_LINEAR, 0.5f},
                          Case{D3DTEXF_LINEAR, 0.375f}}) {
        Reset();
        // Both filters are set, so the result doesn't depend on whether the draw counts as
        // minified or magnified.
        Sampler(D3DSAMP_MINFILTER, c.filter);
        Sampler(D3DSAMP_MAGFILTER, c.filter);
        Quad q;
        q.c0[2] = c.r;
        Draw(q);
        // Linear weighs the slices around r * depth - 0.5.
        float f = c.r >= 0.5f ? 1.0f : 0.0f;
        if (c.filter == D3DTEXF_LINEAR)
            f = std::clamp(c.r * 2 - 0.5f, 0.0f, 1.0f);
        const Color a = FromArgb(slices[0]), b = FromArgb(slices[1]);
        const DWORD expected = ToArgb({a.r + (b.r - a.r) * f, 0, a.b + (b.b - a.b) * f, 1}) & 0xFFFFFF;
        EXPECT_TRUE(Near(At(1, 1), expected)) << c.filter << " " << c.r << ": " << std::hex << At(1, 1);
    }
}

TEST_F(D3D9Sampling, ProjectedCoordinatesAreDividedByQ)
{
    device->SetTexture(0, Texture(2, 2, D3DFMT_A8R8G8B8, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}));
    ShowTexture();
    struct Case {
        DWORD flags;
        float s, t, r, q;
        int texel;
    };
    // Each row would reach another texel if the division were applied wrongly. Dividing the first
    // by 4 gives (0.0625, 0.1875), texel 0 instead of 2; leaving the last undivided wraps (3, 1)
    // to (0, 0), texel 0 instead of 1.
    const Case cases[] = {
        {D3DTTFF_COUNT2, 0.25f, 0.75f, 2, 4, 2},
        {D3DTTFF_COUNT4 | D3DTTFF_PROJECTED, 0.5f, 1.5f, 2, 4, 0}, // (0.125, 0.375)
        {D3DTTFF_COUNT4 | D3DTTFF_PROJECTED, 3.0f, 1.0f, 0, 4, 1}, // (0.75, 0.25)
    };
    const DWORD texels[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    for (const Case& c : cases) {
        Reset();
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
        Quad q;
        const float coords[4] = {c.s, c.t, c.r, c.q};
        std::copy(coords, coords + 4, q.c0);
        std::copy(coords, coords + 4, q.c1);
        Draw(q);
        EXPECT_EQ(At(1, 1), texels[c.texel]) << c.flags << " " << c.s << " " << c.t;
    }
}

TEST_F(D3D9Sampling, FormatsWithoutAlphaSampleOpaque)
{
    struct Case {
        D3DFORMAT format;
        DWORD texel;
        DWORD alpha;
    };
    // The X formats carry zeros in their unused bits, which would read as transparent if taken for
    // alpha. The A8R8G8B8 row shows that a real alpha does come through.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, 0x00102030, 0xFF}, {D3DFMT_R5G6B5, 0x1234, 0xFF},   {D3DFMT_L8, 0x40, 0xFF},
        {D3DFMT_A8R8G8B8, 0x40102030, 0x40}, {D3DFMT_X1R5G5B5, 0x1234, 0xFF},
    };
    for (const Case& c : cases) {
        Reset();
        device->SetTexture(0, Texture(1, 1, c.format, {c.texel}));
        ShowTexture(true);
        Draw(Quad{});
        // The multiplication repeats the byte in all three channels: 0x40 becomes 0x404040.
        EXPECT_EQ(At(0, 0), c.alpha * 0x010101u) << c.format;
    }
}
