// Block-compressed textures: DXT1 to DXT5 blocks as Direct3D 9 decodes them, their levels'
// sizes and lock pitches, and sampling them with filters, address modes, mip levels and cube
// faces, again after they are locked and rewritten.

#include "D3D9PixelDraw.h"

#include <array>
#include <cstdint>

using namespace PixelDraw;

namespace {

using Block = std::array<BYTE, 16>; // 8 bytes are used by DXT1

// A colour block: c0, c1, then the 2-bit indices of texels 0..15 from the low bits.
void PutColors(BYTE* p, WORD c0, WORD c1, DWORD indices)
{
    const std::uint64_t v = c0 | static_cast<std::uint64_t>(c1) << 16 | static_cast<std::uint64_t>(indices) << 32;
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

Block Dxt1(WORD c0, WORD c1, DWORD indices)
{
    Block b{};
    PutColors(b.data(), c0, c1, indices);
    return b;
}

// Explicit alphas: texel i's 4 bits at bit 4 i.
Block Dxt3(std::uint64_t alphas, WORD c0, WORD c1, DWORD indices)
{
    Block b{};
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<BYTE>(alphas >> (8 * i));
    PutColors(b.data() + 8, c0, c1, indices);
    return b;
}

// Interpolated alphas: a0, a1, then texel i's 3-bit index at bit 3 i.
Block Dxt5(BYTE a0, BYTE a1, std::uint64_t indices, WORD c0, WORD c1, DWORD colorIndices)
{
    Block b{};
    b[0] = a0;
    b[1] = a1;
    for (int i = 0; i < 6; ++i)
        b[2 + i] = static_cast<BYTE>(indices >> (8 * i));
    PutColors(b.data() + 8, c0, c1, colorIndices);
    return b;
}

// 3-bit indices of texels 0..15 packed as the block holds them.
std::uint64_t Indices3(const std::array<int, 16>& k)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 16; ++i)
        v |= static_cast<std::uint64_t>(k[i]) << (3 * i);
    return v;
}

std::uint64_t Bits(const BYTE* p, int count)
{
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

Color From565(WORD c) { return {((c >> 11) & 31) / 31.0f, ((c >> 5) & 63) / 63.0f, (c & 31) / 31.0f, 1}; }

Color Mix(const Color& a, const Color& b, float wa, float wb)
{
    const float s = wa + wb;
    return {(wa * a.r + wb * b.r) / s, (wa * a.g + wb * b.g) / s, (wa * a.b + wb * b.b) / s, 1};
}

// Texel i of a block by the format's definition.
Color Expected(D3DFORMAT format, const Block& block, int i)
{
    const BYTE* colors = format == D3DFMT_DXT1 ? block.data() : block.data() + 8;
    const auto c0 = static_cast<WORD>(Bits(colors, 2)), c1 = static_cast<WORD>(Bits(colors + 2, 2));
    const int k = static_cast<int>((Bits(colors + 4, 4) >> (2 * i)) & 3);
    const Color a = From565(c0), b = From565(c1);
    const bool four = format != D3DFMT_DXT1 || c0 > c1;
    const Color three = k == 2 ? Mix(a, b, 1, 1) : Color{0, 0, 0, 0};
    Color c = k == 0 ? a : k == 1 ? b : !four ? three : k == 2 ? Mix(a, b, 2, 1) : Mix(a, b, 1, 2);
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        c.a = static_cast<float>((Bits(block.data(), 8) >> (4 * i)) & 15) / 15.0f;
    } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
        const float a0 = block[0] / 255.0f, a1 = block[1] / 255.0f;
        const int j = static_cast<int>((Bits(block.data() + 2, 6) >> (3 * i)) & 7);
        if (j < 2)
            c.a = j == 0 ? a0 : a1;
        else if (block[0] > block[1])
            c.a = ((8 - j) * a0 + (j - 1) * a1) / 7;
        else
            c.a = j == 6 ? 0.0f : j == 7 ? 1.0f : ((6 - j) * a0 + (j - 1) * a1) / 5;
    }
    return c;
}

int BlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }

class D3D9Compressed : public PixelFixture {
protected:
    // A texture of one level whose blocks (row after row, columns per row) are given.
    IDirect3DTexture9* Compressed(D3DFORMAT format, UINT w, UINT h, UINT levels, const std::vector<Block>& blocks)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        if (t == nullptr)
            return nullptr;
        Keep(t);
        Write(t, 0, format, (w + 3) / 4, blocks);
        return t;
    }

    void Write(IDirect3DTexture9* t, UINT level, D3DFORMAT format, UINT columns, const std::vector<Block>& blocks)
    {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(t->LockRect(level, &locked, nullptr, 0), D3D_OK);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            BYTE* p =
                static_cast<BYTE*>(locked.pBits) + (i / columns) * locked.Pitch + (i % columns) * BlockBytes(format);
            std::memcpy(p, blocks[i].data(), BlockBytes(format));
        }
        t->UnlockRect(level);
    }

    void ShowTexture(bool alpha)
    {
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | (alpha ? D3DTA_ALPHAREPLICATE : 0));
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
};

} // namespace

TEST_F(D3D9Compressed, EveryFormatDecodesItsBlocksAsDirect3DDefinesThem)
{
    const DWORD rows = 0xE4E4E4E4; // indices 0, 1, 2, 3 along every row
    const DWORD mixed = 0x9C3A51E7;
    const std::array<int, 16> eight = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
    struct Case {
        D3DFORMAT format;
        std::vector<Block> blocks; // the 2 by 2 blocks of an 8 by 8 texture
    };
    const Case cases[] = {
        // Four colours (c0 > c1), three colours with transparent black (c0 < c1, c0 = c1).
        {D3DFMT_DXT1,
         {Dxt1(0xF800, 0x001F, rows), Dxt1(0x07E0, 0xFFFF, 0x1B1B1B1B), Dxt1(0x8410, 0x8410, 0xFFFFFFFF),
          Dxt1(0x8410, 0x1234, mixed)}},
        // Explicit alphas; the colour block has four colours even when c0 < c1.
        {D3DFMT_DXT3,
         {Dxt3(0xFEDCBA9876543210, 0x001F, 0xF800, rows), Dxt3(0x0123456789ABCDEF, 0xF800, 0x001F, mixed),
          Dxt3(0xFFFF0000FFFF0000, 0x8410, 0x8410, 0xFFFFFFFF), Dxt3(0x5A5A5A5AA5A5A5A5, 0x1234, 0xABCD, rows)}},
        // Premultiplied blocks read as stored.
        {D3DFMT_DXT2,
         {Dxt3(0x13579BDF02468ACE, 0x7BEF, 0x0841, mixed), Dxt3(0xFFFFFFFFFFFFFFFF, 0xF81F, 0x07FF, rows),
          Dxt3(0, 0xFFFF, 0, rows), Dxt3(0x8888888888888888, 0x001F, 0xFFE0, mixed)}},
        // Eight alphas (a0 > a1), six with 0 and 255 (a0 <= a1).
        {D3DFMT_DXT5,
         {Dxt5(200, 20, Indices3(eight), 0xF800, 0x07E0, rows), Dxt5(20, 200, Indices3(eight), 0x07E0, 0xF800, mixed),
          Dxt5(255, 0, 0xFAC688FAC688, 0x8410, 0x8410, 0xFFFFFFFF),
          Dxt5(90, 90, Indices3(eight), 0x1234, 0xABCD, rows)}},
        {D3DFMT_DXT4,
         {Dxt5(17, 240, Indices3(eight), 0x001F, 0xFFFF, mixed), Dxt5(240, 17, 0x123456789ABC, 0xFFFF, 0x001F, rows),
          Dxt5(0, 255, Indices3(eight), 0xF800, 0xF800, rows), Dxt5(128, 64, 0xFFFFFF000000, 0x07E0, 0x001F, mixed)}},
    };
    for (const Case& c : cases) {
        device->SetTexture(0, Compressed(c.format, 8, 8, 1, c.blocks));
        for (int b = 0; b < 4; ++b) {
            for (const bool alpha : {false, true}) {
                Reset();
                ShowTexture(alpha);
                // The 4 by 4 target shows block b texel for texel.
                Quad q;
                q.c0[0] = 0.5f * (b % 2);
                q.c0[1] = 0.5f * (b / 2);
                q.c1[0] = q.c0[0] + 0.5f;
                q.c1[1] = q.c0[1] + 0.5f;
                Draw(q);
                for (int i = 0; i < 16; ++i) {
                    const Color e = Expected(c.format, c.blocks[b], i);
                    const DWORD expected = ToArgb(alpha ? Color{e.a, e.a, e.a, 1} : e) & 0xFFFFFF;
                    EXPECT_TRUE(Near(At(i % 4, i / 4), expected))
                        << "format " << c.format << " block " << b << " texel " << i << (alpha ? " alpha" : "") << ": "
                        << std::hex << At(i % 4, i / 4) << " expected " << expected;
                }
            }
        }
    }
}

TEST_F(D3D9Compressed, LevelsKeepTheirSizesAndLockWithTheBlockPitch)
{
    for (const D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(device->CreateTexture(16, 8, 0, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        Keep(t);
        ASSERT_EQ(t->GetLevelCount(), 5u);
        for (UINT level = 0; level < 5; ++level) {
            D3DSURFACE_DESC desc{};
            ASSERT_EQ(t->GetLevelDesc(level, &desc), D3D_OK);
            EXPECT_EQ(desc.Width, std::max(16u >> level, 1u));
            EXPECT_EQ(desc.Height, std::max(8u >> level, 1u));
            // A row of blocks, never less than one block, however narrow the level.
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(t->LockRect(level, &locked, nullptr, 0), D3D_OK);
            EXPECT_EQ(locked.Pitch, static_cast<INT>(std::max((desc.Width + 3) / 4, 1u) * BlockBytes(format)))
                << format << " level " << level;
            // The last block's last byte is inside the level.
            static_cast<BYTE*>(locked.pBits)[((desc.Height + 3) / 4 - 1) * locked.Pitch + locked.Pitch - 1] = 0xAB;
            ASSERT_EQ(t->UnlockRect(level), D3D_OK);
        }
        // A rectangle starts a whole block in; one off the block grid is refused.
        D3DLOCKED_RECT whole{}, part{};
        ASSERT_EQ(t->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
        t->UnlockRect(0);
        const RECT second{4, 4, 8, 8};
        ASSERT_EQ(t->LockRect(0, &part, &second, 0), D3D_OK);
        EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), whole.Pitch + BlockBytes(format));
        t->UnlockRect(0);
        const RECT offGrid{2, 0, 8, 4};
        EXPECT_EQ(t->LockRect(0, &part, &offGrid, 0), D3DERR_INVALIDCALL);
    }
}

TEST_F(D3D9Compressed, CompressedTexturesFilterAddressMipmapAndShowWhatWasLastWritten)
{
    // Two uniform blocks side by side: A on the left, B on the right.
    constexpr WORD A = 0xF800, B = 0x001F, C = 0x07E0;
    IDirect3DTexture9* t = Compressed(D3DFMT_DXT1, 8, 4, 1, {Dxt1(A, A, 0), Dxt1(B, B, 0)});
    device->SetTexture(0, t);
    ShowTexture(false);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    struct Case {
        DWORD address;
        WORD left; // the left block, rewritten before the draw
        Color expected[4];
    };
    const auto a = From565(A), b = From565(B), c = From565(C);
    // Pixels read texel coordinates 1.5, 3.5, 5.5 and 7.5: the second straddles the blocks,
    // the last the right edge, which wraps to the left block or clamps.
    const Case cases[] = {
        {D3DTADDRESS_WRAP, A, {a, Mix(a, b, 1, 1), b, Mix(b, a, 1, 1)}},
        {D3DTADDRESS_CLAMP, A, {a, Mix(a, b, 1, 1), b, b}},
        {D3DTADDRESS_WRAP, C, {c, Mix(c, b, 1, 1), b, Mix(b, c, 1, 1)}},
        {D3DTADDRESS_MIRROR, A, {a, Mix(a, b, 1, 1), b, b}},
    };
    for (const Case& k : cases) {
        Reset();
        Write(t, 0, D3DFMT_DXT1, 2, {Dxt1(k.left, k.left, 0)});
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, k.address);
        Quad q;
        q.c0[0] = 0.125f;
        q.c1[0] = 1.125f;
        Draw(q);
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(Near(At(x, 1), ToArgb(k.expected[x]) & 0xFFFFFF))
                << "address " << k.address << " at " << x << ": " << std::hex << At(x, 1);
    }

    // Mip levels of one colour each: a quad of 4 >> l pixels over the 8 texels reads level l + 1.
    IDirect3DTexture9* mips = Compressed(D3DFMT_DXT5, 8, 8, 4, {});
    const WORD colors[4] = {A, B, C, 0xFFFF};
    for (UINT level = 0; level < 4; ++level) {
        const UINT columns = std::max((8u >> level) / 4, 1u);
        const std::vector<Block> blocks(columns * columns, Dxt5(255, 255, 0, colors[level], 0, 0));
        Write(mips, level, D3DFMT_DXT5, columns, blocks);
    }
    device->SetTexture(0, mips);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    for (UINT level = 0; level < 3; ++level) {
        Reset();
        Quad q;
        q.x1 = q.y1 = 4 >> level;
        Draw(q);
        EXPECT_TRUE(Near(At(0, 0), ToArgb(From565(colors[level + 1])) & 0xFFFFFF))
            << level << ": " << std::hex << At(0, 0);
    }
}

TEST_F(D3D9Compressed, CubeFacesOfCompressedBlocksAreSampledAndRelocked)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_DXT3, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    Keep(cube);
    const WORD colors[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF};
    const auto write = [&](DWORD face, WORD color) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        const Block block = Dxt3(~std::uint64_t{0}, color, color, 0);
        std::memcpy(locked.pBits, block.data(), block.size());
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    };
    for (DWORD face = 0; face < 6; ++face)
        write(face, colors[face]);
    device->SetTexture(0, cube);
    ShowTexture(false);
    // A direction along each axis, then +X again after its face is rewritten.
    const float directions[7][3] = {{1, 0.2f, 0.1f}, {-1, 0.2f, 0.1f}, {0.1f, 1, 0.2f}, {0.1f, -1, 0.2f},
                                    {0.2f, 0.1f, 1}, {0.2f, 0.1f, -1}, {1, 0.2f, 0.1f}};
    for (int i = 0; i < 7; ++i) {
        const int face = i % 6;
        if (i == 6)
            write(0, 0xFFFF);
        Reset();
        Quad q;
        q.c0[0] = q.c1[0] = directions[i][0];
        q.c0[1] = q.c1[1] = directions[i][1];
        q.c0[2] = directions[i][2];
        Draw(q);
        const DWORD expected = ToArgb(From565(i == 6 ? 0xFFFF : colors[face])) & 0xFFFFFF;
        EXPECT_TRUE(Near(At(2, 2), expected)) << "direction " << i << ": " << std::hex << At(2, 2);
    }
}
